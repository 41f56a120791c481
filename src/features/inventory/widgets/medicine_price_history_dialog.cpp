/*
 * Shows a medicine's purchases with their prices on one tab and the invoices it was sold on on
 * another, each loaded on its own. A filter change stores the filter, refreshes the controls and
 * starts a new purchase query; a click on a column header only reorders the rows already held.
 * Each tab body is a stack of pages chosen by number for loading, error, nothing found and
 * content. The loads are coroutines that go on after their caller has returned, so after the wait
 * they first check that the dialog still exists.
 */
#include "features/inventory/widgets/medicine_price_history_dialog.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "services/invoice_service.h"
#include "services/price_history_service.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entry_points.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

const QColor kDarkGreen = AppColors::green700;
const QColor kGreen = AppColors::green600;

// The conversion to local time comes before the date is taken, as it can change the day: 20:00 UTC
// on 31 March 2024 is 01:30 on 1 April at UTC+5:30 and gives "Apr 01, 2024". The C locale keeps
// the month names English on every system.
QString purchaseDay(const QDateTime& at)
{
    return QLocale::c().toString(at.toLocalTime().date(), QStringLiteral("MMM dd, yyyy"));
}

// std::round takes halves away from zero, so 2.5 shows as "3" and 2.4 as "2".
QString whole(double x)
{
    return QString::number(std::round(x), 'f', 0);
}

// Takes over the parts: each one, usually made without a parent, becomes a child of the new page
// and is deleted with it. The equal stretches above and below hold the group in the middle.
QWidget* centred(QWidget* parent, std::initializer_list<QWidget*> parts)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    for (QWidget* w : parts) {
        w->setParent(page);
        column->addWidget(w, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

// The label has no parent yet; the caller must put it into a layout or page, which then owns it.
QLabel* iconLabel(const char* icon, const QColor& colour, int size)
{
    auto* label = new QLabel;
    label->setPixmap(shellIconPixmap(QString::fromLatin1(icon), colour, size));
    return label;
}

} // namespace

// Gives one entry per supplier id, in the order the ids first appear, with the name from the last
// row that has the id. Rows (s1, "A"), (s2, "B"), (s1, "A2") give (s1, "A2"), (s2, "B").
std::vector<std::pair<QString, QString>> priceHistorySuppliers(const std::vector<MedicinePriceHistoryDto>& rows)
{
    std::vector<std::pair<QString, QString>> options;
    for (const MedicinePriceHistoryDto& r : rows) {
        auto it = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.first == r.supplierId; });
        if (it == options.end())
            options.emplace_back(r.supplierId, r.supplierName);
        else
            it->second = r.supplierName;
    }
    return options;
}

// These are the table's column numbers, and the same ones have a case in sortPriceHistory's
// comparison. Batch, Qty, Free and Disc (3, 4, 5 and 8) cannot be sorted by.
bool isSortablePriceColumn(int column)
{
    return column == 0 || column == 1 || column == 2 || column == 6 || column == 7;
}

void sortPriceHistory(std::vector<MedicinePriceHistoryDto>& rows, int column, bool ascending)
{
    const auto less = [column](const MedicinePriceHistoryDto& a, const MedicinePriceHistoryDto& b) {
        switch (column) {
        case 0: return a.purchaseDate < b.purchaseDate;
        // Case-sensitive comparison goes by character code, so capitals come before small letters:
        // "Zen" sorts ahead of "apex".
        case 1: return QString::compare(a.supplierName, b.supplierName, Qt::CaseSensitive) < 0;
        case 2: return QString::compare(a.purchaseNumber, b.purchaseNumber, Qt::CaseSensitive) < 0;
        case 6: return a.unitCost < b.unitCost;
        case 7: return a.mrpPrice < b.mrpPrice;
        default: return false;
        }
    };
    // Any other column leaves the rows in the order they came in.
    if (!isSortablePriceColumn(column))
        return;
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return less(b, a); });
}

