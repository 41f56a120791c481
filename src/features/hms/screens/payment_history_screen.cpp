/*
 * Fetches the payments from the service and shows them as a table beneath three total cards. The
 * first showEvent and the refresh button both lead to load, a coroutine that switches the page to
 * loading, waits, and ends in either the error or the content view. On success it replaces
 * m_payments whole and calls showPayments, which derives totals and rows from that one list, so
 * the two agree. Unlike a screen fed by a shared notifier, this one holds its own data.
 */
#include "features/hms/screens/payment_history_screen.h"

#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

// Fetches the service from the container and leaves the building to the other constructor.
PaymentHistoryScreen::PaymentHistoryScreen(ProviderContainer& scope, QWidget* parent)
    : PaymentHistoryScreen(scope.read(hmsServiceProvider), parent)
{
}

// The service is kept by reference and must outlive the screen. No request is sent from here.
PaymentHistoryScreen::PaymentHistoryScreen(HmsService& service, QWidget* parent) : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("paymentHistoryScreen"));
    // Filled in by hmsTitledPage through the pointer passed to it, and used below to put the
    // refresh button in the title bar.
    QHBoxLayout* bar = nullptr;
    auto* column = hmsTitledPage(this, QStringLiteral("Payment History"), &bar);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("paymentsRefresh"));
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::textSecondary, 20));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAutoRaise(true);
    bar->addWidget(refresh);
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });

    m_body = new LoadStateStack(QStringLiteral("payments"), this);
    column->addWidget(m_body, 1);
    auto* content = new QWidget(m_body);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(20, 16, 20, 16);
    inner->setSpacing(16);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    // The position links title and figure: showPayments writes to m_totals by index, so a changed
    // order here needs the same change there.
    const char* titles[3] = {"Total Collected", "Cash", "Card/UPI"};
    for (int i = 0; i < 3; ++i) {
        QFrame* card = hmsCard(content, QStringLiteral("paymentsTotalCard%1").arg(i));
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(16, 12, 16, 12);
        auto* caption = new QLabel(QString::fromLatin1(titles[i]), card);
        AppTypography::caption().applyTo(caption);
        m_totals[i] = new QLabel(card);
        m_totals[i]->setObjectName(QStringLiteral("paymentsTotal%1").arg(i));
        AppTypography::h2().withColor(AppColors::primary).applyTo(m_totals[i]);
        lines->addWidget(caption);
        lines->addWidget(m_totals[i]);
        cards->addWidget(card, 1);
    }
    inner->addLayout(cards);
    m_model = new TextTableModel({QStringLiteral("Receipt #"), QStringLiteral("Date"), QStringLiteral("Patient"),
                                  QStringLiteral("Amount"), QStringLiteral("Mode")},
                                 this);
    m_table = new TextTableView(content);
    m_table->setObjectName(QStringLiteral("paymentsTable"));
    m_table->setModel(m_model);
    m_table->fitColumns({2});
    inner->addWidget(m_table, 1);
    m_body->setContent(content);
    // Run once on the empty list, so the cards carry figures from the start instead of blank
    // labels.
    showPayments();
    m_body->showContent();
}

// Ends the guards on this screen, so a load still waiting for its answer returns without using the
// destroyed widgets.
PaymentHistoryScreen::~PaymentHistoryScreen() { endGuards(this); }

void PaymentHistoryScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows keep the list as it is; after the first one, the refresh button is what brings
    // newer payments.
    if (!m_firstShown) {
        m_firstShown = true;
        load();
    }
}

// The returned task may be dropped, as the button handler and showEvent do; the outcome is visible
// only on the page and through payments().
QCoro::Task<void> PaymentHistoryScreen::load()
{
    // Taken before the wait, while the screen surely exists. The result is a local of the
    // coroutine, so it can still be dropped properly if the screen is gone by then.
    const Guarded<PaymentHistoryScreen> self(this);
    m_body->showLoading();
    Result<std::vector<HmsPaymentDto>> result = co_await m_service.getPayments();
    if (!self)
        co_return;
    if (result.isFailure()) {
        // The payments held before stay for the next successful load to replace.
        m_body->showError(QStringLiteral("Error: ") + result.failure().message);
        co_return;
    }
    // Moved only after the failure check, since a failed result has no list to give. Both steps
    // below read the member, so it must be set first.
    m_payments = std::move(result.data());
    showPayments();
    m_body->showContent();
}

// Expects m_payments to be final and rewrites everything derived from it. An empty list is fine
// and leaves a table without rows.
void PaymentHistoryScreen::showPayments()
{
    // Summed once per load, not on every paint.
    const hms::PaymentTotals totals = hms::paymentTotals(m_payments);
    m_totals[0]->setText(hms::listRupees(totals.collected));
    m_totals[1]->setText(hms::listRupees(totals.cash));
    m_totals[2]->setText(hms::listRupees(totals.other));
    // One row for each payment, in list order, with its cells in the order of the headings given
    // to the model. A payment without a patient record is still listed, under "Unknown".
    std::vector<TableRow> rows;
    rows.reserve(m_payments.size());
    for (const HmsPaymentDto& p : m_payments)
        rows.push_back({TableCell::plain(p.receiptNumber), TableCell::plain(hms::localSeconds(p.paidAt)),
                        TableCell::plain(p.patient ? p.patient->fullName : QStringLiteral("Unknown")),
                        TableCell::plain(hms::listRupees(p.amount)), TableCell::plain(p.paymentMode)});
    m_model->setRows(std::move(rows));
}

} // namespace kelvora
