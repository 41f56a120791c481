// What the books' service sends and how it reads what comes back, against a server in this process whose
// one route below /wire records each request and answers what the test sets.

#include "core/router.h"
#include "core/server_app.h"
#include "features/accounting/services/accounting_service.h"
#include "services/api_client.h"
#include "support/await.h"

#include <QCoro/QCoroTask>

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace kelvora;
using kelvora::testing::await;

namespace {

// One request as the server received it, kept so that the test can compare it after the call has
// returned.
struct Seen {
    QString method;
    QStringList segments; // below /wire
    // Fully decoded, so the expected text can be written with plain colons.
    QString query;
    QByteArray body;
};

// The reply to the next requests. The default is a success with an empty object, which the request
// tests leave as it is.
struct Canned {
    int status = 200;
    QByteArray body = "{}";
};

using Call = std::function<QString(AccountingService&)>; // runs one operation; "ok" or the failure's text

// Brings a call with any kind of result down to a text, so that operations with different reply
// types fit the one Call signature. The value itself is dropped.
template <class T>
QString outcome(QCoro::Task<Result<T>> task)
{
    const Result<T> result = await(std::move(task));
    return result.isSuccess() ? QStringLiteral("ok") : result.failure().message;
}

// One midnight and one last millisecond of a day, so the tests show that the milliseconds are sent
// in both cases, as .000 and .999.
const QDateTime kStart(QDate(2025, 4, 1), QTime(0, 0));
const QDateTime kEnd(QDate(2026, 3, 31), QTime(23, 59, 59, 999));

} // namespace

// Lets a Call be stored in a QVariant, which QFETCH needs to read it from the test table. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Call)

