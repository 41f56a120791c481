/*
 * Shows the chart of accounts held by accountingProvider and rebuilds its sections when that chart
 * changes. Fetching the chart, seeding it and creating an account all end in the same way: the
 * holder's state changes, showState() picks the page, and showGroups() makes one card per group.
 * The screen asks for the chart once, on its first showing. Which sections are open is kept in
 * m_open, apart from the widgets, because the cards are thrown away on each rebuild.
 */
#include "features/accounting/screens/chart_of_accounts_screen.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/services/accounting_service.h"
#include "features/accounting/widgets/create_account_dialog.h"
#include "features/accounting/widgets/screen_parts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/key_catcher.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

// The five fixed groups are laid down first, so they keep their places whatever the chart holds.
// For example, accounts of types Bank, Asset, Bank give Asset with one account, four empty groups,
// then a sixth group Bank with two.
std::vector<AccountGroup> groupAccounts(const std::vector<AccountDto>& chart)
{
    std::vector<AccountGroup> groups;
    for (const char* type : {"Asset", "Liability", "Equity", "Income", "Expense"})
        groups.push_back({QString::fromLatin1(type), {}, true});
    for (const AccountDto& account : chart) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const AccountGroup& g) { return g.type == account.accountType; });
        // The new group's iterator is taken from insert(), since growing the vector may move its
        // elements and leave the old iterator invalid.
        if (it == groups.end())
            it = groups.insert(groups.end(), AccountGroup{account.accountType, {}, false});
        it->accounts.push_back(account);
    }
    return groups;
}

ChartOfAccountsScreen::ChartOfAccountsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("chartOfAccountsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto* bar = new QHBoxLayout;
    bar->addWidget(screenTitle(QStringLiteral("Chart of Accounts"), this));
    bar->addStretch();
    m_newAccount = new QPushButton(shellIcon(QStringLiteral("add"), AppColors::primary), QStringLiteral("New Account"), this);
    m_newAccount->setObjectName(QStringLiteral("newAccount"));
    bar->addWidget(m_newAccount);
    column->addLayout(bar);

    m_body = new LoadStateStack(QStringLiteral("chart"), this);
    m_pages = new QStackedWidget(m_body);
    auto* seedPage = new QWidget(m_pages);
    auto* seedColumn = new QVBoxLayout(seedPage);
    seedColumn->addStretch();
    auto* none = new QLabel(QStringLiteral("No accounts found for this tenant."), seedPage);
    none->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textGrey.name()));
    seedColumn->addWidget(none, 0, Qt::AlignHCenter);
    m_seed = new QPushButton(QStringLiteral("Seed Default Chart of Accounts"), seedPage);
    m_seed->setObjectName(QStringLiteral("seedAccounts"));
    seedColumn->addWidget(m_seed, 0, Qt::AlignHCenter);
    seedColumn->addStretch();
    // The seed page must be added first: showState() and showsSeedView() take index 0 as the empty
    // chart and index 1 as the groups.
    m_pages->addWidget(seedPage);
    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_groupsPage = new QWidget(scroll);
    m_groupsColumn = new QVBoxLayout(m_groupsPage);
    m_groupsColumn->setContentsMargins(0, 0, 0, 0);
    m_groupsColumn->setSpacing(12);
    // This stretch stays the last item of the column and keeps the cards at the top. showGroups()
    // inserts before it, at count() - 1: the first card goes to 0, the second to 1.
    m_groupsColumn->addStretch();
    scroll->setWidget(m_groupsPage);
    m_pages->addWidget(scroll);
    m_body->setContent(m_pages);
    column->addWidget(m_body, 1);

    connect(m_newAccount, &QPushButton::clicked, this, &ChartOfAccountsScreen::createNewAccount);
    connect(m_seed, &QPushButton::clicked, this, &ChartOfAccountsScreen::seed);
    // Alt+A is claimed by returning true even when act is false, but the dialog opens only when
    // act is true.
    catchKeys(this, [this](const QKeyEvent& key, QWidget*, bool act) {
        if (!isChord(key, Qt::AltModifier, Qt::Key_A))
            return false;
        if (act)
            createNewAccount();
        return true;
    });
    // Following the holder comes last because showState() uses the stack, the pages and the column
    // built above.
    HolderFollower::follow(m_container, accountingProvider, [this](const AccountingState& s) { showState(s); }, this);
}

