// The reports screen's data: reading its records, the holder's loads (kept records, the all-failed
// error, the guard, a period changed during a load) and downloads, and the screen's rules that need no
// widget (quick periods, file names, bar heights, shares, card widths, texts).

#include "core/number_text.h"
#include "features/reports/providers/reports_provider.h"
#include "features/reports/screens/reports_figures.h"
#include "features/reports/services/reports_service.h"
#include "support/gate.h"
#include "support/mock_clock.h"
#include "support/settle.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::reports;
using namespace kelvora::testing;

// Checks the reports records, holder and text rules without a server or a widget. A holder built
// on the fake's sources asks all three of them once per load, and each request waits until the
// test answers it by number. Building the holder already starts load 0, so a test that wants a
// further load answers that one first. After an answer the events are settled, and only then does
// the holder's state show the result. The remaining tests call plain functions and compare values.
Q_DECLARE_METATYPE(kelvora::json)

namespace {

// Each call waits at its gate until the test answers it.
template <class T>
struct Pending {
    // One request as the holder made it. The list and the waiting coroutine share it, so a later
    // request that makes the list grow does not move it away from the one still waiting.
    struct Call {
        QDateTime from, to;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        // A result needs some value from the start; this failure would show its text if a gate
        // were opened without a reply.
        Result<T> reply = Failure(QStringLiteral("unanswered"));
    };
    // In order of asking. Each load asks a source once, so the index here is also the number of
    // the load.
    std::vector<std::shared_ptr<Call>> calls;

    // The dates are taken by value, so they live in the coroutine across the wait. The task runs
    // at once up to the gate, which is why a test can count the calls right after the holder asks.
    QCoro::Task<Result<T>> ask(QDateTime from = {}, QDateTime to = {})
    {
        auto call = std::make_shared<Call>(Call{from, to});
        calls.push_back(call);
        co_await call->gate->pass();
        co_return call->reply;
    }
    void answer(size_t i, Result<T> reply)
    {
        // The reply must be in place before the gate opens, because the coroutine reads it as soon
        // as it goes on. An index that was not asked yet throws from at().
        calls.at(i)->reply = std::move(reply);
        calls.at(i)->gate->open();
    }
};

// The three sources of one holder. The lambdas it hands out point back to it, so it is declared
// before the holder in each test and outlives it.
struct FakeReports {
    Pending<DashboardStats> stats;
    Pending<ProfitLossData> pnl;
    Pending<Gstr3bSummary> gst;

    ReportsNotifier::Sources sources()
    {
        ReportsNotifier::Sources s;
        // The figures of the dashboard take no period, unlike the other two. That is why they stay
        // valid when the period changes during a load.
        s.stats = [this] { return stats.ask(); };
        s.profitLoss = [this](QDateTime f, QDateTime t) { return pnl.ask(f, t); };
        s.gstSummary = [this](QDateTime f, QDateTime t) { return gst.ask(f, t); };
        return s;
    }
    // Answers the load `i` with the three results.
    void answer(size_t i, Result<DashboardStats> a, Result<ProfitLossData> b, Result<Gstr3bSummary> c)
    {
        // All three gates open before the events are settled, so the caller can check the finished
        // load on its next line.
        stats.answer(i, std::move(a));
        pnl.answer(i, std::move(b));
        gst.answer(i, std::move(c));
        settleEvents();
    }
};

Failure failed(int status = 404) { return Failure(QStringLiteral("Failed"), status); }

// Just the one figure is set; the tests tell one load's record from another's by it, such as 100,
// 200 and 300.
ProfitLossData pnlOf(double revenue)
{
    ProfitLossData p;
    p.totalRevenue = revenue;
    return p;
}

Gstr3bSummary gstOf(double net)
{
    Gstr3bSummary g;
    g.netTaxPayable = net;
    return g;
}

} // namespace

// Keeps no members: each test builds its own fake and holder, so the tests do not depend on their
// order.
class TestReportsData : public QObject {
    Q_OBJECT

private slots:
    void profitLossReadsLeniently_data()
    {
        // A json column works only because the type is declared to Qt's meta-type system at the
        // top.
        QTest::addColumn<json>("value");
        QTest::addColumn<qint64>("invoices");
        QTest::newRow("real truncates") << json(42.9) << qint64(42);
        QTest::newRow("whole text") << json("42") << qint64(42);
        // Text is read as a whole number or not at all, so "42.9" gives 0, while the real number
        // 42.9 loses its fraction and gives 42.
        QTest::newRow("fraction text is 0") << json("42.9") << qint64(0);
        QTest::newRow("boolean is 0") << json(true) << qint64(0);
        QTest::newRow("null is 0") << json(nullptr) << qint64(0);
    }
    void profitLossReadsLeniently()
    {
        QFETCH(json, value);
        QFETCH(qint64, invoices);
        // The profit is the same text in each row: an amount keeps its decimals when read from
        // text, where a count does not.
        const ProfitLossData p = ProfitLossData::fromJson(json{{"totalInvoices", value}, {"grossProfit", "1234.5"}});
        QCOMPARE(p.totalInvoices, invoices);
        QCOMPARE(p.grossProfit, 1234.5);
    }

