/*
 * Keeps one chosen moment, m_date, and shows the hospital's figures for it. The constructor and
 * chooseDay both set m_date before calling load(), since fetch builds its request from it. The
 * button in the header shows the same day and opens the picker, whose answer comes back through
 * chooseDay. build then lays out metric tiles and two cards from the reply, without reading
 * m_date.
 */
#include "features/hms/screens/reports/daily_mis_screen.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/screens/reports/report_parts.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/side_by_side.h"
#include "widgets/tile_grid.h"
#include "widgets/date_picker_dialog.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

using namespace hms::report;

DailyMisScreen::DailyMisScreen(ProviderContainer& scope, QWidget* parent)
    : ReportScreen(scope, QStringLiteral("dailyMis"), parent), m_date(Clock::now())
{
    // The button is made and labelled before load(), so the day is visible before any figures
    // arrive.
    m_button = addHeader(QStringLiteral("Daily MIS Dashboard"), QStringLiteral("calendarDay"));
    m_button->setText(shortDate(m_date.date()));
    connect(m_button, &QPushButton::clicked, this, &DailyMisScreen::pickDay);
    load();
}

// The picker offers days from kFirstDay to today, so a future day can't be picked. The guard is
// tested when the answer arrives, so a screen that has been deleted by then is not called.
void DailyMisScreen::pickDay()
{
    const Guarded<DailyMisScreen> self(this);
    DatePickerDialog::launch(m_date.date(), {kFirstDay, Clock::today()},
                             [self](QDate day) {
                                 if (self)
                                     self->chooseDay(day);
                             },
                             this);
}

// The day is taken as given; the limits on it are held by the picker, so another caller must keep
// to them itself. Choosing the same day again loads it again.
void DailyMisScreen::chooseDay(QDate day)
{
    m_date = QDateTime(day, QTime(0, 0));
    m_button->setText(shortDate(day));
    load();
}

QCoro::Task<Result<json>> DailyMisScreen::fetch(HmsService& service) { return service.getDailyMisReport(isoLocal(m_date)); }

QWidget* DailyMisScreen::build(const json& reply)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* tiles = new TileGrid(220, 76, 10, content);
    tiles->setObjectName(QStringLiteral("misMetrics"));
    struct Metric {
        const char* label;
        const char* key;
        QColor accent;
        const char* icon;
    };
    // Numbers the tiles in list order for their object names: misMetric0 is the OPD visits and
    // misMetric4 the lab orders. Moving a line or adding one in between changes the names after
    // it.
    int i = 0;
    for (const Metric& m : {Metric{"OPD Visits", "opdVisits", AppColors::primary, "people"},
                            Metric{"Admissions", "newAdmissions", AppColors::success, "arrowDown"},
                            Metric{"Discharges", "discharges", AppColors::warning, "arrowUp"},
                            Metric{"Surgeries", "surgeries", AppColors::error, "medical"},
                            Metric{"Lab Orders", "labOrders", AppColors::secondary, "flask"}})
        tiles->add(metricTile(QString::fromLatin1(m.label), countText(reply, m.key), m.accent, QString::fromLatin1(m.icon),
                              QStringLiteral("misMetric%1").arg(i++), tiles));
    column->addWidget(tiles);

    auto* cards = new SideBySide(750, 12, content);
    cards->setObjectName(QStringLiteral("misCards"));
    // The total must stay the first row, because statCard sets that row apart with a divider. It
    // is the reported total, not a sum of the payment modes beneath it.
    const json revenue = object(reply, "revenue");
    cards->add(statCard(QStringLiteral("Revenue Breakdown"),
                        {{QStringLiteral("Total"), amountText(revenue, "total")},
                         {QStringLiteral("Cash"), amountText(revenue, "cash")},
                         {QStringLiteral("Card"), amountText(revenue, "card")},
                         {QStringLiteral("UPI"), amountText(revenue, "upi", "UPI")},
                         {QStringLiteral("Insurance"), amountText(revenue, "insurance")}},
                        QStringLiteral("misRevenue"), cards));
    // Follows the same pattern: total beds come first and stand above the divider, and the values
    // are named misBeds0 to misBeds3.
    const json beds = object(reply, "bedStatus");
    cards->add(statCard(QStringLiteral("Bed Status"),
                        {{QStringLiteral("Total Beds"), countText(beds, "total")},
                         {QStringLiteral("Occupied"), countText(beds, "occupied")},
                         {QStringLiteral("Available"), countText(beds, "available")},
                         {QStringLiteral("Cleaning"), countText(beds, "cleaning")}},
                        QStringLiteral("misBeds"), cards));
    column->addWidget(cards);
    // Keeps the tiles and cards at the top when the page is taller than they need.
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

} // namespace kelvora
