// The purchase and pick-list clients against the stand-in server: a purchase created, listed, edited,
// paid and deleted with its stock; the request body and the lines it carries; the failure texts of
// refused replies and of errors; the pick lists and a new supplier.

#include "services/master_data_service.h"
#include "services/purchase_service.h"
#include "support/signed_in_api.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Builds one purchase line. Without a medicineId it stands for a line typed by hand. The item is
// shared, so a test can change it after it has been put into a submission.
PurchaseFormItemPtr line(const QString& name, double quantity, double unitCost,
                         std::optional<QString> medicineId = std::nullopt)
{
    auto item = std::make_shared<PurchaseFormItem>();
    item->itemName = name;
    item->quantity = quantity;
    item->unitCost = unitCost;
    item->medicineId = std::move(medicineId);
    return item;
}

} // namespace

// Runs the repositories over HTTP against one server shared by all the tests. Results are checked
// on two sides: what the repository returns, and what the server holds or received, read through
// raw requests that bypass the repositories. Tests that need a particular reply inject it as a
// fault, while the others use the server's own behaviour. Purchases and stock carry over from test
// to test, so stock is compared with a value read at the start of the test.
class TestPurchaseRepository : public QObject {
    Q_OBJECT

    TestServer server;
    // Members are destroyed in reverse order, so the repositories built on this client's api go
    // first, then the client, then the server.
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<PurchaseRepository> purchases;
    std::unique_ptr<MasterDataRepository> masterData;
    // Filled once in initTestCase; submission() puts it on each purchase.
    Supplier supplier;

    // Reads the stock straight from the server. A refused request or a missing field gives -1, so
    // a failed lookup does not pass for an empty stock.
    double stockOf(const QString& medicineId)
    {
        const auto reply = server.send("GET", QStringLiteral("/api/medicine/") + medicineId, {}, client->token);
        return reply.status == 200 ? reply.json().value("stockQuantity", -1.0) : -1.0;
    }

    int inventoryMatches(const QString& name)
    {
        // The name is percent-encoded because it may hold spaces: "Typed by hand" is sent as
        // Typed%20by%20hand.
        const auto reply = server.send("GET", QStringLiteral("/api/medicine?search=") + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                                       {}, client->token);
        return int(reply.json()["items"].size());
    }

    // A medicine of the demo inventory.
    QString someMedicine()
    {
        const auto reply = server.send("GET", QStringLiteral("/api/medicine?page=1&pageSize=1"), {}, client->token);
        return QString::fromStdString(reply.json()["items"][0]["id"].get<std::string>());
    }

