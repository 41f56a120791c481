/*
 * Matches the cart's lines to their widgets by line id on each show(). Existing views are updated
 * and moved, missing ones created, and leftovers deleted; the new map then replaces m_views. A
 * focus request is served afterwards from the event loop and then cleared in the state.
 */
#include "features/billing/widgets/cart_line_views.h"

#include "features/billing/providers/billing_provider.h"
#include "features/billing/widgets/billing_cart_item_widget.h"

#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

CartLineViews::CartLineViews(BillingNotifier& billing, QVBoxLayout* column, QWidget* host,
                             std::function<void(const QString& lineId)> stockUpdate)
    : m_billing(billing), m_column(column), m_host(host), m_stockUpdate(std::move(stockUpdate))
{
}

void CartLineViews::show()
{
    const BillingState& s = m_billing.state();
    const int n = int(s.cart.size());
    QWidget* parent = m_column->parentWidget();
    QHash<QString, QPointer<BillingCartItemWidget>> kept;
    for (int i = 0; i < n; ++i) {
        const BillingItemDto& line = s.cart[i];
        QPointer<BillingCartItemWidget> view = m_views.value(line.id);
        if (view) {
            // The number counts down from the top: three lines get 2, 1 and 0.
            view->setLine(line, n - i - 1);
        } else {
            view = new BillingCartItemWidget(m_billing, line, n - i - 1, parent);
            QObject::connect(view, &BillingCartItemWidget::stockUpdateRequested, m_host,
                             [this](const QString& lineId) { m_stockUpdate(lineId); });
        }
        m_column->insertWidget(i, view); // moves an existing view to its place
        kept.insert(line.id, view);
    }
    // Deletion is deferred, because show() may have been reached from a signal of the very view
    // being removed.
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
        if (!kept.contains(it.key()) && it.value())
            it.value()->deleteLater();
    m_views = kept;

    if (s.focusedItemId) {
        // After the views have their place and size.
        const QString id = *s.focusedItemId;
        // Looks the view up again, as it may have gone meanwhile. The request is cleared only if
        // it is still the same id, so a newer one survives.
        QTimer::singleShot(0, m_host, [this, id] {
            if (auto view = m_views.value(id))
                view->focusQuantity();
            if (m_billing.state().focusedItemId == id)
                m_billing.clearFocus();
        });
    }
}

} // namespace kelvora
