// The stand-in moves stock by exactly what each document says, as a tenant's server does. A sale billed
// past its batch's stock (the counter allowed to bill out of stock, or billing from a copy of the stock
// older than a write-off) takes all of it and leaves the stock below 0; its stock movement and its
// voucher say the same quantity, and a return gives back exactly what it returns. Every other document
// that moves stock is held to the same rule: the stock moves by the document's quantity and one new
// stock movement records it, from the stock before it to the stock after. A document the server refuses
// for want of stock moves nothing.

#include "support/json_fields.h"
#include "support/signed_in_server.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

#include <cmath>
#include <map>
#include <set>
#include <vector>

using kelvora::testing::SignedInServer;
using json = nlohmann::ordered_json;
using kelvora::testing::number;
using kelvora::testing::paise;
using kelvora::testing::qtext;
using kelvora::testing::text;

namespace {

QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// A unit of every batch here: 10 before GST, 11.20 with its 12 %.
constexpr double kUnitPrice = 10.0;
constexpr double kUnitGross = 11.20;

// The documents of the table below, each run against a batch of its own.
enum class Document {
    boxSold,
    saleEdited,
    saleDeletedAfterReturn,
    debitNoteBelowZero,
    purchaseDeletedAfterSales,
    purchaseDeletedAfterDebitNote,
    purchaseEditedBelowSales,
    challanDeletedAfterSales,
    challanReconciledShort,
    damagePastStock,
};

} // namespace

Q_DECLARE_METATYPE(Document)

class ServerStockMoves : public QObject {
    Q_OBJECT

private:
    SignedInServer server;
    json supplier;
    int batches = 0;

    // A batch of its own holding `stock`, sold by the strip and by the box of ten.
    json batch(double stock)
    {
        ++batches;
        return server.stripBatch(QStringLiteral("Moves Tablet %1").arg(batches),
                                 QStringLiteral("MV%1").arg(batches), stock);
    }

    double stockOf(const json& medicine)
    {
        return number(server.ok("GET", "/api/medicine/" + qtext(medicine, "id")), "stockQuantity");
    }

    // The stock movements of a batch, newest first.
    std::vector<json> movementsOf(const json& medicine)
    {
        std::vector<json> rows;
        for (const json& row : server.ok("GET", "/api/stockadjustment?pageSize=500").value("items", json::array()))
            if (text(row, "medicineId") == text(medicine, "id"))
                rows.push_back(row);
        return rows;
    }

    json saleLine(const json& medicine, double quantity, const char* unit = "Strip", double price = kUnitPrice)
    {
        return json{{"medicineId", medicine["id"]}, {"medicineName", medicine["name"]}, {"quantity", quantity},
                    {"unitPrice", price}, {"gstPercent", 12.0}, {"saleUnit", unit}};
    }

    json sell(const json& medicine, double quantity)
    {
        return server.ok("POST", "/api/invoice", json{{"paymentMode", "Cash"}, {"invoiceDate", now().toStdString()},
                                                      {"items", json::array({saleLine(medicine, quantity)})}});
    }

    json purchaseBody(const json& medicine, double quantity, const char* documentType = "Final Bill")
    {
        return json{{"supplierId", supplier["id"]}, {"documentType", documentType}, {"purchaseDate", now().toStdString()},
                    {"paymentMode", "Cash"}, {"amountPaid", 0.0},
                    {"items", json::array({json{{"medicineId", medicine["id"]}, {"itemName", medicine["name"]},
                                                {"batchNumber", medicine["batchNumber"]}, {"quantity", quantity},
                                                {"unitCost", 8.0}, {"gstPercent", 12.0}}})}};
    }

    json buy(const json& medicine, double quantity)
    {
        return server.ok("POST", "/api/purchase", purchaseBody(medicine, quantity));
    }

    json returnBody(const json& invoice, const json& medicine, double quantity)
    {
        return json{{"originalInvoiceId", invoice["id"]}, {"reason", "Damaged strip"},
                    {"items", json::array({json{{"medicineId", medicine["id"]}, {"quantityToReturn", quantity}}})}};
    }

