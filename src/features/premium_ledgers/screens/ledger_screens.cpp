/*
 * Defines the ledger pages of a customer, a supplier and a category or manufacturer on top of a
 * common frame. A constructor describes its page to the frame (texts, summary cards, columns),
 * wires its own buttons and calls start(). load() asks the shared LedgerNotifier for the ledger,
 * and shaper() hands over free functions that turn the state into card figures, table rows and
 * sort keys. These go by position: figures follow the order of the cards, cells and key cases that
 * of the columns, so a change to one list needs the same change in the others.
 */
#include "features/premium_ledgers/screens/ledger_screens.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace kelvora {
namespace {

const QColor kBlue = AppColors::blue600;
const QColor kPurple = AppColors::violet500;
const QColor kDeepOrange = AppColors::orange700;
const QColor kTotalsShade = AppColors::orange50; // light orange
// The root of the export paths. The pages append to it with "/", which leaves this constant as it
// is.
const ApiPath kLedgers("/api/v1/ledgers");

TableCell accent(QString text)
{
    return TableCell::coloured(std::move(text), AppColors::primary);
}

TableCell semiBold(QString text)
{
    TableCell c = TableCell::strong(std::move(text));
    return c;
}

// Takes and returns the cell by value, so it can wrap a cell of whatever style inside a row's
// initialiser list.
TableCell right(TableCell c)
{
    c.alignRight = true;
    return c;
}

} // namespace

CustomerLedgerScreen::CustomerLedgerScreen(ProviderContainer& container, QString customerId, QString customerName,
                                           QWidget* parent)
    : LedgerScreenFrame(container,
                        {customerName, QStringLiteral("Sales History (Detailed)"),
                         QStringLiteral("No medicines bought in this period.")},
                        {{QStringLiteral("Total Spent"), QStringLiteral("basket"), kBlue},
                         {QStringLiteral("Total Paid"), QStringLiteral("checkCircle"), AppColors::success},
                         {QStringLiteral("Pending Dues"), QStringLiteral("warning"), AppColors::error}},
                        {{QStringLiteral("Date"), QStringLiteral("Date of the invoice")},
                         {QStringLiteral("Invoice No."), QStringLiteral("Invoice number")},
                         {QStringLiteral("Medicine"), QStringLiteral("Name of the medicine")},
                         {QStringLiteral("Qty"), QStringLiteral("Quantity bought by the customer")}},
                        true, parent),
      m_id(std::move(customerId))
{
    // The period is read at the click, not when the page is built, so the export covers the period
    // chosen at that moment.
    connect(downloadButton(), &QPushButton::clicked, this, [this] {
        download(kLedgers / "customer" / m_id / "export", LedgerService::momentQuery(period()),
                 QStringLiteral("Save Customer Ledger"), QStringLiteral("CustomerLedger_"),
                 [](const QString&) { return QStringLiteral("Excel downloaded successfully"); });
    });
    // Last, because load() needs m_id, which is not set until the frame's own constructor has
    // finished.
    start();
}

// The notifier is looked up anew on each load instead of being kept: its provider lives as long as
// the sign-in, and a stored reference could outlast it. The returned task is dropped on purpose; a
// QCoro task starts at once and runs on without its handle, and the result arrives through the
// notifier's state.
void CustomerLedgerScreen::load()
{
    m_container.read(ledgerProvider).fetchCustomerLedger(m_id, period());
}