    void recordsOfEmptyAndOddReplies()
    {
        const ProfitLossData empty = ProfitLossData::fromJson(json::object());
        QCOMPARE(empty.totalRevenue, 0.0);
        QVERIFY(empty.monthlyBreakdown.empty() && empty.categoryBreakdown.empty() && empty.topProfitable.empty() &&
                empty.leastProfitable.empty());
        // A number where a name belongs becomes its text, and null where a list belongs becomes an
        // empty list. Neither spoils the rest of the record.
        const ProfitLossData texts = ProfitLossData::fromJson(
            json{{"topProfitable", json::array({json{{"medicineName", 123}, {"profit", -50}}})}, {"leastProfitable", nullptr}});
        QCOMPARE(texts.topProfitable.at(0).medicineName, QStringLiteral("123"));
        QVERIFY(texts.leastProfitable.empty());
        const DashboardStats trend =
            DashboardStats::fromJson(json{{"salesTrend", json::array({json{{"date", "Mon"}, {"revenue", 10}}})}});
        // A missing member leaves the text empty rather than failing the record.
        QCOMPARE(trend.salesTrend.at(0).fullDate, QString());
        // The one record of GET /api/dashboard carries the reports screen's members too.
        const DashboardStats month = DashboardStats::fromJson(
            json{{"monthInvoiceCount", "51"}, {"salesTrend", json::array({json{{"fullDate", "Monday, 14 Dec"}, {"invoiceCount", 3.9}}})}});
        QCOMPARE(month.monthInvoiceCount, qint64(51));
        QCOMPARE(month.salesTrend.at(0).fullDate, QStringLiteral("Monday, 14 Dec"));
        // Counts inside the trend follow the same rule as the totals: 3.9 becomes 3.
        QCOMPARE(month.salesTrend.at(0).invoiceCount, qint64(3));

        // Shapes no record accepts: the service turns them into "Invalid response format from server".
        QVERIFY_THROWS_EXCEPTION(std::exception, ProfitLossData::fromJson(json::array()));
        // Null passes as an empty list, but another type such as 5 is refused, and so is a list
        // whose elements are not objects.
        QVERIFY_THROWS_EXCEPTION(std::exception, ProfitLossData::fromJson(json{{"monthlyBreakdown", 5}}));
        QVERIFY_THROWS_EXCEPTION(std::exception, Gstr3bSummary::fromJson(json{{"outputRateBreakdown", json::array({1})}}));
        // A day label must be text, as the home screen has always read it.
        QVERIFY_THROWS_EXCEPTION(std::exception, DashboardStats::fromJson(json{{"salesTrend", json::array({json{{"date", 5}}})}}));
    }

    void periodStartsThirtyDaysBackAndIsSentAsDays()
    {
        // The clock is set before the holder is built, since the holder takes its first period
        // from the current time at that moment.
        MockClock clock(QDateTime(QDate(2026, 12, 16), QTime(10, 15)));
        FakeReports server;
        ReportsNotifier holder(server.sources());
        // Thirty days before 16 December is 16 November, as November has 30 days. The time of day
        // is kept.
        QCOMPARE(holder.state().fromDate, QDateTime(QDate(2026, 11, 16), QTime(10, 15)));
        QCOMPARE(holder.state().toDate, QDateTime(QDate(2026, 12, 16), QTime(10, 15)));
        QCOMPARE(server.pnl.calls.size(), size_t(1));
        QCOMPARE(server.gst.calls.at(0)->from, holder.state().fromDate);
        QCOMPARE(ReportsService::fmt(holder.state().fromDate), QStringLiteral("2026-11-16"));
        // Only the date is sent: 23:59 on 1 January stays 1 January and does not move to a
        // neighbouring day.
        QCOMPARE(ReportsService::fmt(QDateTime(QDate(2027, 1, 1), QTime(23, 59))), QStringLiteral("2027-01-01"));
        // Leaves no request waiting when the holder and the fake go out of scope.
        server.answer(0, failed(), failed(), failed());
    }

