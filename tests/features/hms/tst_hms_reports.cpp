// The hospital reports: how a reply is read (either letter case of its keys, fallbacks, figures written
// alike on every report), the hub's live figures, opening a report by the keyboard and going back
// without a new request, the period a range report asks for (the last day whole), and the widths at
// which the layouts turn. Pictures of the hub and each report.

#include "core/json_parse.h"
#include "core/theme/app_colors.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/screens/bed_map_screen.h"
#include "features/hms/screens/hms_reports_screen.h"
#include "features/hms/screens/reports/bed_occupancy_report_screen.h"
#include "features/hms/screens/reports/census_report_screen.h"
#include "features/hms/screens/reports/daily_mis_screen.h"
#include "features/hms/screens/reports/doctor_performance_report_screen.h"
#include "features/hms/screens/reports/report_parts.h"
#include "features/hms/screens/reports/revenue_report_screen.h"
#include "features/hms/widgets/figure_row.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/side_by_side.h"
#include "features/settings/providers/settings_provider.h"
#include "hms_rig.h"
#include "services/pdf/pdf_text.h"
#include "support/fake_print_facility.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/load_state_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using namespace kelvora;
using namespace kelvora::testing;
using namespace kelvora::hms::report;

namespace {

// For literals written in this file; it takes the parsed value and does not look at whether
// parsing succeeded.
json parsed(const char* text) { return parseJson(QByteArray(text)).value; }

// A missing label yields a text with its name in it, so a failed comparison says which label was
// not found instead of crashing on a null pointer.
QString labelText(QWidget* root, const QString& name)
{
    auto* l = root->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<none: %1>").arg(name);
}

// Gives null both when there is no such table and when its model is of another type.
TextTableModel* tableOf(QWidget* root, const QString& name)
{
    auto* view = root->findChild<TextTableView*>(name);
    return view ? qobject_cast<TextTableModel*>(view->model()) : nullptr;
}

} // namespace

class TestHmsReports : public QObject {
    Q_OBJECT

    HospitalRig rig;
    // The fake printer is given a pointer to this list. Tests that check for printing empty it
    // before the click, so anything found afterwards came from that click.
    std::vector<PrintedJob> jobs;

private Q_SLOTS:
    void initTestCase()
    {
        // The print facility is replaced when the container is set up, so no test can reach a real
        // printer through that provider.
        QVERIFY2(rig.start({overrideProvider(pdfPrintFacilityProvider,
                                             [this](Ref&) -> std::unique_ptr<PdfPrintFacility> { return std::make_unique<FakePrintFacility>(&jobs); })}),
                 qPrintable(rig.server.log()));
    }
    void init() { rig.server.resetControls(); }

