// The home screen's data: reading the reply (lenient numbers, strict kinds), the service's judgement
// of every kind of reply, the holder's loads (kept figures, a discarded holder's late reply), and the
// pure pieces of the screen (greeting, payment colours, the trend's geometry).

#include "providers/dashboard_provider.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "services/dashboard_service.h"
#include "features/dashboard/widgets/sales_trend_chart.h"
#include "support/gate.h"
#include "support/mock_clock.h"
#include "support/settle.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::dashboard;
using namespace kelvora::testing;

// Registers both types with Qt's meta type system, which carries the values of addColumn and
// QFETCH. The macro has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(kelvora::json)
Q_DECLARE_METATYPE(kelvora::ApiResponse)

namespace {

// A reply as the client hands it on after parsing: the same value is there twice, as bytes in body
// and parsed in data, with isJson set.
ApiResponse jsonReply(int status, json body)
{
    ApiResponse r;
    r.statusCode = status;
    r.isJson = true;
    // Dumped before the move on the next line; the other way round the text would be made from a
    // moved-from value.
    r.body = QByteArray::fromStdString(body.dump());
    r.data = std::move(body);
    return r;
}

// A reply with its text alone: isJson and data keep their defaults, so DashboardService::read has
// to parse the body itself to find an object in it.
ApiResponse textReply(int status, const QByteArray& text)
{
    ApiResponse r;
    r.statusCode = status;
    r.body = text;
    return r;
}

// Stands in for the fetch that DashboardNotifier is given. A fetch is recorded in calls and then
// waits at its own gate, so a test can look at the loading state, answer calls in whatever order
// it likes, or drop the holder while one is still waiting. Calls are numbered from 0 in the order
// they were made.
struct FakeServer {
    struct Call {
        // One gate to a call, so that opening it lets just that fetch go on.
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        Result<DashboardStats> reply = Failure(QStringLiteral("unanswered"));
    };
    std::vector<std::shared_ptr<Call>> calls;

    // The returned function captures this, so the server must be there whenever the holder
    // fetches; the tests declare it before the holder for that reason.
    DashboardNotifier::Fetch fetch()
    {
        return [this]() -> QCoro::Task<Result<DashboardStats>> {
            auto call = std::make_shared<Call>();
            // Recorded before the first suspension. A QCoro task runs at once up to there, so the
            // call can be answered by its index as soon as the holder has asked.
            calls.push_back(call);
            // From here on the coroutine touches nothing but call, a local that lives in its own
            // frame. The closure and its captured this may be gone by then, as when the holder is
            // destroyed while the fetch waits.
            co_await call->gate->pass();
            co_return call->reply;
        };
    }
    // Answers the call with this index and lets the holder take the reply in before returning, so
    // a test can check the state on its next line. An index that was never fetched makes at()
    // throw.
    void answer(size_t index, Result<DashboardStats> reply)
    {
        // The reply is in place before the gate opens, because the waiting coroutine reads it as
        // soon as it resumes; otherwise it could still return "unanswered".
        calls.at(index)->reply = std::move(reply);
        calls.at(index)->gate->open();
        settleEvents();
    }
};

DashboardStats revenue(double today)
{
    DashboardStats s;
    s.todayRevenue = today;
    return s;
}

// One point for each revenue, all of them on a "Monday", so the geometry tests vary the amounts
// and nothing else.
std::vector<DailySalePoint> days(std::initializer_list<double> revenues)
{
    std::vector<DailySalePoint> out;
    for (double r : revenues)
        out.push_back({QStringLiteral("Monday"), QString(), r, 0});
    return out;
}

} // namespace

