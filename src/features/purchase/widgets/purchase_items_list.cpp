/*
 * Paints the lines of a purchase directly from the list model, without a widget for any of them,
 * and keeps the view as tall as its content. The delegate's text builders serve both drawing and
 * measuring: whether extrasLine returns text decides the third painted line, the row's height and
 * the list's total height, so the three must keep asking the same question. A model reset makes
 * the surrounding layout ask for the size again.
 */
#include "features/purchase/widgets/purchase_items_list.h"

#include "core/date_text.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"

#include <QPainter>

namespace kelvora {

QString PurchaseItemDelegate::quantityLine(const PurchaseFormItem& line)
{
    QString text = QStringLiteral("Qty: ") + formatReal(line.quantity) + QStringLiteral("  •  ")
                   + formatRupeesThousands(line.unitCost);
    // An expiry that is unset, or set to an invalid date, adds nothing, and the text ends after
    // the unit cost.
    if (line.expiryDate && line.expiryDate->isValid())
        text += QStringLiteral("  •  ") + expiryText(*line.expiryDate, QStringLiteral("MMM yyyy"));
    return text;
}

QString PurchaseItemDelegate::extrasLine(const PurchaseFormItem& line)
{
    // One figure above 0 brings in all three, zeros included: GST 12 alone still prints free
    // quantity and discount as 0.
    if (!(line.freeQuantity > 0 || line.saleDiscountPct > 0 || line.gstPercent > 0))
        return QString();
    return QStringLiteral("Free: ") + formatReal(line.freeQuantity) + QStringLiteral(" | Disc: ")
           + formatReal(line.saleDiscountPct) + QStringLiteral("% | GST: ") + formatReal(line.gstPercent) + QStringLiteral("%");
}

QSize PurchaseItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const PurchaseLinesListModel*>(index.model());
    const bool extras = model && !PurchaseItemDelegate::extrasLine(model->line(index.row())).isEmpty();
    // A row is 56 high, or 74 with extras. With a model of another type the cast gives null and
    // the height stays 56.
    return {option.rect.width(), kRowHeight + (extras ? kExtrasHeight : 0)};
}

void PurchaseItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const PurchaseLinesListModel*>(index.model());
    if (!model)
        return;
    const PurchaseFormItem& line = model->line(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // The divider belongs to the top of a row and the first row has none, so no line frames the
    // list above or below.
    if (index.row() > 0) {
        p->setPen(QPen(AppColors::border, 1));
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const QFont name = interFont(14, QFont::DemiBold);
    const QFont caption = interFont(12, QFont::Normal);
    const QFont total = interFont(14, QFont::Bold);

    p->drawPixmap(r.left() + 3, r.top() + 10, shellIconPixmap(QStringLiteral("check"), AppColors::success, 18));

    const QString totalText = formatRupeesThousands(line.totalCost());
    // The total is measured first because the name and captions get only the width it leaves.
    const int totalWidth = QFontMetrics(total).horizontalAdvance(totalText);
    p->setFont(total);
    p->setPen(AppColors::text);
    p->drawText(QRect(r.right() - totalWidth, r.top() + 8, totalWidth, 22), Qt::AlignRight | Qt::AlignVCenter, totalText);

    const int left = r.left() + 32;
    // With a row from 0 to 399 and a total 60 wide, the text starts at 32 and gets 399 - 60 - 12 -
    // 32 = 295. The floor of 40 keeps the width given to the elision positive in a very narrow
    // list.
    const int width = std::max(40, r.right() - totalWidth - 12 - left);
    p->setFont(name);
    p->drawText(QRect(left, r.top() + 8, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(name).elidedText(line.itemName, Qt::ElideRight, width));
    p->setFont(caption);
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(left, r.top() + 30, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(caption).elidedText(PurchaseItemDelegate::quantityLine(line), Qt::ElideRight, width));
    const QString extras = PurchaseItemDelegate::extrasLine(line);
    // This line spans 48 to 66 below the row's top, past the plain height of 56, so it needs the
    // 18 that sizeHint adds.
    if (!extras.isEmpty())
        p->drawText(QRect(left, r.top() + 48, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(caption).elidedText(extras, Qt::ElideRight, width));
    p->restore();
}

PurchaseItemsList::PurchaseItemsList(PurchaseLinesListModel* model, QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("purchaseItems"));
    setModel(model);
    // The view does not take ownership of its delegate; the parent deletes it.
    setItemDelegate(new PurchaseItemDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // Rows differ in height, so the view must not apply the first row's size to the others.
    setUniformItemSizes(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
}

QSize PurchaseItemsList::sizeHint() const
{
    int height = 0;
    const auto* items = qobject_cast<const PurchaseLinesListModel*>(model());
    // Three lines of which one has extras give 3 * 56 + 18 = 186; no model, or an empty one, gives
    // 0.
    for (int row = 0; items && row < items->rowCount(); ++row)
        height += PurchaseItemDelegate::kRowHeight
                  + (PurchaseItemDelegate::extrasLine(items->line(row)).isEmpty() ? 0 : PurchaseItemDelegate::kExtrasHeight);
    return {200, height};
}

} // namespace kelvora