    void quickStats_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("figures");
        // Occupancy is every ward's occupied beds over all their beds: 3 + 1 of 4 + 36 beds is 10.0%, where the
        // mean of the wards' own 75% and 2.8% would be 38.9%.
        QTest::newRow("camel")
            << R"({"totalInpatients":4,"admissionsToday":2,"dischargesToday":1,"wardWise":[{"totalBeds":4,"occupied":3,"occupancyPercent":75},{"totalBeds":36,"occupied":1,"occupancyPercent":2.8}]})"
            << false << "4 2 1 10.0%";
        // The wards here carry no percentage at all, yet the occupancy is the same: it is worked
        // out from the beds.
        QTest::newRow("Pascal alone reads the same")
            << R"({"TotalInpatients":4,"AdmissionsToday":2,"DischargesToday":1,"WardWise":[{"TotalBeds":4,"Occupied":3},{"TotalBeds":36,"Occupied":1}]})"
            << false << "4 2 1 10.0%";
        // A null counts as a missing key, so the reader goes on to the capitalised spelling and
        // finds 3.
        QTest::newRow("null takes the other case") << R"({"totalInpatients":null,"TotalInpatients":3})" << false << "3 0 0 0.0%";
        // With no beds to divide by, the occupancy is 0.0%.
        QTest::newRow("no wards") << R"({"totalInpatients":1})" << false << "1 0 0 0.0%";
        // The empty ward adds nothing to either sum, which leaves 1 of 3 beds, or 33.3%.
        QTest::newRow("a ward without beds, a ward without its keys")
            << R"({"wardWise":[{"totalBeds":3,"occupied":1},{}]})" << false << "0 0 0 33.3%";
        // JSON keeps 12.0 as a floating-point number. Counts must be of integer kind, so it is
        // refused although its value is whole.
        QTest::newRow("a count of 12.0") << R"({"totalInpatients":12.0})" << true << "";
        QTest::newRow("a bed count as text") << R"({"wardWise":[{"totalBeds":"80"}]})" << true << "";
        QTest::newRow("a ward that is no object") << R"({"wardWise":[3]})" << true << "";
    }
    // The slot has the same name as the function it tests. Inside the class the plain name would
    // find the slot, hence the full qualification in the calls below.
    void quickStats()
    {
        QFETCH(QString, reply);
        QFETCH(bool, fails);
        QFETCH(QString, figures);
        const json census = parseJson(reply.toUtf8()).value;
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonKindError, hms::report::quickStats(census));
            return;
        }
        const QuickStats s = hms::report::quickStats(census);
        // Joins the four figures into one text, so a row's expectation reads as a single string
        // such as "4 2 1 10.0%".
        QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(s.totalInpatients).arg(s.admissionsToday).arg(s.dischargesToday).arg(percent1(s.wardOccupancy)),
                 figures);
    }

    // Figures as every report writes them, and their fallbacks.
    void figuresAndFallbacks()
    {
        const json revenue = parsed(R"({"Total":1234.5,"UPI":99,"Upi":5,"cash":0.125,"card":"n/a"})");
        // Asked for "total", the reader finds "Total". Amounts have two decimals and no thousands
        // separator.
        QCOMPARE(amountText(revenue, "total"), QStringLiteral("₹1234.50"));
        // The third argument names the second spelling to try. It takes the place of the
        // capitalised form, so "UPI" with 99 is read and "Upi" with 5 is passed over.
        QCOMPARE(amountText(revenue, "upi", "UPI"), QStringLiteral("₹99.00"));
        QCOMPARE(amountText(parsed(R"({"Upi":5})"), "upi", "UPI"), QStringLiteral("₹0.00")); // no other spelling
        // 0.125 is exact in binary, so this is a true tie, and it must round up to 0.13 rather
        // than to the even digit, 0.12.
        QCOMPARE(amountText(revenue, "cash"), QStringLiteral("₹0.13"));
        // A value of the wrong kind shows as a dash, while a missing key, as with insurance below,
        // shows as zero. The two cases must stay apart: one is unreadable, the other is nothing to
        // report.
        QCOMPARE(amountText(revenue, "card"), QStringLiteral("—"));
        QCOMPARE(amountText(revenue, "insurance"), QStringLiteral("₹0.00"));
        QCOMPARE(countText(parsed(R"({"OpdVisits":12})"), "opdVisits"), QStringLiteral("12"));
        // The integer rule of the quick figures holds here too, but the result is a dash instead
        // of an exception.
        QCOMPARE(countText(parsed(R"({"opdVisits":12.0})"), "opdVisits"), QStringLiteral("—"));
        QCOMPARE(countText(json::object(), "opdVisits"), QStringLiteral("0"));
        QCOMPARE(text(parsed(R"({"WardName":"ICU"})"), "wardName", QStringLiteral("Unknown")), QStringLiteral("ICU"));
        QCOMPARE(text(json::object(), "wardName", QStringLiteral("Unknown")), QStringLiteral("Unknown"));
        // The argument is already on a scale of 0 to 100; it is not a fraction.
        QCOMPARE(percent1(85), QStringLiteral("85.0%"));
        QCOMPARE(percent1(66.666), QStringLiteral("66.7%"));
        QCOMPARE(shortDate(QDate(2025, 3, 5)), QStringLiteral("Mar 5, 2025"));

        QCOMPARE(dayOf(QStringLiteral("2025-03-05")), std::optional(QDate(2025, 3, 5)));
        QCOMPARE(dayOf(QStringLiteral("2025-03-05T10:00:00")), std::optional(QDate(2025, 3, 5)));
        // A zoned stamp is shown by its day on this machine's clock.
        const QDateTime zoned = QDateTime(QDate(2025, 3, 5), QTime(22, 30), Qt::UTC);
        // The expected day is converted with the machine's own zone, so the test passes in any
        // zone: east of UTC by an hour and a half or more, 22:30 already falls on March 6.
        QCOMPARE(dayOf(QStringLiteral("2025-03-05T22:30:00Z")), std::optional(zoned.toLocalTime().date()));
        QCOMPARE(dayOf(QStringLiteral("admitted last week")), std::nullopt);

        // The ward bar: amber only above 80, its fill held between empty and full.
        QCOMPARE(occupancyColour(80), AppColors::primary);
        QCOMPARE(occupancyColour(80.5), AppColors::warning);
        // A ward without beds gives an empty bar rather than a division by zero, even with 3
        // occupied.
        QCOMPARE(occupiedFraction(3, 0), 0.0);
        // 12 of 10 would be 1.2, which is held at 1.
        QCOMPARE(occupiedFraction(12, 10), 1.0);
        QCOMPARE(occupiedFraction(8, 10), 0.8);
    }

    // The hub reads "..." while the census loads, then the figures; a tile chosen by the keyboard opens
    // its report in the frame, and going back shows the directory as it was without a new request.
    void hubOpensAReportAndComesBackWithoutAsking()
    {
        HmsReportsScreen hub(*rig.container);
        hub.resize(1100, 760);
        QVERIFY(showActive(hub));
        auto* inpatients = hub.findChild<KpiCard*>(QStringLiteral("pulseInpatients"));
        // Read before the network settles, while the census is still outstanding.
        QCOMPARE(inpatients->value(), QStringLiteral("..."));
        QVERIFY(settleNetwork());
        QVERIFY(!hub.isLoading());
        // Fetched apart from the hub as the expected value. This request goes to the path counted
        // below, so it has to come before the counts are cleared.
        const json census = rig.get(QStringLiteral("/api/hms/reports/census"));
        QCOMPARE(inpatients->value(), QString::number(census["totalInpatients"].get<qint64>()));
        QVERIFY(hub.findChild<KpiCard*>(QStringLiteral("pulseOccupancy"))->value().endsWith(QLatin1Char('%')));
        // The expected date uses the C locale, so its day and month names are English whatever the
        // machine's language.
        QVERIFY(labelText(&hub, QStringLiteral("reportsToday")).endsWith(QLocale::c().toString(QDate::currentDate(), QStringLiteral("dddd, MMMM d, yyyy"))));
        saveGrab(hub, QStringLiteral("hms_reports_hub_1100"));

        // The list view is chosen before opening a report so that the return can be checked to
        // keep that choice.
        hub.setGridView(false);
        saveGrab(hub, QStringLiteral("hms_reports_hub_list"));
        // From here on, a request for the census can come only from the report being opened or
        // from the hub asking again.
        rig.server.clearRequestCounts();
        auto* row = hub.findChild<QPushButton*>(QStringLiteral("reportRow0"));
        // Key events go to the row itself, and Return must open the report just as a click would.
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Return);
        QCOMPARE(hub.selectedReport(), std::optional(0));
        QVERIFY(qobject_cast<CensusReportScreen*>(hub.report()));
        QCOMPARE(labelText(&hub, QStringLiteral("reportTitle")), QStringLiteral("Patient Census & Inpatient Tracker"));
        QVERIFY(settleNetwork());
        saveGrab(hub, QStringLiteral("hms_report_census"));
        jobs.clear();
        QTest::mouseClick(hub.findChild<QPushButton*>(QStringLiteral("reportsPrint")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(jobs.empty()); // "Print Overview" prints nothing (printOverviewSaysTheLayoutIsReady)

        QTest::mouseClick(hub.findChild<QPushButton*>(QStringLiteral("reportsBack")), Qt::LeftButton);
        // Settling after the click gives an unwanted reload time to show up in the count below.
        QVERIFY(settleNetwork());
        QCOMPARE(hub.selectedReport(), std::nullopt);
        QVERIFY(!hub.isGridView());
        // The census report and the hub's figures use the same path, so the total is one rather
        // than none.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/reports/census")), 1); // the report's own, none more
        QCOMPARE(inpatients->value(), QString::number(census["totalInpatients"].get<qint64>()));
    }

    // A census reply of the wrong kinds keeps the figures of the last good load.
    // The hub, the bed map and the census all show occupied beds over beds, worked out from the wards
    // as the server holds them, with one more patient admitted into a small ward so that the mean of the
    // wards' percentages would differ.
    void occupancyIsBedsOverBedsOnEveryScreen()
    {
        // The expected occupancy is counted bed by bed from the ward list, independent of any
        // percentage the server sends.
        const json wards = rig.get(QStringLiteral("/api/hms/wards"));
        QString freeBed;
        qint64 beds = 0, occupied = 0;
        for (const auto& w : wards)
            for (const auto& b : w["beds"]) {
                ++beds;
                const QString status = readString(b, "status").toLower();
                // The comparison is a bool added as 0 or 1. The status was lowered first, so its
                // letter case does not matter.
                occupied += status == QLatin1String("occupied");
                // The first free bed found in a ward of fewer than six beds is kept; later ones
                // are ignored because the id is no longer empty.
                if (freeBed.isEmpty() && status == QLatin1String("available") && w["beds"].size() < 6)
                    freeBed = readString(b, "id");
            }
        QVERIFY(!freeBed.isEmpty());
        const json doctors = rig.get(QStringLiteral("/api/hms/staff/doctors"));
        // The admission must come before any screen is built, as each screen below loads its
        // figures after being shown.
        const auto admitted = rig.server.sendJson("POST", QStringLiteral("/api/hms/adt/admit"),
                                                  {{"patientId", "pat-6"}, {"bedId", freeBed.toStdString()},
                                                   {"attendingDoctorId", doctors[0]["id"]}},
                                                  rig.token);
        QCOMPARE(admitted.status, 201);
        // The ward list was read before the admission, so the new patient is added by hand instead
        // of fetching the list again.
        ++occupied;
        const QString expected = percent1(100.0 * double(occupied) / double(beds));

        HmsReportsScreen hub(*rig.container);
        QVERIFY(showActive(hub));
        QVERIFY(settleNetwork());
        QCOMPARE(hub.findChild<KpiCard*>(QStringLiteral("pulseOccupancy"))->value(), expected);

        BedMapScreen map(rig.container->read(hmsProvider), rig.container->read(hmsServiceProvider));
        QVERIFY(showActive(map));
        QVERIFY(settleNetwork());
        // The bed map writes the same figure to the nearest whole percent.
        QCOMPARE(map.findChild<KpiCard*>(QStringLiteral("bedKpiOccupied"))->subCaption(),
                 QString::number(qRound64(100.0 * double(occupied) / double(beds))) + QStringLiteral("% Occupancy"));

        // The census's rows: each ward's occupancy as the server sends it, which is its beds' too.
        CensusReportScreen census(*rig.container);
        QVERIFY(showActive(census));
        QVERIFY(settleNetwork());
        TextTableModel* rows = tableOf(&census, QStringLiteral("censusTable"));
        // Checks the table exists and has one row per ward, since the loop reads its cells without
        // further checks.
        QVERIFY(rows && rows->rowCount() == int(wards.size()));
        for (int r = 0; r < rows->rowCount(); ++r) {
            // Columns 1, 2 and 4 hold the ward's beds, its occupied beds and its percentage. The
            // percentage is worked out again from the row's own figures, with 0.0% for a ward
            // without beds.
            const double wardBeds = rows->cell(r, 1).text.toDouble();
            QCOMPARE(rows->cell(r, 4).text, percent1(wardBeds > 0 ? 100.0 * rows->cell(r, 2).text.toDouble() / wardBeds : 0.0));
        }
        // Ends the admission made above, using the id from its reply, so that later tests do not
        // count the extra patient.
        rig.server.sendJson("POST", QStringLiteral("/api/hms/adt/discharge"), {{"admissionId", admitted.json()["id"]}}, rig.token);
    }

    // "Print Overview" prints the live figures under the hospital's name, with the report on show.
    // "Print Overview" tells that the layout is ready and prints, saves and exports nothing.
    void printOverviewSaysTheLayoutIsReady()
    {
        HmsReportsScreen hub(*rig.container);
        hub.resize(1100, 760);
        QVERIFY(showActive(hub));
        QVERIFY(settleNetwork());
        // Print is pressed with a report open, not on the directory, so the message is shown to be
        // the same general one there.
        hub.openReport(1);
        QVERIFY(settleNetwork());
        jobs.clear();
        hub.findChild<QPushButton*>(QStringLiteral("reportsPrint"))->click();
        QVERIFY(settleNetwork());
        // The fake facility would have recorded a job, so an empty list shows that the button did
        // not print.
        QVERIFY(jobs.empty());
        QVERIFY(toasts().contains(QStringLiteral("Print Overview: Report layout ready for printing/export.")));
    }

    void hubKeepsItsFiguresWhenTheCensusIsBad()
    {
        HmsReportsScreen hub(*rig.container);
        QVERIFY(showActive(hub));
        QVERIFY(settleNetwork());
        const QString before = hub.findChild<KpiCard*>(QStringLiteral("pulseInpatients"))->value();
        // A count of 12.0 is valid JSON sent with status 200, so the request itself succeeds and
        // the failure comes only when the figures are read.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/reports/census"), 200, R"({"totalInpatients":12.0})", "GET", "application/json"));
        hub.findChild<QPushButton*>(QStringLiteral("reportsRefresh"))->click();
        // The card must go back to "..." at once on refresh, before any reply has been handled.
        QCOMPARE(hub.findChild<KpiCard*>(QStringLiteral("pulseInpatients"))->value(), QStringLiteral("..."));
        QVERIFY(settleNetwork());
        QVERIFY(!hub.isLoading());
        // The card shows its earlier figure again, not zero and not the waiting dots, so a bad
        // reply does not wipe a good one.
        QCOMPARE(hub.findChild<KpiCard*>(QStringLiteral("pulseInpatients"))->value(), before);
    }

    void pulseCardsTurnAt840()
    {
        HmsReportsScreen hub(*rig.container);
        QVERIFY(showActive(hub));
        QVERIFY(settleNetwork());
        // The row is resized on its own, because its own width and not the window's decides the
        // layout. 840 itself already counts as wide.
        auto* pulse = hub.findChild<FigureRow*>(QStringLiteral("reportsPulse"));
        pulse->resize(839, pulse->height());
        QVERIFY(!pulse->isWide());
        saveGrab(hub, QStringLiteral("hms_reports_hub_839"));
        pulse->resize(840, pulse->height());
        QVERIFY(pulse->isWide());
    }

    // The first load asks from the first of the month at midnight to the moment the screen was made; a
    // chosen period runs from its first day's start to the very end of its last day.
    void rangeTextsFirstAndAfterAChoice()
    {
        // The clock must be in place before the screen is made, since the screen takes its default
        // period from the time of its construction.
        MockClock clock(QDateTime(QDate(2026, 3, 15), QTime(14, 7, 9, 120)));
        RevenueReportScreen screen(*rig.container);
        QCOMPARE(screen.fromText(), QStringLiteral("2026-03-01T00:00:00.000"));
        // The default period ends at the current moment, to the millisecond, not at the end of the
        // day; only a chosen period is stretched to 23:59:59.999.
        QCOMPARE(screen.toText(), QStringLiteral("2026-03-15T14:07:09.120"));
        QCOMPARE(screen.rangeButton()->text(), QStringLiteral("Mar 1, 2026 - Mar 15, 2026"));
        screen.choosePeriod(QDate(2026, 3, 2), QDate(2026, 3, 15));
        QCOMPARE(screen.fromText(), QStringLiteral("2026-03-02T00:00:00.000"));
        QCOMPARE(screen.toText(), QStringLiteral("2026-03-15T23:59:59.999"));
        QCOMPARE(screen.rangeButton()->text(), QStringLiteral("Mar 2, 2026 - Mar 15, 2026"));
        // Lets any outstanding requests finish while the screen and the mocked clock still exist.
        QVERIFY(settleNetwork());
    }

    // A period of today alone reaches the stand-in and brings today's payments, the day book's total.
    void revenueOfTodayHoldsTodaysPayments()
    {
        // The day book is a second source for the same money, so the revenue report is checked
        // against another endpoint and not against its own reply.
        const json mis = rig.get(QStringLiteral("/api/hms/reports/daily-mis?date=") + QDate::currentDate().toString(Qt::ISODate));
        const double todays = mis["revenue"]["total"].get<double>();
        // Without this, a period that missed today's payments could pass by comparing zero with
        // zero.
        QVERIFY(todays > 0);
        RevenueReportScreen screen(*rig.container);
        screen.resize(1000, 700);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        screen.choosePeriod(QDate::currentDate(), QDate::currentDate());
        // Choosing a period switches to the loading page straight away, before the network is
        // given a chance to run.
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Loading);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(labelText(&screen, QStringLiteral("revenueTotal")), rupees(todays));
        // A period of a single day gives one row in the daily table.
        QVERIFY(tableOf(&screen, QStringLiteral("revenueDaily"))->rowCount() == 1);
        saveGrab(screen, QStringLiteral("hms_report_revenue"));
    }

    // Two periods chosen in turn: only the later one's reply is shown, whichever comes back last.
    void aLaterPeriodWins()
    {
        RevenueReportScreen screen(*rig.container);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        ServerFault slow;
        slow.path = QStringLiteral("/api/hms/reports/revenue");
        slow.mode = FaultMode::Delay;
        // The delay holds the first reply back for 300 ms so that it should arrive after the
        // second, the order in which a stale reply could overwrite the newer figures.
        slow.delayMs = 300;
        rig.server.addFault(slow); // the first of the two
        screen.choosePeriod(QDate::currentDate().addDays(-20), QDate::currentDate());
        screen.choosePeriod(QDate::currentDate(), QDate::currentDate());
        QVERIFY(settleNetwork());
        // Both places marked %1 are filled by the one argument, giving the same whole-day range
        // that choosing today asks for.
        const json expected = rig.get(QStringLiteral("/api/hms/reports/revenue?from=%1T00:00:00.000&to=%1T23:59:59.999")
                                          .arg(QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(labelText(&screen, QStringLiteral("revenueTotal")), rupees(expected["totalRevenue"].get<double>()));
    }

    void failureShowsInRedAndAPeriodRetries()
    {
        ServerFault offline = ServerFault::answer(QStringLiteral("/api/hms/reports/doctor-performance"), 503,
                                                  R"({"message":"Reports offline"})", "GET", "application/json");
        // The fault is meant to last beyond a single request; it is lifted by clearFaults below,
        // before the retry.
        offline.count = -1;
        rig.server.addFault(offline);
        DoctorPerformanceReportScreen screen(*rig.container);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Error);
        QVERIFY(screen.body()->errorLabel()->text().startsWith(QStringLiteral("Error: ")));
        QVERIFY(screen.body()->errorLabel()->text().contains(QStringLiteral("Reports offline")));
        // The period button has to stay usable on the error page, because choosing a period is how
        // this test retries.
        QVERIFY(screen.rangeButton()->isEnabled());
        rig.server.clearFaults();
        // The same screen recovers: a new choice asks again and the table takes the place of the
        // error.
        screen.choosePeriod(QDate::currentDate(), QDate::currentDate());
        QVERIFY(settleNetwork());
        auto* model = tableOf(&screen, QStringLiteral("doctorPerformanceTable"));
        QVERIFY(model && model->rowCount() == 12);
        saveGrab(screen, QStringLiteral("hms_report_performance"));
    }

    // Rows of a hand-made reply: fallbacks and the days cut toward zero.
    void reportRowsFromAReplyOfTheOlderServer()
    {
        // All keys are capitalised. The second ward has no name and no beds but claims 80.5%, and
        // the second patient has no name or ward and an unreadable date, so one reply covers both
        // normal rows and fallbacks.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/reports/bed-occupancy"), 200,
                                                R"({"AverageLengthOfStay":4.26,
                                                    "WardWise":[{"WardName":"ICU","TotalBeds":10,"Occupied":8,"OccupancyPercent":80},
                                                                {"TotalBeds":0,"Occupied":0,"OccupancyPercent":80.5}],
                                                    "LongStayPatients":[{"Name":"Asha","Ward":"ICU","AdmittedDate":"2025-03-05T10:00:00","Days":9.8},
                                                                        {"AdmittedDate":"soon","Days":3}]})",
                                                "GET", "application/json"));
        BedOccupancyReportScreen screen(*rig.container);
        screen.resize(900, 600);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // 4.26 is rounded to one decimal, unlike the days of a stay below, which are cut.
        QCOMPARE(labelText(&screen, QStringLiteral("occupancyAverageStay")), QStringLiteral("4.3 days"));
        QCOMPARE(labelText(&screen, QStringLiteral("occupancyWardFigures0")), QStringLiteral("8 / 10 beds (80%)"));
        const QList<OccupancyBar*> bars = screen.findChildren<OccupancyBar*>();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0]->colour(), AppColors::primary);
        // Colour and fill come from different figures. The colour follows the percentage sent,
        // 80.5, which is above 80, while the fill follows the beds, and 0 of 0 leaves the bar
        // empty.
        QCOMPARE(bars[1]->colour(), AppColors::warning);
        QCOMPARE(bars[1]->fraction(), 0.0);
        auto* model = tableOf(&screen, QStringLiteral("longStayTable"));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->cell(0, 2).text, QStringLiteral("Mar 5, 2025"));
        // 9.8 days shows as 9: a day counts once it is complete.
        QCOMPARE(model->cell(0, 3).text, QStringLiteral("9 days"));
        QCOMPARE(model->cell(1, 0).text, QStringLiteral("Unknown"));
        // "soon" cannot be read as a date, so the cell shows a dash and the rest of the row is
        // still filled in.
        QCOMPARE(model->cell(1, 2).text, QStringLiteral("-"));
        QCOMPARE(model->cell(1, 3).text, QStringLiteral("3 days"));
        rig.server.clearFaults();
    }

    // Each row gives the report's index in the hub, the object name of its panel group and the
    // first width at which that group counts as wide.
    void layoutsTurnAtTheirWidths_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("panels");
        QTest::addColumn<int>("breakpoint");
        QTest::newRow("census cards") << 0 << "censusCards" << 650;
        QTest::newRow("revenue columns") << 1 << "revenueSections" << 750;
        QTest::newRow("occupancy sections") << 2 << "occupancySections" << 750;
        QTest::newRow("day book cards") << 3 << "misCards" << 750;
    }
    void layoutsTurnAtTheirWidths()
    {
        QFETCH(int, report);
        QFETCH(QString, panels);
        QFETCH(int, breakpoint);
        HmsReportsScreen hub(*rig.container);
        hub.resize(1100, 760);
        QVERIFY(showActive(hub));
        hub.openReport(report);
        QVERIFY(settleNetwork());
        // Searched inside the opened report, so the hub's own widgets cannot be picked up instead.
        auto* sides = hub.report()->findChild<SideBySide*>(panels);
        QVERIFY(sides);
        // Only the panel group is resized. One pixel below the breakpoint it must be stacked, and
        // at the breakpoint itself side by side, so for the census cards 649 is narrow and 650
        // wide.
        sides->resize(breakpoint - 1, sides->height());
        QVERIFY(!sides->isWide());
        // The width is part of the picture's name, for example hms_report_censusCards_649, so the
        // two layouts do not overwrite each other.
        saveGrab(hub, QStringLiteral("hms_report_%1_%2").arg(panels).arg(breakpoint - 1));
        sides->resize(breakpoint, sides->height());
        QVERIFY(sides->isWide());
        saveGrab(hub, QStringLiteral("hms_report_%1_%2").arg(panels).arg(breakpoint));
    }

    void dailyMisShowsTheDayAndAChosenDayAsksFromMidnight()
    {
        DailyMisScreen screen(*rig.container);
        screen.resize(900, 700);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QCOMPARE(screen.dateButton()->text(), shortDate(QDate::currentDate()));
        // The expected figures come from a separate request for the same day, made after the
        // screen has loaded.
        const json mis = rig.get(QStringLiteral("/api/hms/reports/daily-mis?date=") + QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(labelText(&screen, QStringLiteral("misRevenue0")), rupees(mis["revenue"]["total"].get<double>()));
        QCOMPARE(labelText(&screen, QStringLiteral("misMetric0Value")), QString::number(mis["opdVisits"].get<qint64>()));
        screen.chooseDay(QDate::currentDate().addDays(-1));
        // A chosen day is held as its midnight, without the time of day at which it was picked.
        QCOMPARE(screen.selectedDate(), QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
        QVERIFY(settleNetwork());
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(labelText(&screen, QStringLiteral("misMetric0Value")), QStringLiteral("0"));
    }
};

// These tests build widgets and take pictures of them, so they need a full application object,
// unlike the notifier's tests.
QTEST_MAIN(TestHmsReports)
#include "tst_hms_reports.moc"
