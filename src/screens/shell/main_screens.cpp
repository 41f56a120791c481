/*
 * Supplies the application with its main screens: one constant table ties each navigation index to
 * its titles, icon, key, palette words and a factory for the screen's widget. The table is built
 * on first use and then shared, so callers get a view of the same rows and not copies. Screens
 * themselves are not made here; a row only carries the means to make one, which runs when somebody
 * calls it with a container and a parent. Lookup by index goes through destinationAt, and an index
 * it does not know ends at the dashboard.
 */
#include "screens/shell/main_screens.h"

#include "features/accounting/screens/accounting_shell_screen.h"
#include "features/audit/screens/admin_audit_screen.h"
#include "features/billing/screens/billing_tab.h"
#include "features/catalog/screens/admin_catalog_screen.h"
#include "features/catalog/screens/admin_orders_screen.h"
#include "features/challans/screens/challan_shell_screen.h"
#include "features/customers/screens/customer_screen.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "features/gst_compliance/screens/gst_compliance_screen.h"
#include "features/hms/screens/hms_shell_screen.h"
#include "features/inventory/screens/inventory_screen.h"
#include "features/inventory/screens/stock_adjustment_screen.h"
#include "features/invoices/screens/invoice_list_screen.h"
#include "features/purchase/screens/purchase_dashboard_screen.h"
#include "features/reports/screens/reports_screen.h"
#include "features/prescriptions/screens/prescription_screen.h"
#include "features/price_history/screens/price_history_dashboard_screen.h"
#include "features/returns/screens/returns_screen.h"
#include "features/settings/screens/settings_screen.h"
#include "features/suppliers/screens/supplier_screen.h"
#include "providers/navigation_provider.h"

