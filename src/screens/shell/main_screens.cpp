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


#include <map>

namespace kelvora {

namespace {

// A screen class built as T(scope, parent).
template <class T>
ScreenFactory screen()
{
    return [](ProviderContainer& scope, QWidget* parent) -> QWidget* { return new T(scope, parent); };
}

const std::map<int, MainScreen>& table()
{
    using I = NavigationIndex;
    static const std::map<int, MainScreen> screens{
        {I::dashboard, {"Dashboard", screen<dashboard::DashboardScreen>()}},
        {I::billing, {"POS Billing", screen<BillingTab>()}},
        {I::invoices, {"Invoices", screen<InvoiceListScreen>()}},
        {I::purchases, {"Purchases", screen<PurchaseDashboardScreen>()}},
        {I::challans, {"Challans", screen<ChallanShellScreen>()}},
        {I::inventory, {"Inventory", screen<InventoryScreen>()}},
        {I::customers, {"Customers", screen<CustomerScreen>()}},
        {I::suppliers, {"Suppliers", screen<SupplierScreen>()}},
        {I::returns, {"Returns", screen<ReturnsScreen>()}},
        {I::reports, {"Reports", screen<reports::ReportsScreen>()}},
        {I::prescriptions, {"Prescriptions", screen<PrescriptionScreen>()}},
        {I::stockAdjustment, {"Stock Adjustment", screen<StockAdjustmentScreen>()}},
        {I::gstCompliance, {"GST Compliance", screen<GstComplianceScreen>()}},
        {I::settings, {"Settings", screen<SettingsScreen>()}},
        {I::catalogs, {"Catalog", screen<AdminCatalogScreen>()}},
        {I::orders, {"Orders", screen<AdminOrdersScreen>()}},
        {I::auditLogs, {"Audit Logs", screen<AdminAuditScreen>()}},
        {I::priceHistory, {"Price History", screen<PriceHistoryDashboardScreen>()}},
        {I::accounting, {"Accounting", screen<AccountingShellScreen>()}},
        {I::hms, {"Reception / HMS", screen<HmsShellScreen>()}},
    };
    return screens;
}

} // namespace

const MainScreen& mainScreenFor(int navIndex)
{
    const auto& screens = table();
    auto it = screens.find(navIndex);
    return it != screens.end() ? it->second : screens.at(NavigationIndex::dashboard);
}

} // namespace kelvora
