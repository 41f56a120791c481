// The records of sales returns and debit notes: what can still come back of a line and what a unit
// refunds, the lenient and strict readings, and the request bodies as the server receives them.

#include "core/calc_engine/paise.h"
#include "core/calc_engine/helpers.h"
#include "features/returns/models/debit_note.h"
#include "features/returns/models/note_documents.h"
#include "features/returns/models/sales_return.h"

#include <QTest>

using namespace kelvora;

// Works on JSON texts and records alone, without holders or waiting calls, so a failure here
// points at the reading, the arithmetic or the writing.
class TestReturnRecords : public QObject {
    Q_OBJECT

private slots:
    void unitRefundSpreadsTheInvoiceTotal_data()
    {
        // The names, unit refunds and maxima run in parallel, one entry for each line still
        // offered, in invoice order. A spent line has no entry in any of them.
        QTest::addColumn<QByteArray>("invoice");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("unitRefunds");
        QTest::addColumn<QList<double>>("maxima");

        // 1062 over lines worth 1000: each rupee of a line refunds 1.062; B is spent and left out.
        QTest::newRow("ratio, spent line dropped")
            << QByteArray(R"({"id":"i1","totalAmount":1062,"items":[
                 {"medicineId":"A","medicineName":"A","quantity":10,"totalPrice":500},
                 {"medicineId":"B","medicineName":"B","quantity":5,"totalPrice":500,"returnedQuantity":5}]})")
            << QStringList{"A"} << QList<double>{53.1} << QList<double>{10};
        // No paid units: the line's own price, and its free units can still come back.
        QTest::newRow("free goods only")
            << QByteArray(R"({"totalAmount":100,"items":[
                 {"medicineId":"A","medicineName":"A","quantity":2,"totalPrice":100},
                 {"medicineId":"F","medicineName":"F","quantity":0,"unitPrice":7.5,"freeQuantity":3}]})")
            << QStringList{"A", "F"} << QList<double>{50, 7.5} << QList<double>{2, 0};
        // The lines add up to 0, so there is no ratio to spread the 300 by and the unit refund is
        // 0, not a division by zero. The unitPrice of 9 is not used, because the line has paid
        // units; its 4 units can still come back.
        QTest::newRow("lines worth nothing")
            << QByteArray(R"({"totalAmount":300,"items":[{"medicineId":"A","quantity":4,"unitPrice":9,"totalPrice":0}]})")
            << QStringList{""} << QList<double>{0} << QList<double>{4};
        // More returned than sold is no negative maximum: the line is simply spent.
        QTest::newRow("over-returned")
            << QByteArray(R"({"totalAmount":10,"items":[{"medicineId":"A","quantity":2,"totalPrice":10,"returnedQuantity":3}]})")
            << QStringList{} << QList<double>{} << QList<double>{};
    }
    void unitRefundSpreadsTheInvoiceTotal()
    {
        QFETCH(QByteArray, invoice);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, unitRefunds);
        QFETCH(QList<double>, maxima);
        const std::vector<ReturnableItem> items = returnableItemsOf(InvoiceDetail::fromJson(json::parse(invoice.toStdString())));
        // Checked before the loop, because a failed QCOMPARE leaves the function and so keeps the
        // indexing below within both lists.
        QCOMPARE(int(items.size()), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(items[size_t(i)].medicineName, names[i]);
            // A tolerance, since 53.1 comes out of a division and a multiplication. The actual
            // value is printed when the check fails.
            QVERIFY2(qAbs(items[size_t(i)].unitPrice - unitRefunds[i]) < 1e-9, qPrintable(QString::number(items[size_t(i)].unitPrice)));
            QCOMPARE(items[size_t(i)].maxQuantity, maxima[i]);
        }
    }

    void readingsOfTheSalesRecords()
    {
        // Lenient amounts and texts, the boolean-only flag, the time of reading for a missing date.
        const json hit = json::parse(R"({"id":42,"invoiceNumber":"INV-1","totalAmount":"1250.50"})");
        // A numeric id becomes text, an amount given as text is parsed, and the missing customer
        // name reads as empty.
        const InvoiceSearchItem item = InvoiceSearchItem::fromJson(hit);
        QCOMPARE(item.id, QStringLiteral("42"));
        QCOMPARE(item.customerName, QString());
        QCOMPARE(item.totalAmount, 1250.5);
        // Only validity is checked, as the time of reading differs with each run.
        QVERIFY(item.createdAt.isValid());
        QCOMPARE(InvoiceSearchItem::fromJson(json::parse(R"({"totalAmount":"abc"})")).totalAmount, 0.0);

        // The text "true" does not count as a full return; the JSON boolean further down does. A
        // null reason reads as empty text.
        const CreditNoteResponse note = CreditNoteResponse::fromJson(json::parse(R"({"isFullReturn":"true","reason":null})"));
        QVERIFY(!note.isFullReturn);
        QCOMPARE(note.reason, QString());
        QVERIFY(CreditNoteResponse::fromJson(json::parse(R"({"isFullReturn":true})")).isFullReturn);

        // Absent or null lines are none; a sold line's numbers are strict.
        QVERIFY(InvoiceDetail::fromJson(json::parse(R"({"items":null})")).items.empty());
        // A null returnedQuantity and an absent returnedFreeQuantity both count as 0, so
        // strictness applies to a value of the wrong kind, not to a missing one.
        const InvoiceDetail invoice = InvoiceDetail::fromJson(json::parse(R"({"items":[{"quantity":2,"returnedQuantity":null}]})"));
        QCOMPARE(invoice.items[0].returnedQuantity, 0.0);
        QCOMPARE(invoice.items[0].returnedFreeQuantity, 0.0);
        // The text "2" throws here, although the search hit above accepted an amount as text:
        // these quantities decide how much can still be returned.
        QVERIFY_THROWS_EXCEPTION(JsonKindError, InvoiceDetail::fromJson(json::parse(R"({"items":[{"quantity":"2"}]})")));
        // An object in place of the list is an error, while null in the same place means no lines.
        QVERIFY_THROWS_EXCEPTION(JsonKindError, InvoiceDetail::fromJson(json::parse(R"({"items":{}})")));
    }

    // How a refund was settled: the two parts as the server sends them; from a server that names only
    // the dues (or neither) the rest of the refund is what was paid out, to the paisa.
    void aCreditNoteSaysWhatWasPaidOut_data()
    {
        // The paid-out part is taken as sent when present, even when it is 0; otherwise it is the
        // refund less the dues, 147.84 - 50.06 = 97.78. The row with 300.8 and 100.1 has a
        // difference that is not exact in binary, so it shows the rest rounded to 200.7.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<double>("againstDues");
        QTest::addColumn<double>("paidOut");
        QTest::newRow("both sent") << R"({"refundAmount":147.84,"adjustedAgainstDues":50.06,"refundPaidOut":97.78})" << 50.06 << 97.78;
        QTest::newRow("dues only") << R"({"refundAmount":147.84,"adjustedAgainstDues":50.06})" << 50.06 << 97.78;
        QTest::newRow("neither: all paid out") << R"({"refundAmount":147.84})" << 0.0 << 147.84;
        QTest::newRow("sums that carry fractions") << R"({"refundAmount":300.8,"adjustedAgainstDues":100.1})" << 100.1 << 200.7;
        QTest::newRow("all against dues") << R"({"refundAmount":72.13,"adjustedAgainstDues":72.13,"refundPaidOut":0})" << 72.13 << 0.0;
    }
    void aCreditNoteSaysWhatWasPaidOut()
    {
        QFETCH(QString, reply);
        QFETCH(double, againstDues);
        QFETCH(double, paidOut);
        const CreditNoteResponse note = CreditNoteResponse::fromJson(json::parse(reply.toStdString()));
        QCOMPARE(note.adjustedAgainstDues, againstDues);
        QCOMPARE(note.refundPaidOut, paidOut);
        // The parts must add up to the refund in paise, as in 5006 + 9778 = 14784, which is
        // stricter than comparing doubles that may differ by a tiny fraction.
        QCOMPARE(toPaise(note.adjustedAgainstDues) + toPaise(note.refundPaidOut), toPaise(note.refundAmount));
    }

    void returnRequestBody()
    {
        // The item's numbers are the paid and then the free quantity, so this is a return of one
        // free unit. The zero is still written, and the reason keeps its spaces.
        CreateReturnRequest request{QStringLiteral("inv-1"), QStringLiteral("  Damaged "), {{QStringLiteral("m1"), 0, 1}}};
        QCOMPARE(request.toJson().dump(),
                 std::string(R"({"originalInvoiceId":"inv-1","reason":"  Damaged ","items":[{"medicineId":"m1","quantityToReturn":0.0,"freeQuantityToReturn":1.0}]})"));
    }

    void purchaseLinesAndTheDebitRequest()
    {
        const json purchase = json::parse(R"({"id":"p1","items":[
            {"id":"l1","medicineId":"","medicineName":"Pan 40","quantity":10,"returnedQuantity":4,"unitCost":"88"},
            {"itemName":"Dolo","quantity":3,"returnedQuantity":5,"freeQuantity":2,"expiryDate":"not a date"}]})");
        const PurchaseDetail detail = PurchaseDetail::fromJson(purchase);
        const ReturnablePurchaseItem first = ReturnablePurchaseItem::fromLine(detail.items[0]);
        const ReturnablePurchaseItem second = ReturnablePurchaseItem::fromLine(detail.items[1]);
        // Without an itemName the medicineName is used. The empty medicineId of this line and the
        // absent one of the next both become the zero UUID.
        QCOMPARE(first.itemName, QStringLiteral("Pan 40"));
        QCOMPARE(first.medicineId, kZeroUuid);
        // 10 bought less 4 returned leaves 6. The second line has 3 - 5, which is held at 0, but
        // its 2 free units stay returnable because they are counted apart.
        QCOMPARE(first.maxQuantity, 6.0);
        QCOMPARE(first.unitCost, 88.0);
        // The line names no unit, so this is the default.
        QCOMPARE(first.unit, QStringLiteral("Strip"));
        QCOMPARE(second.maxQuantity, 0.0);
        QCOMPARE(second.maxFreeQuantity, 2.0);
        QCOMPARE(second.medicineId, kZeroUuid);
        // A date that cannot be parsed is left unset and does not fail the whole purchase.
        QVERIFY(!second.expiryDate);

        // The first item has no purchase line id, so its purchaseItemId key is left out of the
        // body instead of being sent empty, and the medicineId remains. The second item has both.
        CreateDebitNoteRequest request{QStringLiteral("p1"), QStringLiteral("Damaged Stock"),
                                       {{QString(), kZeroUuid, 0, 2}, {QStringLiteral("l1"), QStringLiteral("m"), 1.5, 0}}};
        QCOMPARE(request.toJson().dump(),
                 std::string(R"({"originalPurchaseId":"p1","reason":"Damaged Stock","items":[)"
                             R"({"medicineId":"00000000-0000-0000-0000-000000000000","quantityToReturn":0.0,"freeQuantityToReturn":2.0},)"
                             R"({"purchaseItemId":"l1","medicineId":"m","quantityToReturn":1.5,"freeQuantityToReturn":0.0}]})"));

        const DebitNoteResponse note = DebitNoteResponse::fromJson(json::parse(R"({"isFullReturn":"true","debitAmount":"590"})"));
        QVERIFY(!note.isFullReturn);
        // An absent reason stays unset here, whereas a credit note reads a null one as empty text.
        QVERIFY(!note.reason);
        QCOMPARE(note.debitAmount, 590.0);
    }

    void creditNoteAsAnInvoice()
    {
        // The prices include tax. For line A 112 / 1.12 = 100 before tax, and of its 224 the tax
        // is 224 - 200 = 24, so 12 for each half. Line B at 0% keeps its 50 and has no tax.
        const json reply = json::parse(R"({"refundAmount":224,"gstRefund":24,
            "originalInvoice":{"invoiceNumber":"INV-7","customerName":"Asha","paymentMode":"UPI","createdAt":"2026-12-01T10:00:00Z"},
            "items":[{"medicineName":"A","quantityReturned":2,"unitPrice":112,"refundAmount":224,"gstPercent":12,"freeQuantity":1},
                     {"medicineName":"B","unitPrice":50,"refundAmount":50,"gstPercent":0}]})");
        const NoteDocument note = creditNoteDocument(reply, QStringLiteral("cn-id"));
        QCOMPARE(note.number, QStringLiteral("cn-id")); // no number: the id
        // The fallback id fills both number fields of the document, not only the note's own
        // number.
        QVERIFY(note.document["invoiceNumber"] == "cn-id" && note.document["creditNoteNumber"] == "cn-id");
        QVERIFY(note.document["customerName"] == "Asha" && note.document["paymentMode"] == "UPI");
        QCOMPARE(note.document["totalAmount"].get<double>(), 224.0);
        // The whole refund counts as paid, so the printed document shows nothing outstanding.
        QCOMPARE(note.document["amountPaid"].get<double>(), 224.0);
        // Half of the note's own gstRefund of 24. It is taken from the note and not summed from
        // the lines.
        QCOMPARE(note.document["cgstAmount"].get<double>(), 12.0);
        const json& a = note.items[0];
        QVERIFY(qAbs(a["unitPrice"].get<double>() - 100) < 1e-9);
        QCOMPARE(a["totalPrice"].get<double>(), 224.0);
        QVERIFY(qAbs(a["cgstAmount"].get<double>() - 12) < 1e-9);
        QVERIFY(a["sgstAmount"] == a["cgstAmount"]);
        QVERIFY(a["freeQuantity"] == 1 && a["saleUnit"] == "Strip");
        QCOMPARE(note.items[1]["unitPrice"].get<double>(), 50.0);
        QCOMPARE(note.items[1]["cgstAmount"].get<double>(), 0.0);

        // A reply without the invoice, or with an amount of text, is no credit note.
        QVERIFY_THROWS_EXCEPTION(JsonKindError, creditNoteDocument(json::parse(R"({"message":"Not found"})"), "x"));
        // An amount as text throws here, where the debit note response above read "590" as a
        // number.
        QVERIFY_THROWS_EXCEPTION(JsonKindError,
                                 creditNoteDocument(json::parse(R"({"originalInvoice":{},"refundAmount":"9","items":[]})"), "x"));
    }

    void debitNoteAsAnInvoice()
    {
        // There is no originalPurchase in this reply, and that is accepted: the payment mode falls
        // back to "Credit", the GST number to empty text and the date to null. The tax of 90
        // splits into 45 and 45; the line's 112 at 12% holds 12, so 6 and 6.
        const json reply = json::parse(R"({"debitNoteNumber":"DN-4","supplierName":"Apex","debitAmount":590,"gstDebit":90,
            "items":[{"medicineName":"A","quantityReturned":1,"unitCost":100,"debitAmount":112,"gstPercent":12}]})");
        const NoteDocument note = debitNoteDocument(reply, QStringLiteral("dn-id"));
        QCOMPARE(note.number, QStringLiteral("DN-4"));
        QVERIFY(note.document["paymentMode"] == "Credit" && note.document["customerGstNumber"] == "");
        QVERIFY(note.document["totalAmount"] == 590 && note.document["amountPaid"] == 590);
        QCOMPARE(note.document["sgstAmount"].get<double>(), 45.0);
        QCOMPARE(note.document["cgstAmount"].get<double>(), 45.0);
        QVERIFY(note.document["createdAt"].is_null());
        QCOMPARE(note.items[0]["totalPrice"].get<double>(), 112.0);
        QVERIFY(qAbs(note.items[0]["cgstAmount"].get<double>() - 6) < 1e-9);
        QVERIFY(qAbs(note.items[0]["sgstAmount"].get<double>() - 6) < 1e-9);

        // An odd paisa: one half rounded and the other the rest, for the note and for each line.
        const NoteDocument odd = debitNoteDocument(
            json::parse(R"({"gstDebit":77.27,"items":[{"debitAmount":10.71,"gstPercent":5}]})"), "dn-id");
        // Half of 77.27 is 38.635, which cannot be paid in whole paise. One half is rounded to
        // 38.63 and the other is the remainder, 38.64, so the two add up to the tax again;
        // rounding both alike would lose or gain a paisa.
        QCOMPARE(odd.document["cgstAmount"].get<double>(), 38.63);
        QCOMPARE(odd.document["sgstAmount"].get<double>(), 38.64);
        const double cgst = odd.items[0]["cgstAmount"].get<double>(), sgst = odd.items[0]["sgstAmount"].get<double>();
        // Rounding again must change nothing, which shows that each half is already in whole
        // paise. The line's tax is 10.71 x 5 / 105 = 0.51, an odd number of paise, and the check
        // leaves open which half gets the extra one.
        QCOMPARE(cgst, roundTo2(cgst));
        QCOMPARE(sgst, roundTo2(sgst));
        QCOMPARE(roundTo2(cgst + sgst), 0.51);

        const NoteDocument withPurchase = debitNoteDocument(
            json::parse(R"({"originalPurchase":{"paymentMode":"Cash","supplierGst":"27AAAAA0000A1Z5"},"items":null})"), "dn-id");
        QCOMPARE(withPurchase.number, QStringLiteral("dn-id"));
        QVERIFY(withPurchase.document["paymentMode"] == "Cash");
        // The supplier takes the customer's place in the invoice layout, so the supplier's GST
        // number appears under the customer's key.
        QVERIFY(withPurchase.document["customerGstNumber"] == "27AAAAA0000A1Z5");
        QVERIFY(withPurchase.items.empty());
        // An absent originalPurchase is allowed, but one that is not an object is refused.
        QVERIFY_THROWS_EXCEPTION(JsonKindError, debitNoteDocument(json::parse(R"({"originalPurchase":"x"})"), "x"));
    }
};

// Defines main for this program, so these tests are built and run apart from those of the state
// holders, which have a main of their own.
QTEST_GUILESS_MAIN(TestReturnRecords)
#include "tst_return_records.moc"
