/*
 * Carries the common course of a statement screen: build, follow the holder, fetch on first show,
 * fetch again on a new range. A derived constructor calls makeBody, builds its page and ends with
 * showStatement, which needs the body to exist. Data then arrives only through showState, whoever
 * asked for it.
 */
#include "features/accounting/screens/statement_screen_base.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/widgets/screen_parts.h"
#include "features/accounting/widgets/statement_parts.h"
#include "widgets/date_range_dialog.h"
#include "widgets/icons/shell_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

StatementScreen::StatementScreen(ProviderContainer& container, const QString& name, const QString& title,
                                 const QString& dateButtonName, QWidget* parent)
    : QWidget(parent), m_container(container), m_name(name)
{
    setObjectName(name + QStringLiteral("Screen"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 16, 24, 16);
    m_column->setSpacing(12);
    m_bar = new QHBoxLayout;
    m_bar->addWidget(screenTitle(title, this));
    m_bar->addStretch();
    m_date = new QPushButton(shellIcon(QStringLiteral("calendar"), AppColors::primary), QString(), this);
    m_date->setObjectName(dateButtonName);
    m_date->setFlat(true);
    m_bar->addWidget(m_date);
    m_column->addLayout(m_bar);
}

StatementBody* StatementScreen::makeBody()
{
    m_body = new StatementBody(m_name, this);
    return m_body;
}

void StatementScreen::showStatement(QWidget* page)
{
    m_body->setStatement(page);
    m_column->addWidget(m_body, 1);
    HolderFollower::follow(m_container, accountingReportsProvider, [this](const AccountingState& s) { showState(s); }, this);
}

void StatementScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears; the flag keeps the automatic fetch to the
    // first one.
    if (m_opened)
        return;
    m_opened = true;
    // The zero timer puts the fetch off until control is back in the event loop, after the show
    // event is done. With this screen as its context, the timer does nothing once the screen is
    // destroyed.
    QTimer::singleShot(0, this, [this] { fetchData(); });
}

RangeStatementScreen::RangeStatementScreen(ProviderContainer& container, const QString& name, const QString& title,
                                           QDate (*firstDay)(QDate today), QWidget* parent)
    : StatementScreen(container, name, title, name + QStringLiteral("Range"), parent), m_end(Clock::now())
{
    // Start and end come from the same clock reading, so they cannot fall on different sides of
    // midnight. Nothing is fetched here; the first show does that.
    m_start = firstDay(m_end.date()).startOfDay();
    dateButton()->setText(rangeLabel(m_start, m_end));
    connect(dateButton(), &QPushButton::clicked, this, &RangeStatementScreen::selectDateRange);
}

// The new days are stored before fetchData runs, because the derived screens read m_start and
// m_end there.
void RangeStatementScreen::setRange(QDate first, QDate last)
{
    m_start = first.startOfDay();
    m_end = last.startOfDay();
    dateButton()->setText(rangeLabel(m_start, m_end));
    fetchData();
}

void RangeStatementScreen::selectDateRange()
{
    // The choice comes back through a callback, by which time the screen may be gone; the guarded
    // pointer is tested before it is used.
    DateRangeDialog::launch({firstBookDay(), lastBookDay()}, DaySpan{m_start.date(), m_end.date()},
                            [self = Guarded<RangeStatementScreen>(this)](QDate first, QDate last) {
                                if (self)
                                    self->setRange(first, last);
                            },
                            this);
}

} // namespace kelvora