// Runs without a network or a screen: replies are built by hand, the holder is fed by FakeServer,
// and the rest are plain functions. Qt Test calls a slot ending in _data first and then runs its
// namesake once for each row.
class TestDashboardData : public QObject {
    Q_OBJECT

private slots:
    // A missing key reads as 0, and numbers are also accepted as text. Counts are whole: the real
    // 3.9 is cut to 3, while the text "3.9" is not a whole number and gives 0 instead of 3.
    // Booleans do not turn into 1 or 0 by value; true gives 0 as well.
    void numbersReadLeniently_data()
    {
        QTest::addColumn<json>("body");
        QTest::addColumn<double>("todayRevenue");
        QTest::addColumn<qint64>("lowStock");
        QTest::addColumn<qint64>("cash");
        QTest::newRow("empty object") << json::object() << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("texts") << json{{"todayRevenue", "12.50"}, {"lowStockCount", "7"}} << 12.5 << qint64(7) << qint64(0);
        QTest::newRow("real count truncates") << json{{"lowStockCount", 3.9}} << 0.0 << qint64(3) << qint64(0);
        QTest::newRow("fraction as text is 0") << json{{"lowStockCount", "3.9"}} << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("boolean is 0") << json{{"cashCount", true}, {"todayRevenue", false}} << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("integers") << json{{"todayRevenue", 250}, {"cashCount", 4}} << 250.0 << qint64(0) << qint64(4);
    }
    void numbersReadLeniently()
    {
        QFETCH(json, body);
        const DashboardStats s = DashboardStats::fromJson(body);
        QFETCH(double, todayRevenue);
        QCOMPARE(s.todayRevenue, todayRevenue);
        QFETCH(qint64, lowStock);
        QFETCH(qint64, cash);
        QCOMPARE(s.lowStockCount, lowStock);
        QCOMPARE(s.cashCount, cash);
    }

    void listsTextsAndTheEmailFlag()
    {
        // Covers both ways a list can be absent: salesTrend is null, and the other two keys are
        // not there at all.
        const DashboardStats empty = DashboardStats::fromJson(json{{"salesTrend", nullptr}});
        QVERIFY(empty.salesTrend.empty() && empty.topMedicines.empty() && empty.recentInvoices.empty());
        QVERIFY(!empty.isEmailVerified);

        // Mixes complete and patchy elements: the first day has no date and a whole-number
        // revenue, the second has its revenue as text, and the invoice's customer is null. A
        // missing or null text must come out empty without costing the rest of the element.
        const json body{{"salesTrend", json::array({json{{"revenue", 10}}, json{{"date", "Tue"}, {"revenue", "20.5"}}})},
                        {"recentInvoices", json::array({json{{"invoiceNumber", "INV/1"}, {"customerName", nullptr},
                                                             {"totalAmount", 99.5}, {"paymentMode", "UPI"}}})},
                        {"isEmailVerified", true}};
        const DashboardStats s = DashboardStats::fromJson(body);
        QCOMPARE(s.salesTrend.size(), size_t(2));
        QCOMPARE(s.salesTrend[0].date, QString());
        QCOMPARE(s.salesTrend[1].revenue, 20.5);
        QCOMPARE(s.recentInvoices[0].customerName, QString());
        QCOMPARE(s.recentInvoices[0].paymentMode, QStringLiteral("UPI"));
        QVERIFY(s.isEmailVerified);
    }

