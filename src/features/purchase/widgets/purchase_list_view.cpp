/*
 * Shows purchase summaries as hand-painted cards. PurchaseListModel supplies the rows and a
 * possible spinner row, PurchaseCardDelegate sizes and paints them, and PurchaseListView tells
 * whether a position falls on a card. They must agree on geometry: sizeHint() reserves the card,
 * the notes line and the gap, while paint() and cardRect() both stretch to the viewport's width
 * and cut the gap off again.
 */
#include "features/purchase/widgets/purchase_list_view.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/purchase/logic/purchase_status.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvora {

namespace {

constexpr int kPadX = 16;
constexpr int kPadY = 12;
const QColor kAmber = AppColors::amber600;

void roundedBox(QPainter* p, const QRectF& r, qreal radius, const QColor& fill, const QColor& border = {})
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p->fillPath(path, fill);
    if (border.isValid()) {
        p->setPen(QPen(border, 1));
        p->drawPath(path);
    }
}

// A badge ending at `right`; gives its left edge.
int paintBadge(QPainter* p, int right, int top, const QString& text, const purchase_status::BadgeColours& colours,
               const QFont& font)
{
    // 8 px of padding on each side; the radius of 11 is half the height of 22, so the ends are
    // round. A text 34 px wide gives a 50 px badge, and with `right` at 400 the result is 350,
    // from which the caller places the next badge.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 16;
    const QRect box(right - width, top, width, 22);
    roundedBox(p, box, 11, colours.ground);
    p->setFont(font);
    p->setPen(colours.text);
    p->drawText(box, Qt::AlignCenter, text);
    return box.left();
}

// sizeHint() and paintCard() both ask this, so the reserved height and the painted line agree;
// notes of spaces only count as none.
bool hasNotes(const PurchaseSummary& row)
{
    return row.notes && !row.notes->trimmed().isEmpty();
}

} // namespace

void PurchaseListModel::show(const std::vector<PurchaseSummary>& rows, bool loading)
{
    beginResetModel();
    m_rows = rows;
    m_spinner = loading;
    endResetModel();
}

int PurchaseListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cardCount() + (m_spinner ? 1 : 0);
}

QVariant PurchaseListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= cardCount())
        return {};
    const PurchaseSummary& r = row(index.row());
    if (role == Qt::DisplayRole)
        return r.supplierName;
    if (role == Qt::AccessibleTextRole)
        return r.supplierName + QLatin1Char(' ') + r.purchaseNumber + QLatin1Char(' ') + r.status;
    return {};
}

QSize PurchaseCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const PurchaseListModel*>(index.model());
    const int width = option.rect.width();
    // isSpinner() is tested before row(), which does not check its index: the spinner's index is
    // one past the last card.
    if (!model || model->isSpinner(index.row()))
        return {width, kSpinnerRowHeight};
    return {width, kCardHeight + (hasNotes(model->row(index.row())) ? kNotesHeight : 0) + kGap};
}

void PurchaseCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const PurchaseListModel*>(index.model());
    if (!model)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QRect item = option.rect;
    // cardRect() sets the same right edge; change one without the other and clicks stop matching
    // what is painted.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        item.setRight(view->viewport()->width() - 1);
    if (model->isSpinner(index.row())) {
        CardListView::paintSpinner(p, item, m_spinnerAngle);
    } else {
        paintCard(p, item.adjusted(0, 0, 0, -kGap), model->row(index.row()));
    }
    p->restore();
}

