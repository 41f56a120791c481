#include "features/invoices/widgets/invoice_list_view.h"

#include "core/clock.h"
#include "features/invoices/widgets/invoice_list_model.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVariantAnimation>

namespace kelvora {

InvoiceListView::InvoiceListView(InvoiceListModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new InvoiceCardDelegate(this)), m_hold(new Timer(this)),
      m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("invoiceList"));
    setModel(model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);

    m_hold->setSingleShot(true);
    m_hold->setInterval(std::chrono::milliseconds(kLongPressMs));
    connect(m_hold, &Timer::timeout, this, [this] {
        if (m_pressRow < 0)
            return;
        m_longPressed = true;
        Q_EMIT longPressed(m_pressRow);
    });

    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
        m_delegate->setSpinnerAngle(angle.toInt());
        if (m_model->rowCount() > 0 && m_model->isSpinner(m_model->rowCount() - 1))
            viewport()->update(visualRect(m_model->index(m_model->rowCount() - 1)));
    });

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Q_EMIT scrolled(pixelsToEnd()); });
    // A page added while the user waits at the end moves the end away; one that still leaves it near
    // (rows hidden by the filter) asks for the next.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (max > 0 && verticalScrollBar()->value() > 0)
            Q_EMIT scrolled(pixelsToEnd());
    });
    connect(model, &QAbstractItemModel::modelReset, this, &InvoiceListView::rowsChanged);
}

void InvoiceListView::rowsChanged()
{
    m_pressRow = -1;
    m_hold->stop();
    updateSpinner();
}

void InvoiceListView::updateSpinner()
{
    const bool spinning = m_model->rowCount() > 0 && m_model->isSpinner(m_model->rowCount() - 1);
    if (spinning && isVisible())
        m_spin->start();
    else
        m_spin->stop();
}

int InvoiceListView::pixelsToEnd() const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->maximum() - bar->value();
}

InvoiceCardGeometry InvoiceListView::cardGeometry(int row) const
{
    if (row < 0 || row >= m_model->visibleCount())
        return {};
    QRect item = visualRect(m_model->index(row));
    item.setRight(viewport()->width() - 1);
    return InvoiceCardDelegate::geometry(item, m_model->view(row), m_model->selectionMode());
}

int InvoiceListView::cardRowAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || m_model->isSpinner(index.row()))
        return -1;
    return cardGeometry(index.row()).partAt(pos) == CardPart::None ? -1 : index.row();
}

void InvoiceListView::mousePressEvent(QMouseEvent* event)
{
    m_longPressed = false;
    m_pressRow = event->button() == Qt::LeftButton ? cardRowAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
    if (m_pressRow >= 0)
        m_hold->start();
    event->accept();
}

void InvoiceListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressRow >= 0 && (pos - m_pressPos).manhattanLength() > 8) {
        m_hold->stop();
        m_pressRow = -1;
    }
    const QModelIndex index = indexAt(pos);
    const CardPart part = index.isValid() && !m_model->isSpinner(index.row()) ? cardGeometry(index.row()).partAt(pos)
                                                                             : CardPart::None;
    const bool control = part != CardPart::None && part != CardPart::Card;
    viewport()->setCursor(control || (part == CardPart::Card && m_model->selectionMode()) ? Qt::PointingHandCursor
                                                                                        : Qt::ArrowCursor);
    event->accept();
}

void InvoiceListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_hold->stop();
    const int row = m_pressRow;
    m_pressRow = -1;
    if (event->button() != Qt::LeftButton || row < 0 || m_longPressed)
        return;
    const QPoint pos = event->position().toPoint();
    if (cardRowAt(pos) != row)
        return;
    Q_EMIT partClicked(row, cardGeometry(row).partAt(pos));
    event->accept();
}

void InvoiceListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is one more click, not an edit.
    mousePressEvent(event);
}

void InvoiceListView::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = cardRowAt(event->pos());
    if (row >= 0)
        Q_EMIT longPressed(row);
    event->accept();
}

bool InvoiceListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize && viewport()->width() != m_delegate->width()) {
        // Badges and errors wrap at the new width: the cards' heights change.
        m_delegate->setWidth(viewport()->width());
        scheduleDelayedItemsLayout();
    }
    return QListView::viewportEvent(event);
}

void InvoiceListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    updateSpinner();
}

void InvoiceListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    m_spin->stop();
}

} // namespace kelvora
