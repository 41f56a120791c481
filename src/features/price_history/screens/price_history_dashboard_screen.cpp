/*
 * Builds the two-tab price dashboard and keeps its purchase side in step with the price history
 * holder. A user's action goes to the holder as a filter, page or sort request; the holder's
 * changed state comes back through render, which redraws pickers, table and footer from it. The
 * widgets therefore follow the state instead of deciding anything themselves. Setting a picker
 * from the state would look like a user's choice, so m_filling marks those moments and the picker
 * handlers ignore them. The supplier picker draws on a second holder, the supplier list, and is
 * refilled when either holder changes.
 */
#include "features/price_history/screens/price_history_dashboard_screen.h"

#include "core/date_text.h"
#include "core/theme/app_theme.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/price_history/providers/price_history_provider.h"
#include "features/price_history/widgets/medicine_sales_history_tab.h"
#include "features/suppliers/providers/supplier_provider.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/icons/party_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

const QColor kTeal = AppColors::primary;
const QColor kGreen = AppColors::green600;
// The earliest day the first date picker offers.
const QDate kFirstDay(2020, 1, 1);
// The batch column has no order of its own, so a click on its heading asks for no sort. The number
// is its place in the headings, in rowOf and in PriceHistoryColumn.
constexpr int kBatchColumn = 4;

// The C locale keeps the month names English whatever the system language is: 5 March 2026 gives
// "Mar 05, 2026".
QString shortDate(const QDate& day)
{
    return QLocale::c().toString(day, QStringLiteral("MMM dd, yyyy"));
}

// The cells stand in the order of the headings given to the table model, which is also the order
// of PriceHistoryColumn. onHeading passes a clicked section's index on as the sort column, so
// moving a column means changing these places and kBatchColumn together.
TableRow rowOf(const MedicinePriceHistoryDto& line)
{
    // The purchase day on the local clock, as every date of the client is shown.
    return {TableCell::coloured(localText(line.purchaseDate, QStringLiteral("MMM dd, yyyy")), AppColors::textGrey),
            TableCell::coloured(line.itemName.toUpper(), kTeal),
            TableCell::plain(line.supplierName),
            TableCell::strong(line.purchaseNumber),
            TableCell::coloured(line.batchNumber && !line.batchNumber->isEmpty() ? *line.batchNumber : QStringLiteral("-"),
                                AppColors::textGrey),
            TableCell::coloured(formatRupees(line.unitCost), kGreen),
            TableCell::strong(formatRupees(line.mrpPrice))};
}

} // namespace