namespace {

// Needs a state that holds a customer ledger, as the optional is dereferenced without a test; the
// same goes for customerRow and customerKey. The figures are the server's own totals, not sums
// over the rows, and nullopt means that this table has no totals row.
LedgerScreenFrame::Shown customerSummary(const LedgerState& state)
{
    const CustomerLedgerResponse& ledger = *state.customerLedger;
    return {{ledger.totalSpent, ledger.totalPaid, ledger.pendingDues}, int(ledger.items.size()), std::nullopt};
}

// record is an index into the ledger's items and must be within them.
TableRow customerRow(const LedgerState& state, int record)
{
    const CustomerLedgerItem& item = state.customerLedger->items[size_t(record)];
    return {TableCell::plain(ledgerDay(item.invoiceDate)), accent(item.invoiceNumber.value_or(QStringLiteral("N/A"))),
            semiBold(item.medicineName), right(TableCell::plain(plainNumber(item.qtyBought)))};
}

// Gives the value to sort by, which is not the text shown: quantities compare as numbers, so 9
// comes before 10, where as text "10" would come first.
LedgerKey customerKey(const LedgerState& state, int record, int column)
{
    const CustomerLedgerItem& item = state.customerLedger->items[size_t(record)];
    switch (column) {
    case 0:
        return dateKey(item.invoiceDate);
    case 1:
        // A row shown as "N/A" sorts by an empty text, not among the numbers beginning with N.
        return item.invoiceNumber.value_or(QString());
    case 2:
        return item.medicineName;
    default:
        return item.qtyBought;
    }
}

} // namespace

// The functions get all they need from the state passed in and hold no pointer to the screen.
LedgerScreenFrame::Shaper CustomerLedgerScreen::shaper() const
{
    return {&customerSummary, &customerRow, &customerKey};
}

SupplierLedgerScreen::SupplierLedgerScreen(ProviderContainer& container, QString supplierId, QString supplierName,
                                           QWidget* parent)
    : LedgerScreenFrame(
          container,
          {supplierName, QStringLiteral("Purchased Items History"), QStringLiteral("No medicines purchased in this period.")},
          {{QStringLiteral("Total Purchases"), QStringLiteral("basket"), kBlue},
           {QStringLiteral("Total Paid"), QStringLiteral("checkCircle"), AppColors::success},
           {QStringLiteral("Total Remaining"), QStringLiteral("warning"), AppColors::error},
           {QStringLiteral("Stock Valuation"), QStringLiteral("inventory"), kPurple}},
          {{QStringLiteral("Date"), QStringLiteral("Date of the purchase")},
           {QStringLiteral("Purchase No."), QStringLiteral("Invoice / Purchase Number")},
           {QStringLiteral("Medicine"), QStringLiteral("Medicine Name & Generic")},
           {QStringLiteral("Paid Qty"), QStringLiteral("Historical: Units billed and paid for on the invoice")},
           {QStringLiteral("Free Qty"), QStringLiteral("Historical: Units given for free on the invoice")},
           {QStringLiteral("Total Stock"), QStringLiteral("Current: Total units remaining on the shelf from this bill")},
           {QStringLiteral("Paid Stock"), QStringLiteral("Current: Portion of remaining shelf stock that was paid for")},
           {QStringLiteral("Free Stock"), QStringLiteral("Current: Portion of remaining shelf stock that was free")},
           {QStringLiteral("Purch. Val"), QStringLiteral("Historical: Total money paid for this item on the invoice")},
           {QStringLiteral("Paid Stock Val"),
            QStringLiteral("Current: Capital/money tied up in the remaining paid stock on shelf")},
           {QStringLiteral("Sales Value"), QStringLiteral("Revenue generated from sold units")},
           {QStringLiteral("Status"), QStringLiteral("Live stock status")}},
          true, parent),
      m_id(std::move(supplierId))
{
    // A button group is exclusive by default, so checking one view unchecks the other.
    auto* group = new QButtonGroup(this);
    // The one not chosen in the grey of its icon: the application's buttons write white, which hid its name.
    const QString style = QStringLiteral("QPushButton { padding: 6px 12px; border: 1px solid %1; background: white; color: %4; }"
                                         " QPushButton:checked { background: %2; color: %3; border-color: %3; }")
                              .arg(AppColors::border.name(), AppColors::primaryTint.name(), AppColors::primary.name(),
                                   AppColors::textSecondary.name());
    m_purchases = new QPushButton(shellIcon(QStringLiteral("receipt"), AppColors::textSecondary), QStringLiteral("Purchases Ledger"), this);
    m_manual = new QPushButton(shellIcon(QStringLiteral("inventory"), AppColors::textSecondary), QStringLiteral("Manual Inventory"), this);
    for (QPushButton* b : {m_purchases, m_manual}) {
        b->setCheckable(true);
        b->setStyleSheet(style);
        group->addButton(b);
    }
    m_purchases->setObjectName(QStringLiteral("ledgerPurchasesView"));
    m_manual->setObjectName(QStringLiteral("ledgerManualView"));
    // Marks the view the page opens with. setChecked does not emit clicked, so this starts no load
    // of its own.
    m_purchases->setChecked(true);
    auto* segments = new QWidget(this);
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(12, 0, 0, 0);
    // No gap between the buttons, so that they read as one two-part switch.
    row->setSpacing(0);
    row->addWidget(m_purchases);
    row->addWidget(m_manual);
    addFilterWidget(segments);
    // clicked also fires on the button that is already checked; setView ignores that case.
    connect(m_purchases, &QPushButton::clicked, this, [this] { setView(View::Purchases); });
    connect(m_manual, &QPushButton::clicked, this, [this] { setView(View::ManualInventory); });
    connect(downloadButton(), &QPushButton::clicked, this, [this] {
        // The view is looked up at the click, so the file matches the table on show. The manual
        // inventory knows no period, hence its own path and an empty query; the purchases export
        // sends the chosen period.
        const bool manual = m_view == View::ManualInventory;
        ApiPath path = manual ? kLedgers / "supplier" / m_id / "manual-inventory" / "export"
                              : kLedgers / "supplier" / m_id / "export";
        download(std::move(path), manual ? ApiQuery() : LedgerService::momentQuery(period()),
                 QStringLiteral("Save Supplier Ledger"), QStringLiteral("SupplierLedger_"),
                 [](const QString& path) { return QStringLiteral("Excel downloaded successfully to ") + path; });
    });
    // start() waits until the view buttons exist and m_id is set, since the page's hooks make use
    // of them.
    start();
}