    json debitNoteBody(const json& purchase, double quantity)
    {
        const json read = server.ok("GET", "/api/purchase/" + qtext(purchase, "id"));
        return json{{"originalPurchaseId", purchase["id"]}, {"reason", "Damaged"},
                    {"items", json::array({json{{"purchaseItemId", read["items"][0]["id"]}, {"quantityToReturn", quantity}}})}};
    }

    // The incoming challan a delivery challan of `quantity` of the batch makes.
    json challanOf(const json& medicine, double quantity)
    {
        const json purchase = server.ok("POST", "/api/purchase", purchaseBody(medicine, quantity, "Delivery Challan"));
        for (const json& row : server.ok("GET", "/api/challan/incoming"))
            if (text(row, "challanNumber") == text(purchase, "purchaseNumber"))
                return row;
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        supplier = server.ok("POST", "/api/supplier", json{{"name", "Stock Moves Distributors"}});
        QVERIFY(!supplier.is_null());
    }

    // 6 billed from a batch of 5, then 1 of them returned: the stock goes 5 -> -1 -> 0, the register
    // says 6 out and 1 back, and the vouchers and the accounts carry the amounts of those quantities.
    void aSalePastItsStockTakesItAllAndItsReturnGivesBackOne()
    {
        const json medicine = batch(5);
        QVERIFY(!medicine.is_null());
        auto booksBefore = server.postedBalances();

        const json sale = sell(medicine, 6);
        QVERIFY(!sale.is_null());
        QCOMPARE(number(sale["items"][0], "quantity"), 6.0);
        QCOMPARE(stockOf(medicine), -1.0);
        const json note = server.ok("POST", "/api/return", returnBody(sale, medicine, 1));
        QVERIFY(!note.is_null());
        QCOMPARE(stockOf(medicine), 0.0);

        const std::vector<json> rows = movementsOf(medicine);
        QCOMPARE(rows.size(), size_t(2));
        const json& out = rows[1];
        const json& back = rows[0];
        QCOMPARE(out.value("type", -1), 4); // Sale
        QCOMPARE(text(out, "referenceNumber"), text(sale, "invoiceNumber"));
        QCOMPARE(number(out, "quantity"), 6.0);
        QCOMPARE(number(out, "previousStock"), 5.0);
        QCOMPARE(number(out, "newStock"), -1.0);
        QCOMPARE(back.value("type", -1), 1); // Return
        QCOMPARE(text(back, "referenceNumber"), text(note, "creditNoteNumber"));
        QCOMPARE(number(back, "quantity"), 1.0);
        QCOMPARE(number(back, "previousStock"), -1.0);
        QCOMPARE(number(back, "newStock"), 0.0);

        // The bill and the note are worth the quantities that moved, and so are their vouchers.
        const qint64 saleAmount = paise(number(out, "quantity") * kUnitGross);
        const qint64 refund = paise(number(back, "quantity") * kUnitGross);
        QCOMPARE(paise(number(sale, "totalAmount")), saleAmount);
        QCOMPARE(paise(number(note, "refundAmount")), refund);
        qint64 saleVoucher = -1, noteVoucher = -1;
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        for (const json& voucher : server.ok("GET", "/api/v1/accounting/daybook?date=" + day)) {
            const QString narration = qtext(voucher, "narration");
            QCOMPARE(paise(number(voucher, "debitTotal")), paise(number(voucher, "creditTotal")));
            if (narration.startsWith(QLatin1String("Sale ")) && narration.contains(qtext(sale, "invoiceNumber")))
                saleVoucher = paise(number(voucher, "debitTotal"));
            if (narration.contains(qtext(note, "creditNoteNumber")))
                noteVoucher = paise(number(voucher, "debitTotal"));
        }
        QCOMPARE(saleVoucher, saleAmount);
        QCOMPARE(noteVoucher, refund);
        auto booksAfter = server.postedBalances();
        const double kept = number(out, "quantity") - number(back, "quantity");
        QCOMPARE(booksAfter["1001"] - booksBefore["1001"], saleAmount - refund);  // the till
        QCOMPARE(booksAfter["4001"] - booksBefore["4001"], -paise(kept * kUnitPrice)); // sales
        QCOMPARE(booksAfter["2110"] + booksAfter["2120"] - booksBefore["2110"] - booksBefore["2120"],
                 -paise(kept * (kUnitGross - kUnitPrice))); // output GST
    }