    // Separates the outcomes by message: null, parsed or as text, is an empty reply; whatever is
    // not an object of the right kinds is an invalid one. Texts, lists and the flag are strict
    // where numbers are lenient, and one wrong element refuses the whole reply.
    void serviceOutcomes_data()
    {
        QTest::addColumn<ApiResponse>("reply");
        QTest::addColumn<QString>("failure"); // empty: a success
        QTest::newRow("object") << jsonReply(200, json{{"todayRevenue", 5}}) << QString();
        QTest::newRow("text body that is JSON") << textReply(200, "{\"todayRevenue\": 5}") << QString();
        QTest::newRow("text that is no JSON") << textReply(200, "<html>") << DashboardService::invalidReply;
        QTest::newRow("empty text") << textReply(200, "") << DashboardService::invalidReply;
        QTest::newRow("null body") << jsonReply(200, nullptr) << DashboardService::emptyReply;
        QTest::newRow("the text null") << textReply(200, "null") << DashboardService::emptyReply;
        QTest::newRow("a list") << jsonReply(200, json::array()) << DashboardService::invalidReply;
        QTest::newRow("a number where a text belongs")
            << jsonReply(200, json{{"recentInvoices", json::array({json{{"invoiceNumber", 7}}})}}) << DashboardService::invalidReply;
        QTest::newRow("a list element that is no object")
            << jsonReply(200, json{{"salesTrend", json::array({1})}}) << DashboardService::invalidReply;
        QTest::newRow("the flag as text") << jsonReply(200, json{{"isEmailVerified", "yes"}}) << DashboardService::invalidReply;
        // An error reply is no statistics: its message, not a page of zeros.
        QTest::newRow("403 with message") << jsonReply(403, json{{"message", "Access denied"}}) << QStringLiteral("Access denied");
        // With no message in the body, the text is built from the status, here 404.
        QTest::newRow("404 without message") << jsonReply(404, json::object()) << QStringLiteral("Server error (404)");
    }
    void serviceOutcomes()
    {
        QFETCH(ApiResponse, reply);
        QFETCH(QString, failure);
        const Result<DashboardStats> r = DashboardService::read(reply);
        if (failure.isEmpty()) {
            // The conditional keeps failure() from being called on a success, since the
            // description may be evaluated even when the check passes.
            QVERIFY2(r.isSuccess(), r.isSuccess() ? "" : qPrintable(r.failure().message));
            // Both success rows carry 5, one parsed and one as text, so a single expected figure
            // serves them.
            QCOMPARE(r.data().todayRevenue, 5.0);
        } else {
            QVERIFY(r.isFailure());
            QCOMPARE(r.failure().message, failure);
            // The status goes along even when it is not the cause: an unreadable body sent with
            // 200 fails with status 200.
            QCOMPARE(r.failure().statusCode, std::optional<int>(reply.statusCode));
        }
    }

    // Three loads in a row: a success at 10:15, a failure at 10:20, and a success at 10:20. Only
    // the successes may change the figures and lastRefreshed.
    void aFailedRefreshKeepsTheFiguresAndTheNextLoadClearsTheError()
    {
        // The mock clock moves only by advance, so the times compared below are exact.
        MockClock clock(QDateTime(QDate(2026, 12, 16), QTime(10, 15)));
        FakeServer server;
        DashboardNotifier holder(server.fetch());
        holder.load();
        QVERIFY(holder.state().isLoading);
        server.answer(0, Success{revenue(100)});
        // A copy, as auto drops any reference: the later states are compared with what the holder
        // had after the first load.
        const auto first = holder.state();
        QVERIFY(!first.isLoading && first.stats && !first.errorMessage);
        QCOMPARE(first.lastRefreshed->time(), QTime(10, 15));

        clock.advance(std::chrono::minutes(5));
        holder.refresh();
        QVERIFY(holder.state().isLoading);
        QCOMPARE(holder.state().stats, first.stats); // the figures stay while it loads
        server.answer(1, Failure(QStringLiteral("Cannot reach the server")));
        QCOMPARE(holder.state().errorMessage, std::optional(QStringLiteral("Cannot reach the server")));
        QCOMPARE(holder.state().stats, first.stats);
        // Still 10:15 although the clock shows 10:20, because a failed load does not count as a
        // refresh.
        QCOMPARE(holder.state().lastRefreshed, first.lastRefreshed);

        holder.refresh();
        QVERIFY(!holder.state().errorMessage); // cleared as the load starts
        server.answer(2, Success{revenue(250)});
        QCOMPARE(holder.state().stats->todayRevenue, 250.0);
        QCOMPARE(holder.state().lastRefreshed->time(), QTime(10, 20));
    }

    // Replies are not matched to the newest request. The second call is answered first with 2,
    // then the first call with 1, and the state ends at 1: whichever reply arrives last is kept.
    void theLastReplyDecidesAndAGoneHolderIsLeftAlone()
    {
        FakeServer server;
        auto holder = std::make_unique<DashboardNotifier>(server.fetch());
        holder->load();
        holder->refresh();
        server.answer(1, Success{revenue(2)});
        server.answer(0, Success{revenue(1)});
        QCOMPARE(holder->state().stats->todayRevenue, 1.0);
        QVERIFY(!holder->state().isLoading);

        holder->refresh();
        // Destroyed while call 2 still waits at its gate; the answer below then resumes a fetch
        // whose holder is gone.
        holder.reset();
        server.answer(2, Success{revenue(3)}); // nothing to touch, and no crash
    }

