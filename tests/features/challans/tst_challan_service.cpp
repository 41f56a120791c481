// The challan client against the stand-in server: an outgoing challan made, listed, edited, cancelled
// and deleted with the server's numbers and totals; incoming challans corrected, reconciled, set back
// and deleted with the stock following; every line's figures to the paisa, with GST halves that add up
// to its GST; the statuses each call accepts and the texts of the others.

#include "features/challans/services/challan_service.h"
#include "support/await.h"
#include "support/failure_text.h"
#include "support/signed_in_api.h"
#include "support/json_fields.h"
#include "support/signed_in_server.h"

#include <QTest>

#include <cstdlib>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Both lines' figures are relied on in outgoingChallanLifetime(): 190, 15.8 and 205.8 for the two
// together, 5.4 as half the first line's GST, 100.8 once the second is taken out. Change a price,
// discount or rate here and those must change with it, and the first line must stay first.
json outgoingBody(const QString& recipient)
{
    // 2 x 50 less 10 % at 12 % GST (90 + 10.8) and 1 x 100 at 5 % (100 + 5).
    return json{{"recipientName", ss(recipient)},
                {"recipientGstin", ""},
                {"transportMode", "Road"},
                {"reasonForTransport", "Supply"},
                {"otherReason", nullptr},
                {"challanDate", "2027-01-02T03:04:05.000Z"},
                {"items", json::array({json{{"medicineId", nullptr}, {"medicineName", "Dolo 650"}, {"quantity", 2.0},
                                            {"freeQuantity", 0.0}, {"unit", "Strip"}, {"unitPrice", 50.0},
                                            {"gstPercent", 12.0}, {"mrpPrice", 60.0}, {"tradeDiscountPct", 10.0}},
                                       json{{"medicineId", nullptr}, {"medicineName", "Azee 500"}, {"quantity", 1.0},
                                            {"freeQuantity", 0.0}, {"unit", "Strip"}, {"unitPrice", 100.0},
                                            {"gstPercent", 5.0}, {"mrpPrice", 120.0}, {"tradeDiscountPct", 0.0}}})}};
}

// Lines of [quantity, rate, trade discount %, GST %] as an incoming update sends them.
json incomingLines(const json& lines)
{
    // Starts as an array and not as a default json, which is null, so that no lines at all still
    // give [].
    json items = json::array();
    // Each line is read by position, so a table row must hold its four numbers in that order. Free
    // quantity and MRP stay 0, which leaves those four as the only figures that differ from line
    // to line.
    for (const json& l : lines)
        items.push_back(json{{"medicineId", nullptr}, {"medicineName", "Loose Strips"}, {"hsnCode", nullptr},
                             {"batchNo", nullptr}, {"expiryDate", nullptr}, {"quantity", l[0]}, {"freeQty", 0.0},
                             {"rate", l[1]}, {"mrp", 0.0}, {"discountPct", l[2]}, {"gstPct", l[3]}, {"unit", "Strip"},
                             {"packSize", nullptr}});
    return items;
}

// The same lines as an outgoing challan sends them.
json outgoingLines(const json& lines)
{
    // Only the key names differ from the incoming form: unitPrice for rate, gstPercent for gstPct,
    // tradeDiscountPct for discountPct. The GST, l[3], is written before the discount, l[2].
    json items = json::array();
    for (const json& l : lines)
        items.push_back(json{{"medicineId", nullptr}, {"medicineName", "Loose Strips"}, {"quantity", l[0]},
                             {"freeQuantity", 0.0}, {"unit", "Strip"}, {"unitPrice", l[1]}, {"gstPercent", l[3]},
                             {"mrpPrice", 0.0}, {"tradeDiscountPct", l[2]}});
    return items;
}