// The purchase lines as table rows.
class PurchaseHistoryModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps its own copy of the rows, so a sort or a new reply appears only after another call.
    // The reset makes the view read the row count and all cells again.
    void show(const std::vector<MedicinePriceHistoryDto>& rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 9; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The position in this list is the column number that data(), the sort functions and the
        // right alignment from column 4 on rely on; moving or adding a column means changing them
        // all, and columnCount too.
        static const char* const names[] = {"Date", "Supplier", "Purchase #", "Batch", "Qty", "Free", "Cost", "MRP", "Disc"};
        if (orientation != Qt::Horizontal || section < 0 || section > 8)
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(names[section]);
        if (role == Qt::TextAlignmentRole)
            return int((section >= 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return {};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const MedicinePriceHistoryDto& r = m_rows[size_t(index.row())];
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
            switch (c) {
            case 0: return purchaseDay(r.purchaseDate);
            case 1: return r.supplierName;
            case 2: return r.purchaseNumber;
            // A purchase line without a batch number shows a dash.
            case 3: return r.batchNumber.value_or(QStringLiteral("-"));
            case 4: return whole(r.quantity);
            case 5: return whole(r.freeQuantity);
            case 6: return formatRupees(r.unitCost);
            case 7: return formatRupees(r.mrpPrice);
            // With nine columns only column 8, the trade discount, gets here.
            default: return formatReal(r.tradeDiscountPct) + QLatin1Char('%');
            }
        case Qt::DecorationRole:
            return c == 1 ? QVariant(shellIconPixmap(QStringLiteral("storefront"), AppColors::textGrey, 14)) : QVariant();
        case Qt::TextAlignmentRole:
            return int((c >= 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (c == 6)
                return kDarkGreen;
            // A free quantity of 0 falls through to the empty value below and keeps the view's
            // normal text colour.
            if (c == 5 && r.freeQuantity > 0)
                return kGreen;
            return {};
        case Qt::FontRole:
            return c == 6 || c == 7 ? QVariant(interFont(13, QFont::DemiBold)) : QVariant();
        default:
            return {};
        }
    }

private:
    std::vector<MedicinePriceHistoryDto> m_rows;
};

MedicinePriceHistoryDialog::MedicinePriceHistoryDialog(ProviderContainer& scope, QString medicineId, QString medicineName,
                                                       QWidget* parent)
    : QDialog(parent), m_scope(scope), m_medicineId(std::move(medicineId)), m_medicineName(std::move(medicineName))
{
    setObjectName(QStringLiteral("medicinePriceHistory"));
    setWindowTitle(QStringLiteral("Price History Tracker"));
    resize(920, 600);
    // The selector names this dialog because style sheets reach child widgets: a plain QDialog
    // rule would also colour dialogs opened with this one as parent, such as the date picker.
    setStyleSheet(QStringLiteral("QDialog#medicinePriceHistory { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);

    auto* header = new QHBoxLayout;
    header->addWidget(iconLabel("timeline", AppColors::primary, 26));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Price History Tracker"), this);
    title->setFont(interFont(18, QFont::Bold));
    auto* subtitle = new QLabel(QStringLiteral("Showing global history for: ") + m_medicineName, this);
    subtitle->setObjectName(QStringLiteral("priceHistorySubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("priceHistoryClose"));
    close->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 18));
    close->setAutoRaise(true);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("priceHistoryTabs"));
    column->addWidget(m_tabs, 1);

    // Purchases.
    auto* purchases = new QWidget;
    auto* purchaseColumn = new QVBoxLayout(purchases);
    auto* filters = new QHBoxLayout;
    filters->addWidget(iconLabel("tune", AppColors::textGrey, 18));
    filters->addWidget(new QLabel(QStringLiteral("Supplier"), purchases));
    m_supplierBox = new QComboBox(purchases);
    m_supplierBox->setObjectName(QStringLiteral("priceHistorySupplier"));
    m_supplierBox->setMinimumWidth(200);
    m_supplierBox->setMaximumWidth(280);
    filters->addWidget(m_supplierBox);
    m_range = new QPushButton(purchases);
    m_range->setObjectName(QStringLiteral("priceHistoryRange"));
    m_range->setIcon(shellIcon(QStringLiteral("calendar"), AppColors::primary, 16));
    filters->addWidget(m_range);
    m_clear = new QPushButton(QStringLiteral("Clear"), purchases);
    m_clear->setObjectName(QStringLiteral("priceHistoryClear"));
    m_clear->setIcon(shellIcon(QStringLiteral("close"), AppColors::error, 14));
    m_clear->setStyleSheet(QStringLiteral("QPushButton { color: " CSS_ERROR "; border: none; background: transparent; font-weight: 600; }"));
    filters->addWidget(m_clear);
    filters->addStretch(1);
    purchaseColumn->addLayout(filters);
    // showRows picks the pages by index, so the order in which they are added counts: 0 loading, 1
    // error, 2 table, 3 nothing found.
    m_purchaseBody = new QStackedWidget(purchases);
    auto* busy = new QLabel(QStringLiteral("Loading..."));
    busy->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_purchaseBody->addWidget(centred(m_purchaseBody, {busy}));
    m_purchaseError = new QLabel;
    m_purchaseError->setObjectName(QStringLiteral("priceHistoryError"));
    m_purchaseError->setStyleSheet(QStringLiteral("color: " CSS_ERROR ";"));
    m_purchaseError->setWordWrap(true);
    m_purchaseBody->addWidget(centred(m_purchaseBody, {m_purchaseError}));
    // A view does not own its model, so the model is made a child of the dialog.
    m_model = new PurchaseHistoryModel(this);
    m_table = new QTableView(m_purchaseBody);
    m_table->setObjectName(QStringLiteral("priceHistoryTable"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionsClickable(true);
    // This only draws the arrow. The view's own sorting stays off; sortBy reorders the rows and
    // showRows sets the arrow to match.
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setAlternatingRowColors(true);
    m_purchaseBody->addWidget(m_table);
    auto* none = new QLabel(QStringLiteral("No purchase history found."));
    none->setObjectName(QStringLiteral("priceHistoryEmpty"));
    none->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_purchaseBody->addWidget(centred(m_purchaseBody, {iconLabel("history", AppColors::hint, 48), none}));
    purchaseColumn->addWidget(m_purchaseBody, 1);
    m_tabs->addTab(purchases, QStringLiteral("Purchase History (Suppliers)"));

    // Sales.
    auto* salesPage = new QWidget;
    auto* salesColumn = new QVBoxLayout(salesPage);
    // The order differs from the purchase stack: 0 loading, 1 error with Retry, 2 nothing found, 3
    // the list. loadSales relies on these numbers.
    m_salesBody = new QStackedWidget(salesPage);
    auto* salesBusy = new QLabel(QStringLiteral("Loading..."));
    salesBusy->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_salesBody->addWidget(centred(m_salesBody, {salesBusy}));
    auto* errorTitle = new QLabel(QStringLiteral("Error loading sales history"));
    errorTitle->setFont(interFont(14, QFont::DemiBold));
    m_salesError = new QLabel;
    m_salesError->setObjectName(QStringLiteral("salesHistoryError"));
    m_salesError->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    auto* retry = new QPushButton(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("salesHistoryRetry"));
    retry->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::primary, 16));
    m_salesBody->addWidget(centred(m_salesBody, {iconLabel("error", AppColors::error, 40), errorTitle, m_salesError, retry}));
    auto* noSales = new QLabel(QStringLiteral("No sales history found."));
    noSales->setObjectName(QStringLiteral("salesHistoryEmpty"));
    noSales->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_salesBody->addWidget(centred(m_salesBody, {iconLabel("receipt", AppColors::hint, 48), noSales}));
    m_sales = new QListWidget(m_salesBody);
    m_sales->setObjectName(QStringLiteral("salesHistoryList"));
    m_sales->setStyleSheet(QStringLiteral("QListWidget { border: none; } QListWidget::item { border-bottom: 1px solid " CSS_BORDER ";"
                                          " padding: 8px 4px; }"));
    m_salesBody->addWidget(m_sales);
    salesColumn->addWidget(m_salesBody);
    m_tabs->addTab(salesPage, QStringLiteral("Sales History (Invoices)"));

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // `activated` comes only from a choice by the user. showFilters refills the box and sets its
    // index in code; with currentIndexChanged that would start further loads.
    connect(m_supplierBox, &QComboBox::activated, this, [this](int index) {
        // The "All Suppliers" entry carries an empty id, which becomes no supplier filter at all.
        const QString id = m_supplierBox->itemData(index).toString();
        setSupplier(id.isEmpty() ? std::nullopt : std::optional(id));
    });
    connect(m_range, &QPushButton::clicked, this, &MedicinePriceHistoryDialog::pickDateRange);
    connect(m_clear, &QPushButton::clicked, this, &MedicinePriceHistoryDialog::clearFilters);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &MedicinePriceHistoryDialog::sortBy);
    connect(retry, &QPushButton::clicked, this, [this] { loadSales(); });
    connect(m_sales, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { openSale(m_sales->row(item)); });
    connect(m_sales, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { openSale(m_sales->row(item)); });

    // Fills the controls before any reply is there; the supplier box then holds only "All
    // Suppliers". Both loads run up to their first wait within this constructor and continue from
    // the event loop, so neither holds up the window or depends on the other.
    showFilters();
    showRows();
    loadHistory();
    loadSales();
}

// Returns at once with the dialog on show. It deletes itself when closed, so a caller that keeps
// the pointer has to guard it.
MedicinePriceHistoryDialog* MedicinePriceHistoryDialog::open(ProviderContainer& scope, const QString& medicineId,
                                                             const QString& medicineName, QWidget* parent)
{
    auto* dialog = new MedicinePriceHistoryDialog(scope, medicineId, medicineName, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

// Fetches the purchases for the current filters. Calls may overlap, and only the newest may change
// the dialog: if a supplier is chosen as load 2 and Clear starts load 3, a late reply to load 2
// finds 2 != 3 and is dropped.
QCoro::Task<void> MedicinePriceHistoryDialog::loadHistory()
{
    const Guarded<MedicinePriceHistoryDialog> self(this);
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    // Switches to the loading page; the rows of the previous reply stay in m_rows until a
    // successful one replaces them.
    showRows();
    PriceHistoryQuery query;
    query.page = 1;
    // Only this one page is requested, so sorting and the supplier list cover at most the rows it
    // returns.
    query.pageSize = 500;
    // Purchases are looked up by the medicine's name, while the sales tab asks by its id.
    query.searchQuery = m_medicineName;
    query.supplierId = m_supplier;
    query.startDate = m_start;
    query.endDate = m_end;
    const bool unfiltered = !m_supplier && !m_start && !m_end;
    // Replaced below either by the service's reply or by the text of a standard exception, so both
    // kinds of failure take the same path.
    Result<PriceHistoryPage> reply = Failure(QStringLiteral("Failed to fetch global price history"));
    try {
        reply = co_await m_scope.read(priceHistoryServiceProvider).getGlobalPriceHistory(query);
    } catch (const std::exception& e) {
        reply = Failure(QString::fromUtf8(e.what()));
    }
    // `self` has to be tested first: once the dialog is gone, reading m_generation would touch
    // freed memory. An outdated reply also leaves m_loading alone, since the newer load is still
    // running.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    if (reply.isFailure()) {
        m_error = reply.failure().message;
    } else {
        m_rows = reply.data().items;
        // Only an unfiltered reply may rebuild the supplier list. One filtered by supplier would
        // shrink the box to that supplier and leave no other to switch to.
        if (unfiltered) {
            m_suppliers = priceHistorySuppliers(m_rows);
            showFilters();
        }
        // Puts the new rows into the order the header already shows, so a filter change keeps the
        // chosen sorting.
        sortPriceHistory(m_rows, m_sortColumn, m_ascending);
    }
    showRows();
}

// Depends on the medicine id alone, so the filters of the purchase tab neither change nor restart
// it.
QCoro::Task<void> MedicinePriceHistoryDialog::loadSales()
{
    const Guarded<MedicinePriceHistoryDialog> self(this);
    // Also hides the error page with its Retry button, so a second load cannot be started from
    // there while this one runs.
    m_salesBody->setCurrentIndex(0);
    Result<json> reply = Failure(QStringLiteral("Failed to load invoices"));
    try {
        reply = co_await m_scope.read(invoiceServiceProvider).getInvoicesByMedicineId(m_medicineId);
    } catch (const std::exception& e) {
        reply = Failure(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (reply.isFailure()) {
        m_salesError->setText(reply.failure().message);
        m_salesBody->setCurrentIndex(1);
        co_return;
    }
    // The list and m_salesRows are emptied and filled together, because openSale uses the list's
    // row number as an index into m_salesRows.
    m_salesRows.clear();
    m_sales->clear();
    for (const json& invoice : reply.data()) {
        // Skipped before either side gets an entry, which keeps the numbering equal: from invoice
        // A, null, invoice B, row 1 is B in both.
        if (!invoice.is_object())
            continue;
        m_salesRows.push_back(invoice);
        const QString number = readOptAnyText(invoice, "invoiceNumber").value_or(QStringLiteral("N/A"));
        const std::optional<QDateTime> at = readDateTime(invoice, "createdAt");
        const QString when = at ? QLocale::c().toString(at->toLocalTime(), QStringLiteral("MMM dd, yyyy hh:mm AP")) : QString();
        const QString customer = readOptString(invoice, "customerName").value_or(QStringLiteral("Walk-in"));
        // The three texts go in with a single arg() call, so a "%2" inside a customer's name stays
        // as it is; chained calls would replace it. Passing the list as parent also appends the
        // item, which setItemWidget needs.
        auto* item = new QListWidgetItem(QStringLiteral("Invoice #%1\n%2 \u2022 Customer: %3").arg(number, when, customer), m_sales);
        auto* amount = new QLabel(formatRupees(readDouble(invoice, "totalAmount")) + QStringLiteral("  \u203a"));
        amount->setStyleSheet(QStringLiteral("font-weight: 700; color: " CSS_TEXT "; padding-right: 8px;"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_sales->setItemWidget(item, amount);
    }
    // Goes by the invoices kept, so a reply with nothing but skipped entries also shows the "No
    // sales history found." page.
    m_salesBody->setCurrentIndex(m_salesRows.empty() ? 2 : 3);
}

// An out-of-range row is ignored, including the -1 that QListWidget::row gives for an item it does
// not hold.
void MedicinePriceHistoryDialog::openSale(int row)
{
    if (row < 0 || row >= int(m_salesRows.size()))
        return;
    // Does nothing when no invoice page has been registered with the entry points.
    if (const auto& detail = entryPoints().invoiceDetail)
        PageWindow::open(detail(m_scope, m_salesRows[size_t(row)]), QStringLiteral("Invoice Preview"), this);
}

// The controls are refreshed before the load, so the box and the Clear button show the new filter
// while the reply is still awaited.
void MedicinePriceHistoryDialog::setSupplier(std::optional<QString> supplierId)
{
    m_supplier = std::move(supplierId);
    showFilters();
    loadHistory();
}

void MedicinePriceHistoryDialog::setDateRange(QDate start, QDate end)
{
    m_start = QDateTime(start, QTime(0, 0));
    m_end = QDateTime(end, QTime(0, 0));
    showFilters();
    loadHistory();
}

// Drops all filters in one go, so a single query follows; being unfiltered, it also renews the
// supplier list. The sorting stays.
void MedicinePriceHistoryDialog::clearFilters()
{
    m_supplier.reset();
    m_start.reset();
    m_end.reset();
    showFilters();
    loadHistory();
}

void MedicinePriceHistoryDialog::sortBy(int column)
{
    if (!isSortablePriceColumn(column)) {
        showRows(); // the header keeps showing the column sorted by
        return;
    }
    // Has to run before m_sortColumn changes, as it compares with the old column. Sorted by 0, a
    // click on 6 sorts ascending by 6 and a second click on 6 turns it to descending.
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    // Sorts the rows in place and keeps ties as they stood, so clicking Date and then Supplier
    // leaves each supplier's purchases in date order.
    sortPriceHistory(m_rows, m_sortColumn, m_ascending);
    showRows();
}

// Chains two pickers and stores nothing until the second date is chosen, so stopping after the
// first leaves the current filter untouched. Both use the same `today`, even if midnight passes in
// between.
void MedicinePriceHistoryDialog::pickDateRange()
{
    // The first day, then the last (from the first to today).
    const QDate today = Clock::today();
    const QDate first = QDate(2020, 1, 1);
    const QDate startAt = m_start && m_end ? m_start->date() : today;
    const Guarded<MedicinePriceHistoryDialog> self(this);
    DatePickerDialog::launch(startAt, {first, today}, [this, self, today](QDate start) {
        if (!self)
            return;
        // Offers the old last day unless it lies before the new first day. With 1 to 10 March set,
        // a new start of 5 March opens at the 10th and one of 15 March at the 15th.
        const QDate endAt = m_start && m_end ? std::max(m_end->date(), start) : start;
        DatePickerDialog::launch(endAt, {start, today}, [this, self, start](QDate end) {
            if (self)
                setDateRange(start, end);
        }, this);
    }, this);
}

void MedicinePriceHistoryDialog::showFilters()
{
    m_supplierBox->clear();
    m_supplierBox->addItem(QStringLiteral("All Suppliers"), QString());
    const QFontMetrics fm(m_supplierBox->font());
    // A long name is shortened only for display; the full id travels as the item's data, and the
    // lookup below goes by that.
    for (const auto& [id, name] : m_suppliers)
        m_supplierBox->addItem(fm.elidedText(name, Qt::ElideRight, 240), id);
    const int chosen = m_supplier ? m_supplierBox->findData(*m_supplier) : 0;
    // findData gives -1 for an id that is not in the list; the box then stands on its first entry
    // instead of going blank.
    m_supplierBox->setCurrentIndex(std::max(0, chosen));
    m_range->setText(m_start && m_end ? purchaseDay(*m_start) + QStringLiteral(" - ") + purchaseDay(*m_end)
                                      : QStringLiteral("Date Range"));
    // Testing m_start alone is enough for the dates, since the range's two ends are set together
    // and cleared together.
    m_clear->setVisible(m_supplier || m_start);
}

// Brings the table, the header arrow and the visible page in line with the dialog's state; to be
// called after any change to the rows, the sorting, m_loading or m_error.
void MedicinePriceHistoryDialog::showRows()
{
    m_model->show(m_rows);
    m_table->horizontalHeader()->setSortIndicator(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_table->resizeColumnsToContents();
    // The order of the tests matters: after a failed reload m_rows may still hold older rows, and
    // the error has to win over them.
    if (m_loading)
        m_purchaseBody->setCurrentIndex(0);
    else if (m_error) {
        m_purchaseError->setText(*m_error);
        m_purchaseBody->setCurrentIndex(1);
    } else
        m_purchaseBody->setCurrentIndex(m_rows.empty() ? 3 : 2);
}

} // namespace kelvora