// Builds both tabs first and connects the signals afterwards, so that filling the page size list
// sends nothing to the holder. The screen keeps a reference to the container and reads holders
// from it for as long as it lives, so the container must outlive it.
PriceHistoryDashboardScreen::PriceHistoryDashboardScreen(ProviderContainer& scope, QWidget* parent,
                                                         MedicineSalesHistoryTab* salesTab)
    : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("priceHistoryDashboard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* title = new QLabel(QStringLiteral("Price History Dashboard"), this);
    title->setFont(interFont(20, QFont::Bold));
    column->addWidget(title);
    m_tabs = new QTabWidget(this);
    column->addWidget(m_tabs, 1);

    // The purchase side.
    auto* purchases = new QWidget(m_tabs);
    auto* side = new QVBoxLayout(purchases);
    auto* filters = new QFrame(purchases);
    filters->setObjectName(QStringLiteral("priceHistoryFilters"));
    // The selector names this one frame by its object name, so the fields and buttons inside do
    // not inherit the border.
    filters->setStyleSheet(QStringLiteral("QFrame#priceHistoryFilters { background: white; border: 1px solid " CSS_BORDER ";"
                                          " border-radius: 10px; }"));
    auto* row = new QHBoxLayout(filters);
    m_search = new QLineEdit(filters);
    m_search->setObjectName(QStringLiteral("priceHistorySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by Medicine Name (ignores spaces/hyphens)"));
    m_search->addAction(QIcon(partyIcon(QStringLiteral("search"), AppColors::textGrey, 18)), QLineEdit::LeadingPosition);
    m_supplier = new QComboBox(filters);
    m_supplier->setObjectName(QStringLiteral("priceHistorySupplier"));
    m_supplier->setToolTip(QStringLiteral("Filter Supplier"));
    // The picker's width comes from a fixed 12 characters, not from its longest entry, so a long
    // supplier name cannot squeeze the search field.
    m_supplier->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_supplier->setMinimumContentsLength(12);
    m_supplier->setProperty(kElidesChosenText, true);
    m_dates = new QPushButton(QIcon(partyIcon(QStringLiteral("calendar"), AppColors::textSecondary, 16)),
                              QStringLiteral("Select Date Range"), filters);
    m_dates->setObjectName(QStringLiteral("priceHistoryDates"));
    m_clear = new QPushButton(QIcon(partyIcon(QStringLiteral("close"), AppColors::error, 16)), QStringLiteral("Clear"), filters);
    m_clear->setObjectName(QStringLiteral("priceHistoryClear"));
    m_clear->setStyleSheet(QStringLiteral("color: " CSS_RED_600 ";"));
    row->addWidget(m_search, 2);
    row->addWidget(m_supplier, 1);
    row->addWidget(m_dates);
    row->addWidget(m_clear);
    side->addWidget(filters);

    // Switches between loading, error and content. The footer is placed outside it, so render has
    // to hide the footer itself.
    m_body = new LoadStateStack(QStringLiteral("priceHistory"), purchases);
    auto* content = new QWidget(m_body);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    // The empty notice and the table share the content page; render shows one of them at a time.
    m_empty = new QLabel(QStringLiteral("No price history records found."), content);
    m_empty->setObjectName(QStringLiteral("priceHistoryEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_model = new TextTableModel({QStringLiteral("Purchase Date"), QStringLiteral("Medicine Name"), QStringLiteral("Supplier"),
                                  QStringLiteral("Invoice #"), QStringLiteral("Batch"), QStringLiteral("Unit Cost"),
                                  QStringLiteral("MRP")},
                                 this);
    m_table = new TextTableView(content);
    m_table->setObjectName(QStringLiteral("priceHistoryTable"));
    m_table->setModel(m_model);
    // The medicine and the supplier give way to the date, the numbers and the prices.
    m_table->fitColumns({1, 2});
    // A header reports sectionClicked only while its sections are clickable, and sorting starts
    // from that signal.
    m_table->horizontalHeader()->setSectionsClickable(true);
    contentColumn->addWidget(m_empty, 1);
    contentColumn->addWidget(m_table, 1);
    m_body->setContent(content);
    side->addWidget(m_body, 1);

    m_footer = new QWidget(purchases);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(new QLabel(QStringLiteral("Show:"), m_footer));
    m_pageSize = new QComboBox(m_footer);
    m_pageSize->setObjectName(QStringLiteral("priceHistoryPageSize"));
    // The number is also stored as the item's data: the handler reads the size from there, and
    // render finds the entry to select by it.
    for (int size : {20, 50, 100})
        m_pageSize->addItem(QString::number(size), size);
    footer->addWidget(m_pageSize);
    footer->addWidget(new QLabel(QStringLiteral("per page"), m_footer));
    footer->addStretch(1);
    m_previous = new QPushButton(QStringLiteral("Prev"), m_footer);
    m_previous->setObjectName(QStringLiteral("priceHistoryPrev"));
    m_pageLabel = new QLabel(m_footer);
    m_pageLabel->setObjectName(QStringLiteral("priceHistoryPage"));
    m_next = new QPushButton(QStringLiteral("Next"), m_footer);
    m_next->setObjectName(QStringLiteral("priceHistoryNext"));
    footer->addWidget(m_previous);
    footer->addWidget(m_pageLabel);
    footer->addWidget(m_next);
    side->addWidget(m_footer);
    m_tabs->addTab(purchases, QStringLiteral("Purchase History (Suppliers)"));
    // The tab widget takes over the page it is given, so a sales tab handed in by the caller is
    // deleted with the screen.
    m_tabs->addTab(salesTab ? salesTab : new MedicineSalesHistoryTab(scope, m_tabs), QStringLiteral("Sales History (Invoices)"));

    // The holder is looked up at each use and not kept, because it is discarded at sign-in and
    // sign-out and a stored reference would then point to a deleted object.
    const auto history = [this]() -> PriceHistoryNotifier& { return m_scope.read(priceHistoryProvider); };
    connect(m_search, &QLineEdit::returnPressed, this, [this, history] { history().setSearchQuery(m_search->text()); });
    connect(m_supplier, &QComboBox::currentIndexChanged, this, [this, history](int index) {
        // Skips changes made by fillSuppliers, and the index -1 that a combo box reports when it
        // is emptied.
        if (m_filling || index < 0)
            return;
        const QString id = m_supplier->itemData(index).toString();
        history().setSupplierId(id.isEmpty() ? std::nullopt : std::optional(id));
    });
    connect(m_dates, &QPushButton::clicked, this, &PriceHistoryDashboardScreen::pickDateRange);
    connect(m_clear, &QPushButton::clicked, this, &PriceHistoryDashboardScreen::clearFilters);
    connect(m_pageSize, &QComboBox::currentIndexChanged, this, [this, history](int index) {
        // The same guard as for suppliers: render selects the state's page size here, which must
        // not count as a new request.
        if (!m_filling && index >= 0)
            history().setPageSize(m_pageSize->itemData(index).toInt());
    });
    connect(m_previous, &QPushButton::clicked, this, [history] { history().loadPreviousPage(); });
    connect(m_next, &QPushButton::clicked, this, [history] { history().loadNextPage(); });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &PriceHistoryDashboardScreen::onHeading);

    // A change in either holder can alter the supplier picker: the list brings new names, the
    // price state another chosen id. The second one redraws the whole purchase side, picker
    // included.
    HolderFollower::follow(m_scope, supplierListProvider, [this](const SupplierListState&) { fillSuppliers(); }, this);
    HolderFollower::follow(m_scope, priceHistoryProvider, [this](const PriceHistoryState& s) { render(s); }, this);
    // The supplier filter offers the suppliers loaded; they are asked for again once the screen shows.
    Clock::singleShot(std::chrono::milliseconds(0), this, [this] { m_scope.read(supplierListProvider).loadFirstPage(); });
}