// What is wrong with a challan's figures: each line's value, CGST and SGST in paise adding up to its
// total, the halves a paisa apart at most, and the challan's totals the sums of its lines.
QStringList figureFaults(const ChallanDetail& c)
{
    // Faults are gathered rather than stopping at the first, so one failed run names every line
    // that is off. An empty list means that the figures add up.
    QStringList faults;
    // The sums are kept in whole paise because sums of doubles in rupees can miss by a tiny
    // fraction and then fail an exact comparison.
    qint64 taxable = 0, gst = 0;
    for (const ChallanItem& line : c.items) {
        // The value is worked out again from price, quantity and discount, not read from the
        // reply: 3 x 33.33 less 10 % is 89.991, which counts as 8999 paise.
        const qint64 value = paise(line.unitPrice * line.quantity * (1 - line.tradeDiscountPct / 100));
        // The line's GST is what its total leaves above its value: 100.79 less 89.99 is 1080
        // paise. A wrong total therefore shows up as halves that do not fit.
        const qint64 lineGst = paise(line.totalPrice) - value;
        // A GST of 5 paise passes as 3 + 2 or 2 + 3, since this check does not say which half gets
        // the odd paisa. 4 + 1 adds up too but fails, being 3 apart.
        if (paise(line.cgstAmount) + paise(line.sgstAmount) != lineGst || std::abs(paise(line.cgstAmount) - paise(line.sgstAmount)) > 1)
            faults << QStringLiteral("%1: CGST %2 + SGST %3 against a GST of %4")
                          .arg(c.challanNumber)
                          .arg(line.cgstAmount)
                          .arg(line.sgstAmount)
                          .arg(double(lineGst) / 100);
        // Amounts already rounded are added, so the challan is held to the sum of its rounded
        // lines. Two lines with a GST of 13 paise each must give 26, though the unrounded 12.5 +
        // 12.5 would be 25.
        taxable += value;
        gst += lineGst;
    }
    if (paise(c.subTotal) != taxable || paise(c.gstAmount) != gst || paise(c.totalValue) != taxable + gst)
        faults << QStringLiteral("%1: %2 + %3 = %4 against the lines' %5 + %6")
                      .arg(c.challanNumber)
                      .arg(c.subTotal)
                      .arg(c.gstAmount)
                      .arg(c.totalValue)
                      .arg(double(taxable) / 100)
                      .arg(double(gst) / 100);
    return faults;
}

} // namespace

// One server runs for all the tests, which QtTest calls in the order they are declared.
// ChallanRepository is the code under test; direct requests through the server prepare data and
// check stock and purchases independently of it.
class TestChallanService : public QObject {
    Q_OBJECT

    SignedInServer server;
    // Members are destroyed in reverse order, so the repository goes before the client whose api
    // it was built on, and the client before the server. Keep them declared in this order.
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<ChallanRepository> repo;

    // A reply without the field gives -1, so that a missing stock is not mistaken for a stock of
    // zero.
    double stockOf(const QString& id)
    {
        return server.send("GET", QStringLiteral("/api/medicine/") + id).json().value("stockQuantity", -1.0);
    }