void PurchaseCardDelegate::paintCard(QPainter* p, const QRect& card, const PurchaseSummary& row) const
{
    // The half-pixel inset centres the 1 px border on whole pixels; on the edge itself,
    // antialiasing would spread it over two.
    roundedBox(p, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, AppColors::white, AppColors::border);
    const QFont supplier = interFont(m_compact ? 14 : 15, QFont::DemiBold);
    const QFont caption = interFont(12, QFont::Normal);
    const QFont badge = interFont(11, QFont::DemiBold);
    QFont notes = interFont(12, QFont::Normal);
    notes.setItalic(true);
    const QFont label = interFont(11, QFont::Normal);
    const QFont figure = interFont(m_compact ? 13 : 15, QFont::Bold);

    const int left = card.left() + kPadX;
    const int right = card.right() + 1 - kPadX;
    int top = card.top() + kPadY;

    // Badges from the right: status, then return, then challan.
    int badgesLeft = paintBadge(p, right, top, row.status, purchase_status::badgeColours(row.status), badge);
    if (const std::optional<QString> back = purchase_status::returnBadge(row.returnedAmount, row.isFullyReturned))
        badgesLeft = paintBadge(p, badgesLeft - 6, top, *back, purchase_status::kReturnBadge, badge);
    if (purchase_status::isChallan(row.status))
        badgesLeft = paintBadge(p, badgesLeft - 6, top, QStringLiteral("Challan"), purchase_status::kChallanBadge, badge);

    // Takes what the badges leave, less a 12 px space, but at least 40. With left at 16 and the
    // badges starting at 300, the texts get 272 px.
    const int textWidth = std::max(40, badgesLeft - 12 - left);
    p->setFont(supplier);
    p->setPen(AppColors::text);
    p->drawText(QRect(left, top, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(supplier).elidedText(row.supplierName, Qt::ElideRight, textWidth));
    top += 24;
    p->setFont(caption);
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(left, top, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(caption).elidedText(row.purchaseNumber, Qt::ElideRight, textWidth));
    top += 18;
    if (hasNotes(row)) {
        p->setFont(notes);
        // simplified() folds line breaks and runs of spaces, so the notes fit one line of
        // kNotesHeight.
        p->drawText(QRect(left, top, right - left, kNotesHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(notes).elidedText(row.notes->simplified(), Qt::ElideRight, right - left));
        top += kNotesHeight;
    }
    // Without notes, top stands 54 px into the card here and reaches 72 after the rule; the 40 px
    // figures then end at 112 of the card's 132.
    top += 8;
    p->setPen(QPen(AppColors::border, 1));
    p->drawLine(left, top, right, top);
    top += 10;

    // An inner width of 368 px gives columns of 122 and boxes of 114, leaving 8 px between
    // figures. In the 40 px box the label takes the top 18 and the value the bottom 22.
    const int column = (right - left) / 3;
    const struct {
        QString label, value;
        QColor colour;
    } figures[]{
        {QStringLiteral("Total"), formatRupeesThousands(row.totalAmount), AppColors::text},
        {QStringLiteral("Remaining"), formatRupeesThousands(row.amountRemaining), kAmber},
        {QStringLiteral("Due"), purchase_status::dateText(row.dueDate), AppColors::text},
    };
    for (int i = 0; i < 3; ++i) {
        const QRect box(left + i * column, top, column - 8, 40);
        p->setFont(label);
        p->setPen(AppColors::textGrey);
        p->drawText(box.adjusted(0, 0, 0, -22), Qt::AlignLeft | Qt::AlignVCenter, figures[i].label);
        p->setFont(figure);
        p->setPen(figures[i].colour);
        p->drawText(box.adjusted(0, 18, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(figure).elidedText(figures[i].value, Qt::ElideRight, box.width()));
    }
}

// setModel() and setItemDelegate() take no ownership: the delegate lives as this view's child, and
// the model must be kept alive while the view uses it.
PurchaseListView::PurchaseListView(PurchaseListModel* model, QWidget* parent)
    : CardListView(parent), m_model(model), m_delegate(new PurchaseCardDelegate(this))
{
    setObjectName(QStringLiteral("purchaseList"));
    setModel(model);
    setItemDelegate(m_delegate);
}

QRect PurchaseListView::cardRect(int row) const
{
    if (row < 0 || row >= m_model->cardCount())
        return {};
    QRect item = visualRect(m_model->index(row));
    item.setRight(viewport()->width() - 1);
    return item.adjusted(0, 0, 0, -PurchaseCardDelegate::kGap);
}

// cardRect() is empty for the spinner row and excludes the gap, so a position on either gives
// noPart.
int PurchaseListView::partAt(int row, const QPoint& pos) const
{
    return cardRect(row).contains(pos) ? cardPart : noPart;
}

} // namespace kelvora
