// The pharmacy's documents hold only their own members: sales and their lines (new, edited, paid later,
// renumbered), purchases and their lines and payments, sales returns, debit notes, stock adjustments,
// outgoing challans, incoming challans as they are edited and reconciled, and a prescription's upload.
// A megabyte the document does not have, at the top or inside a line, is dropped (never stored, never
// sent with a list), a text past what its form takes is refused with 400 naming it and changes nothing,
// edits with megabytes of unknown members leave a record its size, and what the server works out on a
// sale or a bill (totals, dues, receipts, returned quantities) never comes from a request.

#include "support/json_fields.h"
#include "support/signed_in_server.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <string>

using kelvora::testing::number;
using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using kelvora::testing::text;
using json = nlohmann::ordered_json;

namespace {

// A member no document has, holding about a megabyte: what a hostile client adds to a body.
constexpr const char* kJunk = "scribble";
const std::string& megabyte()
{
    static const std::string text(1'000'000, 'j');
    return text;
}

std::string nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

// A request of a test case: where it goes, its body, where the record it makes or changes is read back
// ("{id}" and "{purchaseId}" stand for those of the reply), and the list the record shows in.
struct Call {
    QByteArray method;
    QString path;
    json body;
    QStringList storedPaths;
    QString listPath;
};

QString withIds(QString path, const json& reply)
{
    if (reply.is_object()) {
        path.replace(QStringLiteral("{id}"), QString::fromStdString(text(reply, "id")));
        path.replace(QStringLiteral("{purchaseId}"), QString::fromStdString(text(reply, "purchaseId")));
    }
    return path;
}

bool succeeded(int status)
{
    return status == 200 || status == 201;
}

} // namespace

class ServerDocumentBounds : public QObject {
    Q_OBJECT

    SignedInServer server;
    std::string supplierId;
    std::string medicineId; // a batch of the test's own medicine, with stock to sell and send back
    int made = 0;           // documents made so far: their numbers and names stay apart

    QString id(const json& doc) const { return QString::fromStdString(text(doc, "id")); }

    json saleBody(const char* mode = "Cash")
    {
        return json{{"paymentMode", mode},
                    {"items", json::array({json{{"medicineId", medicineId}, {"medicineName", "Bounds Tablet"},
                                                {"batchNumber", "BT1"}, {"quantity", 5}, {"unitPrice", 20.0},
                                                {"gstPercent", 12.0}, {"saleUnit", "Strip"}}})}};
    }

    json purchaseBody(const char* documentType = "Final Bill")
    {
        return json{{"documentType", documentType},
                    {"supplierId", supplierId},
                    {"invoiceReference", "SB-" + std::to_string(++made)},
                    {"purchaseDate", nowIso()},
                    {"paymentMode", "Credit"},
                    {"amountPaid", 0.0},
                    {"notes", ""},
                    {"items", json::array({json{{"medicineId", medicineId}, {"itemName", "Bounds Tablet"},
                                                {"batchNumber", "BT1"}, {"quantity", 10.0}, {"unitCost", 10.0},
                                                {"gstPercent", 12.0}, {"unit", "Strip"}}})}};
    }

    json outgoingChallanBody()
    {
        return json{{"recipientName", "Branch " + std::to_string(++made)},
                    {"notes", ""},
                    {"items", json::array({json{{"medicineId", medicineId}, {"medicineName", "Bounds Tablet"},
                                                {"quantity", 2.0}, {"unitPrice", 20.0}, {"gstPercent", 12.0}}})}};
    }

    json incomingChallanBody()
    {
        return json{{"supplierName", "Bounds Supplier"},
                    {"notes", ""},
                    {"items", json::array({json{{"medicineId", medicineId}, {"medicineName", "Bounds Tablet"},
                                                {"batchNo", "BT1"}, {"quantity", 4.0}, {"rate", 10.0},
                                                {"gstPct", 12.0}}})}};
    }

    json reconciliationBody()
    {
        return json{{"billNumber", "BILL-" + std::to_string(++made)},
                    {"billTotal", 112.0},
                    {"billDate", nowIso()},
                    {"items", json::array({json{{"itemName", "Bounds Tablet"}, {"quantity", 10.0}, {"unitCost", 10.0},
                                                {"gstPercent", 12.0}, {"batchNumber", "BT1"}}})}};
    }