// The index alone is not enough: m_pages starts on index 0, so while loading or after an error it
// may point at the seed page although another page of m_body is showing.
bool ChartOfAccountsScreen::showsSeedView() const
{
    return m_body->page() == LoadStateStack::Page::Content && m_pages->currentIndex() == 0;
}

void ChartOfAccountsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, and m_opened keeps the later ones
    // from fetching again or taking the focus.
    if (m_opened)
        return;
    m_opened = true;
    // Waits until control is back in the event loop, so the fetch and the focus change do not run
    // inside the show event. With this screen as the context object, the call is dropped if the
    // screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_container.read(accountingProvider).fetchChartOfAccounts(); // not awaited
        m_newAccount->setFocus(Qt::OtherFocusReason); // the screen's keys work from the start
    });
}

// Loading is tested before the error, and the error before the chart, so a failed fetch shows its
// text even if the state still holds accounts. The sections are left as they are behind the
// loading and error pages.
void ChartOfAccountsScreen::showState(const AccountingState& state)
{
    if (state.isLoading) {
        m_body->showLoading();
        return;
    }
    if (state.error) {
        m_body->showError(QStringLiteral("Error: ") + *state.error);
        return;
    }
    m_pages->setCurrentIndex(state.chartOfAccounts.empty() ? 0 : 1);
    // An unchanged chart keeps its cards, and with them the current row and the focus. m_hasShown
    // is needed for the first chart when it is empty, as it would equal the still empty m_shown
    // and the fixed groups would not be built.
    if (!m_hasShown || state.chartOfAccounts != m_shown)
        showGroups(state.chartOfAccounts);
    m_body->showContent();
}

void ChartOfAccountsScreen::showGroups(const std::vector<AccountDto>& chart)
{
    m_shown = chart;
    m_hasShown = true;
    for (Section& section : m_sections) {
        // The header's parent is the card, which also owns the table and the model, so one delete
        // removes the whole section. The pointers in m_sections dangle from here until the clear()
        // below.
        delete section.header->parentWidget();
    }
    m_sections.clear();
    for (AccountGroup& group : groupAccounts(chart)) {
        // Only a type not met before takes its default. A section the user closed is therefore
        // still closed after the chart is fetched again, even if the type was absent in between.
        if (!m_open.count(group.type))
            m_open[group.type] = group.fixed;
        QFrame* card = whiteCard(QStringLiteral("accountGroup"), m_groupsPage);
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(8, 8, 8, 8);
        Section section;
        section.header = new QToolButton(card);
        section.header->setObjectName(QStringLiteral("group:") + group.type);
        section.header->setText(QStringLiteral("%1 (%2)").arg(group.type).arg(group.accounts.size()));
        section.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        section.header->setCheckable(true);
        section.header->setAutoRaise(true);
        section.header->setStyleSheet(QStringLiteral("QToolButton { font-size: 18px; font-weight: 600; border: none; }"));
        cardColumn->addWidget(section.header);
        section.model = new TextTableModel({"Account", "Opening Balance"}, card);
        std::vector<TableRow> rows;
        for (const AccountDto& a : group.accounts) {
            // Any balance type other than exactly "Dr" gets the error colour, an empty one
            // included.
            const QColor colour = a.openingBalanceType == QLatin1String("Dr") ? AppColors::success : AppColors::error;
            TableCell amount = TableCell::coloured(formatRupeesWhole(a.openingBalance), colour);
            amount.bold = true;
            TableCell name = TableCell::plain(a.name);
            name.detail = QStringLiteral("Code: ") + a.code + QStringLiteral(" | Type: ") + a.accountType;
            rows.push_back({name, amount});
        }
        section.model->setRows(std::move(rows));
        section.table = new TextTableView(card);
        section.table->setObjectName(QStringLiteral("accounts:") + group.type);
        section.table->verticalHeader()->setDefaultSectionSize(52); // the name over its code and type
        section.table->setModel(section.model);
        section.table->fitColumns({0});
        section.table->horizontalHeader()->hide();
        section.table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The table is made tall enough for all its rows and has no scroll bar, which leaves
        // scrolling to the surrounding area. Three accounts give 3 * 52 + 4 = 160 px.
        section.table->setFixedHeight(int(group.accounts.size()) * section.table->verticalHeader()->defaultSectionSize() + 4);
        section.table->setStyleSheet(QStringLiteral("QTableView:focus { background: " CSS_BLUE_WASH "; }"));
        section.table->installEventFilter(this);
        // Moved only now, after the count, the rows and the height were taken from it. The order
        // stays that of the table's rows, which lets eventFilter() use a row number as an index
        // here.
        section.accounts = std::move(group.accounts);
        section.table->setVisible(m_open[group.type] && !section.accounts.empty());
        // The checked state is set before toggled is connected, so setting up a section does not
        // run the handler.
        section.header->setChecked(m_open[group.type]);
        section.header->setArrowType(m_open[group.type] ? Qt::DownArrow : Qt::RightArrow);
        cardColumn->addWidget(section.table);
        const QString type = group.type;
        QToolButton* header = section.header;
        TextTableView* table = section.table;
        const bool hasRows = !section.accounts.empty();
        // The handler captures the widget pointers by value because section is a local that is
        // moved into m_sections. The connection ends with the header, which is deleted along with
        // the table.
        connect(header, &QToolButton::toggled, this, [this, type, header, table, hasRows](bool open) {
            m_open[type] = open;
            header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            table->setVisible(open && hasRows);
        });
        m_groupsColumn->insertWidget(m_groupsColumn->count() - 1, card);
        m_sections.push_back(std::move(section));
    }
}

