// The sales-return and debit-note clients against the stand-in server: a return and a debit note made
// and listed, with the stock and the returned quantities following what was chosen; refusals of more
// than is left; the statuses each call accepts and the texts of the others; replies of the wrong shape.

#include "features/returns/services/debit_note_service.h"
#include "features/returns/services/return_service.h"
#include "support/await.h"
#include "support/failure_text.h"
#include "support/signed_in_api.h"
#include "support/signed_in_server.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

// Drives ReturnService and DebitNoteService through one signed-in client against a server started
// once for the whole class. The round trips create documents by raw requests or pick existing
// ones, call the services on them, then check the outcome through the services and, in places,
// through raw server reads that bypass them. The table-driven tests plant a canned reply as a
// server fault and compare the failure that the service makes of it. Stock and notes stay on the
// shared server from test to test, so stock is compared with a reading taken earlier in the same
// test, not with a fixed figure.
class TestReturnService : public QObject {
    Q_OBJECT

    SignedInServer server;
    // Declared after the server and before the two services built on its api, so destruction runs
    // in reverse: services first, then the client, then the server.
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<ReturnService> returns;
    std::unique_ptr<DebitNoteService> debits;

    // Reads the stock straight from the server, not through the services under test. A reply
    // without stockQuantity gives -1, which can't be mistaken for a medicine that is sold out.
    double stockOf(const QString& id)
    {
        return server.send("GET", QStringLiteral("/api/medicine/") + id).json().value("stockQuantity", -1.0);
    }