    // Goes through five loads on one holder, numbered 0 to 4. Each starts from the state the one
    // before it left, so the order of the steps matters.
    void outcomesOfALoad()
    {
        FakeReports server;
        ReportsNotifier holder(server.sources());
        QVERIFY(holder.state().isLoading);
        // Asked again while it runs: nothing more is requested.
        holder.loadAll();
        QCOMPARE(server.stats.calls.size(), size_t(1));

        // Unreachable on the first load: all three fail, the error, no records.
        server.answer(0, failed(), failed(), failed());
        QCOMPARE(holder.state().errorMessage, std::optional(ReportsNotifier::loadFailed));
        QVERIFY(!holder.state().stats && !holder.state().profitLoss && !holder.state().gstSummary);

        // One call works: the error goes and that record comes.
        holder.loadAll();
        // The error is emptied when a load starts, before any reply has come.
        QVERIFY(!holder.state().errorMessage);
        server.answer(1, failed(), Success{pnlOf(100)}, failed());
        QVERIFY(!holder.state().errorMessage);
        QCOMPARE(holder.state().profitLoss->totalRevenue, 100.0);

        // A GST 404 beside two that work: no error, the old summary stays.
        holder.loadAll();
        server.answer(2, Success{DashboardStats{}}, Success{pnlOf(200)}, Success{gstOf(5)});
        // A copy taken before the next load, to compare with what the state holds after the failed
        // call.
        const auto kept = holder.state().gstSummary;
        holder.loadAll();
        server.answer(3, Success{DashboardStats{}}, Success{pnlOf(300)}, failed(404));
        QVERIFY(!holder.state().errorMessage);
        QCOMPARE(holder.state().gstSummary, kept);
        QCOMPARE(holder.state().profitLoss->totalRevenue, 300.0);

        // All three fail after good loads: the records stay, and the error is set.
        holder.loadAll();
        server.answer(4, failed(500), failed(500), failed(500));
        // The error depends on all three calls failing, not on whether older records are there to
        // show.
        QVERIFY(holder.state().errorMessage);
        QVERIFY(holder.state().stats && holder.state().profitLoss && holder.state().gstSummary);
    }

    void aPeriodChosenDuringALoadIsLoadedAfterIt()
    {
        FakeReports server;
        ReportsNotifier holder(server.sources());
        const QDateTime from(QDate(2026, 12, 1), QTime(0, 0)), to(QDate(2026, 12, 16), QTime(0, 0));
        // The new dates are in the state at once, though their load has to wait for the running
        // one.
        holder.setDateRange(from, to);
        QCOMPARE(holder.state().fromDate, from);
        QCOMPARE(server.pnl.calls.size(), size_t(1)); // no second load while one runs

        // The running load's period records are of the earlier period: dropped, and the new one is asked.
        server.answer(0, Success{DashboardStats{}}, Success{pnlOf(999)}, Success{gstOf(999)});
        QVERIFY(!holder.state().profitLoss && !holder.state().gstSummary);
        QVERIFY(holder.state().stats);
        // The holder starts this second load by itself when the first ends; the test does not ask
        // for it.
        QCOMPARE(server.pnl.calls.size(), size_t(2));
        QCOMPARE(server.pnl.calls.at(1)->from, from);
        QCOMPARE(server.gst.calls.at(1)->to, to);
        QVERIFY(holder.state().isLoading);
        server.answer(1, Success{DashboardStats{}}, Success{pnlOf(10)}, Success{gstOf(1)});
        QCOMPARE(holder.state().profitLoss->totalRevenue, 10.0);
        QVERIFY(!holder.state().isLoading);
    }

    void downloadsRecordTheirOutcome()
    {
        FakeReports server;
        ReportsNotifier holder(server.sources());
        // The first load is finished here, so the later changes of state come from the downloads
        // alone.
        server.answer(0, failed(), failed(), failed());
        Gate gate;
        Result<QString> outcome = Success{QStringLiteral("/home/u/Documents/Kelvora/Reports/GSTR3B.xlsx")};
        // Takes the outcome by reference and reads it after the gate, so what counts is the value
        // it has when the gate opens.
        auto downloader = [&]() -> QCoro::Task<Result<QString>> {
            co_await gate.pass();
            co_return outcome;
        };
        holder.downloadReport(downloader, QStringLiteral("GSTR-3B"));
        QVERIFY(holder.state().isDownloading);
        gate.open();
        settleEvents();
        QVERIFY(!holder.state().isDownloading);
        // The message is built from the label passed in and the path that the downloader returned.
        QCOMPARE(holder.state().downloadMessage,
                 std::optional(QStringLiteral("GSTR-3B saved to: /home/u/Documents/Kelvora/Reports/GSTR3B.xlsx")));

        Gate second;
        outcome = Failure(QStringLiteral("Download cancelled"));
        holder.downloadReport([&]() -> QCoro::Task<Result<QString>> {
            co_await second.pass();
            co_return outcome;
        }, QStringLiteral("GSTR-3B"));
        QVERIFY(!holder.state().downloadMessage); // emptied at the start, so a repeat shows again
        second.open();
        settleEvents();
        QCOMPARE(holder.state().downloadMessage, std::optional(QStringLiteral("Failed to download GSTR-3B: Download cancelled")));
    }