QToolButton* ChartOfAccountsScreen::groupHeader(const QString& type) const
{
    for (const Section& s : m_sections)
        if (s.header->objectName() == QStringLiteral("group:") + type)
            return s.header;
    return nullptr;
}

// Found through the header's name, since the table's own name has another prefix. As with
// groupHeader(), the pointer is good only until the next rebuild deletes the cards.
TextTableView* ChartOfAccountsScreen::groupTable(const QString& type) const
{
    for (const Section& s : m_sections)
        if (s.header->objectName() == QStringLiteral("group:") + type)
            return s.table;
    return nullptr;
}

// Delete without modifiers on one of the section tables is always consumed, even when it is a
// repeat or no row is current, in which case row is -1. All other events go on to the base class.
bool ChartOfAccountsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            for (const Section& s : m_sections) {
                if (s.table != watched)
                    continue;
                const int row = s.table->currentIndex().row();
                if (!key->isAutoRepeat() && row >= 0 && row < int(s.accounts.size()))
                    deactivate(s.accounts[size_t(row)]);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartOfAccountsScreen::deactivate(const AccountDto& account)
{
    AppNotification::snackBar(this, account.isSystemAccount ? QStringLiteral("Cannot deactivate system accounts")
                                                            : QStringLiteral("Deactivating accounts is not available yet"));
}

void ChartOfAccountsScreen::createNewAccount()
{
    // The held chart is what counts, so the dialog is also refused when no chart has arrived yet.
    if (m_container.read(accountingProvider).state().chartOfAccounts.empty()) {
        AppNotification::snackBar(this, QStringLiteral("Please click \"Seed Default Chart of Accounts\" first!"));
        return;
    }
    // open() returns at once, so the dialog must outlive this function: it lives on the heap and
    // deletes itself on closing. The new account appears through the fetch, not by adding a row
    // here.
    auto* dialog = new CreateAccountDialog(m_container, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CreateAccountDialog::created, this,
            [this] { m_container.read(accountingProvider).fetchChartOfAccounts(); });
    dialog->open();
}

void ChartOfAccountsScreen::seed()
{
    // Disabled until the reply, so a second click cannot send a second request.
    m_seed->setEnabled(false);
    // The screen is passed as a parameter rather than captured, because parameters are copied into
    // the coroutine's frame while the lambda object is gone after this statement. The coroutine
    // runs on although its task is dropped.
    [](ChartOfAccountsScreen* screen) -> QCoro::Task<void> {
        const Guarded<ChartOfAccountsScreen> self(screen);
        const Result<void> result = co_await screen->m_container.read(accountingServiceProvider).seedAccounts();
        // The screen may have been destroyed during the wait, so nothing of it may be touched
        // before this test.
        if (!self)
            co_return;
        screen->m_seed->setEnabled(true);
        if (result.isFailure()) {
            AppNotification::snackBar(screen, QStringLiteral("Failed to seed: ") + result.failure().message);
            co_return;
        }
        // Nothing is shown from the reply itself: the fetch brings the seeded chart, and
        // showState() then leaves the seed page.
        screen->m_container.read(accountingProvider).fetchChartOfAccounts();
    }(this);
}

} // namespace kelvora
