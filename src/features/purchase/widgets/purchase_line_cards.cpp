/*
 * Paints purchase lines as separate cards and turns a click on one into a request to remove or to
 * open that line. Drawing and hit testing share their geometry: paint and cardRect derive the same
 * card from the item and the viewport width, and both pass it to binRect, so the painted bin is
 * the one that reacts. The list changes nothing itself; it emits the row and leaves the action to
 * whoever is connected. Its height follows the row count and is asked for again after a model
 * reset.
 */
#include "features/purchase/widgets/purchase_line_cards.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvora {

QString PurchaseLineCardDelegate::figuresLine(const PurchaseFormItem& line)
{
    return QStringLiteral("Qty: ") + formatReal(line.quantity) + QStringLiteral(" · MRP: ₹") + formatMoney2(line.mrpPrice)
           + QStringLiteral(" · Total: ₹") + formatMoney2(line.totalCost());
}

QRect PurchaseLineCardDelegate::binRect(const QRect& card)
{
    // Counted from the right edge: 12 margin, 20 chevron, then 36 for the 32 wide bin and a gap of
    // 4. A card from 0 to 399 has its bin at 331 to 362 and its chevron at 367 to 386.
    return QRect(card.right() - 12 - 20 - 36, card.center().y() - 16, 32, 32);
}

QSize PurchaseLineCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The item is 72 high, card and gap together; paint and cardRect cut the 8 off the bottom
    // again.
    return {option.rect.width(), kCardHeight + kGap};
}

void PurchaseLineCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const PurchaseLinesListModel*>(index.model());
    if (!model)
        return;
    const PurchaseFormItem& line = model->line(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QRect card = option.rect.adjusted(0, 0, 0, -kGap);
    // The right edge comes from the viewport, as in cardRect; a different edge here would shift
    // the bin away from its clickable area. The 1 is taken off because QRect's right edge is
    // inclusive.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        card.setRight(view->viewport()->width() - 1);
    QPainterPath outline;
    // Half a pixel inwards puts the 1 pixel pen on whole pixels and keeps the border inside the
    // card.
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p->fillPath(outline, AppColors::white);
    p->setPen(QPen(AppColors::border, 1));
    p->drawPath(outline);

    const QRect circle(card.left() + 12, card.center().y() - 14, 28, 28);
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::greyBar);
    p->drawEllipse(circle);
    p->setFont(interFont(12, QFont::DemiBold));
    p->setPen(AppColors::textGrey);
    p->drawText(circle, Qt::AlignCenter, QString::number(index.row() + 1));

    const QRect bin = binRect(card);
    const int left = circle.right() + 12;
    // For a card from 0 to 399 the text starts at 51 and gets 331 - 8 - 51 = 272, with a floor of
    // 40 in narrow lists.
    const int width = std::max(40, bin.left() - 8 - left);
    const QFont name = interFont(14, QFont::DemiBold);
    const QFont caption = interFont(12, QFont::Normal);
    p->setFont(name);
    p->setPen(AppColors::text);
    // The name is read through the model's display role, not from the line, so the text for a
    // nameless line is the model's choice.
    p->drawText(QRect(left, card.top() + 10, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(name).elidedText(index.data().toString(), Qt::ElideRight, width));
    p->setFont(caption);
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(left, card.top() + 33, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(caption).elidedText(PurchaseLineCardDelegate::figuresLine(line), Qt::ElideRight, width));

    // Taking 7 off each side leaves 18 of the 32 pixels: the clickable square is larger than the
    // icon.
    p->drawPixmap(bin.adjusted(7, 7, -7, -7), shellIconPixmap(QStringLiteral("delete"), AppColors::error, 18));
    p->drawPixmap(QRect(card.right() - 12 - 20, card.center().y() - 10, 20, 20),
                  shellIconPixmap(QStringLiteral("chevron"), AppColors::hint, 20));
    p->restore();
}

PurchaseLineCards::PurchaseLineCards(PurchaseLinesListModel* model, QWidget* parent) : CardListView(parent), m_model(model)
{
    setObjectName(QStringLiteral("lineCards"));
    setModel(model);
    setItemDelegate(new PurchaseLineCardDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Valid only while sizeHint returns one height for all rows.
    setUniformItemSizes(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    // Any other part, such as noPart, is ignored.
    connect(this, &CardListView::cardClicked, this, [this](int row, int part) {
        if (part == binPart)
            Q_EMIT removeRequested(row);
        else if (part == cardPart)
            Q_EMIT openRequested(row);
    });
}

QRect PurchaseLineCards::cardRect(int row) const
{
    // A row outside the model gives an empty rectangle, which contains no point, so partAt answers
    // noPart for it.
    if (row < 0 || row >= m_model->rowCount())
        return {};
    QRect item = visualRect(m_model->index(row));
    item.setRight(viewport()->width() - 1);
    return item.adjusted(0, 0, 0, -PurchaseLineCardDelegate::kGap);
}

int PurchaseLineCards::partAt(int row, const QPoint& pos) const
{
    const QRect card = cardRect(row);
    // The gap under a card is outside its rectangle, so a click there does nothing.
    if (!card.contains(pos))
        return noPart;
    // The bin lies inside the card and therefore has to be tested before the card counts as hit.
    return PurchaseLineCardDelegate::binRect(card).contains(pos) ? binPart : cardPart;
}

QSize PurchaseLineCards::sizeHint() const
{
    // Three lines need 3 * 72 = 216, including the gap below the last card.
    return {200, m_model->rowCount() * (PurchaseLineCardDelegate::kCardHeight + PurchaseLineCardDelegate::kGap)};
}

} // namespace kelvora