// Switches between the bills of the period and the manually entered stock. The button is checked
// before the early return, so the highlight is right even if the view stays the same, and choosing
// the current view again loads nothing.
void SupplierLedgerScreen::setView(View view)
{
    viewButton(view)->setChecked(true);
    if (view == m_view)
        return;
    // Has to change before reload(), because load() picks the request by it.
    m_view = view;
    // The manual inventory is fetched without a period, so the period choice would have no effect
    // there.
    setPeriodShown(view == View::Purchases);
    reload();
}

// Both requests fill the same supplierLedger, which is why one set of shaping functions serves
// both views.
void SupplierLedgerScreen::load()
{
    LedgerNotifier& ledgers = m_container.read(ledgerProvider);
    if (m_view == View::ManualInventory)
        ledgers.fetchSupplierManualInventory(m_id);
    else
        ledgers.fetchSupplierLedger(m_id, period());
}

namespace {

// The cards show the server's totals, while the totals row is added up here from the rows. The two
// come from different sources and need not agree. The state must hold a supplier ledger.
LedgerScreenFrame::Shown supplierSummary(const LedgerState& state)
{
    const SupplierLedgerResponse& ledger = *state.supplierLedger;
    LedgerScreenFrame::Shown s{{ledger.totalPurchases, ledger.totalPaid, ledger.totalRemaining, ledger.totalCurrentStockValue},
                               int(ledger.items.size()),
                               std::nullopt};
    // An empty ledger gets no totals row, so the table does not show a lone line of zeros.
    if (ledger.items.empty())
        return s;
    double purchase = 0, stock = 0, sales = 0;
    for (const SupplierLedgerItem& item : ledger.items) {
        purchase += item.purchaseValue;
        stock += item.currentStockValue;
        sales += item.salesValue;
    }
    // One cell for each of the 12 columns. Indexes 8, 9 and 10 are "Purch. Val", "Paid Stock Val"
    // and "Sales Value"; the others stay blank apart from the label. Two rows with purchase values
    // of 100 and 250.5 put 350.5 in cell 8. A column inserted before these moves the indexes.
    TableRow totals(12);
    totals[0] = TableCell::coloured(QStringLiteral("TOTAL"), kDeepOrange);
    totals[0].bold = true;
    totals[8] = TableCell::strong(ledgerMoney(purchase));
    totals[9] = TableCell::strong(ledgerMoney(stock));
    totals[10] = TableCell::coloured(ledgerMoney(sales), AppColors::success);
    totals[10].bold = true;
    s.totals = shadeRow(std::move(totals), kTotalsShade);
    return s;
}

// Builds the 12 cells in column order. The billed quantities are printed as plain numbers, the
// remaining stock with one decimal, so a stock of 12.25 reads "12.3".
TableRow supplierRow(const LedgerState& state, int record)
{
    const SupplierLedgerItem& item = state.supplierLedger->items[size_t(record)];
    TableCell medicine = semiBold(item.medicineName);
    // The generic name goes into the medicine cell as its detail and has no column of its own; an
    // empty one counts as absent.
    if (item.genericName && !item.genericName->isEmpty())
        medicine.detail = *item.genericName;
    // With 40 paid and 10 free units the limit is 0.2 * 50 = 10: a stock of 9 is low, one of 10 is
    // not. Free units count towards the limit.
    const bool low = item.isLowStock();
    return {TableCell::plain(ledgerDay(item.purchaseDate)), accent(item.purchaseNumber.value_or(QStringLiteral("N/A"))),
            medicine,
            right(TableCell::plain(plainNumber(item.qtyPurchased))),
            right(TableCell::plain(plainNumber(item.freeQtyPurchased))),
            right(TableCell::plain(oneDecimal(item.currentStock))),
            right(TableCell::plain(oneDecimal(item.paidStock))),
            right(TableCell::plain(oneDecimal(item.freeStock))),
            TableCell::plain(ledgerMoney(item.purchaseValue)),
            TableCell::plain(ledgerMoney(item.currentStockValue)),
            TableCell::coloured(ledgerMoney(item.salesValue), AppColors::success),
            TableCell::tag(low ? QStringLiteral("Low Stock") : QStringLiteral("In Stock"), low ? AppColors::error : AppColors::success)};
}

// The cases are the column indexes of supplierRow. Sorting by medicine goes by its name and leaves
// the generic name out, and money compares by amount, not by its formatted text.
LedgerKey supplierKey(const LedgerState& state, int record, int column)
{
    const SupplierLedgerItem& item = state.supplierLedger->items[size_t(record)];
    switch (column) {
    case 0:
        return dateKey(item.purchaseDate);
    case 1:
        return item.purchaseNumber.value_or(QString());
    case 2:
        return item.medicineName;
    case 3:
        return item.qtyPurchased;
    case 4:
        return item.freeQtyPurchased;
    case 5:
        return item.currentStock;
    case 6:
        return item.paidStock;
    case 7:
        return item.freeStock;
    case 8:
        return item.purchaseValue;
    case 9:
        return item.currentStockValue;
    case 10:
        return item.salesValue;
    default:
        // "Low Stock" ranks below "In Stock": ascending puts the low rows first.
        return item.isLowStock() ? 0.0 : 1.0;
    }
}

} // namespace

