#include "features/accounting/screens/statement_screens.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/widgets/screen_parts.h"
#include "features/accounting/widgets/statement_parts.h"
#include "widgets/date_range_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/text_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {
namespace {

const QColor kTotalShade(0xFA, 0xFA, 0xD2); // light goldenrod: the total row apart from the lines

} // namespace

TrialBalanceScreen::TrialBalanceScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_end(Clock::now())
{
    m_start = QDate(m_end.date().year(), m_end.date().month(), 1).startOfDay();
    setObjectName(QStringLiteral("trialBalanceScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto* bar = new QHBoxLayout;
    bar->addWidget(screenTitle(QStringLiteral("Trial Balance"), this));
    bar->addStretch();
    m_range = new QPushButton(shellIcon(QStringLiteral("calendar"), AppColors::primary), QString(), this);
    m_range->setObjectName(QStringLiteral("trialBalanceRange"));
    m_range->setFlat(true);
    bar->addWidget(m_range);
    m_export = new QPushButton(shellIcon(QStringLiteral("arrowDown"), AppColors::text), QStringLiteral("Export Excel"), this);
    m_export->setObjectName(QStringLiteral("trialBalanceExport"));
    bar->addWidget(m_export);
    column->addLayout(bar);

    m_body = new StatementBody(QStringLiteral("trialBalance"), this);
    auto* page = new QWidget(m_body);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    m_status = new QLabel(page);
    m_status->setObjectName(QStringLiteral("trialBalanceStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    pageColumn->addWidget(m_status);
    QFrame* card = whiteCard(QStringLiteral("trialBalanceCard"), page);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);
    m_model = new TextTableModel({"Code", "Account Name", "Group", "Debit Balance", "Credit Balance"}, this);
    m_table = new TextTableView(card);
    m_table->setObjectName(QStringLiteral("trialBalanceTable"));
    m_table->setModel(m_model);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    cardColumn->addWidget(m_table);
    pageColumn->addWidget(card, 1);
    m_body->setStatement(page);
    column->addWidget(m_body, 1);

    m_range->setText(rangeLabel(m_start, m_end));
    connect(m_range, &QPushButton::clicked, this, &TrialBalanceScreen::selectDateRange);
    connect(m_export, &QPushButton::clicked, this,
            [this] { AppNotification::snackBar(this, QStringLiteral("Excel export is not available yet")); });
    HolderFollower::follow(m_container, accountingReportsProvider, [this](const AccountingState& s) { showState(s); }, this);
}

void TrialBalanceScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    QTimer::singleShot(0, this, [this] { fetchData(); });
}

void TrialBalanceScreen::fetchData()
{
    m_container.read(accountingReportsProvider).getTrialBalance(m_start, m_end); // not awaited: the state shows it
}

void TrialBalanceScreen::setRange(QDate first, QDate last)
{
    m_start = first.startOfDay();
    m_end = last.startOfDay();
    m_range->setText(rangeLabel(m_start, m_end));
    fetchData();
}

void TrialBalanceScreen::selectDateRange()
{
    DateRangeDialog::launch({firstBookDay(), lastBookDay()}, DaySpan{m_start.date(), m_end.date()},
                            [self = Guarded<TrialBalanceScreen>(this)](QDate first, QDate last) {
                                if (self)
                                    self->setRange(first, last);
                            },
                            this);
}

void TrialBalanceScreen::showState(const AccountingState& state)
{
    m_body->showFor(state.isLoading, state.error, state.trialBalance.has_value());
    if (!state.trialBalance)
        return;
    const TrialBalanceTotals totals = trialBalanceTotals(*state.trialBalance);
    m_status->setText(totals.balanced ? QStringLiteral("✅ Trial Balance is Balanced")
                                      : QStringLiteral("❌ Trial Balance is Unbalanced"));
    m_status->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; padding: 10px; color: %1;")
                                .arg((totals.balanced ? AppColors::success : AppColors::error).name()));
    std::vector<TableRow> rows;
    rows.reserve(state.trialBalance->size() + 1);
    for (const TrialBalanceLineDto& line : *state.trialBalance)
        rows.push_back({TableCell::plain(line.code), TableCell::plain(line.accountName),
                        TableCell::plain(line.accountGroup), TableCell::plain(formatRupeesWhole(line.debitBalance)),
                        TableCell::plain(formatRupeesWhole(line.creditBalance))});
    rows.push_back(shadeRow({TableCell::plain({}), TableCell::strong(QStringLiteral("TOTAL")), TableCell::plain({}),
                             TableCell::strong(formatRupeesWhole(totals.debit)), TableCell::strong(formatRupeesWhole(totals.credit))},
                            kTotalShade));
    m_model->setRows(std::move(rows));
}

} // namespace kelvora
