/*
 * Builds the profit and loss page: a row of three summary cards above two account lists, all
 * inside one scroll area. The constructor lays the page out once and keeps pointers to the parts
 * that change; showState later rewrites only their texts, colours and accounts. Asking and showing
 * are separate steps: fetchData sends the range in m_start and m_end to the reports holder, and
 * the figures come back through the state handed to showState.
 */
#include "features/accounting/screens/statement_screens.h"

#include "core/clock.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/screens/general_ledger_screen.h"
#include "features/accounting/widgets/screen_parts.h"
#include "features/accounting/widgets/statement_parts.h"
#include "widgets/icons/shell_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Adds one card to the row and hands back two labels: the amount as the return value, the title
// through the pointer. Both are still without text. The stretch of 1 gives the cards equal shares
// of the row.
QLabel* summaryCard(const QString& name, QLabel** title, QWidget* parent, QHBoxLayout* row)
{
    QFrame* card = whiteCard(name, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    *title = new QLabel(card);
    (*title)->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(AppColors::textGrey.name()));
    column->addWidget(*title);
    auto* amount = new QLabel(card);
    amount->setObjectName(name + QStringLiteral("Amount"));
    column->addWidget(amount);
    row->addWidget(card, 1);
    return amount;
}

void paintAmount(QLabel* label, double amount, QColor colour)
{
    label->setText(formatRupeesWhole(amount));
    label->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; color: %1;").arg(colour.name()));
}

// Passed to the base constructor for the range the screen opens with: 15 March 2024 gives 1
// January 2024.
QDate firstOfYear(QDate today)
{
    return QDate(today.year(), 1, 1);
}

} // namespace

ProfitLossScreen::ProfitLossScreen(ProviderContainer& container, QWidget* parent)
    : RangeStatementScreen(container, QStringLiteral("profitLoss"), QStringLiteral("Profit & Loss"),
                           firstOfYear, parent)
{
    auto* scroll = new QScrollArea(makeBody());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(16);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    // The first two titles are written once, so one local pointer serves both in turn. The third
    // goes to m_netTitle because showState changes it between profit and loss.
    QLabel* title = nullptr;
    m_income = summaryCard(QStringLiteral("totalIncome"), &title, page, cards);
    title->setText(QStringLiteral("Total Income"));
    m_expenses = summaryCard(QStringLiteral("totalExpenses"), &title, page, cards);
    title->setText(QStringLiteral("Total Expenses"));
    m_net = summaryCard(QStringLiteral("net"), &m_netTitle, page, cards);
    pageColumn->addLayout(cards);
    auto* sections = new QHBoxLayout;
    sections->setSpacing(16);
    m_incomeSection = new AccountSection(QStringLiteral("Income"), AppColors::success, page);
    m_expenseSection = new AccountSection(QStringLiteral("Expenses"), AppColors::error, page);
    sections->addWidget(m_incomeSection, 1, Qt::AlignTop);
    sections->addWidget(m_expenseSection, 1, Qt::AlignTop);
    pageColumn->addLayout(sections);
    pageColumn->addStretch();
    scroll->setWidget(page);
    // Comes after the labels and sections are made, since the screen follows the holder from here
    // on and showState writes to them without a null check.
    showStatement(scroll);
    for (AccountSection* section : {m_incomeSection, m_expenseSection})
        connect(section, &AccountSection::ledgerAsked, this,
                [this](const QString& id) { GeneralLedgerScreen::open(m_container, id, this); });
}

void ProfitLossScreen::fetchData()
{
    m_container.read(accountingReportsProvider).getProfitLoss(m_start, m_end); // not awaited: the state shows it
}

void ProfitLossScreen::showState(const AccountingState& state)
{
    body()->showFor(state.isLoading, state.error, state.profitLoss.has_value());
    // The body has already been told about loading or failure above; without a statement there is
    // nothing to fill in, and the labels stay as they were.
    if (!state.profitLoss)
        return;
    const ProfitLossDto& pl = *state.profitLoss;
    paintAmount(m_income, pl.totalIncome, AppColors::success);
    paintAmount(m_expenses, pl.totalExpenses, AppColors::error);
    // The sign picks the title and colour, and the card shows the amount without it: -250 reads
    // "Net Loss" with 250 in the error colour.
    const NetCard net = netCard(pl.netProfitOrLoss);
    m_netTitle->setText(net.title);
    paintAmount(m_net, net.amount, net.profit ? AppColors::success : AppColors::error);
    m_incomeSection->setAccounts(pl.incomeAccounts);
    m_expenseSection->setAccounts(pl.expenseAccounts);
}

} // namespace kelvora