    // The rows sit on both sides of the two changes: noon belongs to the afternoon and 17:00 to
    // the evening.
    void greeting_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("11:59") << QTime(11, 59) << "Good morning!";
        QTest::newRow("12:00") << QTime(12, 0) << "Good afternoon!";
        QTest::newRow("16:59") << QTime(16, 59) << "Good afternoon!";
        QTest::newRow("17:00") << QTime(17, 0) << "Good evening!";
    }
    void greeting()
    {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        QCOMPARE(greetingFor(time), greeting);
    }

    // Compares colours with one another and not with fixed values, so the palette may change. What
    // must hold is that case does not matter and that Credit and Cheque share a colour which Card
    // does not have.
    void paymentModeColours()
    {
        QCOMPARE(paymentModeColour(QStringLiteral("UPI")), paymentModeColour(QStringLiteral("upi")));
        QVERIFY(paymentModeColour(QStringLiteral("upi")) != paymentModeColour(QStringLiteral("cash")));
        QCOMPARE(paymentModeColour(QStringLiteral("Credit")), paymentModeColour(QStringLiteral("Cheque")));
        QVERIFY(paymentModeColour(QStringLiteral("Credit")) != paymentModeColour(QStringLiteral("Card")));
    }

    // Width 700 over seven days gives slots of 100, with each point in the middle of its slot: 50,
    // 150 and so on to 650. Height 180 puts the baseline at 156, which leaves 136 up to the top
    // line at 20. Half the highest revenue rises 68, to 88, and the four grid lines are a quarter
    // of 136, or 34, apart.
    void trendPlacesSevenDaysInEqualSlots()
    {
        const TrendGeometry g = trendGeometry(days({100, 0, 50, 100, 100, 100, 100}), 700, 180);
        QCOMPARE(g.points.size(), size_t(7));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(g.points[size_t(i)].x(), 50.0 + 100 * i);
        QCOMPARE(g.baseline, 156.0);
        QCOMPARE(g.points[0].y(), 20.0);  // the highest day touches the top grid line
        QCOMPARE(g.points[1].y(), 156.0); // nothing sold: on the baseline
        QCOMPARE(g.points[2].y(), 88.0);  // half way
        QCOMPARE(g.gridYs, (std::vector<qreal>{122, 88, 54, 20}));
        // A day without sales gets no figure above its point.
        QVERIFY(!g.valueLabels[1]);
        QCOMPARE(g.dayLabels[0], QStringLiteral("Mon"));
    }

    // Covers a single day, negative revenue, tiny sales, short day names and no days. For the tiny
    // sale, height 144 puts the baseline at 120 with 100 above it, so 0.5 on a scale of 1 lands at
    // 70; scaled to itself it would have reached the top at 20.
    void trendEdgeCases()
    {
        const TrendGeometry one = trendGeometry(days({40}), 300, 180);
        QCOMPARE(one.points, (std::vector<QPointF>{QPointF(150, 20)}));
        QCOMPARE(one.line.elementCount(), 1); // a move only: no line to draw

        // Returns can outweigh sales: -25 is drawn on the baseline, not below it, and carries no
        // figure.
        const TrendGeometry negative = trendGeometry(days({-25, 0}), 200, 180);
        QCOMPARE(negative.points[0].y(), negative.baseline);
        QVERIFY(!negative.valueLabels[0]);
        QCOMPARE(negative.gridYs.size(), size_t(4)); // the grid shows all the same

        // A scale below one rupee counts as one: small sales stay low.
        QCOMPARE(trendGeometry(days({0.5}), 100, 144).points[0].y(), 120.0 - 0.5 * 100);

        // Day names are cut to three letters, but a shorter one stays as it is and an empty one
        // stays empty.
        std::vector<DailySalePoint> labels{{QStringLiteral("Mo"), QString(), 1, 0}, {QString(), QString(), 1, 0}};
        const TrendGeometry short_ = trendGeometry(labels, 200, 180);
        QCOMPARE(short_.dayLabels, (std::vector<QString>{QStringLiteral("Mo"), QString()}));
        QVERIFY(trendGeometry({}, 700, 180).points.empty());
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that the slots have no meta-object code to link.
QTEST_MAIN(TestDashboardData)
#include "tst_dashboard_data.moc"
