// The purchase price history: a line read strictly from its JSON object, and the service against the
// stand-in server (filters, pages, the texts of its failures).

#include "services/price_history_service.h"
#include "support/await.h"
#include "support/signed_in_api.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// A reply line holding each member the line tests touch, with whole numbers (5, 0) and fractions
// (1.0, 22.4) mixed, so a successful read also shows that both number forms are accepted.
// lineReading() alters a copy of it for each row, and replyWithoutTotalCountsItsLines() sends it
// as the single item of a page.
json fullLine()
{
    return json{{"purchaseId", "p1"},          {"purchaseNumber", "PUR-0001"}, {"purchaseDate", "2026-03-05T10:15:00.000Z"},
                {"supplierId", "s1"},          {"supplierName", "Apex"},        {"medicineId", "m1"},
                {"itemName", "Dolo 650"},      {"quantity", 5},                 {"freeQuantity", 1.0},
                {"unitCost", 22.4},            {"mrpPrice", 33.6},              {"tradeDiscountPct", 0},
                {"batchNumber", "DL1"},        {"expiryDate", "2027-06-30"}};
}

// A purchase of `lines` (name, unit cost) from `supplierId` on `date`; fails the test when refused.
void postPurchase(TestServer& server, const QString& token, const QString& supplierId, const QString& date,
                  std::initializer_list<std::pair<const char*, double>> lines)
{
    json items = json::array();
    // Only the name and the cost vary: the printed price follows from the cost (20.0 gives 30.0),
    // and all lines share one quantity, tax rate and batch number.
    for (const auto& [name, cost] : lines)
        items.push_back({{"itemName", name}, {"quantity", 10.0}, {"unitCost", cost}, {"mrpPrice", cost * 1.5},
                         {"gstPercent", 12.0}, {"batchNumber", "B1"}});
    const json body{{"documentType", "Final Bill"}, {"supplierId", ss(supplierId)}, {"purchaseDate", ss(date)},
                    {"items", items}};
    const auto reply = server.sendJson("POST", QStringLiteral("/api/purchase"), body, token);
    // QVERIFY2 returns from this helper only, so initTestCase() still posts the purchases after a
    // refused one. The failure is recorded all the same, and Qt Test then runs none of the test
    // functions.
    QVERIFY2(reply.status == 201, reply.body.constData());
}

// Puts each line as name@cost, so one list comparison checks order, names and prices together.
// QString::number drops trailing zeros: 21.0 reads "21" and 22.5 stays "22.5".
QStringList names(const PriceHistoryPage& page)
{
    QStringList list;
    for (const auto& line : page.items)
        list << line.itemName + QLatin1Char('@') + QString::number(line.unitCost);
    return list;
}

} // namespace

// The purchases are posted once, in initTestCase(), and the tests only read them, so the expected
// counts hold in whatever order the tests run. A test that posted another purchase would upset the
// totals in filtersAndPages().
class TestPriceHistoryService : public QObject {
    Q_OBJECT

