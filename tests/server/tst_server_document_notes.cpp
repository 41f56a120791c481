// A sale's credit notes and a purchase's debit notes are tax documents of their own, numbered and filed,
// and the documents they were raised on stay in step with them. An edit that replaces a document's lines
// keeps what came back of each line (an edited line takes over what came back of the stored line of the
// same goods), and is refused when it would leave less of a line than came back of it; a delete of a
// document with notes against it is refused. A refusal changes nothing, and after each step the stock,
// the books and the lists agree: the trial balance's receivables and payables are what the customers and
// suppliers owe by their lists.

#include "core/document_store.h"
#include "support/json_fields.h"
#include "support/signed_in_server.h"

#include <QDateTime>
#include <QTest>

#include <map>
#include <tuple>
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

// The edits of a sale of 4 strips (and 1 free) of A and 2 of B, of which 2 strips of A and its free one
// came back; and of a purchase of 10 units (and 2 free) of A and 5 of B, of which 3 units of A and a free
// one went back.
enum class Edit {
    paidBelowReturned,
    freeBelowReturned,
    lineRemoved,
    soldByAnotherUnit,
    totalBelowRefund,
    turnedIntoChallan,
    madeEstimate,
    raised,
    splitInTwo,
};

// A document whose delete is asked for.
enum class Deleted { saleWithANote, saleWithTwoNotes, purchaseWithANote, purchaseWithTwoNotes };

// Dues worked out after an edit of a document whose notes settled part of them.
enum class Dues { saleRefundPaidOutThenRaised, creditSaleMadeCash, billRefundPaidBackThenRaised, creditBillMadeCash };

// An edit of a document with payments recorded on it since it was made.
enum class PaidEdit {
    saleAsItWas,
    saleBelowItsPayments,
    saleReturnedAgainstItsDuesMadeCash,
    saleCounterAmountPastWhatIsLeft,
    saleMadeEstimate,
    saleReturnedMadeEstimate,
    billAsTheScreenSendsIt,
    billPaidLessThanItsPayments,
    billBelowItsPayments,
    billMadeChallan,
    billMadeCash,
};

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Deleted)
Q_DECLARE_METATYPE(Dues)
Q_DECLARE_METATYPE(PaidEdit)

class ServerDocumentNotes : public QObject {
    Q_OBJECT

private:
    SignedInServer server;
    json supplier;
    int batches = 0;

    // A batch of its own holding `stock`, sold by the strip and by the box of ten: 10 a strip before GST,
    // 11.20 with its 12 %.
    json batch(double stock)
    {
        ++batches;
        return server.stripBatch(QStringLiteral("Notes Tablet %1").arg(batches),
                                 QStringLiteral("NT%1").arg(batches), stock);
    }

    double stockOf(const json& medicine)
    {
        return number(server.ok("GET", "/api/medicine/" + qtext(medicine, "id")), "stockQuantity");
    }

    // A line as the counter sends it, on a sale and on the edit of one.
    static json saleLine(const json& medicine, double quantity, double free = 0, const char* unit = "Strip", double price = 10.0)
    {
        return json{{"medicineId", medicine["id"]}, {"medicineName", medicine["name"]}, {"quantity", quantity},
                    {"freeQuantity", free}, {"unitPrice", price}, {"gstPercent", 12.0}, {"saleUnit", unit}};
    }

    static json saleBody(json lines, const char* mode = "Cash", const json& customer = nullptr, double received = 0)
    {
        json body{{"paymentMode", mode}, {"invoiceDate", now().toStdString()}, {"items", std::move(lines)}};
        if (!customer.is_null())
            body["customerId"] = customer["id"];
        if (std::string(mode) == "Credit")
            body["amountReceived"] = received;
        return body;
    }

    json giveBack(const json& invoice, const json& medicine, double quantity, double free = 0, int status = 201)
    {
        return server.ok("POST", "/api/return",
                         json{{"originalInvoiceId", invoice["id"]}, {"reason", "Damaged strip"},
                              {"items", json::array({json{{"medicineId", medicine["id"]}, {"quantityToReturn", quantity},
                                                          {"freeQuantityToReturn", free}}})}},
                         status);
    }

    // A line as the purchase screen sends it, on a bill and on the edit of one.
    static json billLine(const json& medicine, double quantity, double free = 0, double cost = 8.0)
    {
        return json{{"medicineId", medicine["id"]}, {"itemName", medicine["name"]}, {"batchNumber", medicine["batchNumber"]},
                    {"quantity", quantity}, {"freeQuantity", free}, {"unitCost", cost}, {"gstPercent", 12.0}};
    }

    json billBody(json lines, const char* mode = "Credit", double paid = 0, const char* documentType = "Final Bill")
    {
        return json{{"supplierId", supplier["id"]}, {"documentType", documentType}, {"purchaseDate", now().toStdString()},
                    {"paymentMode", mode}, {"amountPaid", paid}, {"items", std::move(lines)}};
    }

    json sendBack(const json& purchase, size_t line, double quantity, double free = 0)
    {
        const json read = server.ok("GET", "/api/purchase/" + qtext(purchase, "id"));
        return server.ok("POST", "/api/debitnote",
                         json{{"originalPurchaseId", purchase["id"]}, {"reason", "Damaged"},
                              {"items", json::array({json{{"purchaseItemId", read["items"][line]["id"]},
                                                          {"quantityToReturn", quantity}, {"freeQuantityToReturn", free}}})}});
    }

    // The row of the document in its list.
    json listed(const QString& list, const json& document)
    {
        for (const json& row : server.ok("GET", list + "?pageSize=500").value("items", json::array()))
            if (row["id"] == document["id"])
                return row;
        return {};
    }

