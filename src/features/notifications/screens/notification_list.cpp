/*
 * Shows notifications as a list of painted cards and turns mouse gestures on them into signals.
 * The model compares each new list with the one it holds and reports the smallest change it
 * recognises, the delegate paints the rows, and the view follows a press until its release.
 * Painting and hit testing share the delegate's static rectangles, so a mark that moves there
 * moves for both. While a card is dragged, the view keeps the offset and repaints, and the
 * delegate reads it back through its swipe callable. View and delegate cast the model without a
 * check, so it must be a NotificationListModel itself, not a proxy around one.
 */
#include "features/notifications/screens/notification_list.h"
#include "core/clock.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace kelvora {

// ---- model ----

int NotificationListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    if (parent.isValid())
        return 0;
    // 30 items with a spinner give 31 rows, the spinner at row 30.
    return int(m_items.size()) + (m_end == EndRow::None ? 0 : 1);
}

// Only the title is offered through roles, for display and accessibility; the delegate reads the
// whole item from the model directly. The end row has no item and gives an empty value.
QVariant NotificationListModel::data(const QModelIndex& index, int role) const
{
    const NotificationItem* n = item(index.row());
    if (!n)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return n->title;
    return {};
}

const NotificationItem* NotificationListModel::item(int row) const
{
    // Row -1, which a press or click on empty space yields, gives null as well.
    return row >= 0 && row < int(m_items.size()) ? &m_items[size_t(row)] : nullptr;
}

// Three cases: the held ids are still the front of the new list (update in place, append the
// rest), exactly one row is missing (remove it), or anything else (reset). Each change of m_items
// or m_end that alters the row count stands between its begin and end call, because Qt's views
// rely on rowCount() matching what they were told.
void NotificationListModel::setItems(const std::vector<NotificationItem>& items, EndRow end)
{
    const auto sameIds = [](const std::vector<NotificationItem>& a, const std::vector<NotificationItem>& b,
                            size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (a[i].id != b[i].id)
                return false;
        return true;
    };
    const size_t old = m_items.size();
    // The end row goes first, so that rows keep their places while the list changes.
    if (m_end != EndRow::None && end != m_end) {
        // The end row's index is the number of items held, 30 after rows 0 to 29. An end row that
        // stays the same is left in place, and new rows are inserted before it.
        beginRemoveRows({}, int(old), int(old));
        m_end = EndRow::None;
        endRemoveRows();
    }
    // An empty model passes with nothing to compare, so the first page arrives as an insertion.
    // Two empty lists pass too and change nothing.
    if (items.size() >= old && sameIds(items, m_items, old)) {
        // A card of the same id may come back changed (read, retitled, another severity or time).
        for (size_t i = 0; i < old; ++i)
            if (!(items[i] == m_items[i])) {
                // Only a card that differs is copied and reported, so unchanged cards are not
                // repainted.
                m_items[i] = items[i];
                const QModelIndex at = index(int(i));
                emit dataChanged(at, at);
            }
        if (items.size() > old) {
            // The last index is inclusive: going from 30 to 60 items inserts rows 30 to 59.
            beginInsertRows({}, int(old), int(items.size()) - 1);
            m_items.insert(m_items.end(), items.begin() + qsizetype(old), items.end());
            endInsertRows();
        }
    } else if (items.size() + 1 == old) {
        // Finds the first place where the lists differ. With A B C D held and A C D new, it stops
        // at 1, the row of B. If the last card was removed, the loop runs to the end and that last
        // row is the one gone.
        size_t gone = 0;
        while (gone < items.size() && items[gone] == m_items[gone])
            ++gone;
        // The rows after the gap must equal the held ones shifted by one: new C and D against held
        // rows 2 and 3. If another card changed as well, erasing one row would not give the new
        // list, so the model resets.
        bool rest = true;
        for (size_t i = gone; i < items.size() && rest; ++i)
            rest = items[i] == m_items[i + 1];
        if (rest) {
            beginRemoveRows({}, int(gone), int(gone));
            m_items.erase(m_items.begin() + qsizetype(gone));
            endRemoveRows();
        } else {
            beginResetModel();
            m_items = items;
            m_end = EndRow::None;
            endResetModel();
        }
    } else {
        beginResetModel();
        m_items = items;
        m_end = EndRow::None;
        endResetModel();
    }
    // A reset or the removal above leaves m_end at None, so the wanted end row is put back here,
    // after the items are final and its index is known.
    if (end != m_end) {
        const int at = int(m_items.size());
        if (m_end == EndRow::None) {
            beginInsertRows({}, at, at);
            m_end = end;
            endInsertRows();
        } else {
            m_end = end;
            emit dataChanged(index(at), index(at));
        }
    }
}

// ---- delegate ----

