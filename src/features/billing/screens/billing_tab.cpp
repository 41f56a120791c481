/*
 * Fills the billing tab with a billing screen built from the scope, or with a titled placeholder
 * page when building that screen throws.
 */
#include "features/billing/screens/billing_tab.h"

#include "features/billing/screens/billing_screen.h"
#include "widgets/placeholder_page.h"

#include <QVBoxLayout>

#include <stdexcept>

namespace kelvora {

BillingTab::BillingTab(ProviderContainer& scope, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("billingTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    try {
        m_screen = new BillingScreen(scope, this);
        column->addWidget(m_screen);
        setFocusProxy(m_screen);
    } catch (const std::exception&) {
        // A throwing constructor leaves m_screen unassigned, so screen() stays null.
        column->addWidget(new PlaceholderPage(QStringLiteral("POS Billing"), this));
    }
}

} // namespace kelvora