    // A sale of two medicines: 4 strips of the first (one free), 2 of the second.
    json makeSale(const json& first, const json& second)
    {
        // With GST the first line comes to 4 × 10 + 12 % = 44.80 and the second to 2 × 50 + 5 % =
        // 105. The refund figures in salesReturnRoundTrip follow from the first line's price and
        // rate, so change them together.
        const json body{{"paymentMode", "Cash"},
                        {"items", json::array({json{{"medicineId", first["id"]}, {"medicineName", first["name"]},
                                                    {"quantity", 4}, {"freeQuantity", 1}, {"unitPrice", 10.0},
                                                    {"gstPercent", 12.0}, {"saleUnit", "Strip"}},
                                               json{{"medicineId", second["id"]}, {"medicineName", second["name"]},
                                                    {"quantity", 2}, {"unitPrice", 50.0}, {"gstPercent", 5.0},
                                                    {"saleUnit", "Strip"}}})}};
        const auto reply = server.sendJson("POST", QStringLiteral("/api/invoice"), body);
        return reply.json();
    }

private slots:
    // The order matters: the client is built from the running server, and both services from the
    // client's api. If the server fails to start, QVERIFY2 returns before any of them is made, and
    // Qt Test does not go on to the test functions.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        client = std::make_unique<SignedInApi>(*server);
        returns = std::make_unique<ReturnService>(*client->api);
        debits = std::make_unique<DebitNoteService>(*client->api);
    }
    // Qt Test calls this before each test function and again before each row of a table-driven
    // one.
    void init() { QVERIFY(server->resetControls()); }

    void salesReturnRoundTrip()
    {
        // The sale needs two different medicines, so that returning part of the first leaves
        // another line untouched.
        const json medicines = server.send("GET", QStringLiteral("/api/medicine?pageSize=2")).json()["items"];
        QCOMPARE(medicines.size(), size_t(2));
        const json sale = makeSale(medicines[0], medicines[1]);
        const QString firstId = qs(medicines[0]["id"].get<std::string>());
        // Taken after the sale, so the sold strips are already off and later checks need to add
        // just what came back.
        const double stockAfterSale = stockOf(firstId);

        // The full invoice number must match exactly one sale. The calls that follow take the id
        // from this hit, not the number.
        const auto found = await(returns->searchInvoices(qs(sale["invoiceNumber"].get<std::string>())));
        QVERIFY2(found.isSuccess(), qPrintable(failureText(found)));
        QCOMPARE(found.data().size(), size_t(1));
        const QString invoiceId = found.data()[0].id;

        const auto invoice = await(returns->getInvoiceDetail(invoiceId));
        QVERIFY2(invoice.isSuccess(), qPrintable(failureText(invoice)));
        QCOMPARE(invoice.data().items.size(), size_t(2));
        QCOMPARE(invoice.data().items[0].returnedQuantity, 0.0);

        // Two paid strips and one free one, named by medicine. The spaces around the reason are
        // deliberate: the note must come back with them, which shows that the text isn't trimmed
        // on the way.
        CreateReturnRequest request{invoiceId, QStringLiteral(" Damaged "), {{firstId, 2, 1}}};
        const auto note = await(returns->processReturn(request));
        QVERIFY2(note.isSuccess(), qPrintable(failureText(note)));
        QVERIFY(note.data().creditNoteNumber.startsWith(QLatin1String("CN-")));
        QCOMPARE(note.data().reason, QStringLiteral(" Damaged "));
        QCOMPARE(note.data().refundAmount, 22.4); // 2 of 4 strips at 10 + 12 % GST
        QCOMPARE(note.data().gstRefund, 2.4);
        // Two paid strips of the first line and the whole second line are still with the buyer, so
        // this is a partial return.
        QVERIFY(!note.data().isFullReturn);
        // The free strip goes back on the shelf with the two paid ones, 2 + 1 = 3, though it adds
        // nothing to the refund.
        QCOMPARE(stockOf(firstId), stockAfterSale + 3);

        const auto after = await(returns->getInvoiceDetail(invoiceId));
        // Paid and free strips are counted apart: 2 and 1, not 3 in one figure.
        QCOMPARE(after.data().items[0].returnedQuantity, 2.0);
        QCOMPARE(after.data().items[0].returnedFreeQuantity, 1.0);

        // More than is left is refused with the server's reason, and changes nothing.
        request.items = {{firstId, 3, 0}};
        // Four paid strips were sold and two are back, so two are left and asking for three is one
        // too many. The request keeps its invoice and reason; just the items were replaced.
        const auto refused = await(returns->processReturn(request));
        QCOMPARE(refused.failure().statusCode, 400);
        QVERIFY2(refused.failure().message.startsWith(QLatin1String("Only 2 of")), qPrintable(refused.failure().message));
        QCOMPARE(stockOf(firstId), stockAfterSale + 3);

        // The newest note is expected first on page 1, which is why index 0 must be the one just
        // made, whatever earlier returns the server holds.
        const auto list = await(returns->getReturns(1));
        QVERIFY(list.isSuccess());
        QCOMPARE(list.data()[0].id, note.data().id);
        QCOMPARE(list.data()[0].originalInvoiceNumber, qs(sale["invoiceNumber"].get<std::string>()));

        // Read as raw JSON, so the check covers what the server stored and not how the service
        // parses it.
        const auto detail = server.send("GET", QStringLiteral("/api/return/") + note.data().id).json();
        QVERIFY(detail["originalInvoice"]["id"] == json(ss(invoiceId)));
        QVERIFY(detail["items"][0]["quantityReturned"] == json(2.0));
    }

    // Each row gives the status and body to answer with, then the message and status code the
    // failure must carry. The rows are written for returns; the test reuses them for debit notes.
    void returnReplyTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode"); // -1: none
        // The body has an id and a number, yet a 200 must still be a failure with the fallback
        // text.
        QTest::newRow("200 is no credit note") << 200 << QByteArray(R"({"id":"x","creditNoteNumber":"CN-9"})")
                                               << "Failed to process return" << 200;
        QTest::newRow("400 with a message") << 400 << QByteArray(R"({"message":"Too many"})") << "Too many" << 400;
        QTest::newRow("400 without one") << 400 << QByteArray(R"({"error":1})") << "Failed to process return" << 400;
        QTest::newRow("201 without a body") << 201 << QByteArray("null") << "Failed to process return" << 201;
        // The server's message is passed on as with a 400, but here the failure is expected to
        // carry no status code.
        QTest::newRow("500 with a message") << 500 << QByteArray(R"({"message":"Stock locked"})") << "Stock locked" << -1;
    }
    void returnReplyTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, statusCode);
        // The canned answer is bound to POST on this path, so the invoice "x" and medicine "m" in
        // the request don't have to exist.
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/return"), status, body, QStringLiteral("POST"))));
        const auto reply = await(returns->processReturn({QStringLiteral("x"), QString(), {{QStringLiteral("m"), 1, 0}}}));
        QVERIFY(reply.isFailure());
        QCOMPARE(reply.failure().message, message);
        // The status code is optional. An absent one becomes -1 to match the table.
        QCOMPARE(reply.failure().statusCode.value_or(-1), statusCode);

        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/debitnote"), status, body, QStringLiteral("POST"))));
        const auto debit = await(debits->processDebitNote({QStringLiteral("x"), QString(), {}}));
        // The fallback text is the one difference between the two services, so it is swapped for
        // the debit-note wording; a message sent by the server must come through unchanged.
        QCOMPARE(debit.failure().message, message == QLatin1String("Failed to process return")
                                              ? QStringLiteral("Failed to process debit note") : message);
    }

    // All rows are answered with status 200, so each failure comes from reading the body. The
    // expected text is the call's own prefix followed by what was wrong; a null body gives the
    // prefix alone.
    void readingFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("search without items") << "/api/invoice" << QByteArray(R"({"data":[]})") << "Search failed: items is missing";
        QTest::newRow("a line number as text") << "/api/invoice/abc" << QByteArray(R"({"id":"abc","items":[{"quantity":"2"}]})")
                                               << "Failed to load invoice: quantity is not a number";
        QTest::newRow("history not a list") << "/api/return" << QByteArray(R"({"items":[]})") << "Failed to load returns: credit notes is not a list";
        QTest::newRow("empty history body") << "/api/debitnote" << QByteArray("null") << "Failed to load debit notes";
    }
    void readingFailures()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QVERIFY(server->addFault(ServerFault::answer(path, 200, body, QStringLiteral("GET"))));
        QString got;
        // The path chooses the call to make. The search path is compared whole and the detail path
        // by its prefix with the trailing slash, so the two can't be confused. A new row with
        // another path would fall through to the debit-note list.
        if (path == QLatin1String("/api/invoice"))
            got = failureText(await(returns->searchInvoices(QStringLiteral("x"))));
        else if (path.startsWith(QLatin1String("/api/invoice/")))
            got = failureText(await(returns->getInvoiceDetail(QStringLiteral("abc"))));
        else if (path == QLatin1String("/api/return"))
            got = failureText(await(returns->getReturns(1)));
        else
            got = failureText(await(debits->getDebitNotes(2)));
        QCOMPARE(got, message);
    }

    void debitNoteRoundTrip()
    {
        const auto found = await(debits->searchPurchases(QStringLiteral("PUR")));
        QVERIFY2(found.isSuccess(), qPrintable(failureText(found)));
        QVERIFY(!found.data().empty());
        // The purchase of two lines.
        QString purchaseId;
        // The search hits are checked one by one against the full purchase, because the number of
        // lines is read from there. With several matches the last one is used.
        for (const PurchaseSearchItem& p : found.data())
            if (server.send("GET", QStringLiteral("/api/purchase/") + p.id).json()["items"].size() == 2)
                purchaseId = p.id;
        QVERIFY(!purchaseId.isEmpty());
        const auto purchase = await(debits->getPurchaseDetail(purchaseId));
        QVERIFY2(purchase.isSuccess(), qPrintable(failureText(purchase)));
        // A copy made before anything is returned; its line id and unit cost serve the checks
        // below.
        const PurchaseItemDetail first = purchase.data().items[0];
        QVERIFY(!first.id.isEmpty());

        // One strip of the first line by its line id, then everything left (items empty).
        CreateDebitNoteRequest one{purchaseId, QStringLiteral("Damaged Stock"), {{first.id, kZeroUuid, 1, 0}}};
        const auto partial = await(debits->processDebitNote(one));
        QVERIFY2(partial.isSuccess(), qPrintable(failureText(partial)));
        QVERIFY(!partial.data().isFullReturn);
        QCOMPARE(*partial.data().reason, QStringLiteral("Damaged Stock"));
        // One strip without GST would cost exactly unitCost, so a larger amount shows that tax was
        // added. This needs a first line with a GST rate above zero.
        QVERIFY(partial.data().debitAmount > first.unitCost); // cost with GST

        const auto all = await(debits->processDebitNote({purchaseId, QStringLiteral("Other"), {}}));
        QVERIFY2(all.isSuccess(), qPrintable(failureText(all)));
        // This note holds one strip less than was bought, since that strip went on the first note.
        // It must still count as a full return: the flag goes by nothing being left, not by the
        // size of the note.
        QVERIFY(all.data().isFullReturn);
        const auto spent = await(debits->getPurchaseDetail(purchaseId));
        for (const PurchaseItemDetail& line : spent.data().items)
            QCOMPARE(line.returnedQuantity, line.quantity);

        // Empty items mean "everything left", and with nothing left the server must refuse instead
        // of making an empty note.
        const auto again = await(debits->processDebitNote({purchaseId, QStringLiteral("Other"), {}}));
        QCOMPARE(again.failure().statusCode, 400);
        QCOMPARE(again.failure().message, QStringLiteral("This purchase has already been fully returned"));

        const auto list = await(debits->getDebitNotes(1));
        QVERIFY(list.isSuccess());
        // Two notes were made for this purchase; the later one has to be on top.
        QCOMPARE(list.data()[0].id, all.data().id);
        const json detail = server.send("GET", QStringLiteral("/api/debitnote/") + all.data().id).json();
        QVERIFY(detail["originalPurchase"].is_object());
        // The request named no items, but the stored note must have both purchase lines written
        // out.
        QCOMPARE(detail["items"].size(), size_t(2));
    }

    // A medicine on two lines of one document (two batches), asked for by the medicine alone: once the
    // first line is all returned, the next return comes off the second, for a sale and a purchase alike;
    // more than the second line has left is refused with what that line has.
    void aMedicineOnTwoLinesComesOffTheLineWithEnoughLeft()
    {
        const json medicine = server.send("GET", QStringLiteral("/api/medicine?pageSize=1")).json()["items"][0];
        const QString medicineId = qs(medicine["id"].get<std::string>());
        // Carries the fields of a sale line and of a purchase line together, so one builder serves
        // both documents. The two lines of a document differ in batch and quantity alone.
        const auto line = [&](double quantity, const char* batch) {
            return json{{"medicineId", medicine["id"]}, {"medicineName", medicine["name"]}, {"itemName", medicine["name"]},
                        {"batchNumber", batch}, {"quantity", quantity}, {"unitPrice", 10.0}, {"unitCost", 10.0},
                        {"gstPercent", 12.0}, {"saleUnit", "Strip"}};
        };

        const auto sale = server.sendJson("POST", QStringLiteral("/api/invoice"),
                                          json{{"paymentMode", "Cash"}, {"items", json::array({line(1, "TW-1"), line(2, "TW-2")})}});
        // The raw reply is the failure text, so a refused sale shows the server's answer.
        QVERIFY2(sale.json()["id"].is_string(), sale.body.constData());
        const QString invoiceId = qs(sale.json()["id"].get<std::string>());
        // One strip uses up TW-1, then two must come off TW-2. Had the first strip come off TW-2,
        // each line would have one left and neither could cover the second return.
        for (double quantity : {1.0, 2.0}) {
            const auto note = await(returns->processReturn({invoiceId, QStringLiteral("Damaged"), {{medicineId, quantity, 0}}}));
            QVERIFY2(note.isSuccess(), qPrintable(failureText(note)));
        }
        const auto sold = await(returns->getInvoiceDetail(invoiceId));
        QCOMPARE(sold.data().items[1].returnedQuantity, 2.0);

        const json supplier = server.send("GET", QStringLiteral("/api/supplier?pageSize=1")).json()["items"][0];
        // Three strips on the second line this time, one more than the loop below sends back, so
        // something is left for the refusal at the end.
        const auto bought = server.sendJson("POST", QStringLiteral("/api/purchase"),
                                            json{{"supplierId", supplier["id"]}, {"documentType", "Final Bill"}, {"paymentMode", "Cash"},
                                                 {"purchaseDate", ss(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))},
                                                 {"items", json::array({line(1, "TW-1"), line(3, "TW-2")})}});
        QVERIFY2(bought.json()["id"].is_string(), bought.body.constData());
        const QString purchaseId = qs(bought.json()["id"].get<std::string>());
        // The line id is left empty, so the server has just the medicine to go by and must choose
        // the line itself.
        const auto sendBack = [&](double quantity) {
            return await(debits->processDebitNote({purchaseId, QStringLiteral("Damaged Stock"), {{QString(), medicineId, quantity, 0}}}));
        };
        for (double quantity : {1.0, 2.0}) {
            const auto note = sendBack(quantity);
            QVERIFY2(note.isSuccess(), qPrintable(failureText(note)));
        }
        const auto purchase = await(debits->getPurchaseDetail(purchaseId));
        // Checked line by line, as a total of 3 would not show which line the strips came off.
        QCOMPARE(purchase.data().items[0].returnedQuantity, 1.0);
        QCOMPARE(purchase.data().items[1].returnedQuantity, 2.0);
        // TW-2 has 3 − 2 = 1 strip left and TW-1 none, so two are refused and the message names
        // the one.
        const auto refused = sendBack(2);
        QCOMPARE(refused.failure().statusCode, 400);
        QVERIFY2(refused.failure().message.startsWith(QLatin1String("Only 1 of")), qPrintable(refused.failure().message));
    }
};

// A QCoreApplication is enough, as no widgets are shown here. The moc output is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestReturnService)
#include "tst_return_service.moc"