NotificationCardDelegate::NotificationCardDelegate(std::function<QDateTime()> now, std::function<int(int)> swipe,
                                                   QObject* parent)
    : QStyledItemDelegate(parent), m_now(std::move(now)), m_swipe(std::move(swipe))
{
}

QColor NotificationCardDelegate::severityColour(const QString& severity)
{
    if (severity == QLatin1String("Critical"))
        return AppColors::red600;
    if (severity == QLatin1String("Warning"))
        return AppColors::warning;
    return AppColors::blue600;
}

QString NotificationCardDelegate::typeIcon(const QString& type)
{
    if (type == QLatin1String("Expiry"))
        return QStringLiteral("clock");
    if (type == QLatin1String("LowStock"))
        return QStringLiteral("inventory");
    return QStringLiteral("bell");
}

// The key joins name, colour with alpha, and size, as in "delete/#ffffffff/22", so one shape in
// two tones is kept twice. Paint asks for at most three type icons in three severity colours and
// the white bin, which keeps the cache to ten entries.
QPixmap NotificationCardDelegate::icon(const QString& name, const QColor& colour, int size) const
{
    const QString key = name + QLatin1Char('/') + colour.name(QColor::HexArgb) + QLatin1Char('/') + QString::number(size);
    auto it = m_icons.constFind(key);
    if (it == m_icons.constEnd())
        it = m_icons.insert(key, shellIconPixmap(name, colour, size));
    return *it;
}

// A row 84 high leaves a card 72 high, with 12 pixels between neighbouring cards.
QRect NotificationCardDelegate::cardRect(const QRect& row)
{
    return row.adjusted(16, 6, -16, -6);
}

// Gives the place of an undragged card; paint shifts it by the drag. In a row 400 wide starting at
// 0 the card ends at 383 and the mark starts at 331.
QRect NotificationCardDelegate::closeRect(const QRect& row)
{
    const QRect card = cardRect(row);
    return QRect(card.right() - 52, card.top() + 8, 20, 20);
}

QRect NotificationCardDelegate::retryRect(const QRect& row)
{
    return QRect(row.center().x() - 45, row.center().y() - 15, 90, 30);
}

QSize NotificationCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), kCardHeight);
}