    TestServer server;
    // The hospital tenant has no purchases of its own: the test's are all there is.
    std::unique_ptr<SignedInApi> client;
    // Declared after the client, so it is destroyed before the client whose api it was built on.
    std::unique_ptr<PriceHistoryService> service;
    // Ids the server gave the two suppliers, needed both to post purchases and to filter by
    // supplier.
    QString apex, sunrise;

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        // Signing in needs a running server, so this comes after start(); the service in turn
        // needs the client's api.
        client = std::make_unique<SignedInApi>(server, TestServer::kHospitalAdminEmail);
        service = std::make_unique<PriceHistoryService>(*client->api);
        // Walks the addresses of the two members so that each new id lands in its own field; the
        // same address picks the name to post.
        for (QString* id : {&apex, &sunrise}) {
            const json body{{"name", id == &apex ? "Apex" : "Sunrise"}};
            const auto reply = server.sendJson("POST", QStringLiteral("/api/supplier"), body, client->token);
            QCOMPARE(reply.status, 201);
            *id = qs(reply.json()["id"].get<std::string>());
        }
        // Local noon of three days in March 2026, sent in UTC as the purchase page sends them.
        auto day = [](int d) { return QDateTime(QDate(2026, 3, d), QTime(12, 0)).toUTC().toString(Qt::ISODateWithMs); };
        // Five lines in three purchases, posted oldest first, so a newest-first reply cannot
        // simply be the posting order. "DOLO 650" differs from "Dolo 650" in case to try the
        // search, and Sunrise's single line is what the supplier filter has to drop.
        postPurchase(server, client->token, apex, day(1), {{"Dolo 650", 20.0}, {"Pan 40", 80.0}});
        postPurchase(server, client->token, sunrise, day(10), {{"Dolo 650", 22.5}});
        postPurchase(server, client->token, apex, day(20), {{"DOLO 650", 21.0}, {"Azithral 500", 85.0}});
    }
    // Qt Test calls this before each test function and again before each data row, so the rows of
    // failures() each start from reset controls.
    void init() { QVERIFY(server.resetControls()); }

    void lineReading_data()
    {
        QTest::addColumn<QByteArray>("change"); // members merged into a full line; null removes one
        QTest::addColumn<bool>("reads");
        QTest::newRow("full line") << QByteArray("{}") << true;
        QTest::newRow("no item name, batch or expiry") << QByteArray(R"({"itemName":null,"batchNumber":null,"expiryDate":null})") << true;
        QTest::newRow("no medicine id") << QByteArray(R"({"medicineId":null})") << true;
        QTest::newRow("unit cost missing") << QByteArray(R"({"unitCost":null})") << false;
        QTest::newRow("unit cost as text") << QByteArray(R"({"unitCost":"22.4"})") << false;
        QTest::newRow("purchase id missing") << QByteArray(R"({"purchaseId":null})") << false;
        QTest::newRow("supplier name a number") << QByteArray(R"({"supplierName":7})") << false;
        QTest::newRow("purchase date not a date") << QByteArray(R"({"purchaseDate":"yesterday"})") << false;
        // The expiry may be absent, as a row above shows, but one that is present must be a date.
        QTest::newRow("expiry not a date") << QByteArray(R"({"expiryDate":"06/27"})") << false;
        QTest::newRow("medicine id a number") << QByteArray(R"({"medicineId":4})") << false;
    }
    void lineReading()
    {
        QFETCH(QByteArray, change);
        QFETCH(bool, reads);
        json line = fullLine();
        const json changes = json::parse(change.toStdString());
        for (const auto& [key, value] : changes.items()) {
            // Null stands for removal here, so the rows try a missing member; an explicit null
            // never reaches fromJson().
            if (value.is_null())
                line.erase(key);
            else
                line[key] = value;
        }
        // A refusal arrives as an exception. Both outcomes are checked against the row: a read
        // where none was due fails inside the block, a throw where a read was due fails in the
        // handler with the exception's text.
        try {
            const auto read = MedicinePriceHistoryDto::fromJson(line);
            QVERIFY2(reads, "read a line it should refuse");
            QCOMPARE(read.quantity, 5.0);
            QCOMPARE(read.purchaseDate, QDateTime(QDate(2026, 3, 5), QTime(10, 15), Qt::UTC));
            // A missing item name stands for the row that drops name, batch and expiry together. A
            // new row dropping only one of them would need its own branch, since the other branch
            // dereferences the expiry.
            if (!line.contains("itemName")) {
                QCOMPARE(read.itemName, QStringLiteral("Unknown"));
                QVERIFY(!read.batchNumber && !read.expiryDate);
            } else {
                QCOMPARE(read.itemName, QStringLiteral("Dolo 650"));
                QCOMPARE(read.expiryDate->date(), QDate(2027, 6, 30));
            }
        } catch (const std::exception& e) {
            QVERIFY2(!reads, e.what());
        }
    }

    void filtersAndPages()
    {
        // A failed fetch becomes an empty page with total -1, which no expected count matches, so
        // the comparison fails and the warning gives the reason.
        auto fetch = [&](PriceHistoryQuery q) {
            auto reply = await(service->getGlobalPriceHistory(q));
            if (reply.isFailure())
                qWarning() << reply.failure().message;
            return reply.isSuccess() ? reply.data() : PriceHistoryPage{{}, -1};
        };
        // Newest purchase first; the lines of one purchase in their order.
        PriceHistoryPage all = fetch({});
        QCOMPARE(all.total, 5);
        QCOMPARE(names(all), QStringList({"DOLO 650@21", "Azithral 500@85", "Dolo 650@22.5", "Dolo 650@20", "Pan 40@80"}));
        // QCOMPARE returns on a mismatch, so the first item is indexed only once five lines are
        // known to be there.
        QCOMPARE(all.items[0].supplierName, QStringLiteral("Apex"));
        QCOMPARE(all.items[0].supplierId, apex);
        QVERIFY(all.items[0].purchaseNumber.startsWith(QLatin1String("PUR-")));

        PriceHistoryQuery q;
        // Page 2 of size 2 holds the third and fourth of the five lines, which splits the Sunrise
        // and first Apex purchases from "Pan 40"; the total still counts all five.
        q.page = 2;
        q.pageSize = 2;
        QCOMPARE(names(fetch(q)), QStringList({"Dolo 650@22.5", "Dolo 650@20"}));
        QCOMPARE(fetch(q).total, 5);

        q = {};
        q.searchQuery = QStringLiteral("dolo");
        QCOMPARE(fetch(q).total, 3);
        // The search text is still set, so both filters apply: of the three matches, Sunrise's at
        // 22.5 drops out.
        q.supplierId = apex;
        QCOMPARE(names(fetch(q)), QStringList({"DOLO 650@21", "Dolo 650@20"}));

        // An empty search is not sent at all; blanks are sent as typed, and no name holds three of them.
        q = {};
        q.searchQuery = QString();
        QCOMPARE(fetch(q).total, 5);
        q.searchQuery = QStringLiteral("   ");
        QCOMPARE(fetch(q).total, 0);

        // Dates travel as local wall-clock times: local midnight to the end of the 10th holds the first two.
        q = {};
        q.startDate = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        q.endDate = QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59, 999));
        QCOMPARE(names(fetch(q)), QStringList({"Dolo 650@22.5", "Dolo 650@20", "Pan 40@80"}));
        // One millisecond after the purchase of the 10th, with the end still at the close of that
        // day. Nothing matches, which shows that the time of day counts and not just the date.
        q.startDate = QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0, 1));
        QCOMPARE(fetch(q).total, 0);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("seenStatus"); // 0: none
        // The text expected for a 404, even one with its own message, and for a 200 whose body
        // cannot be read. The server error rows expect the server's message, or a text built from
        // the status, and no status code.
        const QString fixed = QStringLiteral("Failed to fetch global price history");
        QTest::newRow("not found, with a message") << 404 << QByteArray(R"({"message":"Gone"})") << fixed << 404;
        QTest::newRow("200 without items") << 200 << QByteArray(R"({"total":3})") << fixed << 200;
        // One unreadable line fails the whole page rather than being skipped.
        QTest::newRow("200 with a line that cannot be read")
            << 200 << QByteArray(R"({"items":[{"purchaseId":"p"}],"total":1})") << fixed << 200;
        QTest::newRow("200 that is no object") << 200 << QByteArray("[]") << fixed << 200;
        QTest::newRow("server error: its message") << 503 << QByteArray(R"({"message":"Busy"})") << "Busy" << 0;
        QTest::newRow("server error without a body") << 500 << QByteArray() << "Server error (500)" << 0;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, seenStatus);
        const QByteArray type = body.isEmpty() ? QByteArray() : QByteArray("application/json");
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/v1/price-history"), status, body, {}, type)));
        const auto reply = await(service->getGlobalPriceHistory({}));
        QVERIFY(reply.isFailure());
        QCOMPARE(reply.failure().message, message);
        // An absent status compares as 0, matching the column's "none".
        QCOMPARE(reply.failure().statusCode.value_or(0), seenStatus);
    }

    void replyWithoutTotalCountsItsLines()
    {
        // With no total in the reply, the count falls back to the items received, here 1. Missing
        // items, by contrast, are a failure, as failures() checks.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/v1/price-history"), 200,
                                                    QByteArray("{\"items\":[") + QByteArray::fromStdString(fullLine().dump())
                                                        + "]}",
                                                    {}, "application/json")));
        const auto reply = await(service->getGlobalPriceHistory({}));
        QVERIFY(reply.isSuccess());
        QCOMPARE(reply.data().total, 1);
    }

    void noServerIsANetworkFailure()
    {
        ApiClient::Options options;
        // Port 1 on the local machine, where no server is expected to listen, so the connection
        // fails without leaving the machine.
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
        ApiClient offline(options, {});
        PriceHistoryService unreachable(offline);
        const auto reply = await(unreachable.getGlobalPriceHistory({}));
        QVERIFY(reply.isFailure());
        // No reply means no status. The server error rows lack one too, so the message is what
        // tells the two apart.
        QVERIFY(!reply.failure().statusCode);
        QVERIFY(reply.failure().message.contains(QLatin1String("Cannot reach the server")));
    }
};

// The guiless main gives the tests an event loop, which network replies need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestPriceHistoryService)
#include "tst_price_history_service.moc"