    // A credit purchase from the shared supplier, as a final bill unless told otherwise. The paid
    // amount is left at its default, so tests that pay on creation set it themselves.
    PurchaseSubmission submission(PurchaseLines items, const QString& documentType = kFinalBill)
    {
        PurchaseSubmission p;
        p.supplier = supplier;
        p.invoiceReference = QStringLiteral("MSD/118");
        p.purchaseDate = QDateTime::currentDateTime();
        p.paymentMode = QStringLiteral("Credit");
        p.documentType = documentType;
        p.items = std::move(items);
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server);
        purchases = std::make_unique<PurchaseRepository>(*client->api);
        masterData = std::make_unique<MasterDataRepository>(*client->api);
        // Doubles as a check that the signed-in client works, since the remaining tests need a
        // real supplier to buy from.
        const auto suppliers = await(masterData->getSuppliers());
        QVERIFY(suppliers.isSuccess() && !suppliers.data().empty());
        supplier = suppliers.data().front();
    }
    // Runs before each test and each data row. Request counts and injected replies must not leak
    // across: nothingToSendSendsNothing expects a count of 0 although earlier tests have posted
    // purchases.
    void init() { server.resetControls(); }

    // Follows one purchase through its whole life. The steps build on each other: the edit reuses
    // the item of the creation, the payment refers to the edited total, and the deletion has to
    // undo what the edit left in stock.
    void purchaseLifecycle()
    {
        const QString medicine = someMedicine();
        const double stockBefore = stockOf(medicine);

        // Created: numbered, priced by the server, stock added (billed and free units), a new medicine
        // made for the line typed by hand; the line without a cost is not sent.
        auto known = line(QStringLiteral("Known medicine"), 10, 45.5, medicine);
        known->freeQuantity = 2;
        known->tradeDiscountPct = 10;
        known->saleDiscountPct = 2;
        known->gstPercent = 12;
        PurchaseSubmission p = submission({known, line(QStringLiteral("Typed by hand"), 4, 25),
                                           line(QStringLiteral("Sample without cost"), 1, 0)});
        // The first line costs 10 x 45.5 = 455; less 10% trade discount that is 409.50, less 2%
        // sale discount 401.31, plus 12% GST 449.47. The second line adds 4 x 25 = 100, so the
        // total is 549.47 and paying 100 leaves 449.47.
        p.amountPaid = 100;
        const auto created = await(purchases->create(p));
        QVERIFY2(created.isSuccess(), qPrintable(created.isFailure() ? created.failure().message : QString()));
        const PurchaseResponse saved = created.data();
        QVERIFY(saved.purchaseNumber.startsWith(QLatin1String("PUR-")));
        QCOMPARE(saved.totalAmount, 449.47 + 100.0);
        QCOMPARE(saved.amountRemaining, 449.47);
        QCOMPARE(saved.status, QStringLiteral("Pending"));
        QCOMPARE(saved.supplierName, supplier.name);
        // 10 billed units plus 2 free ones.
        QCOMPARE(stockOf(medicine), stockBefore + 12);

        // Listed and read back in full.
        const auto page = await(purchases->getPurchases(1, saved.purchaseNumber, QStringLiteral("All")));
        // Searching for the purchase number has to find this one purchase among those the server
        // holds.
        QVERIFY(page.isSuccess());
        QCOMPARE(page.data().size(), size_t(1));
        QCOMPARE(page.data().front().id, saved.id);
        QCOMPARE(page.data().front().invoiceReference, QStringLiteral("MSD/118"));
        const auto detail = await(purchases->getPurchaseById(saved.id));
        QVERIFY(detail.isSuccess());
        // Two of the three submitted lines: the sample without a cost was left out.
        QCOMPARE(detail.data().items.size(), size_t(2));
        const PurchaseFormItem& first = *detail.data().items.front();
        QCOMPARE(first.medicineId, std::optional(medicine));
        QCOMPARE(first.totalCost(), 449.47);
        // The test never sets this value, so the 30 days are filled in on the way.
        QCOMPARE(first.expiryAlertDays, 30);
        QCOMPARE(inventoryMatches(QStringLiteral("Typed by hand")), 1);

        // Edited: the stock follows the new quantity, the number stays.
        known->quantity = 5;
        // The item is shared with the first submission and keeps its 2 free units and its
        // discounts. The hand-typed line is dropped and no payment is given.
        PurchaseSubmission edit = submission({known});
        const auto updated = await(purchases->updatePurchase(saved.id, edit));
        QVERIFY(updated.isSuccess());
        QCOMPARE(updated.data().purchaseNumber, saved.purchaseNumber);
        // 5 billed units plus the 2 free ones replace the earlier 12; they are not added on top.
        QCOMPARE(stockOf(medicine), stockBefore + 7);

        // Paid in part: the purchase after the payment comes back.
        const auto paid = await(purchases->recordPayment(saved.id, QStringLiteral("UPI"), QStringLiteral("part"), 50));
        QVERIFY2(paid.isSuccess(), qPrintable(paid.isFailure() ? paid.failure().message : QString()));
        // 50 and not 150: the edit carried no payment, so the 100 paid at creation no longer
        // counts.
        QCOMPARE(paid.data().amountPaid, 50.0);
        // The edited line comes to 5 x 45.5 = 227.50, which is 224.73 after discounts and GST, so
        // 174.73 stays open.
        QCOMPARE(paid.data().amountRemaining, updated.data().totalAmount - 50.0);
        const auto bodies = server.requestBodies(QStringLiteral("/api/purchase/") + saved.id + QStringLiteral("/payment"));
        QVERIFY(bodies && bodies->size() == 1);
        const json sent = json::parse(bodies->front().toStdString());
        QStringList keys;
        for (const auto& [key, value] : sent.items())
            keys << QString::fromStdString(key);
        // Compares the order as well as the names. The keys are not alphabetical, so this holds
        // only while the json type keeps insertion order.
        QCOMPARE(keys, QStringList({"amount", "paymentMode", "paymentDate", "notes"}));
        // The trailing Z marks the payment time as UTC.
        QVERIFY(QString::fromStdString(sent["paymentDate"].get<std::string>()).endsWith(QLatin1Char('Z')));
        // One million is far above the open balance, so the server has to refuse it, and its text
        // must reach the caller unchanged.
        const auto tooMuch = await(purchases->recordPayment(saved.id, QStringLiteral("Cash"), {}, 1e6));
        QVERIFY(tooMuch.isFailure());
        QCOMPARE(tooMuch.failure().message, QStringLiteral("Amount is more than the remaining balance"));

        // Deleted with its inventory: the stock it added is taken back.
        const auto deleted = await(purchases->deletePurchase(saved.id, true));
        QVERIFY(deleted.isSuccess() && deleted.data());
        QCOMPARE(stockOf(medicine), stockBefore);
        // The medicine that creation had made for the hand-typed line is gone as well, although
        // the edit had already dropped that line.
        QCOMPARE(inventoryMatches(QStringLiteral("Typed by hand")), 0);
        const auto gone = await(purchases->getPurchaseById(saved.id));
        QVERIFY(gone.isFailure());
        QCOMPARE(gone.failure().message, QStringLiteral("Purchase not found"));
        // Reading a single purchase reports the text of a 404 but not its status; failureTexts
        // covers the same rule with an injected reply.
        QVERIFY(!gone.failure().statusCode);
    }

    // With the inventory flag off, the purchase goes but its 3 units stay in stock. The request
    // count shows that the deletion was sent once and not repeated.
    void deleteKeepsStockUnlessAsked()
    {
        const QString medicine = someMedicine();
        const double before = stockOf(medicine);
        const auto created = await(purchases->create(submission({line(QStringLiteral("Kept"), 3, 10, medicine)})));
        QVERIFY(created.isSuccess());
        QVERIFY(await(purchases->deletePurchase(created.data().id, false)).isSuccess());
        QCOMPARE(stockOf(medicine), before + 3);
        const auto seen = server.requestCount(QStringLiteral("/api/purchase/") + created.data().id, QStringLiteral("DELETE"));
        QCOMPARE(seen, 1);
    }

    void challansAndConversion()
    {
        // A challan may carry lines without a cost and gets a challan number.
        const auto challan = await(purchases->create(submission({line(QStringLiteral("On approval"), 2, 0)}, kDeliveryChallan)));
        // The line costs nothing, yet the purchase is accepted. On a final bill the same line
        // would be filtered out before sending, as nothingToSendSendsNothing shows.
        QVERIFY(challan.isSuccess());
        QVERIFY(challan.data().purchaseNumber.startsWith(QStringLiteral("IC/%1/").arg(QDate::currentDate().year())));
        QCOMPARE(challan.data().status, QStringLiteral("Delivery Challan"));

        // A final bill saved again as a challan is converted.
        const auto bill = await(purchases->create(submission({line(QStringLiteral("Billed"), 2, 10)})));
        QVERIFY(bill.isSuccess());
        // The document type is what differs from the bill. The purchase keeps its id but leaves
        // the PUR- numbering for an IC/ number, and its status tells it apart from a document that
        // began as a challan.
        const auto converted = await(purchases->updatePurchase(bill.data().id, submission({line(QStringLiteral("Billed"), 2, 10)}, kDeliveryChallan)));
        QVERIFY(converted.isSuccess());
        QCOMPARE(converted.data().status, QStringLiteral("Converted to Challan"));
        QVERIFY(converted.data().purchaseNumber.startsWith(QLatin1String("IC/")));
    }

    // Covers the three reasons for dropping a line of a final bill: no cost, no name and no
    // quantity. With no line left, the repository fails by itself, so there is a message but no
    // status code.
    void nothingToSendSendsNothing()
    {
        // A named line without a cost does not qualify on a final bill.
        const auto r = await(purchases->create(submission({line(QStringLiteral("Free sample"), 2, 0), line({}, 3, 10)})));
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().message, QStringLiteral("No valid items to submit"));
        QVERIFY(!r.failure().statusCode);
        const auto u = await(purchases->updatePurchase(QStringLiteral("p1"), submission({line(QStringLiteral("Qty 0"), 0, 10)})));
        QCOMPARE(u.failure().message, QStringLiteral("No valid items to submit"));
        // Shows that the refusal came from the client: no purchase request reached the server.
        QCOMPARE(server.requestCount(QStringLiteral("/api/purchase")), 0);
    }

    // Creates two purchases whose references share a prefix, one paid in full (1 x 10, paid 10)
    // and one open, so that the search text finds both and the status filter separates them.
    void searchAndStatusReachTheServer()
    {
        const auto paidOne = await(purchases->create([&] {
            PurchaseSubmission p = submission({line(QStringLiteral("Paid line"), 1, 10)});
            p.invoiceReference = QStringLiteral("SEARCH-ME-1");
            p.amountPaid = 10;
            return p;
        }()));
        const auto openOne = await(purchases->create([&] {
            PurchaseSubmission p = submission({line(QStringLiteral("Open line"), 1, 10)});
            p.invoiceReference = QStringLiteral("SEARCH-ME-2");
            return p;
        }()));
        QVERIFY(paidOne.isSuccess() && openOne.isSuccess());
        // Lower case on purpose: the references were saved in capitals, and the search has to
        // match them all the same.
        const auto both = await(purchases->getPurchases(1, QStringLiteral("search-me"), QStringLiteral("All")));
        QCOMPARE(both.data().size(), size_t(2));
        const auto paid = await(purchases->getPurchases(1, QStringLiteral("SEARCH-ME"), QStringLiteral("Paid")));
        QCOMPARE(paid.data().size(), size_t(1));
        QCOMPARE(paid.data().front().id, paidOne.data().id);
        QCOMPARE(paid.data().front().status, QStringLiteral("Paid"));
        // Two matches do not reach page 3. A page past the end is an empty success, not a failure.
        const auto later = await(purchases->getPurchases(3, QStringLiteral("SEARCH-ME"), QStringLiteral("All")));
        QVERIFY(later.isSuccess() && later.data().empty());
    }

    // Replies to the list request. An empty failure text means success, and just then is the rows
    // column compared.
    void listReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("failure");
        QTest::newRow("bare list") << QByteArray(R"([{"id":"p1","totalAmount":10}])") << 1 << "";
        QTest::newRow("empty bare list") << QByteArray("[]") << 0 << "";
        QTest::newRow("object with empty items") << QByteArray(R"({"items":[]})") << 0 << "";
        // A number sent as text is not converted; one such entry fails the whole list, and the
        // message names the field.
        QTest::newRow("amount as text") << QByteArray(R"({"items":[{"id":"p1","totalAmount":"10"}]})") << 0
                                        << "Failed to fetch purchases: totalAmount is not a number";
        QTest::newRow("items not a list") << QByteArray(R"({"items":"none"})") << 0
                                          << "Failed to fetch purchases: the reply holds no list of purchases";
        // For a list, a 200 without a body is a failure, whereas acceptedWithoutBody shows that
        // writes accept one.
        QTest::newRow("200 without a body") << QByteArray() << 0 << "Server error 200";
    }

    void listReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // Limited to GET, the method of the list request.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/purchase"), 200, body, QStringLiteral("GET"))));
        const auto r = await(purchases->getPurchases(1, {}, QStringLiteral("All")));
        if (failure.isEmpty()) {
            QVERIFY(r.isSuccess());
            QTEST(int(r.data().size()), "rows");
        } else {
            QVERIFY(r.isFailure());
            QCOMPARE(r.failure().message, failure);
        }
    }

    // Fixes how a refused reply becomes a message and a status. The text comes from message, then
    // title or error, then a plain text body, and last a generic line with the code. Create and
    // update keep a 4xx status; server errors, and the failures of detail, payment and delete,
    // carry none.
    void failureTexts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusSeen"); // -1: none
        QTest::newRow("create 422 title") << "create" << 422 << QByteArray(R"({"title":"Validation failed","status":422})")
                                          << QByteArray() << "Validation failed" << 422;
        // Both texts are present, so this row decides the precedence: message wins over title.
        QTest::newRow("create message before title") << "create" << 400 << QByteArray(R"({"title":"t","message":"m"})")
                                                     << QByteArray() << "m" << 400;
        QTest::newRow("create error key") << "create" << 409 << QByteArray(R"({"error":"Duplicate bill"})")
                                          << QByteArray() << "Duplicate bill" << 409;
        QTest::newRow("create 404 empty") << "create" << 404 << QByteArray() << QByteArray() << "Server error 404" << 404;
        // A title that is not text is ignored, which leaves the generic line.
        QTest::newRow("create object without texts") << "create" << 400 << QByteArray(R"({"title":5})") << QByteArray()
                                                     << "Server error 400" << 400;
        QTest::newRow("update plain text") << "update" << 400 << QByteArray("Bad request body") << QByteArray("text/plain")
                                           << "Bad request body" << 400;
        // The generic text for server errors puts the code in brackets, unlike "Server error 404"
        // above.
        QTest::newRow("create 503") << "create" << 503 << QByteArray() << QByteArray() << "Server error (503)" << -1;
        QTest::newRow("create 500 message") << "create" << 500 << QByteArray(R"({"message":"Database down"})")
                                            << QByteArray() << "Database down" << -1;
        QTest::newRow("detail 404 carries no status") << "detail" << 404 << QByteArray(R"({"message":"Purchase not found"})")
                                                      << QByteArray() << "Purchase not found" << -1;
        QTest::newRow("detail 200 empty") << "detail" << 200 << QByteArray() << QByteArray() << "Server error 200" << -1;
        // A payment answered with 201 counts as refused even though it has a JSON body, while
        // creating a purchase accepts that status.
        QTest::newRow("payment 201 refused") << "payment" << 201 << QByteArray(R"({"id":"p1"})") << QByteArray()
                                             << "Server error 201" << -1;
        QTest::newRow("delete 403") << "delete" << 403 << QByteArray(R"({"message":"Not allowed"})") << QByteArray()
                                    << "Not allowed" << -1;
    }

    void failureTexts()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // No method is given, because the operations under test use different ones.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/purchase"), status, body, {}, contentType)));
        std::optional<Failure> failure;
        // Generic, because the operations return results of different types; just the failure is
        // kept for the common checks at the end.
        const auto keep = [&failure](const auto& r) {
            if (r.isFailure())
                failure = r.failure();
        };
        // The lines sent by create and update have quantity 1 and cost 1 so that they qualify.
        // Otherwise the client would refuse them itself and the injected reply would never be
        // seen. A name that matches no branch ends up in the deletion.
        if (operation == QLatin1String("create"))
            keep(await(purchases->create(submission({line(QStringLiteral("A"), 1, 1)}))));
        else if (operation == QLatin1String("update"))
            keep(await(purchases->updatePurchase(QStringLiteral("p1"), submission({line(QStringLiteral("A"), 1, 1)}))));
        else if (operation == QLatin1String("detail"))
            keep(await(purchases->getPurchaseById(QStringLiteral("p1"))));
        else if (operation == QLatin1String("payment"))
            keep(await(purchases->recordPayment(QStringLiteral("p1"), QStringLiteral("Cash"), {}, 5)));
        else
            keep(await(purchases->deletePurchase(QStringLiteral("p1"), false)));
        QVERIFY(failure);
        QTEST(failure->message, "message");
        // An absent status is turned into -1 to match the column.
        QTEST(failure->statusCode.value_or(-1), "statusSeen");
    }

    // A write that the server accepts without a body still succeeds, and the result is built from
    // what the client knows. A creation has no id or number to show; an update keeps the given id
    // and the supplier of the submission.
    void acceptedWithoutBody()
    {
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/purchase"), 201)));
        const auto created = await(purchases->create(submission({line(QStringLiteral("A"), 1, 1)})));
        QVERIFY(created.isSuccess());
        QCOMPARE(created.data().status, QStringLiteral("Created"));
        QVERIFY(created.data().purchaseNumber.isEmpty() && created.data().id.isEmpty());

        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/purchase"), 200)));
        const auto updated = await(purchases->updatePurchase(QStringLiteral("p9"), submission({line(QStringLiteral("A"), 1, 1)})));
        QVERIFY(updated.isSuccess());
        QCOMPARE(updated.data().status, QStringLiteral("Updated"));
        QCOMPARE(updated.data().id, QStringLiteral("p9"));
        QCOMPARE(updated.data().supplierName, supplier.name);

        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/purchase"), 204)));
        QVERIFY(await(purchases->deletePurchase(QStringLiteral("p9"), true)).isSuccess());
    }

    void pickLists()
    {
        const auto suppliers = await(masterData->getSuppliers());
        const auto manufacturers = await(masterData->getManufacturers());
        const auto categories = await(masterData->getCategories());
        QVERIFY(suppliers.isSuccess() && manufacturers.isSuccess() && categories.isSuccess());
        // Lower bounds rather than exact counts, since newSupplier adds to the same server.
        QVERIFY(suppliers.data().size() >= 3);
        QVERIFY(manufacturers.data().size() >= 6); // a bare list
        QVERIFY(!categories.data().empty());
        QVERIFY(std::is_sorted(manufacturers.data().begin(), manufacturers.data().end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
    }

    // Replies to the supplier request. A count of -1 marks a failure, and the last two columns
    // matter for those rows alone.
    void pickListReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count"); // -1: failure
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusSeen");
        // An object without items reads as an empty list here, not as a malformed reply.
        QTest::newRow("object without items") << 200 << QByteArray("{}") << 0 << "" << -1;
        // The first entry has no name and is still accepted; the id is what a supplier must have,
        // as the next row shows.
        QTest::newRow("items") << 200 << QByteArray(R"({"items":[{"id":"s1"},{"id":"s2","name":"B"}]})") << 2 << "" << -1;
        QTest::newRow("supplier without id") << 200 << QByteArray(R"([{"name":"No id"}])") << -1
                                             << "Failed to load suppliers: id is missing" << -1;
        // The server's own text "x" is not shown: a refused pick list gets a fixed message, but
        // keeps its status.
        QTest::newRow("refused") << 404 << QByteArray(R"({"message":"x"})") << -1 << "Failed to load suppliers" << 404;
        QTest::newRow("200 without body") << 200 << QByteArray() << -1 << "Failed to load suppliers" << 200;
        // A server error gets the generic text and loses its status, as with purchases.
        QTest::newRow("server error") << 502 << QByteArray() << -1 << "Server error (502)" << -1;
    }

    void pickListReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/supplier"), status, body)));
        const auto r = await(masterData->getSuppliers());
        if (count >= 0) {
            QVERIFY(r.isSuccess());
            QCOMPARE(int(r.data().size()), count);
            // Ends the rows that expect success, so the message and status columns are not
            // compared for them.
            return;
        }
        QVERIFY(r.isFailure());
        QTEST(r.failure().message, "message");
        QTEST(r.failure().statusCode.value_or(-1), "statusSeen");
    }

    // Creates a supplier, then goes through three refusals: a duplicate name, a 400 without a text
    // and a 500 with one. The first two keep their status, the last does not.
    void newSupplier()
    {
        SupplierDetails details;
        details.name = QStringLiteral("Zenith Pharma");
        const auto created = await(masterData->createSupplier(details));
        QVERIFY(created.isSuccess());
        QCOMPARE(created.data().name, QStringLiteral("Zenith Pharma"));
        QVERIFY(!created.data().id.isEmpty());
        const auto bodies = server.requestBodies(QStringLiteral("/api/supplier"), QStringLiteral("POST"));
        QCOMPARE(bodies->size(), 1);
        // Compared byte for byte: details left empty are not sent at all, not even as empty
        // strings.
        QCOMPARE(bodies->front(), QByteArray(R"({"name":"Zenith Pharma"})"));

        // The same name in other letters is refused with the server's text and status.
        details.name = QStringLiteral("  zenith PHARMA ");
        // A GST number does not make it another supplier. The name alone, ignoring case and outer
        // spaces, decides that it is a duplicate.
        details.gstNumber = QStringLiteral("27AAAAA0000A1Z5");
        const auto duplicate = await(masterData->createSupplier(details));
        QVERIFY(duplicate.isFailure());
        QCOMPARE(duplicate.failure().message, QStringLiteral("Supplier with this name already exists"));
        QCOMPARE(duplicate.failure().statusCode, std::optional(409));

        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/supplier"), 400)));
        const auto refused = await(masterData->createSupplier(details));
        QCOMPARE(refused.failure().message, QStringLiteral("Failed to create supplier"));
        // Without a text from the server the client uses its own, but the status is still passed
        // on.
        QCOMPARE(refused.failure().statusCode, std::optional(400));

        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/supplier"), 500, R"({"message":"Supplier store offline"})")));
        const auto broken = await(masterData->createSupplier(details));
        QCOMPARE(broken.failure().message, QStringLiteral("Supplier store offline"));
        QVERIFY(!broken.failure().statusCode);
    }
};

// The repositories need an event loop but no windows, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPurchaseRepository)
#include "tst_purchase_repository.moc"