    // What came back of a medicine over a stored document's lines; every line says no more came back
    // than it holds, and the lines of other goods that nothing of them came back.
    struct CameBack {
        double paid = 0, free = 0;
        bool withinTheLines = true, othersUntouched = true;
    };

    static CameBack cameBack(const json& stored, const json& medicine)
    {
        CameBack back;
        for (const json& line : stored["items"]) {
            back.withinTheLines = back.withinTheLines && number(line, "returnedQuantity") <= number(line, "quantity") &&
                                  number(line, "returnedFreeQuantity") <= number(line, "freeQuantity");
            if (line["medicineId"] == medicine["id"]) {
                back.paid += number(line, "returnedQuantity");
                back.free += number(line, "returnedFreeQuantity");
            } else {
                back.othersUntouched = back.othersUntouched && number(line, "returnedQuantity") == 0.0;
            }
        }
        return back;
    }

    using Gaps = SignedInServer::Gaps;
    Gaps gapsAtStart;

    // The books agree with the lists as they did before the test: whatever it did reached both alike.
    void booksAgreeWithTheLists()
    {
        const Gaps now = server.gaps();
        QCOMPARE(now.unbalanced, qint64(0));
        QCOMPARE(now.receivables, gapsAtStart.receivables);
        QCOMPARE(now.payables, gapsAtStart.payables);
    }

    // Everything a refused request must leave as it was.
    struct Kept {
        json document, row;
        std::vector<double> stock;
        std::map<std::string, qint64> books;
        double movements = 0;
        size_t creditNotes = 0, debitNotes = 0;
    };

    Kept kept(const QString& path, const QString& list, const json& document, const std::vector<json>& medicines)
    {
        Kept k{server.ok("GET", path + "/" + qtext(document, "id")), listed(list, document), {}, server.postedBalances()};
        for (const json& medicine : medicines)
            k.stock.push_back(stockOf(medicine));
        k.movements = number(server.ok("GET", "/api/stockadjustment?pageSize=500"), "total");
        k.creditNotes = server.ok("GET", "/api/return?pageSize=500").size();
        k.debitNotes = server.ok("GET", "/api/debitnote?pageSize=500").size();
        return k;
    }

    void compareKept(const Kept& before, const Kept& after)
    {
        QVERIFY2(before.document == after.document, after.document.dump().c_str());
        QVERIFY2(before.row == after.row, after.row.dump().c_str());
        QCOMPARE(after.stock, before.stock);
        QVERIFY(before.books == after.books);
        QCOMPARE(after.movements, before.movements);
        QCOMPARE(after.creditNotes, before.creditNotes);
        QCOMPARE(after.debitNotes, before.debitNotes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        supplier = server.ok("POST", "/api/supplier", json{{"name", "Document Notes Distributors"}});
        QVERIFY(!supplier.is_null());
        QVERIFY(server.gaps() == Gaps{}); // the demo's books and lists agree
    }

    void init() { gapsAtStart = server.gaps(); }

    // Stock 5, 3 sold, 1 returned, the sale edited to the same 3 strips (as the counter sends an edit, with
    // no returned counts of its own): the line still says 1 came back, so a return of 3 more is refused,
    // the stock stays at 3 (2 still out), and the sale cannot be deleted while its credit note stands.
    void aSaleEditedAfterAReturnKeepsWhatCameBack()
    {
        const json medicine = batch(5);
        QVERIFY(!medicine.is_null());
        const json sale = server.ok("POST", "/api/invoice", saleBody(json::array({saleLine(medicine, 3)})));
        QVERIFY(!sale.is_null());
        const json note = giveBack(sale, medicine, 1);
        QVERIFY(!note.is_null());
        QCOMPARE(stockOf(medicine), 3.0);
        const QString path = "/api/invoice/" + qtext(sale, "id");

        const json edited = server.ok("PUT", path, saleBody(json::array({saleLine(medicine, 3)})));
        QVERIFY(!edited.is_null());
        QCOMPARE(number(edited["items"][0], "returnedQuantity"), 1.0);
        QCOMPARE(paise(number(edited, "returnedAmount")), paise(11.20));
        QCOMPARE(edited.value("isFullyReturned", true), false);
        QCOMPARE(stockOf(medicine), 3.0);
        // Members only the credit notes set are the server's, whatever an edit says of them.
        json forged = saleBody(json::array({saleLine(medicine, 3)}));
        forged["items"][0]["returnedQuantity"] = 0.0;
        forged["returnedAmount"] = 0.0;
        forged["refundPaidOut"] = 0.0;
        forged["isFullyReturned"] = true;
        const json again = server.ok("PUT", path, forged);
        QCOMPARE(number(again["items"][0], "returnedQuantity"), 1.0);
        QCOMPARE(paise(number(again, "returnedAmount")), paise(11.20));
        QCOMPARE(paise(number(again, "refundPaidOut")), paise(11.20));
        QCOMPARE(again.value("isFullyReturned", true), false);

        const auto refused = server.sendJson("POST", "/api/return",
                                             json{{"originalInvoiceId", sale["id"]}, {"reason", "Damaged strip"},
                                                  {"items", json::array({json{{"medicineId", medicine["id"]}, {"quantityToReturn", 3.0}}})}});
        QCOMPARE(refused.status, 400);
        QVERIFY2(refused.body.contains("Only 2 of " + QByteArray::fromStdString(text(medicine, "name"))), refused.body.constData());
        QCOMPARE(stockOf(medicine), 3.0);

        const Kept before = kept("/api/invoice", "/api/invoice", sale, {medicine});
        const auto deleted = server.send("DELETE", path);
        QCOMPARE(deleted.status, 409);
        QCOMPARE(qtext(deleted.json(), "message"),
                 QStringLiteral("This invoice has credit note %1 against it and cannot be deleted").arg(qtext(note, "creditNoteNumber")));
        compareKept(before, kept("/api/invoice", "/api/invoice", sale, {medicine}));
        const json row = listed("/api/invoice", sale);
        QCOMPARE(paise(number(row, "returnedAmount")), paise(11.20));
        QCOMPARE(paise(number(row, "totalAmount")), paise(3 * 11.20));
        booksAgreeWithTheLists();
    }

    // The edits of a sale that came partly back: each refused one names the line and changes nothing;
    // each accepted one gives what came back to the edited lines of the same goods, in their order.
    void aSaleEditBelowWhatCameBackIsRefused_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("refusal"); // after the line's name; empty when the edit is taken
        QTest::addColumn<double>("stockMoved"); // of A, by the edit
        QTest::newRow("A sold 1, of which 2 came back") << Edit::paidBelowReturned << QStringLiteral(" came back by a sales return: its quantity cannot be less than 2") << 0.0;
        QTest::newRow("A's free strip dropped, which came back") << Edit::freeBelowReturned << QStringLiteral(" came back by a sales return: its free quantity cannot be less than 1") << 0.0;
        QTest::newRow("A's line removed") << Edit::lineRemoved << QStringLiteral(" came back by a sales return: its line cannot be removed from the invoice") << 0.0;
        QTest::newRow("A sold by the box") << Edit::soldByAnotherUnit << QStringLiteral(" came back by a sales return: its line cannot be sold by another unit") << 0.0;
        QTest::newRow("A's price cut below its refund") << Edit::totalBelowRefund << QStringLiteral("refunded 22.40 of this invoice: its total cannot be less than that") << 0.0;
        QTest::newRow("made an estimate") << Edit::madeEstimate << QStringLiteral(" against it: it cannot be made an estimate") << 0.0;
        QTest::newRow("A raised to 6") << Edit::raised << QString() << -2.0;
        QTest::newRow("A split into a line of 1 and one of 3 with the free strip") << Edit::splitInTwo << QString() << 0.0;
    }