// Makes the picker match the loaded suppliers and the filter in force. The wanted entries are put
// together first and compared with those shown, so the frequent calls from render normally leave
// the list untouched and just select the right entry.
void PriceHistoryDashboardScreen::fillSuppliers()
{
    const PriceHistoryState& s = m_scope.read(priceHistoryProvider).state();
    std::vector<std::pair<QString, QString>> entries{{QStringLiteral("All Suppliers"), QString()}};
    for (const SupplierResponse& supplier : m_scope.read(supplierListProvider).state().items)
        entries.emplace_back(supplier.name, supplier.id);
    // Without this extra entry the picker would fall back to "All Suppliers" while the rows were
    // still filtered by a supplier.
    if (s.supplierId && std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.second == *s.supplierId; }))
        entries.emplace_back(QStringLiteral("Selected supplier"), *s.supplierId); // not on the page loaded
    // Clearing, adding and selecting can each emit currentIndexChanged. Unguarded, the handler
    // would set the supplier filter again and start a load in the middle of the refill.
    m_filling = true;
    bool same = m_supplier->count() == int(entries.size());
    for (int i = 0; same && i < m_supplier->count(); ++i)
        same = m_supplier->itemText(i) == entries[size_t(i)].first && m_supplier->itemData(i).toString() == entries[size_t(i)].second;
    // An entry counts as the same only when both name and id agree, so a renamed supplier also
    // causes a refill.
    if (!same) {
        m_supplier->clear();
        for (const auto& [name, id] : entries)
            m_supplier->addItem(name, id);
    }
    // findData gives -1 when nothing matches; max turns that into 0, the "All Suppliers" entry.
    m_supplier->setCurrentIndex(std::max(0, m_supplier->findData(s.supplierId.value_or(QString()))));
    m_filling = false;
}

