/*
 * Keeps one accounting screen at a time beside the rail and swaps it when another destination is
 * chosen. The rail, the shortcut keys, the command palette and the dashboard's quick actions all
 * end in navigateTo(), which marks the rail, discards the old screen and has buildContent() make
 * the new one. What they share is the destination index: a position in destinations(), equal to
 * the constants in the class. The constructor has to create the rail and the content area's layout
 * before its first navigateTo().
 */
#include "features/accounting/screens/accounting_shell_screen.h"

#include "core/theme/app_typography.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "features/accounting/screens/accounting_dashboard_screen.h"
#include "features/accounting/screens/aging_analysis_screen.h"
#include "features/accounting/screens/bank_reconciliation_screen.h"
#include "features/accounting/screens/books_audit_trail_screen.h"
#include "features/accounting/screens/budget_screen.h"
#include "features/accounting/screens/cash_register_screen.h"
#include "features/accounting/screens/chart_of_accounts_screen.h"
#include "features/accounting/screens/contra_voucher_screen.h"
#include "features/accounting/screens/daybook_screen.h"
#include "features/accounting/screens/expense_categories_screen.h"
#include "features/accounting/screens/expense_entry_screen.h"
#include "features/accounting/screens/fixed_asset_screen.h"
#include "features/accounting/screens/journal_entry_screen.h"
#include "features/accounting/screens/payment_receipt_screens.h"
#include "features/accounting/screens/statement_screens.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/key_catcher.h"
#include "widgets/navigation_rail.h"
#include "widgets/placeholder_page.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

// Built on the first call and shared from then on. The position of a row is its index throughout
// the shell, so a row inserted in the middle shifts the class constants, paletteOrder() and the
// dashboard's quick action numbers. The shortcut is just the text shown; the keys themselves are
// tested in takeKey().
const std::vector<AccountingShellScreen::Destination>& AccountingShellScreen::destinations()
{
    static const std::vector<Destination> table{
        {"Dashboard", "dashboard", {}, {}},
        {"Chart of Accounts", "accountTree", "Chart of Accounts", {}},
        {"Journal Entry", "book", "Journal Entry", "Alt+7"},
        {"Daybook", "calendarDay", "Daybook", {}},
        {"Payment Voucher", "card", "Payment Voucher", "Alt+5"},
        {"Receipt Voucher", "receipt", "Receipt Voucher", "Alt+6"},
        {"Contra Voucher", "swap", "Contra Voucher", {}},
        {"Expense Entry", "longReceipt", "Expense Entry", {}},
        {"Expense Categories", "category", "Expense Categories", {}},
        {"Trial Balance", "scales", "Trial Balance", {}},
        {"Profit & Loss", "trendingUp", "Profit & Loss", {}},
        {"Balance Sheet", "bank", "Balance Sheet", {}},
        {"Aging Analysis", "clock", "Aging Analysis", {}},
        {"Bank Reconciliation", "bank", "Bank Reconciliation", {}},
        {"Cash Register", "cashRegister", "Cash Register", {}},
        {"Budgets", "savings", "Budgets", {}},
        {"Fixed Assets", "build", "Fixed Assets", {}},
        {"Audit Trail", "history", "Audit Trail", {}},
    };
    return table;
}

// Holds indexes into destinations(), starting with the journal entry (2). The dashboard stays out
// of the palette because 0 is missing here; showCommandPalette() adds an item for whatever index
// is listed, without looking at an empty title.
const std::vector<int>& AccountingShellScreen::paletteOrder()
{
    static const std::vector<int> order{2, 4, 5, 6, 7, 8, 1, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    return order;
}

AccountingShellScreen::AccountingShellScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("accountingShell"));
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    std::vector<NavigationRail::Destination> rail;
    for (const Destination& d : destinations())
        rail.push_back({d.label, d.icon});
    auto* railView = new NavigationRail(std::move(rail), false, this);
    railView->setObjectName(QStringLiteral("accountingRailView"));
    // The rail view wraps a list widget; the shell keeps the list, whose current row is the
    // destination index.
    m_rail = railView->list();
    m_rail->setObjectName(QStringLiteral("accountingRail"));
    row->addWidget(railView);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::border.name()));
    row->addWidget(divider);
    m_contentArea = new QWidget(this);
    m_contentArea->setObjectName(QStringLiteral("accountingContent"));
    setBackgroundColour(m_contentArea, AppColors::pageBackground);
    auto* contentLayout = new QVBoxLayout(m_contentArea);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_contentArea, 1);

    connect(m_rail, &QListWidget::currentRowChanged, this, [this](int index) { navigateTo(index); });
    // m_index starts at -1, so choosing 0 counts as a change and builds the dashboard.
    navigateTo(0);
    // Taken before any field inside (a text field would type Alt+5 as "5"); the screens' own keys come
    // first, their catchers being made later.
    catchKeys(this, [this](const QKeyEvent& key, QWidget*, bool act) { return takeKey(key, act); });

}