    json sale(const char* mode = "Cash") { return server.ok("POST", "/api/invoice", saleBody(mode)); }
    json purchase() { return server.ok("POST", "/api/purchase", purchaseBody()); }

    // A pending incoming challan: a purchase saved as a delivery challan.
    QString incomingChallan()
    {
        const json saved = server.ok("POST", "/api/purchase", purchaseBody("Delivery Challan"));
        for (const json& row : server.ok("GET", "/api/challan/incoming"))
            if (text(row, "challanNumber") == text(saved, "purchaseNumber"))
                return id(row);
        return {};
    }

    // The request of a document, with the records it needs made first.
    Call call(const QString& document)
    {
        if (document == QLatin1String("sale"))
            return {"POST", "/api/invoice", saleBody(), {"/api/invoice/{id}"}, "/api/invoice"};
        if (document == QLatin1String("edited sale")) {
            const QString path = "/api/invoice/" + id(sale());
            return {"PUT", path, saleBody(), {path}, "/api/invoice"};
        }
        if (document == QLatin1String("sale payment")) {
            const QString path = "/api/invoice/" + id(sale("Credit"));
            return {"PUT", path + "/mark-paid", json{{"amount", 1.0}, {"paymentMode", "Cash"}}, {path}, "/api/invoice"};
        }
        if (document == QLatin1String("sale number")) {
            const QString path = "/api/invoice/" + id(sale());
            return {"PATCH", path + "/invoice-number", json{{"invoiceNumber", "BND/" + std::to_string(++made)}}, {path},
                    "/api/invoice"};
        }
        if (document == QLatin1String("purchase"))
            return {"POST", "/api/purchase", purchaseBody(), {"/api/purchase/{id}"}, "/api/purchase"};
        if (document == QLatin1String("edited purchase")) {
            const QString path = "/api/purchase/" + id(purchase());
            return {"PUT", path, purchaseBody(), {path}, "/api/purchase"};
        }
        if (document == QLatin1String("purchase payment")) {
            const QString path = "/api/purchase/" + id(purchase());
            return {"POST", path + "/payment",
                    json{{"amount", 1.0}, {"paymentMode", "Cash"}, {"paymentDate", nowIso()}, {"notes", ""}}, {path},
                    "/api/purchase"};
        }
        if (document == QLatin1String("sales return")) {
            const json body{{"originalInvoiceId", text(sale(), "id")},
                            {"reason", "Damaged strip"},
                            {"items", json::array({json{{"medicineId", medicineId}, {"quantityToReturn", 1.0}}})}};
            return {"POST", "/api/return", body, {"/api/return/{id}"}, "/api/return"};
        }
        if (document == QLatin1String("debit note")) {
            const json bought = server.ok("GET", "/api/purchase/" + id(purchase()));
            const json body{{"originalPurchaseId", text(bought, "id")},
                            {"reason", "Damaged Stock"},
                            {"items", json::array({json{{"purchaseItemId", text(bought["items"][0], "id")},
                                                        {"quantityToReturn", 1.0}}})}};
            return {"POST", "/api/debitnote", body, {"/api/debitnote/{id}"}, "/api/debitnote"};
        }
        if (document == QLatin1String("stock adjustment"))
            return {"POST", "/api/stockadjustment",
                    json{{"medicineId", medicineId}, {"type", 0}, {"quantity", 1.0}, {"reason", "Counted"},
                         {"referenceNumber", "ADJ-1"}},
                    {},
                    "/api/stockadjustment"};
        if (document == QLatin1String("outgoing challan"))
            return {"POST", "/api/challan", outgoingChallanBody(), {"/api/challan/{id}"}, "/api/challan"};
        if (document == QLatin1String("edited outgoing challan")) {
            const QString path = "/api/challan/" + id(server.ok("POST", "/api/challan", outgoingChallanBody()));
            return {"PUT", path, outgoingChallanBody(), {path}, "/api/challan"};
        }
        if (document == QLatin1String("edited incoming challan")) {
            const QString path = "/api/challan/incoming/" + incomingChallan();
            return {"PUT", path, incomingChallanBody(), {path}, "/api/challan/incoming"};
        }
        if (document == QLatin1String("reconciliation")) {
            const QString path = "/api/challan/incoming/" + incomingChallan();
            return {"POST", path + "/reconcile", reconciliationBody(), {path, "/api/purchase/{purchaseId}"},
                    "/api/challan/incoming"};
        }
        return {};
    }