    void quickPresets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate dec16(2026, 12, 16);
        QTest::newRow("today") << dec16 << "Today" << dec16 << dec16;
        // Seven days are taken off the date: 16 less 7 is 9, so with both ends counted the period
        // covers eight dates.
        QTest::newRow("7D") << dec16 << "7D" << QDate(2026, 12, 9) << dec16;
        QTest::newRow("30D") << dec16 << "30D" << QDate(2026, 11, 16) << dec16;
        QTest::newRow("this month") << dec16 << "This Month" << QDate(2026, 12, 1) << dec16;
        QTest::newRow("last month") << dec16 << "Last Month" << QDate(2026, 11, 1) << QDate(2026, 11, 30);
        // The month before January lies in the previous year, so the year must step back too.
        QTest::newRow("last month in January") << QDate(2027, 1, 10) << "Last Month" << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    }
    void quickPresets()
    {
        QFETCH(QDate, today);
        QFETCH(QString, chip);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        // The namespace is needed: inside the class the bare name means this test method.
        for (const QuickPreset& p : reports::quickPresets(today))
            if (p.label == chip) {
                // Both ends are midnight. The end is the start of the last day, so it names a day
                // and not a moment.
                QCOMPARE(p.start, QDateTime(start, QTime(0, 0)));
                QCOMPARE(p.end, QDateTime(end, QTime(0, 0)));
                return;
            }
        // Reached when no label matched; without it a renamed chip would pass with nothing
        // compared.
        QFAIL("no such chip");
    }

    void namesAndTexts()
    {
        const QDateTime nov16(QDate(2026, 11, 16), QTime(10, 15));
        // 16 November plus 30 days is 16 December, which gives the second date in the name.
        QCOMPARE(QStringLiteral("Sales_Report_%1_%2.xlsx").arg(ReportsService::fmt(nov16), ReportsService::fmt(nov16.addDays(30))),
                 QStringLiteral("Sales_Report_2026-11-16_2026-12-16.xlsx"));
        // The month of the period's start, also when the period runs into the next year.
        QCOMPARE(gstr2bFileName(QDateTime(QDate(2026, 12, 28), QTime(0, 0))), QStringLiteral("GSTR2B_122026.xlsx"));
        QCOMPARE(gstr1JsonFileName(QDateTime(QDate(2026, 12, 28), QTime(0, 0))), QStringLiteral("GSTR1_122026.json"));
        // An invalid time beside a valid date counts as midnight, and the text shows days only.
        QCOMPARE(periodText(QDateTime(QDate(2026, 12, 3), QTime()), QDateTime(QDate(2026, 12, 10), QTime())), QStringLiteral("03 Dec - 10 Dec"));
        // 5 of 8 is 0.625, shown with one decimal, then two spaces and the count itself.
        QCOMPARE(paymentShareText(5, 8), QStringLiteral("62.5%  (5)"));
        QCOMPARE(paymentShareText(0, 8), QStringLiteral("0.0%  (0)"));
        QCOMPARE(rateText(5), QStringLiteral("5.0%"));
        QCOMPARE(rateText(12.5), QStringLiteral("12.5%"));
        QCOMPARE(rateText(0), QStringLiteral("0.0%"));
        QCOMPARE(marginText(-4.56), QStringLiteral("-4.6% margin"));
        // The minus sign stands before the currency sign, not between it and the digits.
        QCOMPARE(formatRupees(-1250.5), QStringLiteral("-₹1,250.50"));
        QCOMPARE(formatRupeesWhole(-2000), QStringLiteral("-₹2,000"));
    }

    void barsAndCards()
    {
        // A day without sales still gets a visible stub, here 3 % of the full 160. Doubles are
        // compared with a small tolerance, so rounding does not matter.
        QCOMPARE(trendBarHeight(0, 1000), 4.8);
        QCOMPARE(trendBarHeight(500, 1000), 80.0);
        QCOMPARE(trendBarHeight(1000, 1000), 160.0);
        // With a highest value of 0 there is nothing to divide by, and a fixed height is used
        // instead.
        QCOMPARE(trendBarHeight(0, 0), 4.0);
        QCOMPARE(monthlyBarShare(800, 1000), 0.8);
        QCOMPARE(monthlyBarShare(200, 1000), 0.2);
        // The same case for the monthly bars: no amounts at all still give a thin bar.
        QCOMPARE(monthlyBarShare(0, 0), 0.015);
        QCOMPARE(pnlCardWidth(1340, false), 188.0);
        // Two cards of 324 take 648 of the 700, so no third fits beside them.
        QCOMPARE(pnlCardWidth(700, true), 324.0);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestReportsData)
#include "tst_reports_data.moc"