namespace kelvora {

namespace {

// A screen class built as T(scope, parent).
template <class T>
ScreenFactory screen()
{
    // The lambda captures nothing, so a factory holds no container and no widget, and each call
    // makes a fresh T. The stated return type turns the T* into a QWidget*, which gives the
    // factories of all screen classes one signature. T therefore has to derive from QWidget and
    // accept exactly these two arguments; a class that does not fails to compile at its row in the
    // table.
    return [](ProviderContainer& scope, QWidget* parent) -> QWidget* { return new T(scope, parent); };
}

// The main screens, in the order of the sidebar, the palette and the shortcut hints. A new screen is a
// row here (its index named in NavigationIndex) and its class.
std::span<const Destination> table()
{
    using I = NavigationIndex;
    // The rows are static because the span returned below only points at them; a local array would
    // be gone when the function returns. Designated initialisers must follow the order in which
    // Destination declares its fields, and a field left out takes its default: audit logs, price
    // history, accounting and HMS set no Alt key, shortcut name or palette text. The Alt letters
    // are all different and have to stay so to be unambiguous, which is why Challans has H and
    // Suppliers U while C and S belong to Customers and Settings. The texts of a row may differ:
    // orders has the screen name "orders" but the shortcut name "customer_orders".
    static const Destination rows[] = {
        {.index = I::dashboard, .title = "Dashboard", .screenName = "dashboard", .sidebarLabel = "Dashboard",
         .icon = "dashboard", .altKey = Qt::Key_D, .shortcutName = "dashboard", .hintLabel = "Dashboard",
         .paletteLabel = "Go to Dashboard", .paletteWords = {"dashboard", "home", "main"},
         .create = screen<dashboard::DashboardScreen>()},
        {.index = I::billing, .title = "POS Billing", .screenName = "billing", .sidebarLabel = "Billing",
         .icon = "billing", .altKey = Qt::Key_B, .shortcutName = "billing", .hintLabel = "Billing",
         .paletteLabel = "Go to Billing", .paletteWords = {"billing", "pos", "sale", "bill", "invoice"},
         .create = screen<BillingTab>()},
        {.index = I::invoices, .title = "Invoices", .screenName = "invoices", .sidebarLabel = "Invoices",
         .icon = "invoices", .altKey = Qt::Key_I, .shortcutName = "invoices", .hintLabel = "Invoices",
         .paletteLabel = "Go to Invoices", .paletteWords = {"invoices", "bills", "receipts"},
         .create = screen<InvoiceListScreen>()},
        {.index = I::purchases, .title = "Purchases", .screenName = "purchases", .sidebarLabel = "Purchases",
         .icon = "receipt", .dividerBefore = true, .altKey = Qt::Key_P, .shortcutName = "purchases",
         .hintLabel = "Purchases", .paletteLabel = "Go to Purchases",
         .paletteWords = {"purchases", "buy", "purchase entry"}, .create = screen<PurchaseDashboardScreen>()},
        {.index = I::challans, .title = "Challans", .screenName = "challans", .sidebarLabel = "Challans",
         .icon = "shipping", .altKey = Qt::Key_H, .shortcutName = "challans", .hintLabel = "Challans",
         .paletteLabel = "Go to Challans", .paletteWords = {"challans", "delivery", "shipping"},
         .create = screen<ChallanShellScreen>()},
        {.index = I::inventory, .title = "Inventory", .screenName = "inventory", .sidebarLabel = "Inventory",
         .icon = "medication", .altKey = Qt::Key_V, .shortcutName = "inventory", .hintLabel = "Inventory",
         .paletteLabel = "Go to Inventory", .paletteWords = {"inventory", "stock", "medicines", "drugs"},
         .create = screen<InventoryScreen>()},
        {.index = I::customers, .title = "Customers", .screenName = "customers", .sidebarLabel = "Customers",
         .icon = "people", .dividerBefore = true, .altKey = Qt::Key_C, .shortcutName = "customers",
         .hintLabel = "Customers", .paletteLabel = "Go to Customers",
         .paletteWords = {"customers", "clients", "patient"}, .create = screen<CustomerScreen>()},
        {.index = I::suppliers, .title = "Suppliers", .screenName = "suppliers", .sidebarLabel = "Suppliers",
         .icon = "business", .altKey = Qt::Key_U, .shortcutName = "suppliers", .hintLabel = "Suppliers",
         .paletteLabel = "Go to Suppliers", .paletteWords = {"suppliers", "vendors", "distributors"},
         .create = screen<SupplierScreen>()},
        {.index = I::returns, .title = "Returns", .screenName = "returns", .sidebarLabel = "Returns",
         .icon = "returns", .dividerBefore = true, .altKey = Qt::Key_R, .shortcutName = "returns",
         .hintLabel = "Returns", .paletteLabel = "Go to Returns", .paletteWords = {"returns", "refund", "credit note"},
         .create = screen<ReturnsScreen>()},
        {.index = I::reports, .title = "Reports", .screenName = "reports", .sidebarLabel = "Reports",
         .icon = "analytics", .altKey = Qt::Key_T, .shortcutName = "reports", .hintLabel = "Reports",
         .paletteLabel = "Go to Reports", .paletteWords = {"reports", "analytics", "statistics", "sales report"},
         .create = screen<reports::ReportsScreen>()},
        {.index = I::prescriptions, .title = "Prescriptions", .screenName = "prescriptions",
         .sidebarLabel = "Prescription", .icon = "medical", .altKey = Qt::Key_X, .shortcutName = "prescriptions",
         .hintLabel = "Prescriptions", .paletteLabel = "Go to Prescriptions",
         .paletteWords = {"prescriptions", "rx", "prescription"}, .create = screen<PrescriptionScreen>()},
        {.index = I::stockAdjustment, .title = "Stock Adjustment", .screenName = "stock_adjustment",
         .sidebarLabel = "Stock Adj", .icon = "tune", .altKey = Qt::Key_A, .shortcutName = "stock_adjustment",
         .hintLabel = "Stock Adj", .paletteLabel = "Go to Stock Adjustment",
         .paletteWords = {"stock adjustment", "adjust", "stock"}, .create = screen<StockAdjustmentScreen>()},
        {.index = I::gstCompliance, .title = "GST Compliance", .screenName = "gst_compliance",
         .sidebarLabel = "GST Compliance", .icon = "receipt", .dividerBefore = true, .altKey = Qt::Key_G,
         .shortcutName = "gst_compliance", .hintLabel = "GST", .paletteLabel = "Go to GST Compliance",
         .paletteWords = {"gst", "tax", "compliance", "gstr"}, .create = screen<GstComplianceScreen>()},
        {.index = I::settings, .title = "Settings", .screenName = "settings", .sidebarLabel = "Settings",
         .icon = "settings", .altKey = Qt::Key_S, .shortcutName = "settings", .hintLabel = "Settings",
         .paletteLabel = "Go to Settings", .paletteWords = {"settings", "preferences", "config", "printer", "store"},
         .create = screen<SettingsScreen>()},
        {.index = I::catalogs, .title = "Catalog", .screenName = "catalogs", .sidebarLabel = "Catalogs",
         .icon = "storefront", .dividerBefore = true, .altKey = Qt::Key_L, .shortcutName = "catalogs",
         .hintLabel = "Catalogs", .paletteLabel = "Go to Catalogs",
         .paletteWords = {"catalogs", "whatsapp", "catalog"}, .create = screen<AdminCatalogScreen>()},
        {.index = I::orders, .title = "Orders", .screenName = "orders", .sidebarLabel = "Customer Orders",
         .icon = "basket", .altKey = Qt::Key_O, .shortcutName = "customer_orders", .hintLabel = "Orders",
         .paletteLabel = "Go to Customer Orders", .paletteWords = {"orders", "customer orders"},
         .create = screen<AdminOrdersScreen>()},
        {.index = I::auditLogs, .title = "Audit Logs", .sidebarLabel = "Audit Logs",
         .icon = "history", .dividerBefore = true, .administratorsOnly = true, .create = screen<AdminAuditScreen>()},
        {.index = I::priceHistory, .title = "Price History", .sidebarLabel = "Price History",
         .icon = "timeline", .create = screen<PriceHistoryDashboardScreen>()},
        {.index = I::accounting, .title = "Accounting", .sidebarLabel = "Accounting",
         .icon = "bank", .dividerBefore = true, .create = screen<AccountingShellScreen>()},
        {.index = I::hms, .title = "Reception / HMS", .sidebarLabel = "Reception / HMS",
         .icon = "hospital", .dividerBefore = true, .create = screen<HmsShellScreen>()},
    };
    // The span takes its length from the array, now 20 rows, so adding or removing a row needs no
    // count changed elsewhere.
    return rows;
}

} // namespace

// The view stays valid until static objects are destroyed at exit, so a caller may keep it without
// copying the rows. It includes the row marked administratorsOnly: nothing is filtered by role
// here, and whoever lists the screens has to look at that flag.
std::span<const Destination> mainDestinations()
{
    return table();
}

// Takes any integer and gives back a reference, so callers need no null check. A result that shows
// the dashboard does not prove that navIndex was the dashboard's; compare the row's own index
// where the difference matters.
const Destination& mainScreenFor(int navIndex)
{
    // This asks destinationAt and not table(), so the answer comes from the table handed down at
    // start-up with useDestinations. That call has to come before the first lookup here.
    const Destination* destination = destinationAt(navIndex);
    // The second lookup is dereferenced unchecked, so the dashboard's row must be present in the
    // table in use. Removing it, or handing down a table without it, would break the fallback for
    // every unknown index.
    return destination ? *destination : *destinationAt(NavigationIndex::dashboard);
}

} // namespace kelvora