namespace {

QFont interFont(int pixels, QFont::Weight weight)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QColor faded(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// The text in at most `lines` lines of `width`, the last cut with an ellipsis.
void drawWrapped(QPainter* p, const QString& text, const QRect& box, int lines)
{
    const QFontMetrics fm(p->font());
    QTextLayout layout(text, p->font());
    layout.beginLayout();
    int y = box.top();
    for (int shown = 0; shown < lines; ++shown) {
        // Invalid once the text is used up, so a short message draws fewer lines than allowed.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's length is read, since it decides how much text
        // the line takes.
        line.setLineWidth(box.width());
        const QString part = text.mid(line.textStart(), line.textLength());
        const bool last = shown == lines - 1;
        // The last allowed line takes all the remaining text, not just its own part, so that the
        // elision has something to cut. With two lines and text enough for four, the first is
        // drawn as laid out and the second holds the rest, shortened. simplified() turns line
        // breaks in that rest into spaces.
        const QString rest = last ? text.mid(line.textStart()) : part;
        const QString drawn = last ? fm.elidedText(rest.simplified(), Qt::ElideRight, box.width()) : part;
        p->drawText(QRect(box.left(), y, box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, drawn);
        y += fm.height();
    }
    layout.endLayout();
}

} // namespace

void NotificationCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const NotificationListModel*>(index.model());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The end row must be dealt with before an item is fetched, because it has none and the code
    // below uses the item without a null check. This branch leaves early and so restores the
    // painter itself.
    if (model->isEndRow(index.row())) {
        if (model->endRow() == NotificationListModel::EndRow::Retry) {
            const QRect r = retryRect(option.rect);
            p->setPen(AppColors::primary);
            p->setBrush(Qt::NoBrush);
            // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it
            // sharp with antialiasing on.
            p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            p->setFont(interFont(13, QFont::DemiBold));
            p->drawText(r, Qt::AlignCenter, QStringLiteral("Retry"));
        } else {
            // A small turning arc; its angle follows the clock, so each repaint moves it on.
            const QRect r(option.rect.center().x() - 9, option.rect.center().y() - 9, 18, 18);
            p->setPen(QPen(AppColors::border, 2.5));
            p->drawEllipse(r);
            p->setPen(QPen(AppColors::primary, 2.5, Qt::SolidLine, Qt::RoundCap));
            // One degree every 4 ms, a full turn in 1440 ms. Qt counts arc angles in sixteenths of
            // a degree and anticlockwise, hence the factor 16 and the minus sign that makes the
            // arc turn clockwise.
            const int start = int((QDateTime::currentMSecsSinceEpoch() / 4) % 360) * 16;
            p->drawArc(r, -start, 90 * 16);
        }
        p->restore();
        return;
    }
    const NotificationItem* n = model->item(index.row());
    const int dx = m_swipe ? m_swipe(index.row()) : 0;
    QRect card = cardRect(option.rect);
    if (dx < 0) {
        // The red place the card is being swiped off, with a bin.
        QPainterPath under;
        under.addRoundedRect(QRectF(card), 12, 12);
        p->fillPath(under, AppColors::error);
        const QPixmap bin = icon(QStringLiteral("delete"), Qt::white, 22);
        p->drawPixmap(card.right() - 44, card.center().y() - 11, bin);
    }
    // Moved only after the red ground is painted, so the ground stays where the card was and shows
    // on the right as the card slides left.
    card.translate(dx, 0);
    const QColor tone = severityColour(n->severity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (!n->isRead) {
        QPainterPath glow;
        // Two pixels lower than the card and painted before it, so only a tinted rim shows below
        // the white.
        glow.addRoundedRect(QRectF(card).translated(0, 2), 12, 12);
        p->fillPath(glow, faded(tone, 0.08));
    }
    p->fillPath(shape, Qt::white);
    p->setPen(QPen(n->isRead ? AppColors::border : faded(tone, 0.3), 1));
    p->drawPath(shape);

    const QRect square(card.left() + 14, card.top() + 14, 40, 40);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(square), 10, 10);
    p->fillPath(tile, faded(tone, n->isRead ? 0.05 : 0.10));
    p->setOpacity(n->isRead ? 0.5 : 1.0);
    p->drawPixmap(square.center().x() - 11, square.center().y() - 11,
                  icon(typeIcon(n->notificationType), tone, 22));
    // Full opacity has to return here, or the texts of a read card would be drawn half transparent
    // too.
    p->setOpacity(1.0);

    const int textLeft = square.right() + 14;
    // An unread card leaves 30 pixels free on the right, because its dot covers the span from 20
    // to 12 pixels before the card's edge.
    const int rightEdge = card.right() - (n->isRead ? 14 : 30);
    const QRect close(closeRect(option.rect).translated(dx, 0));
    p->setFont(interFont(11, QFont::Normal));
    const QString ago = n->timeAgo(m_now ? m_now() : Clock::now());
    // Measured after the font is set. The layout runs from right to left: the close mark is fixed,
    // the time ends 8 pixels before it, and the title gets what is left.
    const int agoWidth = p->fontMetrics().horizontalAdvance(ago);
    const QRect agoRect(close.left() - 8 - agoWidth, card.top() + 12, agoWidth, 20);
    p->setPen(AppColors::textGrey);
    p->drawText(agoRect, Qt::AlignRight | Qt::AlignVCenter, ago);
    p->setPen(QPen(AppColors::hint, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QRect x = close.adjusted(5, 5, -5, -5);
    p->drawLine(x.topLeft(), x.bottomRight());
    p->drawLine(x.topRight(), x.bottomLeft());

    p->setFont(interFont(14, n->isRead ? QFont::Medium : QFont::Bold));
    p->setPen(AppColors::text);
    const QRect titleRect(textLeft, card.top() + 12, agoRect.left() - 8 - textLeft, 20);
    p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(n->title, Qt::ElideRight, titleRect.width()));
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(n->isRead ? AppColors::hint : AppColors::textGrey);
    // The height of this box is not used for drawing; the limit of two lines is what bounds the
    // message.
    drawWrapped(p, n->message, QRect(textLeft, card.top() + 36, rightEdge - textLeft, 34), 2);

    if (!n->isRead) {
        p->setPen(Qt::NoPen);
        p->setBrush(tone);
        p->drawEllipse(QPointF(card.right() - 16, card.center().y() + 8), 4, 4);
    }
    p->restore();
}

// ---- view ----

namespace {
// Pixels, measured as horizontal plus vertical distance, before a press counts as a drag.
constexpr int kDragStart = 8;
constexpr int kPullToRefresh = 60;
} // namespace

NotificationListView::NotificationListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(false);
    setSpacing(0);
    // Lets the view take one row's size for all, which holds only while sizeHint returns the same
    // height for every row.
    setUniformItemSizes(true);
    // The page's grey through the palette: a style sheet on the view would route every paint through
    // the style sheet machinery.
    QPalette tone = palette();
    tone.setColor(QPalette::Base, AppColors::pageBackground);
    setPalette(tone);
}

bool NotificationListView::endRowInView() const
{
    const auto* list = static_cast<const NotificationListModel*>(model());
    if (!list || list->endRow() == NotificationListModel::EndRow::None)
        return false;
    const QRect r = visualRect(list->index(list->rowCount() - 1));
    return r.isValid() && r.intersects(viewport()->rect());
}

// A left press is not passed to QListView, so the base class's own press handling does not run and
// clicks are worked out on release. The row under the press may be -1, on empty space.
void NotificationListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    m_pressAt = event->position().toPoint();
    m_drag = Drag::Undecided;
    m_dragRow = indexAt(m_pressAt).row();
    m_dragDx = 0;
    m_pull = 0;
    event->accept();
}

void NotificationListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None)
        return;
    const QPoint delta = event->position().toPoint() - m_pressAt;
    const auto* list = static_cast<const NotificationListModel*>(model());
    // The direction is decided once, at the first move that reaches the distance, and then kept
    // until release. A move of (-6, 3) counts 9 and swipes if a card was pressed; (2, -9) counts
    // 11 and becomes None. None also stops the release from counting as a click.
    if (m_drag == Drag::Undecided && delta.manhattanLength() >= kDragStart) {
        if (std::abs(delta.x()) > std::abs(delta.y()) && delta.x() < 0 && list && list->item(m_dragRow))
            m_drag = Drag::Swipe;
        else if (delta.y() > 0 && verticalScrollBar()->value() == 0)
            m_drag = Drag::Pull;
        else
            m_drag = Drag::None;
    }
    if (m_drag == Drag::Swipe) {
        // Dragging back past the start leaves the card at its place instead of moving it to the
        // right.
        m_dragDx = std::min(0, delta.x());
        viewport()->update(visualRect(list->index(m_dragRow)));
    } else if (m_drag == Drag::Pull) {
        m_pull = std::max(0, delta.y());
        viewport()->update();
    }
}

void NotificationListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The gesture is copied and cleared before a signal goes out, so a slot that changes the model
    // or repaints finds no row still dragged.
    const Drag drag = m_drag;
    const int row = m_dragRow;
    const int dx = m_dragDx;
    const int pull = m_pull;
    m_drag = Drag::None;
    m_dragRow = -1;
    m_dragDx = 0;
    m_pull = 0;
    viewport()->update();
    if (event->button() != Qt::LeftButton)
        return;
    const auto* list = static_cast<const NotificationListModel*>(model());
    if (!list)
        return;
    if (drag == Drag::Swipe) {
        // Far enough (two fifths of the card) deletes it; a shorter drag lets it spring back.
        if (-dx >= viewport()->width() * 2 / 5)
            emit swiped(row);
        return;
    }
    if (drag == Drag::Pull) {
        if (pull >= kPullToRefresh)
            emit pulledDown();
        return;
    }
    // Still undecided means that no move reached the drag distance, so this is a click.
    if (drag != Drag::Undecided)
        return;
    const QPoint at = event->position().toPoint();
    const int clicked = indexAt(at).row();
    // Press and release must hit the same row, and not empty space.
    if (clicked < 0 || clicked != row)
        return;
    const QRect rect = visualRect(list->index(clicked));
    if (list->isEndRow(clicked)) {
        if (list->endRow() == NotificationListModel::EndRow::Retry
            && NotificationCardDelegate::retryRect(rect).contains(at))
            emit retryClicked();
        return;
    }
    // Tested before the card, since the mark lies inside it. The margin of 6 makes the 20-pixel
    // mark a 32-pixel target.
    if (NotificationCardDelegate::closeRect(rect).adjusted(-6, -6, 6, 6).contains(at))
        emit closeClicked(clicked);
    else if (NotificationCardDelegate::cardRect(rect).contains(at))
        emit cardClicked(clicked);
}

void NotificationListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    emit viewMoved();
}

void NotificationListView::scrollContentsBy(int dx, int dy)
{
    // The base class goes first, so that slots asking endRowInView see the rows at their new
    // places.
    QListView::scrollContentsBy(dx, dy);
    emit viewMoved();
}

void NotificationListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (m_drag != Drag::Pull || m_pull <= 0)
        return;
    // The pull-down mark: a ring that closes as the pull nears the refresh distance.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    // The ring follows the pull and stops at 46: a pull of 10 puts its top at -4, still partly
    // hidden.
    const int y = std::min(m_pull, kPullToRefresh) - 14;
    const QRect ring(viewport()->width() / 2 - 12, y, 24, 24);
    p.setBrush(Qt::white);
    p.setPen(AppColors::border);
    p.drawEllipse(ring.adjusted(-4, -4, 4, 4));
    p.setPen(QPen(AppColors::primary, 2.5, Qt::SolidLine, Qt::RoundCap));
    // A pull of 30 out of 60 gives 180 degrees. The arc starts at twelve o'clock, and the negative
    // span draws it clockwise.
    const int span = 360 * std::min(m_pull, kPullToRefresh) / kPullToRefresh;
    p.drawArc(ring, 90 * 16, -span * 16);
}

} // namespace kelvora