// Redraws the purchase side from one state. It reads nothing back from the widgets, so it can run
// at any time and any number of times with the same outcome.
void PriceHistoryDashboardScreen::render(const PriceHistoryState& s)
{
    fillSuppliers();
    // Raised again here because fillSuppliers lowers the flag before it returns.
    m_filling = true;
    m_pageSize->setCurrentIndex(std::max(0, m_pageSize->findData(s.pageSize)));
    m_filling = false;
    // Both ends are needed for a range to be written; with one missing the button keeps its
    // prompt.
    m_dates->setText(s.startDate && s.endDate ? shortDate(s.startDate->date()) + QStringLiteral(" - ") +
                                                    shortDate(s.endDate->date())
                                              : QStringLiteral("Select Date Range"));
    // The start date stands for the whole range here, since pickDateRange sets both ends together.
    m_clear->setVisible(!s.searchQuery.isEmpty() || s.supplierId || s.startDate);

    // The order of the cases matters. The loading view appears only when there are no rows to keep
    // on screen; a reload over existing rows leaves them visible. An error comes before the
    // content, so a failed load is not shown as an empty result.
    if (s.isLoading && s.items.empty()) {
        m_body->showLoading();
    } else if (s.errorMessage) {
        m_body->showError(*s.errorMessage);
    } else {
        std::vector<TableRow> rows;
        for (const MedicinePriceHistoryDto& line : s.items)
            rows.push_back(rowOf(line));
        m_model->setRows(std::move(rows));
        m_empty->setVisible(s.items.empty());
        m_table->setVisible(!s.items.empty());
        m_body->showContent();
    }
    QHeaderView* header = m_table->horizontalHeader();
    // The arrow is drawn from the state, so a screen opened again shows the sort that the holder
    // kept.
    header->setSortIndicatorShown(s.sortColumnIndex.has_value());
    if (s.sortColumnIndex)
        header->setSortIndicator(*s.sortColumnIndex, s.isAscending ? Qt::AscendingOrder : Qt::DescendingOrder);

    // Hidden during a load as well, so that neither the page nor the page size can be changed from
    // here until the reply is in.
    m_footer->setVisible(!s.isLoading && !s.items.empty());
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(s.page()).arg(s.pageCount()));
    m_previous->setEnabled(s.page() > 1);
    m_next->setEnabled(s.hasNextPage());
}

// Turns a click on a heading into a sort: a new column starts ascending, the same column turns
// round. Clicking column 5 twice gives ascending, then descending; clicking column 1 after that
// starts ascending again.
void PriceHistoryDashboardScreen::onHeading(int column)
{
    if (column == kBatchColumn)
        return;
    PriceHistoryNotifier& history = m_scope.read(priceHistoryProvider);
    const PriceHistoryState& s = history.state();
    // With no sort chosen yet the optional is empty and equals no column, so the first click sorts
    // ascending.
    const bool ascending = s.sortColumnIndex == column ? !s.isAscending : true;
    history.onSort(column, ascending);
}

// Runs two dialogs one after the other. The filter changes in the second one's callback, so a
// first day chosen without a last day leaves the old range in force. Choosing 5 and 7 March gives
// 5 March 00:00 to 7 March 23:59:59.999.
void PriceHistoryDashboardScreen::pickDateRange()
{
    const PriceHistoryState& s = m_scope.read(priceHistoryProvider).state();
    const QDate today = Clock::today();
    const QDate from = s.startDate ? s.startDate->date() : today;
    DatePickerDialog::launch(from, {kFirstDay, today}, [this, today](QDate first) {
        // The first day is the lower limit of the second dialog, so the range cannot end before it
        // starts.
        DatePickerDialog::launch(today, {first, today}, [this, first](QDate last) {
            // The last day is taken whole: its purchases are in the range.
            m_scope.read(priceHistoryProvider)
                .setDateRange(QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59, 999)));
        }, this);
    }, this);
}

// Emptying the search field does not emit returnPressed, so it starts no load; the holder's
// clearFilters then asks for page 1 a single time.
void PriceHistoryDashboardScreen::clearFilters()
{
    m_search->clear();
    m_scope.read(priceHistoryProvider).clearFilters();
}

} // namespace kelvora