class AccountingWire : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last, after the server whose database file lies in it.
    QTemporaryDir dir;
    std::unique_ptr<server::ServerApp> app;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<AccountingService> service;
    // Filled by the route's handler and emptied before each row, so an index into it always
    // belongs to the current call.
    QList<Seen> seen;
    // Read when a request arrives, so a test has to set it before it makes the call.
    Canned canned;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        app = std::make_unique<server::ServerApp>(dir.filePath("server.db"), server::ServerOptions{});
        // Serves both routes. The first segment is "wire" itself and is cut off, so /wire/api/v1
        // is kept as "api", "v1".
        const auto record = [this](server::Request& request) {
            seen.append({request.method, request.segments.mid(1),
                         request.query.toString(QUrl::FullyDecoded), request.body});
            server::Response response;
            response.status = canned.status;
            response.body = canned.body;
            return response;
        };
        // The wildcard takes the rest of the path at whatever depth, so a wrong path below /wire
        // is recorded and shows up in the comparison instead of ending as a 404.
        app->router().get("/wire/{*rest}", server::Access::Public, record);
        // The request is recorded as its bytes came; any JSON the client sends is taken.
        app->router().post("/wire/{*rest}", server::Access::Public,
                           server::BodyRule::value({"body", server::MemberKind::Json, server::kJsonBodyLimit}), record);
        const quint16 port = app->listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        ApiClient::Options options;
        // The base URL has a path of its own, which the client must keep in front of the
        // operation's path; a request without /wire would never be recorded.
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/wire").arg(port));
        // No token callback: the routes are public, so nobody has to sign in.
        api = std::make_unique<ApiClient>(options, ApiClient::Session{});
        service = std::make_unique<AccountingService>(*api);
    }

    // Qt Test calls this before every data row as well, so requests() can expect exactly one
    // entry, and a reply set by one row doesn't carry over to the next.
    void init()
    {
        seen.clear();
        canned = {};
    }

    // One row per operation, with the request it has to produce. An empty query or body means that
    // none may be sent.
    void requests_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path"); // segments below the base, joined with " | "
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("body");

        // The separator marks where one segment ends, so a slash inside an id can be told from a
        // slash between segments.
        const QString acct = QStringLiteral("api | v1 | accounting | ");
        const QString period = QStringLiteral("startDate=2025-04-01T00:00:00.000&endDate=2026-03-31T23:59:59.999");
        const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        // The expected body comes from the request type's own toJson(), so these rows show that
        // the service sends that JSON unchanged, not that its field names are right.
        const json newAccount = CreateAccountRequest{"capital", std::nullopt, "3005", "Partner", "Equity"}.toJson();
        const json voucher =
            CreateJournalEntryRequest{"Journal", kStart, "Rent", {{"a1", "Dr", 10.0}, {"a2", "Cr", 10.0}}}.toJson();
        const json contra{{"fromAccountId", "a1"}, {"toAccountId", "a2"}, {"amount", 500.0}, {"narration", ""}};

        row("chart") << Call([](auto& s) { return outcome(s.getChartOfAccounts()); }) << "GET"
                     << acct + "chart-of-accounts" << "" << "";
        row("seed") << Call([](auto& s) { return outcome(s.seedAccounts()); }) << "POST" << acct + "seed-accounts"
                    << "" << "";
        row("create account") << Call([=](auto& s) {
            return outcome(s.createAccount({"capital", std::nullopt, "3005", "Partner", "Equity"}));
        }) << "POST" << acct + "accounts" << "" << QString::fromStdString(newAccount.dump());
        row("post voucher") << Call([=](auto& s) {
            return outcome(s.createJournalEntry({"Journal", kStart, "Rent", {{"a1", "Dr", 10.0}, {"a2", "Cr", 10.0}}}));
        }) << "POST" << acct + "journal-entries" << "" << QString::fromStdString(voucher.dump());
        // The id holds a slash and a question mark. Unless both are escaped, it would split into
        // two segments and start a query; here it must arrive as one segment with the query empty.
        row("reverse, id one segment") << Call([](auto& s) { return outcome(s.reverseVoucher("e/1?x")); }) << "POST"
                                       << acct + "journal-entries | e/1?x | reverse" << "" << "";
        // The lambda runs only after this function has returned, so it holds its own copy of the
        // JSON.
        row("contra") << Call([=](auto& s) { return outcome(s.recordContra(contra)); }) << "POST"
                      << acct + "contra" << "" << QString::fromStdString(contra.dump());
        // The time of day is sent along and not cut off; finding the day is left to the server.
        row("daybook") << Call([](auto& s) { return outcome(s.getDaybook(QDateTime(QDate(2025, 3, 5), QTime(14, 2)))); })
                       << "GET" << acct + "daybook" << "date=2025-03-05T14:02:00.000" << "";
        row("expense categories") << Call([](auto& s) { return outcome(s.getExpenseCategories()); }) << "GET"
                                  << acct + "expense-categories" << "" << "";
        // Bodies are compared as text, so the keys must keep the order they were given in, and an
        // account that is null is sent as null, not left out.
        row("new expense category") << Call([](auto& s) {
            return outcome(s.createExpenseCategory(json{{"name", "Tea"}, {"description", ""}, {"accountId", nullptr}}));
        }) << "POST" << acct + "expense-categories" << "" << R"({"name":"Tea","description":"","accountId":null})";
        // 40.0 must stay 40.0 in the text and not turn into 40.
        row("expense") << Call([](auto& s) { return outcome(s.recordExpense(json{{"categoryId", "c1"}, {"amount", 40.0}})); })
                       << "POST" << acct + "expenses" << "" << R"({"categoryId":"c1","amount":40.0})";
        row("trial balance") << Call([](auto& s) { return outcome(s.getTrialBalance(kStart, kEnd)); }) << "GET"
                             << acct + "trial-balance" << period << "";
        row("profit and loss") << Call([](auto& s) { return outcome(s.getProfitLoss(kStart, kEnd)); }) << "GET"
                               << acct + "profit-loss" << period << "";
        row("balance sheet") << Call([](auto& s) { return outcome(s.getBalanceSheet(kEnd)); }) << "GET"
                             << acct + "balance-sheet" << "asOfDate=2026-03-31T23:59:59.999" << "";
        // The space in the id has to survive the trip through the URL and come out as one segment.
        row("ledger, both dates") << Call([](auto& s) { return outcome(s.getGeneralLedger("a 1", kStart, kEnd)); })
                                  << "GET" << acct + "accounts | a 1 | ledger" << period << "";
        // A date that isn't given is left out of the query altogether, not sent as an empty value.
        row("ledger, no dates") << Call([](auto& s) { return outcome(s.getGeneralLedger("a1", {}, {})); }) << "GET"
                                << acct + "accounts | a1 | ledger" << "" << "";
        // The two dates are independent: an end without a start is sent alone.
        row("ledger, end only") << Call([](auto& s) { return outcome(s.getGeneralLedger("a1", {}, kEnd)); }) << "GET"
                                << acct + "accounts | a1 | ledger" << "endDate=2026-03-31T23:59:59.999" << "";
        row("budgets") << Call([](auto& s) { return outcome(s.getBudgets()); }) << "GET"
                       << acct + "advanced | budgets" << "" << "";
        row("budget against actuals") << Call([](auto& s) { return outcome(s.getBudgetVsActuals("b1")); }) << "GET"
                                      << acct + "advanced | budgets | b1 | vs-actuals" << "" << "";
        row("fixed assets") << Call([](auto& s) { return outcome(s.getFixedAssets()); }) << "GET"
                            << acct + "advanced | fixed-assets" << "" << "";
        row("new fixed asset") << Call([](auto& s) { return outcome(s.createFixedAsset(json{{"assetCode", "FA-1"}})); })
                               << "POST" << acct + "advanced | fixed-assets" << "" << R"({"assetCode":"FA-1"})";
        // A POST that carries nothing: the asset is named in the path only.
        row("depreciate") << Call([](auto& s) { return outcome(s.depreciateAsset("f1")); }) << "POST"
                          << acct + "advanced | fixed-assets | f1 | depreciate" << "" << "";
        row("receivable aging") << Call([](auto& s) { return outcome(s.getAgingReceivable()); }) << "GET"
                                << acct + "advanced | aging | receivable" << "" << "";
        row("payable aging") << Call([](auto& s) { return outcome(s.getAgingPayable()); }) << "GET"
                             << acct + "advanced | aging | payable" << "" << "";
    }

    // Every operation's method, path, query and body. The record operations are answered with a body
    // they cannot read, which must not change what was sent.
    void requests()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, body);
        // The outcome is ignored, because the default reply is unreadable for some operations and
        // only the request counts here.
        call(*service);
        // Exactly one request: neither a retry nor a second call behind the first.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, method);
        QCOMPARE(seen[0].segments.join(QStringLiteral(" | ")), path);
        QCOMPARE(seen[0].query, query);
        // Calls without a body may send nothing, an empty object or null; all three count as
        // empty.
        if (body.isEmpty())
            QVERIFY(seen[0].body.isEmpty() || seen[0].body == "{}" || seen[0].body == "null");
        else
            QCOMPARE(QString::fromUtf8(seen[0].body), body);
    }

    void replies_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "ok", or the failure's text; for lists "ok <count>"

        // Generic, because the lists hold different types. It tells an empty list ("ok 0") from a
        // failure, which outcome() alone would not do.
        const auto count = [](auto task) {
            auto result = await(std::move(task));
            return result.isSuccess() ? QStringLiteral("ok %1").arg(result.data().size()) : result.failure().message;
        };
        // Copies the helper instead of referring to it: the table keeps these calls until after
        // this function has returned.
        const Call chart = [=](AccountingService& s) { return count(s.getChartOfAccounts()); };
        const Call trial = [=](AccountingService& s) { return count(s.getTrialBalance(kStart, kEnd)); };
        const Call sheet = [](AccountingService& s) { return outcome(s.getBalanceSheet(kEnd)); };
        const Call seed = [](AccountingService& s) { return outcome(s.seedAccounts()); };
        const Call reverse = [](AccountingService& s) { return outcome(s.reverseVoucher("e1")); };
        const Call post = [](AccountingService& s) {
            return outcome(s.createJournalEntry({"Journal", kStart, "", {{"a1", "Dr", 1.0}, {"a2", "Cr", 1.0}}}));
        };
        // Has every field the reader insists on; the row after next leaves most of them out to see
        // the difference.
        const QByteArray account =
            R"({"id":"a1","accountGroupId":"g","code":"1","name":"Cash","accountType":"Asset","isSystemAccount":true,)"
            R"("openingBalance":0,"openingBalanceType":"Dr","isActive":true})";

        QTest::newRow("chart") << chart << 200 << "[" + account + "," + account + "]" << "ok 2";
        // Only a list at the top level is read. Anything else in a successful reply counts as an
        // empty list, not as a failure.
        QTest::newRow("chart wrapped in an object") << chart << 200 << QByteArray(R"({"data":[)" + account + "]}")
                                                    << "ok 0";
        // One unreadable element fails the whole list, with the name of the first missing field,
        // rather than being passed over.
        QTest::newRow("chart with a bad account") << chart << 200 << QByteArray(R"([{"id":"a1"}])")
                                                  << "accountGroupId is missing";
        QTest::newRow("refusal with a message") << chart << 403 << QByteArray(R"({"message":"Not allowed"})")
                                                << "Not allowed";
        // With no message in the body, the text is made from the status code.
        QTest::newRow("refusal without one") << chart << 404 << QByteArray("{}") << "Request failed (404)";
        // The rows stand under "entries", and empty objects are accepted, so the fields of a line
        // may be missing, unlike those of an account.
        QTest::newRow("trial balance entries") << trial << 200 << QByteArray(R"({"entries":[{},{}]})") << "ok 2";
        // The same rows under another name are not found, which gives an empty list.
        QTest::newRow("trial balance lines") << trial << 200 << QByteArray(R"({"lines":[{},{}]})") << "ok 0";
        QTest::newRow("error object is no balance sheet") << sheet << 400 << QByteArray(R"({"message":"Bad date"})")
                                                          << "Bad date";
        // Where a single object is expected, a list is a failure, although the status says
        // success.
        QTest::newRow("balance sheet as a list") << sheet << 200 << QByteArray("[]")
                                                 << "Unexpected reply from the server";
        // Seeding returns nothing to read, so the status alone decides.
        QTest::newRow("seeded, whatever the body") << seed << 200 << QByteArray("[1]") << "ok";
        QTest::newRow("seed refused") << seed << 400 << QByteArray(R"({"message":"Already seeded"})")
                                      << "Already seeded";
        // Reversing hands back the voucher, so here an empty body is a failure even with status
        // 200.
        QTest::newRow("reverse, empty body") << reverse << 200 << QByteArray() << "Unexpected reply from the server";
        QTest::newRow("voucher refused") << post << 400 << QByteArray(R"({"message":"Voucher is not balanced"})")
                                         << "Voucher is not balanced";
        // The status says it was created, but the reply can't be read, so the caller gets a
        // failure.
        QTest::newRow("voucher reply unreadable") << post << 201 << QByteArray(R"({"id":"e1"})")
                                                  << "voucherNumber is missing";
        // Budgets, assets and aging: a refusal is a failure, never empty buckets or a posted depreciation.
        const Call aging = [](AccountingService& s) { return outcome(s.getAgingPayable()); };
        const Call depreciate = [](AccountingService& s) { return outcome(s.depreciateAsset("f1")); };
        const Call assets = [=](AccountingService& s) { return count(s.getFixedAssets()); };
        const Call budgets = [=](AccountingService& s) { return count(s.getBudgets()); };
        QTest::newRow("aging refused") << aging << 400 << QByteArray(R"({"message":"Unknown tenant"})") << "Unknown tenant";
        // A number sent as text is refused and not converted, so a wrong total can't pass for a
        // right one.
        QTest::newRow("aging total as text") << aging << 200 << QByteArray(R"({"current":{"total":"120"}})")
                                             << "total is not a number";
        QTest::newRow("depreciation refused") << depreciate << 409
                                              << QByteArray(R"({"message":"Only an active asset can be depreciated"})")
                                              << "Only an active asset can be depreciated";
        // The id is required, whatever other fields the asset has.
        QTest::newRow("asset without id") << assets << 200 << QByteArray(R"([{"purchaseCost":1}])") << "id is missing";
        // Same rule as for the chart: an object around the list gives an empty list.
        QTest::newRow("budgets not a list") << budgets << 200 << QByteArray(R"({"data":[]})") << "ok 0";
        // A server error takes the same path as a refusal: its message is passed on as it came.
        QTest::newRow("server error") << post << 500 << QByteArray(R"({"message":"Database down"})")
                                      << "Database down";
    }

    // Sets the reply, runs the call and compares the text it comes down to; what was sent is left
    // to requests().
    void replies()
    {
        QFETCH(Call, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        canned = {status, body};
        QCOMPARE(call(*service), expected);
    }
};

// No display is needed, only the event loop that lets the server answer while the test waits.
QTEST_GUILESS_MAIN(AccountingWire)
#include "tst_accounting_wire.moc"