LedgerScreenFrame::Shaper SupplierLedgerScreen::shaper() const
{
    return {&supplierSummary, &supplierRow, &supplierKey};
}

// Serves categories and manufacturers alike. A kind of exactly "manufacturer" selects the
// manufacturer ledger, and another text falls back to the category ledger. The flag before parent
// is false here and true on the two pages that use the download button.
MasterDataLedgerScreen::MasterDataLedgerScreen(ProviderContainer& container, QString id, QString kind, QString name,
                                               QWidget* parent)
    : LedgerScreenFrame(container,
                        {name, QStringLiteral("Transaction History"), QStringLiteral("No transactions in this period.")},
                        {{QStringLiteral("Total Purchases"), QStringLiteral("basket"), kBlue},
                         {QStringLiteral("Total Sales"), QStringLiteral("payments"), AppColors::success}},
                        {{QStringLiteral("Date"), QStringLiteral("Date of the transaction")},
                         {QStringLiteral("Type"), QStringLiteral("Purchase (Inward) or Sale (Outward)")},
                         {QStringLiteral("Number"), QStringLiteral("Invoice or Purchase Number")},
                         {QStringLiteral("Medicine"), QStringLiteral("Name of the medicine")},
                         {QStringLiteral("Qty In"), QStringLiteral("Quantity added to stock")},
                         {QStringLiteral("Qty Out"), QStringLiteral("Quantity sold from stock")},
                         {QStringLiteral("Current Stock"), QStringLiteral("Remaining stock after transaction")},
                         {QStringLiteral("Value (₹)"), QStringLiteral("Total worth of the transaction")}},
                        false, parent),
      m_id(std::move(id)), m_manufacturer(kind == QLatin1String("manufacturer"))
{
    start();
}

