/*
 * Paints the list of stock adjustments, one card per row, with a spinner row after them when asked
 * for. The model holds the rows and the spinner flag, and show() replaces both inside one reset,
 * so the view measures and paints from a matching pair. The delegate keeps its own pointer to that
 * model and looks rows up by number rather than through data(), so it works only for a view on the
 * same model. The list builds the delegate and answers which part of a row a point belongs to.
 */
#include "features/inventory/widgets/stock_adjustment_list.h"

#include "core/date_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"

#include <QPainter>

#include <cmath>

namespace kelvora {

namespace {

const QColor kIn = AppColors::green600;
const QColor kOut = AppColors::red600;

// Rounds halves away from zero, so a stock of 2.5 reads "3"; the 'f' format keeps large figures
// out of exponent form.
QString wholeText(double x)
{
    return QString::number(std::round(x), 'f', 0);
}

QColor tinted(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

} // namespace

QString signedQuantity(const StockAdjustment& a)
{
    // The sign comes from the type alone: the stored sign is dropped, so an outgoing -5 gives "-5"
    // and not "--5".
    const double q = std::abs(a.quantity);
    // The test is on the exact value, before rounding: 3 gives "3", while 2.96 is not whole and
    // gives "3.0".
    const QString figure = q == std::floor(q) ? QString::number(q, 'f', 0) : QString::number(q, 'f', 1);
    return (StockAdjustmentTypes::isIncoming(a.type) ? QStringLiteral("+") : QStringLiteral("-")) + figure;
}

void StockAdjustmentListModel::show(std::vector<StockAdjustment> rows, bool loaderRow)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_loader = loaderRow;
    endResetModel();
}

int StockAdjustmentListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is one of the rows, and rows have no children. With 20
    // adjustments and the loader the count is 21.
    return parent.isValid() ? 0 : adjustmentCount() + (m_loader ? 1 : 0);
}

QVariant StockAdjustmentListModel::data(const QModelIndex& index, int role) const
{
    // The loader's row number equals adjustmentCount(), so it is turned away here; adjustment()
    // would throw for it.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= adjustmentCount())
        return {};
    return adjustment(index.row()).medicineName;
}

QSize StockAdjustmentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), m_model->isLoader(index.row()) ? loaderHeight : rowHeight};
}

void StockAdjustmentDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The loader must be handled before adjustment() is called, as it has no entry in the rows.
    // This branch returns early and so needs its own restore() to match the save() above.
    if (m_model->isLoader(index.row())) {
        const QRect ring(option.rect.center().x() - 9, option.rect.center().y() - 9, 18, 18);
        p->setPen(QPen(AppColors::border, 2.5));
        p->drawEllipse(ring);
        p->setPen(QPen(AppColors::primary, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise. The negated start makes
        // the quarter arc turn clockwise as the angle grows.
        p->drawArc(ring, -m_spinnerAngle * 16, 90 * 16);
        p->restore();
        return;
    }
    const StockAdjustment& a = m_model->adjustment(index.row());
    const QColor colour = StockAdjustmentTypes::colour(a.type);
    // Of the 92 pixel row the card takes 82; the 5 left above and below make a 10 pixel gap
    // between neighbouring cards.
    const QRect card = option.rect.adjusted(16, 5, -16, -5);
    p->setPen(QPen(AppColors::border, 1));
    p->setBrush(AppColors::white);
    // The half pixel inset puts the middle of the 1 pixel border on pixel centres, so the straight
    // edges stay sharp under antialiasing.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QRect badge(card.left() + 12, card.center().y() - 22, 44, 44);
    p->setPen(Qt::NoPen);
    p->setBrush(tinted(colour, 30));
    p->drawRoundedRect(badge, 10, 10);
    p->drawPixmap(badge.center() - QPoint(11, 11), shellIconPixmap(StockAdjustmentTypes::icon(a.type), colour, 22));

    // The quantity at the right.
    const bool in = StockAdjustmentTypes::isIncoming(a.type);
    const QString quantity = signedQuantity(a);
    p->setFont(interFont(15, QFont::Bold));
    // Measured with the font just set on the painter, so the font has to be chosen first. The 20
    // is 10 pixels of padding on each side.
    const int qWidth = QFontMetrics(p->font()).horizontalAdvance(quantity) + 20;
    const QRect pill(card.right() - 12 - qWidth, card.center().y() - 15, qWidth, 30);
    p->setPen(Qt::NoPen);
    p->setBrush(tinted(in ? kIn : kOut, 28));
    p->drawRoundedRect(pill, 8, 8);
    p->setPen(in ? kIn : kOut);
    p->drawText(pill, Qt::AlignCenter, quantity);

    const int left = badge.right() + 12;
    // The texts get what the badge and the pill leave. In a row 400 wide starting at 0, the badge
    // ends at 71 and left is 83; a pill 50 wide starts at 321, which leaves 226. A longer quantity
    // shortens the name.
    const int width = pill.left() - 12 - left;
    p->setFont(interFont(14, QFont::DemiBold));
    p->setPen(AppColors::text);
    const QFontMetrics nameMetrics(p->font());
    p->drawText(QRect(left, card.top() + 10, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                nameMetrics.elidedText(a.medicineName, Qt::ElideRight, width));

    const QString label = StockAdjustmentTypes::label(a.type);
    p->setFont(interFont(11, QFont::DemiBold));
    const int tagWidth = QFontMetrics(p->font()).horizontalAdvance(label) + 12;
    const QRect tag(left, card.top() + 34, tagWidth, 18);
    p->setPen(Qt::NoPen);
    p->setBrush(tinted(colour, 30));
    p->drawRoundedRect(tag, 5, 5);
    p->setPen(colour);
    p->drawText(tag, Qt::AlignCenter, label);
    if (!a.reason.isEmpty()) {
        p->setFont(interFont(12, QFont::Normal));
        p->setPen(AppColors::textGrey);
        const int reasonLeft = tag.right() + 8;
        // left + width is the right edge of the text column, so the reason gets only the space the
        // tag leaves and is elided there.
        p->drawText(QRect(reasonLeft, tag.top(), left + width - reasonLeft, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(a.reason, Qt::ElideRight, left + width - reasonLeft));
    }
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textGrey);
    const QString when = dateTime12h(a.createdAt);
    const QString line = QStringLiteral("%1 \u2192 %2  \u2022 %3").arg(wholeText(a.previousStock), wholeText(a.newStock), when);
    p->drawText(QRect(left, card.top() + 58, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(line, Qt::ElideRight, width));
    p->restore();
}

// The delegate is a child of the list and goes with it. The view does not take ownership of the
// model, which must outlive the painting.
StockAdjustmentList::StockAdjustmentList(StockAdjustmentListModel* model, QWidget* parent)
    : CardListView(parent), m_model(model), m_delegate(new StockAdjustmentDelegate(model, this))
{
    setObjectName(QStringLiteral("stockAdjustmentList"));
    setModel(model);
    setItemDelegate(m_delegate);
}

bool StockAdjustmentList::loaderShown() const
{
    const int rows = m_model->rowCount();
    // Only the last row can be the loader. An empty list without one stops here, before an index
    // of -1 is asked for.
    if (rows == 0 || !m_model->isLoader(rows - 1))
        return false;
    return visualRect(m_model->index(rows - 1)).intersects(viewport()->rect());
}

// The position is ignored: a whole card is one part, and the loader or a row out of range is none.
int StockAdjustmentList::partAt(int row, const QPoint&) const
{
    return row >= 0 && row < m_model->adjustmentCount() ? cardPart : noPart;
}

} // namespace kelvora