    // The document of `path` in the body: a member at the top, or "items[0].member" of its first line.
    static json& at(json& body, const QString& path)
    {
        if (path.startsWith(QLatin1String("items[0].")))
            return body["items"][0][path.mid(9).toStdString()];
        return body[path.toStdString()];
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the test controls, as the stand-in runs for a user: the demo store's 120 sales fill the
        // first invoice page as they did when it was measured.
        TestServer::Options options;
        options.testControls = false;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        const json suppliers = server.ok("GET", "/api/supplier?page=1&pageSize=1");
        QVERIFY(!suppliers["items"].empty());
        supplierId = text(suppliers["items"][0], "id");
        // The test's medicine: a typed line of a bill makes its batch, with stock for the cases below.
        json first = purchaseBody();
        first["items"][0].erase("medicineId");
        first["items"][0]["quantity"] = 1000.0;
        QVERIFY(!server.ok("POST", "/api/purchase", first).is_null());
        const json batches = server.ok("GET", "/api/medicine?pageSize=50&search=Bounds%20Tablet");
        for (const json& m : batches.value("items", json::array()))
            if (text(m, "batchNumber") == "BT1")
                medicineId = text(m, "id");
        QVERIFY(!medicineId.empty());
    }

    // Four sales with a megabyte each (two made, two edited; at the top and inside a line): the first page
    // of the invoice list stays the size it was. (Two such sales once took it from 109 KB to 2.2 MB.)
    void theInvoicePageStaysSmall()
    {
        const auto page = [this] { return server.send("GET", "/api/invoice?page=1&pageSize=50").body; };
        const QByteArray before = page();
        QVERIFY(before.size() > 50'000); // the demo store's sales
        for (const bool edited : {false, true}) {
            for (const bool inLine : {false, true}) {
                Call sent = call(edited ? "edited sale" : "sale");
                (inLine ? sent.body["items"][0] : sent.body)[kJunk] = megabyte();
                QCOMPARE(server.sendJson(sent.method, sent.path, sent.body).status, edited ? 200 : 201);
            }
        }
        const QByteArray after = page();
        qInfo("the first invoice page: %lld bytes before, %lld after four sales with a megabyte each",
              qint64(before.size()), qint64(after.size()));
        QVERIFY(!after.contains(kJunk));
        QVERIFY2(after.size() < before.size() + 20'000, QByteArray::number(after.size()).constData());
    }

    // A megabyte the document does not have, at the top of the body or in its first line, is dropped:
    // the request is taken as without it, and the member is neither stored, sent back, nor listed.
    void unknownMembersAreDropped_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("inLine");
        const struct {
            const char* document;
            bool hasLines;
        } documents[] = {{"sale", true},
                         {"edited sale", true},
                         {"sale payment", false},
                         {"sale number", false},
                         {"purchase", true},
                         {"edited purchase", true},
                         {"purchase payment", false},
                         {"sales return", true},
                         {"debit note", true},
                         {"stock adjustment", false},
                         {"outgoing challan", true},
                         {"edited outgoing challan", true},
                         {"edited incoming challan", true},
                         {"reconciliation", true}};
        for (const auto& d : documents) {
            QTest::addRow("%s, at the top", d.document) << d.document << false;
            if (d.hasLines)
                QTest::addRow("%s, in a line", d.document) << d.document << true;
        }
    }

    void unknownMembersAreDropped()
    {
        QFETCH(QString, document);
        QFETCH(bool, inLine);
        Call sent = call(document);
        QVERIFY(!sent.path.isEmpty());
        const qsizetype listBefore = server.send("GET", sent.listPath).body.size();
        (inLine ? sent.body["items"][0] : sent.body)[kJunk] = megabyte();
        const auto answer = server.sendJson(sent.method, sent.path, sent.body);
        QVERIFY2(succeeded(answer.status), answer.body.left(300).constData());
        const auto list = server.send("GET", sent.listPath);
        QCOMPARE(list.status, 200);
        qInfo("%s: %lld bytes before, %lld after", qPrintable(sent.listPath), qint64(listBefore), qint64(list.body.size()));
        QVERIFY(!answer.body.contains(kJunk));
        for (const QString& path : sent.storedPaths) {
            const auto stored = server.send("GET", withIds(path, answer.json()));
            QCOMPARE(stored.status, 200);
            QVERIFY2(!stored.body.contains(kJunk), qPrintable(path));
            QVERIFY2(stored.body.size() < 20'000, QByteArray::number(stored.body.size()).constData());
        }
        QVERIFY(!list.body.contains(kJunk));
        QVERIFY2(list.body.size() < listBefore + 20'000, QByteArray::number(list.body.size()).constData());
    }

    // A text of a document past what its form takes is refused with 400 naming it, and nothing is stored
    // or changed: the list (and an edited record) as before. At the limit the same request is taken.
    void textsPastTheirLimitsAreRefused_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("limit");
        QTest::newRow("a purchase's notes") << "purchase" << "notes" << 32767;
        QTest::newRow("an edited purchase's notes") << "edited purchase" << "notes" << 32767;
        QTest::newRow("a purchase line's batch") << "purchase" << "items[0].batchNumber" << 32767;
        QTest::newRow("a bill payment's notes") << "purchase payment" << "notes" << 32767;
        QTest::newRow("a sales return's reason") << "sales return" << "reason" << 32767;
        QTest::newRow("a debit note's reason") << "debit note" << "reason" << 32767;
        QTest::newRow("a stock adjustment's reason") << "stock adjustment" << "reason" << 32767;
        QTest::newRow("a stock adjustment's reference") << "stock adjustment" << "referenceNumber" << 32767;
        QTest::newRow("an outgoing challan's notes") << "outgoing challan" << "notes" << 32767;
        QTest::newRow("an outgoing challan line's name") << "outgoing challan" << "items[0].medicineName" << 32767;
        QTest::newRow("an edited outgoing challan's recipient") << "edited outgoing challan" << "recipientName" << 32767;
        QTest::newRow("an incoming challan's notes") << "edited incoming challan" << "notes" << 32767;
        QTest::newRow("an incoming challan line's batch") << "edited incoming challan" << "items[0].batchNo" << 32767;
        QTest::newRow("a reconciled bill's number") << "reconciliation" << "billNumber" << 32767;
        QTest::newRow("a sale line's batch") << "sale" << "items[0].batchNumber" << 32767;
        QTest::newRow("an edited sale's number") << "edited sale" << "invoiceNumber" << 32767;
        QTest::newRow("a sale's customer") << "sale" << "customerId" << 100;
    }

    void textsPastTheirLimitsAreRefused()
    {
        QFETCH(QString, document);
        QFETCH(QString, member);
        QFETCH(int, limit);
        Call sent = call(document);
        QVERIFY(!sent.path.isEmpty());
        const QByteArray listBefore = server.send("GET", sent.listPath).body;
        const QByteArray edited = sent.method == "POST" ? QByteArray() : server.send("GET", sent.storedPaths.value(0)).body;
        at(sent.body, member) = std::string(size_t(limit) + 1, 'x');
        const auto refused = server.sendJson(sent.method, sent.path, sent.body);
        QCOMPARE(refused.status, 400);
        QCOMPARE(QString::fromStdString(refused.json().value("message", "")),
                 QStringLiteral("%1 must be at most %L2 characters").arg(member).arg(limit));
        QCOMPARE(server.send("GET", sent.listPath).body, listBefore);
        if (!edited.isEmpty())
            QCOMPARE(server.send("GET", sent.storedPaths.value(0)).body, edited);
        at(sent.body, member) = std::string(size_t(limit), 'y');
        const auto taken = server.sendJson(sent.method, sent.path, sent.body);
        QVERIFY2(succeeded(taken.status), taken.body.left(300).constData());
    }

    // Three edits, each with a megabyte of members the document does not have (half at the top, half in
    // its line), leave the stored record the size the first plain edit left it.
    void editsDoNotGrowARecord_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("a sale") << "edited sale";
        QTest::newRow("a purchase") << "edited purchase";
        QTest::newRow("an outgoing challan") << "edited outgoing challan";
        QTest::newRow("an incoming challan") << "edited incoming challan";
    }

    void editsDoNotGrowARecord()
    {
        QFETCH(QString, document);
        const Call sent = call(document);
        QVERIFY(!sent.path.isEmpty());
        QVERIFY(succeeded(server.sendJson(sent.method, sent.path, sent.body).status));
        const qsizetype first = server.send("GET", sent.storedPaths.value(0)).body.size();
        for (int edit = 0; edit < 3; ++edit) {
            json body = sent.body;
            body[std::string(kJunk) + std::to_string(edit)] = megabyte().substr(0, 500'000);
            body["items"][0][std::string(kJunk) + std::to_string(edit)] = megabyte().substr(0, 500'000);
            const auto answer = server.sendJson(sent.method, sent.path, body);
            QVERIFY2(succeeded(answer.status), answer.body.left(300).constData());
        }
        const qsizetype after = server.send("GET", sent.storedPaths.value(0)).body.size();
        qInfo("%s: %lld bytes after one edit, %lld after three more with a megabyte each", qPrintable(document),
              qint64(first), qint64(after));
        QVERIFY2(after < first + 200, QByteArray::number(after).constData());
    }

    // A line sent with returned quantities as if all of it had come back keeps none of them: the server
    // counts what returns and debit notes take, so one unit can still be sent back.
    void returnedQuantitiesNeverComeFromABody_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("a sale's line") << "sale";
        QTest::newRow("a bill's line") << "purchase";
    }

    void returnedQuantitiesNeverComeFromABody()
    {
        QFETCH(QString, document);
        const bool sold = document == QLatin1String("sale");
        json body = sold ? saleBody() : purchaseBody();
        json& line = body["items"][0];
        line["returnedQuantity"] = line["quantity"];
        line["returnedFreeQuantity"] = 0.0;
        const json madeDoc = server.ok("POST", sold ? "/api/invoice" : "/api/purchase", body);
        QVERIFY(!madeDoc.is_null());
        if (sold) {
            const json back{{"originalInvoiceId", text(madeDoc, "id")},
                            {"items", json::array({json{{"medicineId", medicineId}, {"quantityToReturn", 1.0}}})}};
            QVERIFY(!server.ok("POST", "/api/return", back).is_null());
        } else {
            const json bought = server.ok("GET", "/api/purchase/" + id(madeDoc));
            QVERIFY(!bought["items"][0].contains("returnedQuantity"));
            const json back{{"originalPurchaseId", text(bought, "id")},
                            {"items", json::array({json{{"purchaseItemId", text(bought["items"][0], "id")},
                                                        {"quantityToReturn", 1.0}}})}};
            QVERIFY(!server.ok("POST", "/api/debitnote", back).is_null());
        }
    }

    // An edit sent with the sale as it was read, its figures changed (dues settled, receipts and returns
    // made up, a line's total and returned quantity), keeps the server's own: the payment received after
    // the sale stays the one receipt it was, and the sale owes what its lines come to less that payment.
    void aSalesFiguresNeverComeFromABody()
    {
        const json made = sale("Credit");
        QVERIFY(!made.is_null());
        const QString path = "/api/invoice/" + id(made);
        QVERIFY(!server.ok("PUT", path + "/mark-paid", json{{"amount", 10.0}, {"paymentMode", "Cash"}}).is_null());
        json echoed = server.ok("GET", path);
        const double total = number(echoed, "totalAmount");
        QCOMPARE(total, 112.0);
        echoed["receivedAfterSale"] = 1000.0;
        echoed["receiptCount"] = 7;
        echoed["returnedAmount"] = 50.0;
        echoed["isFullyReturned"] = true;
        echoed["amountRemaining"] = 0.0;
        echoed["isPaid"] = true;
        echoed["totalAmount"] = 1.0;
        echoed["items"][0]["totalPrice"] = 1.0;
        echoed["items"][0]["returnedQuantity"] = 5.0;
        const json stored = server.ok("PUT", path, echoed);
        QVERIFY(!stored.is_null());
        QCOMPARE(number(stored, "receivedAfterSale"), 10.0);
        QCOMPARE(number(stored, "receiptCount"), 1.0);
        QCOMPARE(number(stored, "returnedAmount"), 0.0);
        QCOMPARE(stored.value("isFullyReturned", false), false);
        QCOMPARE(number(stored, "totalAmount"), total);
        QCOMPARE(number(stored, "amountRemaining"), total - 10.0);
        QCOMPARE(number(stored["items"][0], "totalPrice"), total);
        QCOMPARE(number(server.ok("GET", path)["items"][0], "returnedQuantity"), 0.0);
    }

    // The upload's stored texts (the customer, the doctor's name, the notes, the source) are held to what
    // their fields take: past it, 400 naming the part and nothing stored; at it, the upload is stored.
    void prescriptionTextsHaveTheirLimits_data()
    {
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<int>("limit");
        QTest::newRow("the doctor's name") << QByteArray("doctorName") << 32767;
        QTest::newRow("the notes") << QByteArray("notes") << 32767;
        QTest::newRow("the source") << QByteArray("source") << 32767;
        QTest::newRow("the customer") << QByteArray("customerId") << 100;
    }

    void prescriptionTextsHaveTheirLimits()
    {
        QFETCH(QByteArray, part);
        QFETCH(int, limit);
        const QByteArray listBefore = server.send("GET", "/api/prescription?pageSize=500").body;
        const auto refused = upload(part, QByteArray(limit + 1, 'x'));
        QCOMPARE(refused.first, 400);
        QCOMPARE(QString::fromStdString(json::parse(refused.second.toStdString(), nullptr, false).value("message", "")),
                 QStringLiteral("%1 must be at most %L2 characters").arg(QString::fromLatin1(part)).arg(limit));
        QCOMPARE(server.send("GET", "/api/prescription?pageSize=500").body, listBefore);
        const auto taken = upload(part, QByteArray(limit, 'y'));
        QCOMPARE(taken.first, 201);
        const json stored = server.ok("GET", "/api/prescription/" +
                                                 QString::fromStdString(text(json::parse(taken.second.toStdString()), "id")));
        QCOMPARE(text(stored, part.constData()).size(), size_t(limit));
    }

    // The inventory's bulk delete takes the list of ids it sends, and nothing else.
    void bulkDeleteTakesAListOfIds()
    {
        json m{{"name", "Bounds Delete"}, {"batchNumber", "BD1"}, {"mrpPrice", 10.0}};
        const std::string gone = text(server.ok("POST", "/api/medicine", m), "id");
        QVERIFY(!gone.empty());
        QCOMPARE(server.sendJson("POST", "/api/medicine/bulk-delete", json{{"ids", json::array({gone})}}).status, 400);
        QCOMPARE(server.sendJson("POST", "/api/medicine/bulk-delete", json::array({std::string(101, 'x')})).status, 400);
        QCOMPARE(server.ok("POST", "/api/medicine/bulk-delete", json::array({gone}), 200).value("deleted", 0), 1);
        QCOMPARE(server.send("GET", "/api/medicine/" + QString::fromStdString(gone)).status, 404);
    }

private:
    // A prescription's upload of a small image with the customer, the doctor and notes, `part` holding
    // `value`: the status and the body of the answer.
    std::pair<int, QByteArray> upload(const QByteArray& part, const QByteArray& value)
    {
        QList<QPair<QByteArray, QByteArray>> fields{{"customerId", ""}, {"doctorName", "Dr Rao"}, {"notes", "Twice a day"}};
        bool given = false;
        for (auto& field : fields)
            if (field.first == part) {
                field.second = value;
                given = true;
            }
        if (!given)
            fields.append({part, value});
        const QByteArray boundary = "----kelvoraBounds";
        QByteArray body;
        for (const auto& [name, content] : fields)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + content + "\r\n";
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"rx.png\"\r\n"
                "Content-Type: image/png\r\n\r\n" + QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0')
                + "\r\n--" + boundary + "--\r\n";
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        if (!socket.waitForConnected(5000))
            return {0, {}};
        socket.write("POST /api/prescription/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                     "Authorization: Bearer " + server.token().toLatin1()
                     + "\r\nContent-Type: multipart/form-data; boundary=" + boundary
                     + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray data;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable())) {
            socket.waitForReadyRead(100);
            data += socket.readAll();
        }
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return {0, {}};
        return {data.left(end).split(' ').value(1).toInt(), data.mid(end + 4)};
    }
};

QTEST_GUILESS_MAIN(ServerDocumentBounds)
#include "tst_server_document_bounds.moc"