// Says whether the key belongs to the shell and carries it out only when act is true; with act
// false it merely answers, and nothing on screen changes.
bool AccountingShellScreen::takeKey(const QKeyEvent& key, bool act)
{
    if (isChord(key, Qt::ControlModifier, Qt::Key_K)) {
        if (act)
            showCommandPalette();
        return true;
    }
    int target = -1;
    if (isChord(key, Qt::AltModifier, Qt::Key_7))
        target = journalEntry;
    else if (isChord(key, Qt::AltModifier, Qt::Key_5))
        target = paymentVoucher;
    else if (isChord(key, Qt::AltModifier, Qt::Key_6))
        target = receiptVoucher;
    // Not a key of the shell: false leaves it to whoever else handles it.
    if (target < 0)
        return false;
    // If the voucher is already open, navigateTo() does nothing, but the key still counts as
    // taken.
    if (act)
        navigateTo(target);
    return true;
}

// Makes the screen for an index as a child of the content area and leaves showing it to
// navigateTo(), which has checked the range.
QWidget* AccountingShellScreen::buildContent(int index)
{
    if (index == journalEntry)
        return new JournalEntryScreen(m_container, m_contentArea);
    if (index == paymentVoucher)
        return new PaymentVoucherScreen(m_container, m_contentArea);
    if (index == receiptVoucher)
        return new ReceiptVoucherScreen(m_container, m_contentArea);
    if (index == contraVoucher)
        return new ContraVoucherScreen(m_container, m_contentArea);
    if (index == expenseEntry)
        return new ExpenseEntryScreen(m_container, m_contentArea);
    if (index == expenseCategories)
        return new ExpenseCategoriesScreen(m_container, m_contentArea);
    if (index == chartOfAccounts)
        return new ChartOfAccountsScreen(m_container, m_contentArea);
    if (index == daybook)
        return new DaybookScreen(m_container, m_contentArea);
    if (index == trialBalance)
        return new TrialBalanceScreen(m_container, m_contentArea);
    if (index == profitAndLoss)
        return new ProfitLossScreen(m_container, m_contentArea);
    if (index == balanceSheet)
        return new BalanceSheetScreen(m_container, m_contentArea);
    // The dashboard gets a way back into navigateTo(), so its "Bank Rec" tile, which sends 13,
    // opens the bank reconciliation and replaces the dashboard itself.
    if (index == overview)
        return new AccountingDashboardScreen([this](int to) { navigateTo(to); }, m_contentArea);
    if (index == agingAnalysis)
        return new AgingAnalysisScreen(m_container, m_contentArea);
    if (index == bankReconciliation)
        return new BankReconciliationScreen(m_contentArea);
    if (index == budgets)
        return new BudgetScreen(m_container, m_contentArea);
    if (index == fixedAssets)
        return new FixedAssetScreen(m_container, m_contentArea);
    if (index == cashRegister)
        return new CashRegisterScreen(m_contentArea);
    if (index == auditTrail)
        return new AuditTrailScreen(m_contentArea);
    // The other destinations arrive with their own screens.
    return new PlaceholderPage(destinations()[index].label, m_contentArea);
}

// An index outside the table is ignored, including the -1 a list reports when it has no current
// row. So is the index already shown, which keeps what was typed in the open screen.
void AccountingShellScreen::navigateTo(int index)
{
    if (index < 0 || index >= int(destinations().size()) || index == m_index)
        return;
    m_index = index;
    {
        // Without the blocker, setting the row would emit currentRowChanged and call this method
        // again from within itself.
        const QSignalBlocker quiet(m_rail);
        m_rail->setCurrentRow(index);
    }
    // Read before the old screen is hidden, because hiding it takes the focus away from the field
    // that had it.
    const bool hadFocus = m_content && m_content->isAncestorOf(QApplication::focusWidget());
    if (m_content) {
        m_content->hide();
        // Deletion waits for the event loop since the call may come from inside the old screen: a
        // dashboard tile is still in its clicked signal here. Hiding it first keeps it from taking
        // room in the layout meanwhile.
        m_content->deleteLater();
    }
    m_content = buildContent(index);
    m_contentArea->layout()->addWidget(m_content);
    // A widget made under a parent that is already visible starts hidden, so it is shown
    // explicitly.
    m_content->show();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason); // the shell's keys keep working until the new screen takes it
}

// Opens the palette over the shell with one item for each index in paletteOrder(). An item carries
// its destination index, not its place in the palette: the first item leads to 2.
accounting::CommandPalette* AccountingShellScreen::showCommandPalette()
{
    std::vector<accounting::CommandPaletteItem> items;
    // The items' actions run later, so they hold this guard and test it before navigating.
    const Guarded<AccountingShellScreen> self(this);
    for (int index : paletteOrder()) {
        const Destination& d = destinations()[index];
        items.push_back({d.paletteTitle, shellIcon(d.icon, AppColors::textSecondary), d.shortcut, [self, index] {
                             if (self)
                                 self->navigateTo(index);
                         }});
    }
    return accounting::CommandPalette::show(this, std::move(items));
}

void AccountingShellScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Waits until the show has been dealt with, then takes the focus only if the shell is still
    // visible and no widget inside has it, so a field that claimed it keeps it. Passing this as
    // context drops the call if the shell is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
    });
}

} // namespace kelvora