    // Each document that moves stock, on a batch whose stock it takes past 0 (or that is already below 0):
    // the stock moves by what the document says, and one new movement records exactly that.
    void eachDocumentMovesTheStockItNames_data()
    {
        QTest::addColumn<Document>("document");
        QTest::addColumn<double>("moved"); // the stock's change by the document, in strips
        QTest::addColumn<int>("status");   // the document's answer
        QTest::newRow("a box sold from 4 strips") << Document::boxSold << -10.0 << 201;
        QTest::newRow("a sale of 3 from 5 edited to 7") << Document::saleEdited << -4.0 << 200;
        QTest::newRow("a sale of 6 from 5, 2 returned: not deleted while its credit note stands") << Document::saleDeletedAfterReturn << 0.0 << 409;
        QTest::newRow("a debit note on a batch below 0 is refused") << Document::debitNoteBelowZero << 0.0 << 400;
        QTest::newRow("a purchase of 5, 7 sold, deleted") << Document::purchaseDeletedAfterSales << -5.0 << 200;
        QTest::newRow("a purchase of 5 onto 4, 2 sent back: not deleted while its debit note stands") << Document::purchaseDeletedAfterDebitNote << 0.0 << 409;
        QTest::newRow("a purchase of 5, 4 sold, edited to 2") << Document::purchaseEditedBelowSales << -3.0 << 200;
        QTest::newRow("a challan of 5, 7 sold, deleted") << Document::challanDeletedAfterSales << -5.0 << 200;
        QTest::newRow("a challan of 5, 6 sold, billed as 3") << Document::challanReconciledShort << -2.0 << 200;
        QTest::newRow("6 damaged of 5") << Document::damagePastStock << -6.0 << 201;
    }

