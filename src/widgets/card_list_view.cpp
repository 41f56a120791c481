/*
 * Turns mouse and keyboard input on a list of cards into signals: cardClicked with a row and part,
 * longPressed, and scrolled with the pixels left to the end. The press, move and release handlers
 * and the hold timer share m_pressRow, m_pressPos and m_longPressed; a row of -1 means no press is
 * under way. A last row that is a spinner is animated while the list is visible, and it is not
 * treated as a card.
 */
#include "widgets/card_list_view.h"

#include "core/clock.h"
#include "core/theme/app_colors.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

namespace kelvora {

CardListView::CardListView(QWidget* parent)
    : QListView(parent), m_hold(new Timer(this)), m_spin(new QVariantAnimation(this))
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);

    m_hold->setSingleShot(true);
    m_hold->setInterval(std::chrono::milliseconds(kLongPressMs));
    connect(m_hold, &Timer::timeout, this, [this] {
        // The press may have been dropped while the timer was still running, for example by
        // pressing another button.
        if (m_pressRow < 0)
            return;
        // Set before the signal, so that the release ending this hold is not reported as a click
        // as well.
        m_longPressed = true;
        Q_EMIT longPressed(m_pressRow);
    });

    // 0 and 360 are the same angle, so the endless loop shows no jump; halfway, at 450 ms, the
    // angle is 180.
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
        setSpinnerAngle(angle.toInt());
        if (lastRowIsSpinner())
            viewport()->update(visualRect(model()->index(model()->rowCount() - 1, 0)));
    });

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Q_EMIT scrolled(pixelsToEnd()); });
    // A page added while the user waits at the end moves the end away; one that still leaves it near
    // (rows hidden by a filter) asks for the next.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // Nothing is sent while the list is at the top or has nothing to scroll.
        if (max > 0 && verticalScrollBar()->value() > 0)
            Q_EMIT scrolled(pixelsToEnd());
    });
}

// Setting a model does not start the spinner itself; the next model reset or show event does.
void CardListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &CardListView::rowsChanged);
}

bool CardListView::lastRowIsSpinner() const
{
    return model() && model()->rowCount() > 0 && isSpinnerRow(model()->rowCount() - 1);
}

// After a reset the remembered row number may mean another card, so the press is dropped and its
// release reports nothing.
void CardListView::rowsChanged()
{
    m_pressRow = -1;
    m_hold->stop();
    updateSpinner();
}

// Safe to call repeatedly: starting an animation that already runs does nothing.
void CardListView::updateSpinner()
{
    if (lastRowIsSpinner() && isVisible())
        m_spin->start();
    else
        m_spin->stop();
}

void CardListView::paintSpinner(QPainter* p, const QRect& item, int degrees)
{
    const QRectF ring(item.center().x() - 11, item.center().y() - 11, 22, 22);
    QColor faint = AppColors::primary;
    faint.setAlpha(50);
    p->setPen(QPen(faint, 2.5));
    p->drawEllipse(ring);
    p->setPen(QPen(AppColors::primary, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. 90 - degrees
    // starts at the top and moves clockwise, so 90 degrees begins at three o'clock; the negative
    // span draws 100 degrees clockwise.
    p->drawArc(ring, (90 - degrees) * 16, -100 * 16);
}

int CardListView::pixelsToEnd() const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->maximum() - bar->value();
}

// Gives -1 for empty space, the spinner row and places within a row that belong to no part of the
// card.
int CardListView::cardRowAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || isSpinnerRow(index.row()))
        return -1;
    return partAt(index.row(), pos) == noPart ? -1 : index.row();
}

// The base class is not called, so a press does not change the current index that cardKey works
// from.
void CardListView::mousePressEvent(QMouseEvent* event)
{
    m_longPressed = false;
    m_pressRow = event->button() == Qt::LeftButton ? cardRowAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
    if (m_pressRow >= 0)
        m_hold->start();
    event->accept();
}

void CardListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The distance is the sum of both axes: a move of 4 and 4 keeps the press, 5 and 4 ends both
    // click and hold.
    if (m_pressRow >= 0 && (pos - m_pressPos).manhattanLength() > 8) {
        m_hold->stop();
        m_pressRow = -1;
    }
    const QModelIndex index = indexAt(pos);
    const int part = index.isValid() && !isSpinnerRow(index.row()) ? partAt(index.row(), pos) : noPart;
    const bool control = part != noPart && part != cardPart;
    viewport()->setCursor(control || (part == cardPart && bodyIsClickable()) ? Qt::PointingHandCursor
                                                                            : Qt::ArrowCursor);
    event->accept();
}

void CardListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_hold->stop();
    // Copied and cleared before the signal, so a handler finds no press still open.
    const int row = m_pressRow;
    m_pressRow = -1;
    if (event->button() != Qt::LeftButton || row < 0 || m_longPressed)
        return;
    const QPoint pos = event->position().toPoint();
    // The pointer must still be on the card where the press began; the part reported is the one
    // under the release.
    if (cardRowAt(pos) != row)
        return;
    Q_EMIT cardClicked(row, partAt(row, pos));
    event->accept();
}

// Qt sends this in place of the second press. Without it the second release would find no pressed
// row and report nothing.
void CardListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is one more click, not an edit.
    mousePressEvent(event);
}

void CardListView::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = cardRowAt(event->pos());
    if (row >= 0)
        Q_EMIT longPressed(row);
    event->accept();
}

void CardListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    updateSpinner();
}

void CardListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    m_spin->stop();
}

} // namespace kelvora

namespace kelvora {

// Returns true when the key is used up; on false the caller passes it to the base class. The cards
// argument counts the rows before any spinner, and a current row outside that range counts as no
// card.
bool CardListView::cardKey(QKeyEvent* event, int cards, int checkboxPart, int menuPart)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool onCard = row >= 0 && row < cards;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onCard)
            Q_EMIT cardClicked(row, cardPart);
        return true;
    case Qt::Key_Space:
        if (onCard)
            Q_EMIT cardClicked(row, checkboxPart);
        return true;
    case Qt::Key_Menu:
        if (onCard)
            Q_EMIT cardClicked(row, menuPart);
        return true;
    case Qt::Key_F10:
        if (onCard && (event->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT cardClicked(row, menuPart);
            return true;
        }
        return false;
    case Qt::Key_Down:
    case Qt::Key_Up:
        // With no current card, either arrow goes to the first one.
        if (!onCard && cards > 0) {
            setCurrentIndex(model()->index(0, 0));
            return true;
        }
        // With 5 cards, Down on row 4 is swallowed, while on row 3 the view moves on as usual.
        return event->key() == Qt::Key_Down && row + 1 >= cards; // not onto the spinner row
    default:
        return false;
    }
}

PlainCardListView::PlainCardListView(QWidget* parent) : CardListView(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void PlainCardListView::keyPressEvent(QKeyEvent* event)
{
    // Every row counts as a card here, and Space, Menu and Shift+F10 report part -1.
    if (!cardKey(event, model() ? model()->rowCount() : 0, -1, -1))
        CardListView::keyPressEvent(event);
}

} // namespace kelvora