// Both requests fill masterDataLedger, so what follows does not depend on which of them ran.
void MasterDataLedgerScreen::load()
{
    LedgerNotifier& ledgers = m_container.read(ledgerProvider);
    if (m_manufacturer)
        ledgers.fetchManufacturerLedger(m_id, period());
    else
        ledgers.fetchCategoryLedger(m_id, period());
}

namespace {

// The state must hold a master data ledger. The two figures belong to the purchase and sales
// cards, in that order.
LedgerScreenFrame::Shown masterDataSummary(const LedgerState& state)
{
    const MasterDataLedgerResponse& ledger = *state.masterDataLedger;
    return {{ledger.totalPurchaseValue, ledger.totalSalesValue}, int(ledger.items.size()), std::nullopt};
}

TableRow masterDataRow(const LedgerState& state, int record)
{
    const MasterDataLedgerItem& item = state.masterDataLedger->items[size_t(record)];
    // The exact text "Purchase" gets the blue tag and other types the green one; the tag shows the
    // type as the server sent it.
    const bool purchase = item.type == QLatin1String("Purchase");
    TableCell stock = right(TableCell::plain(plainNumber(item.currentStock)));
    // Stock that is used up or negative stands out in bold red. Zero is included, so 0 is marked
    // and 0.5 is not.
    if (item.currentStock <= 0) {
        stock.colour = AppColors::error;
        stock.bold = true;
    }
    // A quantity of zero or less is shown as "-", so a purchase with qtyIn 10 and qtyOut 0 has a
    // figure under "Qty In" and a dash under "Qty Out".
    return {TableCell::plain(ledgerDay(item.date)),
            TableCell::tag(item.type, purchase ? kBlue : AppColors::success), accent(item.number),
            semiBold(item.medicineName),
            right(TableCell::plain(item.qtyIn > 0 ? plainNumber(item.qtyIn) : QStringLiteral("-"))),
            right(TableCell::plain(item.qtyOut > 0 ? plainNumber(item.qtyOut) : QStringLiteral("-"))),
            stock, right(TableCell::plain(ledgerMoney(item.value)))};
}

// Sorts by the raw values, so a quantity shown as "-" still takes its place as a number, and the
// type sorts as text. The default case is the value column, index 7.
LedgerKey masterDataKey(const LedgerState& state, int record, int column)
{
    const MasterDataLedgerItem& item = state.masterDataLedger->items[size_t(record)];
    switch (column) {
    case 0:
        return dateKey(item.date);
    case 1:
        return item.type;
    case 2:
        return item.number;
    case 3:
        return item.medicineName;
    case 4:
        return item.qtyIn;
    case 5:
        return item.qtyOut;
    case 6:
        return item.currentStock;
    default:
        return item.value;
    }
}

} // namespace

LedgerScreenFrame::Shaper MasterDataLedgerScreen::shaper() const
{
    return {&masterDataSummary, &masterDataRow, &masterDataKey};
}

} // namespace kelvora