    void eachDocumentMovesTheStockItNames()
    {
        QFETCH(Document, document);
        QFETCH(double, moved);
        QFETCH(int, status);
        const json medicine = batch(0);
        QVERIFY(!medicine.is_null());
        const auto set = [&](double stock) {
            return !server.ok("PATCH", "/api/medicine/" + qtext(medicine, "id"), json{{"stockQuantity", stock}}).is_null();
        };

        // What comes before the document, and the document itself: its path, method, body and the
        // number its movement is listed under.
        QByteArray method = "POST";
        QString path;
        json body;
        QString reference;
        json sale, purchase, challan;
        switch (document) {
        case Document::boxSold:
            QVERIFY(set(4));
            path = "/api/invoice";
            body = json{{"paymentMode", "Cash"}, {"items", json::array({saleLine(medicine, 1, "Box", 100.0)})}};
            break;
        case Document::saleEdited:
            QVERIFY(set(5));
            sale = sell(medicine, 3);
            method = "PUT";
            path = "/api/invoice/" + qtext(sale, "id");
            body = json{{"paymentMode", "Cash"}, {"items", json::array({saleLine(medicine, 7)})}};
            reference = qtext(sale, "invoiceNumber");
            break;
        case Document::saleDeletedAfterReturn:
            QVERIFY(set(5));
            sale = sell(medicine, 6);
            QVERIFY(!server.ok("POST", "/api/return", returnBody(sale, medicine, 2)).is_null());
            method = "DELETE";
            path = "/api/invoice/" + qtext(sale, "id");
            reference = qtext(sale, "invoiceNumber");
            break;
        case Document::debitNoteBelowZero:
            purchase = buy(medicine, 5);
            QVERIFY(!sell(medicine, 7).is_null());
            path = "/api/debitnote";
            body = debitNoteBody(purchase, 1);
            break;
        case Document::purchaseDeletedAfterSales:
            purchase = buy(medicine, 5);
            QVERIFY(!sell(medicine, 7).is_null());
            method = "DELETE";
            path = "/api/purchase/" + qtext(purchase, "id") + "?deleteInventory=true";
            reference = qtext(purchase, "purchaseNumber");
            break;
        case Document::purchaseDeletedAfterDebitNote:
            QVERIFY(set(4));
            purchase = buy(medicine, 5);
            QVERIFY(!server.ok("POST", "/api/debitnote", debitNoteBody(purchase, 2)).is_null());
            method = "DELETE";
            path = "/api/purchase/" + qtext(purchase, "id") + "?deleteInventory=true";
            reference = qtext(purchase, "purchaseNumber");
            break;
        case Document::purchaseEditedBelowSales:
            purchase = buy(medicine, 5);
            QVERIFY(!sell(medicine, 4).is_null());
            method = "PUT";
            path = "/api/purchase/" + qtext(purchase, "id");
            body = purchaseBody(medicine, 2);
            reference = qtext(purchase, "purchaseNumber");
            break;
        case Document::challanDeletedAfterSales:
            challan = challanOf(medicine, 5);
            QVERIFY(!challan.is_null());
            QVERIFY(!sell(medicine, 7).is_null());
            method = "DELETE";
            path = "/api/challan/incoming/" + qtext(challan, "id");
            reference = qtext(challan, "challanNumber");
            break;
        case Document::challanReconciledShort:
            challan = challanOf(medicine, 5);
            QVERIFY(!challan.is_null());
            QVERIFY(!sell(medicine, 6).is_null());
            path = "/api/challan/incoming/" + qtext(challan, "id") + "/reconcile";
            body = json{{"billNumber", QStringLiteral("MV-BILL-%1").arg(batches).toStdString()}, {"billTotal", 26.88},
                        {"billDate", now().toStdString()},
                        {"items", json::array({json{{"itemName", medicine["name"]}, {"quantity", 3.0}, {"unitCost", 8.0},
                                                    {"gstPercent", 12.0}}})}};
            reference = QString::fromStdString(text(body, "billNumber"));
            break;
        case Document::damagePastStock:
            QVERIFY(set(5));
            path = "/api/stockadjustment";
            body = json{{"medicineId", medicine["id"]}, {"type", 2}, {"quantity", 6.0}, {"reason", "Shelf collapsed"},
                        {"referenceNumber", "DMG-MV"}};
            reference = QStringLiteral("DMG-MV");
            break;
        }

        const double before = stockOf(medicine);
        std::set<std::string> earlier;
        for (const json& row : movementsOf(medicine))
            earlier.insert(text(row, "id"));
        const auto reply = body.is_null() ? server.send(method, path) : server.sendJson(method, path, body);
        QVERIFY2(reply.status == status, reply.body.constData());
        if (document == Document::boxSold)
            reference = QString::fromStdString(text(reply.json(), "invoiceNumber"));

        const double after = stockOf(medicine);
        QCOMPARE(after - before, moved);
        std::vector<json> added;
        for (const json& row : movementsOf(medicine))
            if (!earlier.count(text(row, "id")))
                added.push_back(row);
        if (moved == 0) {
            QCOMPARE(added.size(), size_t(0));
            return;
        }
        QCOMPARE(added.size(), size_t(1));
        const json& row = added[0];
        QCOMPARE(qtext(row, "referenceNumber"), reference);
        QCOMPARE(number(row, "quantity"), std::abs(moved));
        QCOMPARE(number(row, "previousStock"), before);
        QCOMPARE(number(row, "newStock"), after);
    }
};

QTEST_GUILESS_MAIN(ServerStockMoves)
#include "tst_server_stock_moves.moc"