    void aSaleEditBelowWhatCameBackIsRefused()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, refusal);
        QFETCH(double, stockMoved);
        const json a = batch(10), b = batch(10);
        QVERIFY(!a.is_null() && !b.is_null());
        const json customer = server.ok("POST", "/api/customer", json{{"name", QStringLiteral("Edit Buyer %1").arg(batches).toStdString()}});
        const json sale = server.ok("POST", "/api/invoice",
                                    saleBody(json::array({saleLine(a, 4, 1), saleLine(b, 2)}), "Credit", customer));
        QVERIFY(!sale.is_null());
        const json note = giveBack(sale, a, 2, 1);
        QVERIFY(!note.is_null());

        json lines;
        switch (edit) {
        case Edit::paidBelowReturned: lines = json::array({saleLine(a, 1, 1), saleLine(b, 2)}); break;
        case Edit::freeBelowReturned: lines = json::array({saleLine(a, 4), saleLine(b, 2)}); break;
        case Edit::lineRemoved: lines = json::array({saleLine(b, 2)}); break;
        case Edit::soldByAnotherUnit: lines = json::array({saleLine(a, 1, 1, "Box", 100.0), saleLine(b, 2)}); break;
        case Edit::totalBelowRefund: lines = json::array({saleLine(a, 4, 1, "Strip", 0.5), saleLine(b, 2, 0, "Strip", 0.5)}); break;
        case Edit::madeEstimate: lines = json::array({saleLine(a, 4, 1), saleLine(b, 2)}); break;
        case Edit::raised: lines = json::array({saleLine(a, 6, 1), saleLine(b, 2)}); break;
        case Edit::splitInTwo: lines = json::array({saleLine(b, 2), saleLine(a, 1), saleLine(a, 3, 1)}); break;
        default: QFAIL("not an edit of a sale");
        }
        const QString path = "/api/invoice/" + qtext(sale, "id");
        const Kept before = kept("/api/invoice", "/api/invoice", sale, {a, b});
        json body = saleBody(lines, "Credit", customer);
        // An estimate is not in the books: the note's voucher would stand on a sale no longer in them.
        if (edit == Edit::madeEstimate)
            body["isEstimate"] = true;
        const auto reply = server.sendJson("PUT", path, body);
        if (!refusal.isEmpty()) {
            QCOMPARE(reply.status, 400);
            const QString said = qtext(reply.json(), "message");
            QVERIFY2(said.endsWith(refusal), qPrintable(said));
            if (edit == Edit::totalBelowRefund)
                QVERIFY2(said.startsWith(QStringLiteral("Credit note %1 ").arg(qtext(note, "creditNoteNumber"))), qPrintable(said));
            else if (edit == Edit::madeEstimate)
                QCOMPARE(said, QStringLiteral("This invoice has credit note %1 against it: it cannot be made an estimate")
                                   .arg(qtext(note, "creditNoteNumber")));
            else
                QVERIFY2(said.contains(qtext(a, "name")), qPrintable(said));
            compareKept(before, kept("/api/invoice", "/api/invoice", sale, {a, b}));
            return;
        }
        QCOMPARE(reply.status, 200);
        const json stored = server.ok("GET", path);
        const CameBack back = cameBack(stored, a);
        QVERIFY(back.withinTheLines && back.othersUntouched);
        QCOMPARE(back.paid, 2.0);
        QCOMPARE(back.free, 1.0);
        if (edit == Edit::splitInTwo) {
            QCOMPARE(number(stored["items"][1], "returnedQuantity"), 1.0); // the first line of A, up to its 1
            QCOMPARE(number(stored["items"][2], "returnedQuantity"), 1.0);
            QCOMPARE(number(stored["items"][2], "returnedFreeQuantity"), 1.0);
        }
        QCOMPARE(stockOf(a) - before.stock[0], stockMoved);
        QCOMPARE(stockOf(b), before.stock[1]);
        QCOMPARE(paise(number(stored, "returnedAmount")), paise(number(note, "refundAmount")));
        // All that is left of A can still come back, and no more.
        const double left = edit == Edit::raised ? 4.0 : 2.0;
        QVERIFY(!giveBack(sale, a, left + 1, 0, 400).is_null());
        QVERIFY(!giveBack(sale, a, left).is_null());
        QCOMPARE(stockOf(a) - before.stock[0], stockMoved + left);
        booksAgreeWithTheLists();
    }

    // A bill of 10 (and 2 free), 3 and a free one sent back, the bill edited to the same lines: the line
    // still says 3 and 1 went back, the bill still owes its total less the note, the stock stays at the
    // 8 still in, a note for more than is left is refused, and the bill cannot be deleted.
    void aPurchaseEditedAfterADebitNoteKeepsWhatWentBack()
    {
        const json medicine = batch(0);
        QVERIFY(!medicine.is_null());
        const json bill = server.ok("POST", "/api/purchase", billBody(json::array({billLine(medicine, 10, 2)})));
        QVERIFY(!bill.is_null());
        const json note = sendBack(bill, 0, 3, 1);
        QVERIFY(!note.is_null());
        QCOMPARE(paise(number(note, "debitAmount")), paise(3 * 8.96));
        QCOMPARE(stockOf(medicine), 8.0);
        const QString path = "/api/purchase/" + qtext(bill, "id");

        const json reply = server.ok("PUT", path, billBody(json::array({billLine(medicine, 10, 2)})));
        QVERIFY(!reply.is_null());
        const json edited = server.ok("GET", path);
        QCOMPARE(number(edited["items"][0], "returnedQuantity"), 3.0);
        QCOMPARE(number(edited["items"][0], "returnedFreeQuantity"), 1.0);
        QCOMPARE(paise(number(edited, "debitNoteAmount")), paise(3 * 8.96));
        QCOMPARE(paise(number(edited, "amountRemaining")), paise(10 * 8.96) - paise(3 * 8.96));
        QCOMPARE(stockOf(medicine), 8.0);
        json forged = billBody(json::array({billLine(medicine, 10, 2)}));
        forged["items"][0]["returnedQuantity"] = 0.0;
        forged["debitNoteAmount"] = 0.0;
        QVERIFY(!server.ok("PUT", path, forged).is_null());
        QCOMPARE(number(server.ok("GET", path)["items"][0], "returnedQuantity"), 3.0);
        QCOMPARE(paise(number(server.ok("GET", path), "debitNoteAmount")), paise(3 * 8.96));

        const json line = server.ok("GET", path)["items"][0];
        const auto refused = server.sendJson("POST", "/api/debitnote",
                                             json{{"originalPurchaseId", bill["id"]}, {"reason", "Damaged"},
                                                  {"items", json::array({json{{"purchaseItemId", line["id"]}, {"quantityToReturn", 8.0}}})}});
        QCOMPARE(refused.status, 400);
        QVERIFY2(refused.body.contains("Only 7 of " + QByteArray::fromStdString(text(medicine, "name"))), refused.body.constData());
        QCOMPARE(stockOf(medicine), 8.0);

        const Kept before = kept("/api/purchase", "/api/purchase", bill, {medicine});
        const auto deleted = server.send("DELETE", path + "?deleteInventory=true");
        QCOMPARE(deleted.status, 409);
        QCOMPARE(qtext(deleted.json(), "message"),
                 QStringLiteral("This purchase has debit note %1 against it and cannot be deleted").arg(qtext(note, "debitNoteNumber")));
        compareKept(before, kept("/api/purchase", "/api/purchase", bill, {medicine}));
        booksAgreeWithTheLists();
    }

    // The edits of a bill that went partly back, as for a sale; a bill with a debit note is not turned
    // into a delivery challan either (the note's voucher stands on the bill's books).
    void aPurchaseEditBelowWhatWentBackIsRefused_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("stockMoved");
        QTest::newRow("A bought 2, of which 3 went back") << Edit::paidBelowReturned << QStringLiteral(" went back to the supplier by a debit note: its quantity cannot be less than 3") << 0.0;
        QTest::newRow("A's free units dropped, one of which went back") << Edit::freeBelowReturned << QStringLiteral(" went back to the supplier by a debit note: its free quantity cannot be less than 1") << 0.0;
        QTest::newRow("A's line removed") << Edit::lineRemoved << QStringLiteral(" went back to the supplier by a debit note: its line cannot be removed from the purchase") << 0.0;
        QTest::newRow("A's cost cut below the note") << Edit::totalBelowRefund << QStringLiteral("took 26.88 off this purchase: its total cannot be less than that") << 0.0;
        QTest::newRow("turned into a delivery challan") << Edit::turnedIntoChallan << QStringLiteral(" against it: it cannot be turned into a delivery challan") << 0.0;
        QTest::newRow("A raised to 12") << Edit::raised << QString() << 2.0;
        QTest::newRow("A split into a line of 1 and one of 9 with the free units") << Edit::splitInTwo << QString() << 0.0;
    }

    void aPurchaseEditBelowWhatWentBackIsRefused()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, refusal);
        QFETCH(double, stockMoved);
        const json a = batch(0), b = batch(0);
        QVERIFY(!a.is_null() && !b.is_null());
        const json bill = server.ok("POST", "/api/purchase", billBody(json::array({billLine(a, 10, 2), billLine(b, 5)})));
        QVERIFY(!bill.is_null());
        const json note = sendBack(bill, 0, 3, 1);
        QVERIFY(!note.is_null());

        json body;
        switch (edit) {
        case Edit::paidBelowReturned: body = billBody(json::array({billLine(a, 2, 2), billLine(b, 5)})); break;
        case Edit::freeBelowReturned: body = billBody(json::array({billLine(a, 10), billLine(b, 5)})); break;
        case Edit::lineRemoved: body = billBody(json::array({billLine(b, 5)})); break;
        case Edit::totalBelowRefund: body = billBody(json::array({billLine(a, 10, 2, 0.1), billLine(b, 5, 0, 0.1)})); break;
        case Edit::turnedIntoChallan:
            body = billBody(json::array({billLine(a, 10, 2), billLine(b, 5)}), "Credit", 0, "Delivery Challan");
            break;
        case Edit::raised: body = billBody(json::array({billLine(a, 12, 2), billLine(b, 5)})); break;
        case Edit::splitInTwo: body = billBody(json::array({billLine(b, 5), billLine(a, 1), billLine(a, 9, 2)})); break;
        default: QFAIL("not an edit of a purchase");
        }
        const QString path = "/api/purchase/" + qtext(bill, "id");
        const Kept before = kept("/api/purchase", "/api/purchase", bill, {a, b});
        const auto reply = server.sendJson("PUT", path, body);
        if (!refusal.isEmpty()) {
            QCOMPARE(reply.status, 400);
            const QString said = qtext(reply.json(), "message");
            QVERIFY2(said.endsWith(refusal), qPrintable(said));
            if (edit == Edit::totalBelowRefund || edit == Edit::turnedIntoChallan)
                QVERIFY2(said.contains(QStringLiteral("ebit note %1").arg(qtext(note, "debitNoteNumber"))), qPrintable(said));
            else
                QVERIFY2(said.contains(qtext(a, "name")), qPrintable(said));
            compareKept(before, kept("/api/purchase", "/api/purchase", bill, {a, b}));
            return;
        }
        QCOMPARE(reply.status, 200);
        const json stored = server.ok("GET", path);
        const CameBack back = cameBack(stored, a);
        QVERIFY(back.withinTheLines && back.othersUntouched);
        QCOMPARE(back.paid, 3.0);
        QCOMPARE(back.free, 1.0);
        if (edit == Edit::splitInTwo) {
            QCOMPARE(number(stored["items"][1], "returnedQuantity"), 1.0);
            QCOMPARE(number(stored["items"][2], "returnedQuantity"), 2.0);
            QCOMPARE(number(stored["items"][2], "returnedFreeQuantity"), 1.0);
        }
        QCOMPARE(stockOf(a) - before.stock[0], stockMoved);
        QCOMPARE(stockOf(b), before.stock[1]);
        QCOMPARE(paise(number(stored, "debitNoteAmount")), paise(number(note, "debitAmount")));
        QCOMPARE(paise(number(stored, "amountRemaining")), paise(number(stored, "totalAmount")) - paise(number(note, "debitAmount")));
        booksAgreeWithTheLists();
    }

    // A sale or a purchase with notes against it is not deleted: the answer names them, and the document,
    // its list row, the stock, the books and the notes stay as they were.
    void aDeleteWithNotesAgainstTheDocumentIsRefused_data()
    {
        QTest::addColumn<Deleted>("deleted");
        QTest::newRow("a sale with a credit note") << Deleted::saleWithANote;
        QTest::newRow("a sale with two credit notes") << Deleted::saleWithTwoNotes;
        QTest::newRow("a purchase with a debit note") << Deleted::purchaseWithANote;
        QTest::newRow("a purchase with two debit notes") << Deleted::purchaseWithTwoNotes;
    }

    void aDeleteWithNotesAgainstTheDocumentIsRefused()
    {
        QFETCH(Deleted, deleted);
        const json medicine = batch(10);
        QVERIFY(!medicine.is_null());
        const bool sale = deleted == Deleted::saleWithANote || deleted == Deleted::saleWithTwoNotes;
        const bool two = deleted == Deleted::saleWithTwoNotes || deleted == Deleted::purchaseWithTwoNotes;
        json document;
        QStringList numbers;
        if (sale) {
            document = server.ok("POST", "/api/invoice", saleBody(json::array({saleLine(medicine, 4)})));
            for (int i = 0; i < (two ? 2 : 1); ++i)
                numbers << qtext(giveBack(document, medicine, 1), "creditNoteNumber");
        } else {
            document = server.ok("POST", "/api/purchase", billBody(json::array({billLine(medicine, 6)}), "Cash", 6 * 8.96));
            for (int i = 0; i < (two ? 2 : 1); ++i)
                numbers << qtext(sendBack(document, 0, 1), "debitNoteNumber");
        }
        QVERIFY(!document.is_null());
        QVERIFY(!numbers.contains(QString()));
        const QString path = sale ? QStringLiteral("/api/invoice") : QStringLiteral("/api/purchase");
        const Kept before = kept(path, path, document, {medicine});

        const auto reply = server.send("DELETE", path + "/" + qtext(document, "id") + (sale ? "" : "?deleteInventory=true"));
        QCOMPARE(reply.status, 409);
        const QString notes = QStringLiteral("%1 note%2 %3")
                                  .arg(sale ? QStringLiteral("credit") : QStringLiteral("debit"), two ? QStringLiteral("s") : QString(),
                                       numbers.join(QStringLiteral(", ")));
        QCOMPARE(qtext(reply.json(), "message"), QStringLiteral("This %1 has %2 against it and cannot be deleted")
                                                     .arg(sale ? QStringLiteral("invoice") : QStringLiteral("purchase"), notes));
        compareKept(before, kept(path, path, document, {medicine}));
        booksAgreeWithTheLists();
    }

    // Without notes against them a sale and a purchase are deleted as before: the stock comes back, the
    // vouchers go, the lists no longer hold them; a note against another document of the batch is no hold.
    void aDeleteWithoutNotesStillDeletes()
    {
        const json medicine = batch(10);
        QVERIFY(!medicine.is_null());
        const json other = server.ok("POST", "/api/invoice", saleBody(json::array({saleLine(medicine, 1)})));
        QVERIFY(!giveBack(other, medicine, 1).is_null());
        const auto booksBefore = server.postedBalances();

        const json sale = server.ok("POST", "/api/invoice", saleBody(json::array({saleLine(medicine, 3)})));
        const json bill = server.ok("POST", "/api/purchase", billBody(json::array({billLine(medicine, 5)})));
        QVERIFY(!sale.is_null() && !bill.is_null());
        QCOMPARE(stockOf(medicine), 12.0);
        QCOMPARE(server.send("DELETE", "/api/invoice/" + qtext(sale, "id")).status, 200);
        QCOMPARE(server.send("DELETE", "/api/purchase/" + qtext(bill, "id") + "?deleteInventory=true").status, 200);
        QCOMPARE(stockOf(medicine), 10.0);
        QCOMPARE(server.send("GET", "/api/invoice/" + qtext(sale, "id")).status, 404);
        QCOMPARE(server.send("GET", "/api/purchase/" + qtext(bill, "id")).status, 404);
        QVERIFY(listed("/api/invoice", sale).is_null());
        QVERIFY(listed("/api/purchase", bill).is_null());
        QVERIFY(server.postedBalances() == booksBefore);
        booksAgreeWithTheLists();
    }

    // An edit of a document whose notes settled part of its dues and paid the rest back: what the
    // customer or the supplier owes afterwards is what the books say, on the document, its party's card
    // and in the trial balance.
    void duesAfterAnEditAreTheBooksDues_data()
    {
        QTest::addColumn<Dues>("dues");
        QTest::addColumn<double>("owed");
        // 10 strips on credit (112.00), 50 received; 8 back (89.60): 62.00 settles the dues, 27.60 is
        // paid out; then 11 strips: 3 kept (33.60) and 22.40 paid net, 11.20 owed.
        QTest::newRow("a credit sale, a refund paid out, one strip more") << Dues::saleRefundPaidOutThenRaised << 11.20;
        // 10 strips on credit, nothing received; 2 back settle 22.40 of the dues; then paid in cash.
        QTest::newRow("a credit sale, a return against its dues, then made cash") << Dues::creditSaleMadeCash << 0.0;
        // A bill of 10 at 8.96 on credit (89.60), 40 paid; 8 back (71.68): 49.60 settles the dues, 22.08
        // is paid back; then 11 bought: 8.96 owed.
        QTest::newRow("a bill, a refund paid back, one unit more") << Dues::billRefundPaidBackThenRaised << 8.96;
        QTest::newRow("a bill on credit, a note against its dues, then paid in cash") << Dues::creditBillMadeCash << 0.0;
    }

    void duesAfterAnEditAreTheBooksDues()
    {
        QFETCH(Dues, dues);
        QFETCH(double, owed);
        const json medicine = batch(20);
        QVERIFY(!medicine.is_null());
        const bool sale = dues == Dues::saleRefundPaidOutThenRaised || dues == Dues::creditSaleMadeCash;
        json document, party;
        if (sale) {
            party = server.ok("POST", "/api/customer", json{{"name", QStringLiteral("Dues Buyer %1").arg(batches).toStdString()}});
            const double received = dues == Dues::saleRefundPaidOutThenRaised ? 50.0 : 0.0;
            document = server.ok("POST", "/api/invoice", saleBody(json::array({saleLine(medicine, 10)}), "Credit", party, received));
            QVERIFY(!document.is_null());
            const json note = giveBack(document, medicine, dues == Dues::saleRefundPaidOutThenRaised ? 8 : 2);
            QVERIFY(!note.is_null());
            const json body = dues == Dues::saleRefundPaidOutThenRaised
                                  ? saleBody(json::array({saleLine(medicine, 11)}), "Credit", party, received)
                                  : saleBody(json::array({saleLine(medicine, 10)}), "Cash", party);
            QVERIFY(!server.ok("PUT", "/api/invoice/" + qtext(document, "id"), body).is_null());
            QCOMPARE(paise(number(server.ok("GET", "/api/invoice/" + qtext(document, "id")), "amountRemaining")), paise(owed));
            QCOMPARE(paise(number(server.ok("GET", "/api/customer/" + qtext(party, "id")), "outstandingAmount")), paise(owed));
        } else {
            const double paid = dues == Dues::billRefundPaidBackThenRaised ? 40.0 : 0.0;
            party = server.ok("POST", "/api/supplier", json{{"name", QStringLiteral("Dues Supplier %1").arg(batches).toStdString()}});
            const auto bodyOf = [&](json lines, const char* mode, double amount) {
                json body = billBody(std::move(lines), mode, amount);
                body["supplierId"] = party["id"];
                return body;
            };
            document = server.ok("POST", "/api/purchase", bodyOf(json::array({billLine(medicine, 10)}), "Credit", paid));
            QVERIFY(!document.is_null());
            QVERIFY(!sendBack(document, 0, dues == Dues::billRefundPaidBackThenRaised ? 8 : 2).is_null());
            const json body = dues == Dues::billRefundPaidBackThenRaised
                                  ? bodyOf(json::array({billLine(medicine, 11)}), "Credit", paid)
                                  : bodyOf(json::array({billLine(medicine, 10)}), "Cash", 89.60); // the screen sends a cash bill's total
            QVERIFY(!server.ok("PUT", "/api/purchase/" + qtext(document, "id"), body).is_null());
            QCOMPARE(paise(number(server.ok("GET", "/api/purchase/" + qtext(document, "id")), "amountRemaining")), paise(owed));
            QCOMPARE(paise(number(server.ok("GET", "/api/supplier/" + qtext(party, "id")), "outstandingAmount")), paise(owed));
        }
        booksAgreeWithTheLists();
    }

    // Payments recorded on a sale or a bill since it was made stay paid through an edit: the counter or
    // the bill pays no more than is still asked after them, and an edit that would pay less than they did,
    // bring the total below them, or make the bill a challan or the sale an estimate (neither is in the
    // books, and the payments' vouchers would stand) is refused, nothing changed. The dues of the document
    // and of its party are the books' afterwards.
    void anEditAfterPaymentsKeepsThemPaid_data()
    {
        QTest::addColumn<PaidEdit>("edit");
        QTest::addColumn<double>("owed");     // on the document and its party afterwards
        QTest::addColumn<QString>("refusal"); // the 400's message; empty when the edit is taken
        // 10 strips on credit (112.00), nothing at the counter.
        QTest::newRow("a sale paid 50 since, edited as it was") << PaidEdit::saleAsItWas << 62.0 << QString();
        QTest::newRow("a sale paid in full since, edited to 5 strips")
            << PaidEdit::saleBelowItsPayments << 0.0
            << QStringLiteral("Payments of 112.00 were received on this invoice after the sale: its total cannot be less than 112.00");
        // 30 paid since, then 5 strips back (56.00) settle the dues; then paid in cash.
        QTest::newRow("a sale paid 30 since, returned against its dues, made cash")
            << PaidEdit::saleReturnedAgainstItsDuesMadeCash << 0.0 << QString();
        // 100 paid since; the edit says the counter took 50 of the 12 left.
        QTest::newRow("a sale paid 100 since, the counter's amount past what is left")
            << PaidEdit::saleCounterAmountPastWhatIsLeft << 0.0 << QString();
        QTest::newRow("a sale paid 50 since, made an estimate")
            << PaidEdit::saleMadeEstimate << 0.0
            << QStringLiteral("Payments of 50.00 were received on this invoice after the sale: it cannot be made an estimate");
        // 30 paid since, then 5 strips back; %1 is the credit note's number.
        QTest::newRow("a sale paid 30 since, returned against its dues, made an estimate")
            << PaidEdit::saleReturnedMadeEstimate << 0.0
            << QStringLiteral("Payments of 30.00 were received on this invoice after the sale and it has credit note %1 "
                              "against it: it cannot be made an estimate");
        // A bill of 10 at 8 (89.60) on credit, 40 paid since.
        QTest::newRow("a bill paid 40 since, edited as the screen sends it") << PaidEdit::billAsTheScreenSendsIt << 49.60 << QString();
        QTest::newRow("a bill paid 40 since, edited with the amount paid when it came")
            << PaidEdit::billPaidLessThanItsPayments << 0.0
            << QStringLiteral("Payments of 40.00 are recorded on this purchase: the amount paid cannot be less than that");
        QTest::newRow("a bill paid 40 since, edited to 2 units")
            << PaidEdit::billBelowItsPayments << 0.0
            << QStringLiteral("Payments of 40.00 are recorded on this purchase: its total cannot be less than 40.00");
        QTest::newRow("a bill paid 40 since, made a delivery challan")
            << PaidEdit::billMadeChallan << 0.0
            << QStringLiteral("Payments of 40.00 are recorded on this purchase: it cannot be turned into a delivery challan");
        QTest::newRow("a bill paid 40 since, made cash") << PaidEdit::billMadeCash << 0.0 << QString();
    }

    void anEditAfterPaymentsKeepsThemPaid()
    {
        QFETCH(PaidEdit, edit);
        QFETCH(double, owed);
        QFETCH(QString, refusal);
        const json medicine = batch(20);
        QVERIFY(!medicine.is_null());
        const bool sale = edit <= PaidEdit::saleReturnedMadeEstimate;
        json document, party, body;
        QString path, partyPath, list;
        if (sale) {
            party = server.ok("POST", "/api/customer", json{{"name", QStringLiteral("Paying Buyer %1").arg(batches).toStdString()}});
            document = server.ok("POST", "/api/invoice", saleBody(json::array({saleLine(medicine, 10)}), "Credit", party));
            QVERIFY(!document.is_null());
            path = "/api/invoice/" + qtext(document, "id");
            partyPath = "/api/customer/" + qtext(party, "id");
            list = QStringLiteral("/api/invoice");
            const bool returned = edit == PaidEdit::saleReturnedAgainstItsDuesMadeCash || edit == PaidEdit::saleReturnedMadeEstimate;
            const double since = edit == PaidEdit::saleAsItWas || edit == PaidEdit::saleMadeEstimate ? 50.0
                                 : returned                                                          ? 30.0
                                 : edit == PaidEdit::saleCounterAmountPastWhatIsLeft                 ? 100.0
                                                                                                     : 112.0;
            QVERIFY(!server.ok("PUT", path + "/mark-paid", json{{"amount", since}, {"paymentMode", "Cash"}}, 200).is_null());
            if (returned) {
                const json note = giveBack(document, medicine, 5);
                QVERIFY(!note.is_null());
                if (refusal.contains(QLatin1String("%1")))
                    refusal = refusal.arg(qtext(note, "creditNoteNumber"));
            }
            body = edit == PaidEdit::saleBelowItsPayments ? saleBody(json::array({saleLine(medicine, 5)}), "Credit", party)
                   : edit == PaidEdit::saleReturnedAgainstItsDuesMadeCash
                       ? saleBody(json::array({saleLine(medicine, 10)}), "Cash", party)
                   : edit == PaidEdit::saleCounterAmountPastWhatIsLeft
                       ? saleBody(json::array({saleLine(medicine, 10)}), "Credit", party, 50.0)
                       : saleBody(json::array({saleLine(medicine, 10)}), "Credit", party);
            if (edit == PaidEdit::saleMadeEstimate || edit == PaidEdit::saleReturnedMadeEstimate)
                body["isEstimate"] = true;
        } else {
            party = server.ok("POST", "/api/supplier", json{{"name", QStringLiteral("Paid Supplier %1").arg(batches).toStdString()}});
            const auto bodyOf = [&](json lines, const char* mode, double amount, const char* type = "Final Bill") {
                json bill = billBody(std::move(lines), mode, amount, type);
                bill["supplierId"] = party["id"];
                return bill;
            };
            document = server.ok("POST", "/api/purchase", bodyOf(json::array({billLine(medicine, 10)}), "Credit", 0.0));
            QVERIFY(!document.is_null());
            path = "/api/purchase/" + qtext(document, "id");
            partyPath = "/api/supplier/" + qtext(party, "id");
            list = QStringLiteral("/api/purchase");
            QVERIFY(!server.ok("POST", path + "/payment", json{{"amount", 40.0}, {"paymentMode", "Cash"}}, 200).is_null());
            body = edit == PaidEdit::billAsTheScreenSendsIt ? bodyOf(json::array({billLine(medicine, 10)}), "Credit", 40.0)
                   : edit == PaidEdit::billPaidLessThanItsPayments
                       ? bodyOf(json::array({billLine(medicine, 10)}), "Credit", 0.0)
                   : edit == PaidEdit::billBelowItsPayments ? bodyOf(json::array({billLine(medicine, 2)}), "Credit", 40.0)
                   : edit == PaidEdit::billMadeChallan
                       ? bodyOf(json::array({billLine(medicine, 10)}), "Credit", 40.0, "Delivery Challan")
                       : bodyOf(json::array({billLine(medicine, 10)}), "Cash", 89.60);
        }
        if (!refusal.isEmpty()) {
            const Kept before = kept(sale ? QStringLiteral("/api/invoice") : QStringLiteral("/api/purchase"), list, document, {medicine});
            const auto reply = server.sendJson("PUT", path, body);
            QCOMPARE(reply.status, 400);
            QCOMPARE(qtext(reply.json(), "message"), refusal);
            compareKept(before, kept(sale ? QStringLiteral("/api/invoice") : QStringLiteral("/api/purchase"), list, document, {medicine}));
        } else {
            QVERIFY(!server.ok("PUT", path, body).is_null());
            QCOMPARE(paise(number(server.ok("GET", path), "amountRemaining")), paise(owed));
            QCOMPARE(paise(number(server.ok("GET", partyPath), "outstandingAmount")), paise(owed));
        }
        booksAgreeWithTheLists();
    }

    // A data file kept from before the documents held what their notes paid back in money (a sale's
    // refundPaidOut, a bill's debitNoteRefund): an edit of a paid sale after a return and of a paid bill
    // after a debit note works them out from the notes, and the books stay with the lists. (Last: it
    // restarts the server.)
    void documentsOfAnOlderDataFileAreEditedInStep()
    {
        const json medicine = batch(10);
        QVERIFY(!medicine.is_null());
        const json sale = server.ok("POST", "/api/invoice", saleBody(json::array({saleLine(medicine, 3)})));
        const json bill = server.ok("POST", "/api/purchase", billBody(json::array({billLine(medicine, 10)}), "Cash", 89.60));
        QVERIFY(!sale.is_null() && !bill.is_null());
        QVERIFY(!giveBack(sale, medicine, 1).is_null());
        QVERIFY(!sendBack(bill, 0, 2).is_null());
        server->stop();
        {
            kelvora::server::DocumentStore store(server->dataPath());
            for (const auto& [collection, document, key] : {std::tuple{"invoices", sale, "refundPaidOut"},
                                                            std::tuple{"purchases", bill, "debitNoteRefund"}}) {
                auto stored = store.get(QStringLiteral("greenlife"), QString::fromLatin1(collection), qtext(document, "id"));
                QVERIFY(stored && stored->contains(key));
                stored->erase(key);
                store.put(QStringLiteral("greenlife"), QString::fromLatin1(collection), qtext(document, "id"), *stored);
            }
        }
        QVERIFY2(server->start(), qPrintable(server->log()));

        QVERIFY(!server.ok("PUT", "/api/invoice/" + qtext(sale, "id"), saleBody(json::array({saleLine(medicine, 3)}))).is_null());
        QVERIFY(!server.ok("PUT", "/api/purchase/" + qtext(bill, "id"), billBody(json::array({billLine(medicine, 10)}), "Cash", 89.60))
                     .is_null());
        const json edited = server.ok("GET", "/api/purchase/" + qtext(bill, "id"));
        QCOMPARE(paise(number(edited, "debitNoteRefund")), paise(2 * 8.96));
        QCOMPARE(paise(number(edited, "amountRemaining")), qint64(0));
        QCOMPARE(paise(number(server.ok("GET", "/api/invoice/" + qtext(sale, "id")), "refundPaidOut")), paise(11.20));
        booksAgreeWithTheLists();
    }
};

QTEST_GUILESS_MAIN(ServerDocumentNotes)
#include "tst_server_document_notes.moc"
