#include "providers/navigation_provider.h"

namespace kelvora {

bool isKnownNavigationIndex(int index)
{
    return index >= NavigationIndex::dashboard && index <= NavigationIndex::hms && index != 10;
}

QString navigationTitle(int index)
{
    switch (index) {
    case NavigationIndex::dashboard: return QStringLiteral("Dashboard");
    case NavigationIndex::billing: return QStringLiteral("POS Billing");
    case NavigationIndex::invoices: return QStringLiteral("Invoices");
    case NavigationIndex::purchases: return QStringLiteral("Purchases");
    case NavigationIndex::challans: return QStringLiteral("Challans");
    case NavigationIndex::inventory: return QStringLiteral("Inventory");
    case NavigationIndex::customers: return QStringLiteral("Customers");
    case NavigationIndex::suppliers: return QStringLiteral("Suppliers");
    case NavigationIndex::returns: return QStringLiteral("Returns");
    case NavigationIndex::reports: return QStringLiteral("Reports");
    case NavigationIndex::prescriptions: return QStringLiteral("Prescriptions");
    case NavigationIndex::stockAdjustment: return QStringLiteral("Stock Adjustment");
    case NavigationIndex::gstCompliance: return QStringLiteral("GST Compliance");
    case NavigationIndex::settings: return QStringLiteral("Settings");
    case NavigationIndex::catalogs: return QStringLiteral("Catalog");
    case NavigationIndex::orders: return QStringLiteral("Orders");
    // The audit log, price history, accounting and hospital screens carry no tab title of their own.
    default: return QStringLiteral("New Tab");
    }
}

} // namespace kelvora
