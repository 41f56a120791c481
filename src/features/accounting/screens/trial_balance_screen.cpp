/*
 * Shows the trial balance as a table with a status line above it, and rebuilds both from each
 * state that holds a statement. fetchData only asks the reports holder for the range; the lines
 * come back through showState, which adds them up with trialBalanceTotals and uses that one result
 * for the status and the closing total row. The account lines and the total row go into the model
 * together.
 */
#include "features/accounting/screens/statement_screens.h"

#include "core/clock.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/widgets/screen_parts.h"
#include "features/accounting/widgets/statement_parts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/text_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {
namespace {

const QColor kTotalShade = AppColors::totalRow; // light goldenrod: the total row apart from the lines

// Passed to the base constructor for the range the screen opens with: 15 March 2024 gives 1 March
// 2024.
QDate firstOfMonth(QDate today)
{
    return QDate(today.year(), today.month(), 1);
}

} // namespace

TrialBalanceScreen::TrialBalanceScreen(ProviderContainer& container, QWidget* parent)
    : RangeStatementScreen(container, QStringLiteral("trialBalance"), QStringLiteral("Trial Balance"),
                           firstOfMonth, parent)
{
    m_export = new QPushButton(shellIcon(QStringLiteral("arrowDown"), AppColors::text), QStringLiteral("Export Excel"), this);
    m_export->setObjectName(QStringLiteral("trialBalanceExport"));
    // Goes in after the calendar button, which the base constructor has already put in the title
    // bar.
    titleBar()->addWidget(m_export);

    auto* page = new QWidget(makeBody());
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    m_status = new QLabel(page);
    m_status->setObjectName(QStringLiteral("trialBalanceStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    pageColumn->addWidget(m_status);
    QFrame* card = whiteCard(QStringLiteral("trialBalanceCard"), page);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);
    // The order of these headings is the order in which showState must fill the cells of each row.
    m_model = new TextTableModel({"Code", "Account Name", "Group", "Debit Balance", "Credit Balance"}, this);
    m_table = new TextTableView(card);
    m_table->setObjectName(QStringLiteral("trialBalanceTable"));
    m_table->setModel(m_model);
    m_table->fitColumns({1, 2});
    cardColumn->addWidget(m_table);
    pageColumn->addWidget(card, 1);
    // Called once the status label and the model exist, because showState uses both without a null
    // check.
    showStatement(page);

    connect(m_export, &QPushButton::clicked, this,
            [this] { AppNotification::snackBar(this, QStringLiteral("Excel export is not available yet")); });
}

void TrialBalanceScreen::fetchData()
{
    m_container.read(accountingReportsProvider).getTrialBalance(m_start, m_end); // not awaited: the state shows it
}

void TrialBalanceScreen::showState(const AccountingState& state)
{
    body()->showFor(state.isLoading, state.error, state.trialBalance.has_value());
    // The body has already been given the loading flag and the error; without a statement the
    // table keeps its former rows.
    if (!state.trialBalance)
        return;
    const TrialBalanceTotals totals = trialBalanceTotals(*state.trialBalance);
    // Judged on the unformatted sums, so the formatting of the amounts in the table has no say in
    // it.
    m_status->setText(totals.balanced ? QStringLiteral("✅ Trial Balance is Balanced")
                                      : QStringLiteral("❌ Trial Balance is Unbalanced"));
    m_status->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; padding: 10px; color: %1;")
                                .arg((totals.balanced ? AppColors::success : AppColors::error).name()));
    std::vector<TableRow> rows;
    // One more than the lines, for the total row.
    rows.reserve(state.trialBalance->size() + 1);
    for (const TrialBalanceLineDto& line : *state.trialBalance)
        rows.push_back({TableCell::plain(line.code), TableCell::plain(line.accountName),
                        TableCell::plain(line.accountGroup), TableCell::plain(formatRupeesWhole(line.debitBalance)),
                        TableCell::plain(formatRupeesWhole(line.creditBalance))});
    // Added even when there are no lines: the table then holds just this row with two zero totals,
    // and the status reads balanced. The blank cells keep the totals under the debit and credit
    // columns.
    rows.push_back(shadeRow({TableCell::plain({}), TableCell::strong(QStringLiteral("TOTAL")), TableCell::plain({}),
                             TableCell::strong(formatRupeesWhole(totals.debit)), TableCell::strong(formatRupeesWhole(totals.credit))},
                            kTotalShade));
    m_model->setRows(std::move(rows));
}

} // namespace kelvora