    // Reads data() at once, so it is meant for a result that succeeded. The rows keep their order,
    // which matters where the whole list is compared.
    QStringList numbersOf(const Result<std::vector<ChallanListItem>>& rows)
    {
        QStringList numbers;
        for (const ChallanListItem& row : rows.data())
            numbers << row.challanNumber;
        return numbers;
    }

private slots:
    // Runs once before the first test. If the server does not start, QVERIFY2 leaves the function
    // before the client is built, and QtTest runs none of the tests.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        // The client comes first because the repository is built on its api.
        client = std::make_unique<SignedInApi>(*server);
        repo = std::make_unique<ChallanRepository>(*client->api);
    }
    // QtTest calls this before every test function and every data row, so the controls are reset
    // before each row of replyTexts() adds its own fault.
    void init() { QVERIFY(server->resetControls()); }

    // Follows one challan from creation to deletion, each step working on what the one before left
    // behind. The second challan is there so that the filters have something to leave out.
    void outgoingChallanLifetime()
    {
        const auto made = await(repo->createChallan(outgoingBody(QStringLiteral("City Clinic"))));
        QVERIFY2(made.isSuccess(), qPrintable(failureText(made)));
        const ChallanDetail c = made.data();
        // Just the prefix is fixed. The later steps compare with whatever number the server gave
        // here.
        QVERIFY(c.challanNumber.startsWith(QLatin1String("DC-")));
        QCOMPARE(c.subTotal, 190.0);
        QCOMPARE(c.gstAmount, 15.8);
        // QCOMPARE allows doubles a very small relative difference, so 205.8 need not match to the
        // last bit.
        QCOMPARE(c.totalValue, 205.8);
        QVERIFY(c.isActive());
        QCOMPARE(c.items[0].cgstAmount, 5.4);
        // The trailing Z makes the sent date UTC. QDateTime compares the moment, so a date held in
        // local time passes as long as it is the same instant.
        QCOMPARE(c.challanDate, QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::UTC));

        const auto other = await(repo->createChallan(outgoingBody(QStringLiteral("Lake Nursing Home"))));
        QVERIFY(other.isSuccess());

        // "All" and an empty search send neither; a status and a search narrow the list.
        const auto all = await(repo->getChallans(1, QString(), QStringLiteral("All")));
        QVERIFY2(all.isSuccess(), qPrintable(failureText(all)));
        // Looks for the two numbers instead of comparing the whole list, so that other challans in
        // it do not matter.
        QVERIFY(numbersOf(all).contains(c.challanNumber) && numbersOf(all).contains(other.data().challanNumber));
        // The search is in lower case while the recipient is "Lake Nursing Home", so this needs a
        // search that ignores case. The whole list is compared, which proves that City Clinic is
        // left out.
        QCOMPARE(numbersOf(await(repo->getChallans(1, QStringLiteral("lake"), QStringLiteral("Active")))),
                 QStringList{other.data().challanNumber});

        json edit = outgoingBody(QStringLiteral("City Clinic West"));
        // Drops the 100 + 5 line. What stays is 90 + 10.8, the 100.8 expected after the edit.
        edit["items"].erase(1);
        const auto edited = await(repo->updateChallan(c.id, edit));
        QVERIFY2(edited.isSuccess(), qPrintable(failureText(edited)));
        // An edit must keep the number, as the challan is looked up by it further down.
        QCOMPARE(edited.data().challanNumber, c.challanNumber);
        QCOMPARE(edited.data().totalValue, 100.8);

        // Cancel sends no body at all.
        QVERIFY(server->clearRequestCounts());
        const auto cancelled = await(repo->cancelChallan(c.id));
        QVERIFY2(cancelled.isSuccess(), qPrintable(failureText(cancelled)));
        // One empty entry means that exactly one PATCH went out and that it had no body; an empty
        // list would mean that none was sent. The counts are cleared just before the call so that
        // earlier requests cannot add entries.
        QCOMPARE(server->requestBodies(QStringLiteral("/api/challan/"), QStringLiteral("PATCH")), QList<QByteArray>{QByteArray()});
        // The new status is read back from the server, not inferred from the success of the call.
        const auto read = await(repo->getChallanById(c.id));
        QCOMPARE(read.data().status, QStringLiteral("Cancelled"));
        QVERIFY(!read.data().isActive());
        // The edit renamed the recipient to "City Clinic West", which the shorter search text must
        // still find.
        QCOMPARE(numbersOf(await(repo->getChallans(1, QStringLiteral("City Clinic"), QStringLiteral("Cancelled")))),
                 QStringList{c.challanNumber});

        // A cancelled challan can still be deleted, and reading it afterwards fails with the
        // server's own text.
        QVERIFY(await(repo->deleteChallan(c.id)).isSuccess());
        const auto gone = await(repo->getChallanById(c.id));
        QCOMPARE(failureText(gone), QStringLiteral("Challan not found"));
        QVERIFY(!gone.failure().statusCode); // a read carries no status
    }

    void refusedChallanIsNotStored()
    {
        // The rest of the body is the valid one used elsewhere, so the empty recipient is the only
        // ground for the refusal.
        json nameless = outgoingBody(QString());
        const auto refused = await(repo->createChallan(nameless));
        QCOMPARE(failureText(refused), QStringLiteral("recipientName is required"));
        // A failed create carries its status, unlike the failed read at the end of
        // outgoingChallanLifetime().
        QCOMPARE(refused.failure().statusCode, 400);
    }

    // Each row makes the server give one answer to one operation and states the failure that must
    // come of it. In these rows create, update and reconcile hand on the status, while read,
    // delete and cancel leave it empty.
    void replyTexts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode"); // -1: none
        // A readable challan, so that the update answered with 201 can fail for its status alone.
        const QByteArray challan = R"({"id":"c9","challanNumber":"DC-9"})";
        // With no body to take a text from, the message falls back to the status number.
        QTest::newRow("read 404 without a body") << "read" << 404 << QByteArray() << QByteArray() << "Server error 404" << -1;
        QTest::newRow("update answered 201") << "update" << 201 << challan << QByteArray() << "Server error 201" << 201;
        // The status is accepted here, but there is no challan to hand back, so the call still
        // fails. The text is the repository's own constant, which keeps the row right if the
        // wording changes.
        QTest::newRow("update 200 without a body") << "update" << 200 << QByteArray() << QByteArray()
                                                   << ChallanRepository::updatedWithoutBody << 200;
        // A body of JSON null counts as no body at all, although bytes were sent.
        QTest::newRow("create 201 without a body") << "create" << 201 << QByteArray("null") << QByteArray()
                                                   << ChallanRepository::createdWithoutBody << 201;
        // The body has no "message", so the title is shown; the empty "errors" object adds nothing
        // to it.
        QTest::newRow("create 400 with a title") << "create" << 400 << QByteArray(R"({"title":"Bad lines","errors":{}})")
                                                 << QByteArray() << "Bad lines" << 400;
        QTest::newRow("error after no message or title") << "create" << 422 << QByteArray(R"({"error":"Locked"})")
                                                         << QByteArray() << "Locked" << 422;
        // A plain text body is itself the message. This is the one row that sets a content type.
        QTest::newRow("409 in plain text") << "delete" << 409 << QByteArray("Challan is in use") << QByteArray("text/plain")
                                           << "Challan is in use" << -1;
        // A read has no special text for an empty body: even a 200 is reported as a server error,
        // unlike the update above.
        QTest::newRow("read 200 without a body") << "read" << 200 << QByteArray() << QByteArray() << "Server error 200" << -1;
        QTest::newRow("500 with the server's message") << "cancel" << 500 << QByteArray(R"({"message":"Stock locked"})")
                                                       << QByteArray() << "Stock locked" << -1;
        // The answer is valid JSON of the wrong shape, so the failure comes from reading the
        // challan and says which operation it belongs to.
        QTest::newRow("a detail that is no object") << "read" << 200 << QByteArray("[1]") << QByteArray()
                                                    << "Failed to fetch challan detail: challan is not an object" << -1;
        QTest::newRow("reconcile 404") << "reconcile" << 404 << QByteArray(R"({"message":"Challan not found"})")
                                       << QByteArray() << "Challan not found" << 404;
    }
    void replyTexts()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        QFETCH(int, statusCode);
        // The fourth argument, the method, is left empty, so the same fault can answer whichever
        // operation the row names.
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), status, body, {}, contentType)));
        // No such challan has to exist, because the fault answers in place of the server's data.
        const QString id = QStringLiteral("c9");
        // The operations return results of different types. The generic lambda below takes from
        // each the one thing they share, the Failure, so that a single pair of comparisons serves
        // all rows.
        std::optional<Failure> failure;
        auto take = [&](const auto& result) {
            QVERIFY(result.isFailure());
            failure = result.failure();
        };
        // The last branch takes any other name, so an operation misspelt in the table would run as
        // a reconcile. A new operation needs its own branch.
        if (operation == QLatin1String("read"))
            take(await(repo->getChallanById(id)));
        else if (operation == QLatin1String("update"))
            take(await(repo->updateChallan(id, outgoingBody(QStringLiteral("X")))));
        else if (operation == QLatin1String("create"))
            take(await(repo->createChallan(outgoingBody(QStringLiteral("X")))));
        else if (operation == QLatin1String("delete"))
            take(await(repo->deleteChallan(id)));
        else if (operation == QLatin1String("cancel"))
            take(await(repo->cancelChallan(id)));
        else
            take(await(repo->reconcileChallan(id, json::object())));
        // A QVERIFY that fails inside the lambda returns from the lambda only. This check ends the
        // test itself when no failure was taken, before the pointer-like access below.
        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        // Turns an absent status into the -1 that the table uses for it.
        QCOMPARE(failure->statusCode.value_or(-1), statusCode);
    }

    // Every fault is set up for the call right after it. The three GET answers differ from one
    // another, so each pair has to stay together and in order.
    void successStatuses()
    {
        // A 204 has no body, so cancelling must not need a challan in the reply.
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), 204, {}, QStringLiteral("PATCH"))));
        QCOMPARE(await(repo->cancelChallan(QStringLiteral("c9"))).isSuccess(), true);
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), 204, {}, QStringLiteral("DELETE"))));
        QCOMPARE(await(repo->deleteIncomingChallan(QStringLiteral("c9"))).isSuccess(), true);
        // Create takes a 200 as well, whereas an update answered with 201 is refused in
        // replyTexts(). An id alone is enough for a challan to be read.
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), 200, R"({"id":"c9"})", QStringLiteral("POST"))));
        QCOMPARE(await(repo->createChallan(outgoingBody(QStringLiteral("X")))).data().id, QStringLiteral("c9"));
        // Both list shapes, and a map without items.
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), 200, R"([{"id":1},{"id":2}])", QStringLiteral("GET"))));
        // The ids are numbers here and the rows hold nothing else, yet both must be counted.
        QCOMPARE(await(repo->getChallans(1, {}, QStringLiteral("All"))).data().size(), size_t(2));
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), 200, R"({"items":[{"id":1}]})", QStringLiteral("GET"))));
        QCOMPARE(await(repo->getIncomingChallans(QStringLiteral("All"))).data().size(), size_t(1));
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), 200, R"({"totalCount":0})", QStringLiteral("GET"))));
        // A map with no "items" is an empty list and not a failure, so the screen can show that
        // there is nothing.
        const auto none = await(repo->getIncomingChallans(QStringLiteral("All")));
        QVERIFY(none.isSuccess() && none.data().empty());
    }

    // Fixes which text wins: the message in the server's reply, then the error's own text, then a
    // general sentence built from the operation. The errors are made by hand, so no request is
    // sent.
    void transportErrorTexts()
    {
        const ApiError bare(ApiError::Kind::Connection, QString());
        // The second argument appears only in this fallback; the two cases below leave it out of
        // their texts.
        QCOMPARE(challanNetworkError(bare, QStringLiteral("cancel challan")), QStringLiteral("Network error: failed to cancel challan"));
        const ApiError own(ApiError::Kind::Timeout, QStringLiteral("Timed out"));
        QCOMPARE(challanNetworkError(own, QStringLiteral("cancel challan")), QStringLiteral("Timed out"));
        ApiResponse reply;
        reply.statusCode = 503;
        reply.data = json{{"message", "Down for upkeep"}};
        // The error has a text of its own, but the message in the reply is more exact and replaces
        // it.
        const ApiError withReply(ApiError::Kind::BadResponse, QStringLiteral("Server error (503)"), reply);
        QCOMPARE(challanNetworkError(withReply, QStringLiteral("x")), QStringLiteral("Down for upkeep"));
    }

    // The same lines on an outgoing challan made and on an incoming one corrected: the line's value to
    // the paisa, its GST to the paisa on that value, split so that CGST + SGST is the GST, the odd paisa
    // as the counter places it; the challan's totals the sums of its lines, in the detail and the list.
    void linesAddUpToThePaisa_data()
    {
        QTest::addColumn<QByteArray>("lines"); // [[quantity, rate, trade discount %, GST %], ...]
        QTest::addColumn<double>("subTotal");
        QTest::addColumn<double>("gstAmount");
        QTest::addColumn<double>("totalValue");
        // 5 % of 1.00 is 5 paise, which cannot be halved evenly: one half has to be 3 and the
        // other 2.
        QTest::newRow("an odd paisa") << QByteArray("[[1, 1.0, 0, 5]]") << 1.0 << 0.05 << 1.05;
        // 5 x 127.01 is 635.05 and 12 % of it is 76.206, so 76.21. Half of that GST unrounded is
        // 38.103, and two halves of 38.10 would make 76.20, a paisa short.
        QTest::newRow("halves that round down") << QByteArray("[[5, 127.01, 0, 12]]") << 635.05 << 76.21 << 711.26;
        // 5 % of 2.50 is 0.125, rounded to 0.13 on each line, so 0.26 together. Rounding only the
        // sum would give 0.25 and a total of 5.25.
        QTest::newRow("half a paisa on each line")
            << QByteArray("[[1, 2.5, 0, 5], [1, 2.5, 0, 5]]") << 5.0 << 0.26 << 5.26;
        // 99.99 less 10 % is 89.991, so 89.99. The GST is taken on that rounded value: 10.7988, so
        // 10.80, and the total is 100.79.
        QTest::newRow("trade discount") << QByteArray("[[3, 33.33, 10, 12]]") << 89.99 << 10.8 << 100.79;
    }
    void linesAddUpToThePaisa()
    {
        QFETCH(QByteArray, lines);
        QFETCH(double, subTotal);
        QFETCH(double, gstAmount);
        QFETCH(double, totalValue);
        const json given = json::parse(lines.toStdString());

        json outgoing = outgoingBody(QStringLiteral("City Clinic"));
        outgoing["items"] = outgoingLines(given);
        const auto made = await(repo->createChallan(outgoing));
        QVERIFY2(made.isSuccess(), qPrintable(failureText(made)));

        // Kept as a copy, since the result it comes from is a temporary that ends with this
        // statement. at(0) needs at least one pending challan on the server.
        const IncomingChallanListItem first = await(repo->getIncomingChallans(QStringLiteral("Pending"))).data().at(0);
        // Sends back the supplier's own name, as incomingChallanLifetime() later counts the
        // different names. The items replace all those the challan had.
        const json update{{"supplierName", ss(first.supplierName)}, {"supplierId", nullptr},
                          {"challanDate", "2027-02-01T00:00:00.000Z"}, {"notes", ""}, {"transportMode", "Road"},
                          {"vehicleNumber", ""}, {"billNumber", nullptr}, {"billTotal", nullptr},
                          {"items", incomingLines(given)}};
        const auto corrected = await(repo->updateIncomingChallan(first.id, update));
        QVERIFY2(corrected.isSuccess(), qPrintable(failureText(corrected)));
        // Stays -1 if the list does not hold the challan, so the last comparison fails instead of
        // passing by chance.
        double listed = -1;
        // The result gets a name so that it outlives the loop; looping over data() of a temporary
        // could leave the rows dangling.
        const auto rows = await(repo->getIncomingChallans(QStringLiteral("All")));
        for (const IncomingChallanListItem& row : rows.data())
            if (row.id == first.id)
                listed = row.totalValue;

        // Both routes are held to the same three figures. figureFaults() comes first, so that a
        // failure names the line at fault before the totals are compared.
        for (const ChallanDetail& c : {made.data(), corrected.data()}) {
            const QStringList faults = figureFaults(c);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
            QCOMPARE(c.subTotal, subTotal);
            QCOMPARE(c.gstAmount, gstAmount);
            QCOMPARE(c.totalValue, totalValue);
        }
        QCOMPARE(listed, totalValue);
    }

    // Takes one incoming challan through correction, matching, undoing, a discrepancy and
    // deletion. The stock is measured against stockBefore throughout: 10 more, then 12 more, and
    // back to the start at the end.
    void incomingChallanLifetime()
    {
        // The demo's incoming challans: one matched, the rest pending, four suppliers.
        const auto all = await(repo->getIncomingChallans(QStringLiteral("All")));
        QVERIFY2(all.isSuccess(), qPrintable(failureText(all)));
        // A set drops repeated names, so its size is the number of different suppliers.
        QSet<QString> suppliers;
        for (const IncomingChallanListItem& row : all.data())
            suppliers << row.supplierName;
        QCOMPARE(suppliers.size(), 4);
        const auto matched = await(repo->getIncomingChallans(QStringLiteral("Matched")));
        // This count has to come before the test reconciles a challan of its own.
        QCOMPARE(matched.data().size(), size_t(1));
        QCOMPARE(matched.data()[0].reconciliationStatus, ReconciliationStatus::matched);

        // A purchase saved as a delivery challan (of the medicine's own batch) is an incoming challan.
        const json supplier = server.send("GET", QStringLiteral("/api/supplier?pageSize=1")).json()["items"][0];
        const json medicine = server.send("GET", QStringLiteral("/api/medicine?pageSize=1")).json()["items"][0];
        const QString medicineId = qs(medicine["id"].get<std::string>());
        // Read before the purchase is sent, because every later stock figure is stated relative to
        // it.
        const double stockBefore = stockOf(medicineId);
        const json purchaseBody{{"documentType", "Delivery Challan"}, {"supplierId", supplier["id"]},
                                {"purchaseDate", "2027-02-01T00:00:00.000Z"},
                                {"items", json::array({json{{"medicineId", medicine["id"]}, {"itemName", medicine["name"]},
                                                            {"quantity", 10}, {"unitCost", 20.0}, {"gstPercent", 12.0},
                                                            {"batchNumber", medicine["batchNumber"]},
                                                            {"expiryDate", "2027-05-31T00:00:00.000Z"}}})}};
        const auto purchase = server.sendJson("POST", QStringLiteral("/api/purchase"), purchaseBody);
        QCOMPARE(purchase.status, 201);
        const QString purchaseId = qs(purchase.json()["id"].get<std::string>());
        QCOMPARE(stockOf(medicineId), stockBefore + 10);
        // The challan's id is found through its number, which is the same as the purchase's. It
        // stays empty if no pending challan has that number, and the check after the loop then
        // stops the test.
        QString id;
        const auto pending = await(repo->getIncomingChallans(QStringLiteral("Pending")));
        for (const IncomingChallanListItem& row : pending.data())
            if (row.challanNumber == qs(purchase.json()["purchaseNumber"].get<std::string>()))
                id = row.id;
        QVERIFY(!id.isEmpty());
        const auto detail = await(repo->getIncomingChallanById(id));
        QVERIFY2(detail.isSuccess(), qPrintable(failureText(detail)));
        QVERIFY(detail.data().isIncoming());
        QCOMPARE(detail.data().linkedPurchaseId, std::optional<QString>(purchaseId));
        // 10 x 20.00 is 200, and 12 % GST adds 24.
        QCOMPARE(detail.data().totalValue, 224.0);
        QVERIFY(await(repo->getChallanById(id)).isSuccess()); // the outgoing read serves it too

        // 12 instead of 10: the stock and the purchase follow.
        const json update{{"supplierName", supplier["name"]}, {"supplierId", supplier["id"]},
                          {"challanDate", "2027-02-01T00:00:00.000Z"}, {"notes", ""}, {"transportMode", "Road"},
                          {"vehicleNumber", ""}, {"billNumber", nullptr}, {"billTotal", nullptr},
                          {"items", json::array({json{{"medicineId", medicine["id"]}, {"medicineName", medicine["name"]},
                                                      {"hsnCode", nullptr}, {"batchNo", "B1"},
                                                      {"expiryDate", "2027-05-31T00:00:00.000Z"}, {"quantity", 12},
                                                      {"freeQty", 0}, {"rate", 20.0}, {"mrp", 30.0}, {"discountPct", 0},
                                                      {"gstPct", 12.0}, {"unit", "Strip"}, {"packSize", nullptr}}})}};
        const auto updated = await(repo->updateIncomingChallan(id, update));
        QVERIFY2(updated.isSuccess(), qPrintable(failureText(updated)));
        QCOMPARE(updated.data().items[0].quantity, 12.0);
        // The corrected quantity replaces the first one: the stock is 12 above the start, not 22.
        QCOMPARE(stockOf(medicineId), stockBefore + 12);
        // 12 x 20.00 is 240 and the GST 28.80, so the purchase made with the challan must now read
        // 268.80.
        QCOMPARE(server.send("GET", QStringLiteral("/api/purchase/") + purchaseId).json()["totalAmount"].get<double>(), 268.8);

        // A bill within a rupee matches; undoing it drops the bill's purchase and keeps the stock.
        const json bill{{"billNumber", "B-100"}, {"billTotal", 268.5}, {"billDate", "2027-02-03T00:00:00.000Z"},
                        {"paymentMode", "Cash"}, {"dueDate", nullptr},
                        {"items", json::array({json{{"itemName", medicine["name"]}, {"quantity", 12}, {"freeQuantity", 0},
                                                    {"unitCost", 20.0}, {"unit", "Strip"}, {"gstPercent", 12.0},
                                                    {"tradeDiscountPct", 0}, {"batchNumber", "B1"}, {"mrpPrice", 30.0},
                                                    {"hsnCode", ""}}})}};
        // The bill says 268.50 against the challan's 268.80. The 0.30 between them is within the
        // limit, so the status becomes Matched.
        const auto reconciled = await(repo->reconcileChallan(id, bill));
        QVERIFY2(reconciled.isSuccess(), qPrintable(failureText(reconciled)));
        QVERIFY(reconciled.data().purchaseNumber && reconciled.data().purchaseNumber->startsWith(QLatin1String("PUR-")));
        const ChallanDetail afterBill = await(repo->getIncomingChallanById(id)).data();
        QCOMPARE(afterBill.reconciliationStatus, QStringLiteral("Matched"));
        QCOMPARE(afterBill.billTotal, std::optional<double>(268.5));
        QVERIFY(afterBill.reconciledAt);
        // The bill covers goods that the challan already brought in, so matching must not add the
        // 12 a second time.
        QCOMPARE(stockOf(medicineId), stockBefore + 12);
        // Noted while the challan is matched, because the id is needed after the undo to see that
        // this purchase is gone.
        const QString billPurchase = *afterBill.linkedPurchaseId;
        QCOMPARE(server.send("GET", QStringLiteral("/api/purchase/") + billPurchase).status, 200);

        QVERIFY(await(repo->unreconcileIncomingChallan(id)).isSuccess());
        QCOMPARE(await(repo->getIncomingChallanById(id)).data().reconciliationStatus, QStringLiteral("Pending"));
        QCOMPARE(server.send("GET", QStringLiteral("/api/purchase/") + billPurchase).status, 404);

        // Far off the challan's total: a discrepancy.
        json dearer = bill;
        // 300 is 31.20 above the challan's 268.80. The challan can be reconciled again because the
        // undo set it back to Pending.
        dearer["billTotal"] = 300.0;
        // A bill that does not match is still a successful call; the disagreement shows in the
        // status only.
        QVERIFY(await(repo->reconcileChallan(id, dearer)).isSuccess());
        QCOMPARE(await(repo->getIncomingChallanById(id)).data().reconciliationStatus, QStringLiteral("Discrepancy"));

        // Deleting takes the stock back and the purchases with it.
        QVERIFY(await(repo->deleteIncomingChallan(id)).isSuccess());
        // Deleting must take out the corrected 12 and not the 10 first delivered, or the stock
        // would end 2 too high.
        QCOMPARE(stockOf(medicineId), stockBefore);
        QCOMPARE(server.send("GET", QStringLiteral("/api/purchase/") + purchaseId).status, 404);
        QCOMPARE(failureText(await(repo->getIncomingChallanById(id))), QStringLiteral("Challan not found"));
    }
};

// No widgets are used, so a QCoreApplication is enough. The .moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestChallanService)
#include "tst_challan_service.moc"
