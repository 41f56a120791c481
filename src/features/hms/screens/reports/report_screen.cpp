/*
 * Runs the load cycle the hospital reports share and keeps the period of those that cover a range
 * of days. A subclass supplies two steps: fetch() starts the request and build() turns the reply
 * into a widget; load() calls them in that order, with the wait between. On a range report the
 * button leads to pickPeriod() and then choosePeriod(), which stores both ends before it calls
 * load(), because fetch() reads them as the load starts.
 */
#include "features/hms/screens/reports/report_screen.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/date_text.h"
#include "core/settled_result.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_async.h"
#include "widgets/date_range_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

ReportScreen::ReportScreen(ProviderContainer& scope, const QString& name, QWidget* parent)
    : QWidget(parent), m_scope(scope)
{
    setObjectName(name);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 12);
    m_column->setSpacing(12);
    m_body = new LoadStateStack(name, this);
    m_column->addWidget(m_body, 1);
}

ReportScreen::~ReportScreen() { endGuards(this); }

QPushButton* ReportScreen::addHeader(const QString& title, const QString& icon)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(title, this);
    AppTypography::subtitle().applyTo(label);
    row->addWidget(label, 1);
    auto* button = new QPushButton(this);
    button->setObjectName(objectName() + QStringLiteral("Pick"));
    button->setIcon(shellIcon(icon, AppColors::primary, 18));
    button->setCursor(Qt::PointingHandCursor);
    row->addWidget(button);
    // Index 0 puts the row above the body, which the constructor has already added.
    m_column->insertLayout(0, row);
    return button;
}

QCoro::Task<void> ReportScreen::load()
{
    // If load 1 answers after load 2 has begun, its ticket is stale: the reply is dropped and the
    // spinner stays up for load 2.
    const quint64 ticket = m_loads.next();
    const hms::StillShown<ReportScreen> self(this);
    m_body->showLoading();
    QCoro::Task<Result<json>> call = fetch(m_scope.read(hmsServiceProvider));
    Result<json> reply = co_await settled(std::move(call));
    // The screen may be gone after the wait, so self is tested first; m_loads is a member and must
    // not be read then.
    if (!self || !m_loads.isCurrent(ticket))
        co_return;
    if (reply.isFailure()) {
        m_body->showError(QStringLiteral("Error: ") + reply.failure().message);
        co_return;
    }
    // Stored before building, so build() gets a reference to the member and not to this
    // coroutine's local. A failed load has returned above and leaves the earlier reply in place.
    m_reply = std::move(reply.data());
    m_body->setContent(build(m_reply));
    m_body->showContent();
}

RangeReportScreen::RangeReportScreen(ProviderContainer& scope, const QString& name, const QString& title, QWidget* parent)
    : ReportScreen(scope, name, parent)
{
    m_to = Clock::now();
    // Made on 17 March at 14:30, the screen covers 1 March 00:00 to 17 March 14:30.
    m_from = QDateTime(QDate(m_to.date().year(), m_to.date().month(), 1), QTime(0, 0));
    m_range = addHeader(title, QStringLiteral("calendar"));
    connect(m_range, &QPushButton::clicked, this, &RangeReportScreen::pickPeriod);
    showPeriod();
}

void RangeReportScreen::pickPeriod()
{
    const Guarded<RangeReportScreen> self(this);
    DateRangeDialog::launch({hms::report::kFirstDay, Clock::today()}, DaySpan{m_from.date(), m_to.date()},
                            [self](QDate first, QDate last) {
                                if (self)
                                    self->choosePeriod(first, last);
                            },
                            this);
}

void RangeReportScreen::choosePeriod(QDate first, QDate last)
{
    m_from = QDateTime(first, QTime(0, 0));
    // The whole of the last day: its payments and visits belong to the period chosen.
    m_to = QDateTime(last, QTime(23, 59, 59, 999));
    showPeriod();
    load();
}

void RangeReportScreen::showPeriod()
{
    using namespace hms::report;
    m_range->setText(shortDate(m_from.date()) + QStringLiteral(" - ") + shortDate(m_to.date()));
}

QString RangeReportScreen::fromText() const { return isoLocal(m_from); }
QString RangeReportScreen::toText() const { return isoLocal(m_to); }

} // namespace kelvora
