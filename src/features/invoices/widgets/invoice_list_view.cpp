/*
 * Ties the card list to the invoice model and delegate: a click position becomes a CardPart
 * through the same geometry function the delegate offers, and a new width is passed to the
 * delegate before the cards are laid out again.
 */
#include "features/invoices/widgets/invoice_list_view.h"

#include "features/invoices/widgets/invoice_list_model.h"

#include <QEvent>

namespace kelvora {

// Parts pass through the base class as plain ints, so the two sets of values must agree.
static_assert(int(CardPart::None) == CardListView::noPart && int(CardPart::Card) == CardListView::cardPart);

InvoiceListView::InvoiceListView(InvoiceListModel* model, QWidget* parent)
    : CardListView(parent), m_model(model), m_delegate(new InvoiceCardDelegate(this))
{
    setObjectName(QStringLiteral("invoiceList"));
    setModel(model);
    setItemDelegate(m_delegate);
    connect(this, &CardListView::cardClicked, this,
            [this](int row, int part) { Q_EMIT partClicked(row, CardPart(part)); });
}

InvoiceCardGeometry InvoiceListView::cardGeometry(int row) const
{
    // Keeps out the spinner row too, which has no invoice to read.
    if (row < 0 || row >= m_model->visibleCount())
        return {};
    QRect item = visualRect(m_model->index(row));
    // QRect's right edge is inclusive: a viewport 400 wide ends at 399.
    item.setRight(viewport()->width() - 1);
    return InvoiceCardDelegate::geometry(item, m_model->view(row), m_model->selectionMode());
}

int InvoiceListView::partAt(int row, const QPoint& pos) const
{
    return int(cardGeometry(row).partAt(pos));
}

bool InvoiceListView::isSpinnerRow(int row) const
{
    return m_model->isSpinner(row);
}

bool InvoiceListView::bodyIsClickable() const
{
    return m_model->selectionMode();
}

bool InvoiceListView::viewportEvent(QEvent* event)
{
    // A change of height alone needs no new layout.
    if (event->type() == QEvent::Resize && viewport()->width() != m_delegate->width()) {
        // Badges and errors wrap at the new width: the cards' heights change.
        m_delegate->setWidth(viewport()->width());
        scheduleDelayedItemsLayout();
    }
    return CardListView::viewportEvent(event);
}

} // namespace kelvora
