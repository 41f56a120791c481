// The challan records: the defaults of a sparse reply, ids and dates in and out again, the written key
// order the printed challan and the server rely on, and the money of a form line.

#include "features/challans/providers/challan_form_provider.h"
#include "core/calc_engine/paise.h"
#include "features/challans/models/challan_models.h"
#include "support/mock_clock.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Lists the keys in the order the object yields them, so comparing the result with a QStringList
// fails on a moved key as well as on a missing or added one. This needs a json type that keeps
// insertion order: one that sorts its keys would put "challanNumber" before "id" and break the
// comparisons below.
QStringList keysOf(const json& object)
{
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << qs(key);
    return keys;
}

} // namespace

// Each test builds its records from JSON or fields written in place, with no server and no state
// kept between tests. Qt Test pairs a slot with its table by name, so a test and its _data slot
// must be renamed together.
class TestChallanRecords : public QObject {
    Q_OBJECT

private slots:
    void sparseReplyTakesTheDefaults()
    {
        // The date fallbacks are compared with a second call to Clock::now(), so time has to stand
        // still for the whole test; on a running clock the two readings could differ by
        // milliseconds.
        MockClock clock(QDateTime(QDate(2027, 1, 15), QTime(9, 30)));
        const ChallanDetail d = ChallanDetail::fromJson(json::parse(R"({"id":42,"recipientName":"City Clinic",
            "challanDate":"not a date","updatedAt":"nor this","items":[{"medicineName":"Dolo"}]})"));
        // The reply sends the id as the number 42, and the record holds it as text.
        QCOMPARE(d.id, QStringLiteral("42"));
        QCOMPARE(d.status, QStringLiteral("Active"));
        QCOMPARE(d.challanType, QStringLiteral("Outgoing"));
        QCOMPARE(d.reasonForTransport, QStringLiteral("Supply"));
        QCOMPARE(d.reconciliationStatus, QStringLiteral("Pending"));
        QVERIFY(d.isActive() && !d.isIncoming() && !d.isReconciled());
        // An unreadable challanDate and an absent createdAt both become the current moment, while
        // the optional dates stay unset, even updatedAt, which was sent but cannot be read.
        QCOMPARE(d.challanDate, Clock::now());
        QCOMPARE(d.createdAt, Clock::now());
        QVERIFY(!d.updatedAt && !d.reconciledAt);
        // With no supplierName in the reply, the recipient's name takes its place; the empty
        // object below has neither, so there the supplier stays unset.
        QCOMPARE(d.supplierName, std::optional<QString>(QStringLiteral("City Clinic")));
        QVERIFY(!d.billTotal);
        QCOMPARE(d.items.size(), size_t(1));
        QCOMPARE(d.items[0].unit, QStringLiteral("Strip"));
        QCOMPARE(d.items[0].quantity, 0.0);

        const ChallanDetail empty = ChallanDetail::fromJson(json::object());
        QCOMPARE(empty.id, QString());
        QVERIFY(empty.items.empty());
        QVERIFY(!empty.supplierName);

        // A line list of another kind is a fault of the reply, not an empty challan.
        QVERIFY_THROWS_EXCEPTION(JsonKindError, ChallanDetail::fromJson(json::parse(R"({"items":{"a":1}})")));
    }

    void statusWordsAnyCase_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("reconciliation"); // ReconciliationStatus
        QTest::newRow("matched") << "matched" << int(ReconciliationStatus::matched);
        QTest::newRow("DISCREPANCY") << "DISCREPANCY" << int(ReconciliationStatus::discrepancy);
        QTest::newRow("Pending") << "Pending" << int(ReconciliationStatus::pending);
        // A word that is no reconciliation status falls back to pending instead of raising an
        // error.
        QTest::newRow("another word") << "Active" << int(ReconciliationStatus::pending);
    }
    void statusWordsAnyCase()
    {
        QFETCH(QString, word);
        QFETCH(int, reconciliation);
        QCOMPARE(int(reconciliationStatusFromString(word)), reconciliation);
        const ChallanDetail d = ChallanDetail::fromJson(json{{"reconciliationStatus", ss(word)}, {"status", ss(word.toUpper())},
                                                             {"challanType", "INCOMING"}});
        // Reconciled means no longer pending, so a discrepancy counts as reconciled just as a
        // match does.
        QCOMPARE(d.isReconciled(), reconciliation != int(ReconciliationStatus::pending));
        QVERIFY(d.isIncoming());
        QCOMPARE(int(IncomingChallanListItem::fromJson(json{{"reconciliationStatus", ss(word)}}).reconciliationStatus), reconciliation);
        // The enum's number is the index into this list, so the values must stay pending 0,
        // matched 1, discrepancy 2; a value inserted between them would shift the labels.
        QCOMPARE(reconciliationLabel(ReconciliationStatus(reconciliation)),
                 QStringList({"Pending", "Matched", "Discrepancy"})[reconciliation]);
    }

    // The colours follow the status word whatever its case: "ACTIVE" gets the same pair as an
    // active challan should, and "Cancelled" gets the red one.
    void listRowColours()
    {
        const auto active = ChallanListItem::fromJson(json{{"status", "ACTIVE"}, {"totalItemsCount", 3}, {"createdByName", "A"}});
        QCOMPARE(active.statusColor(), QColor(QStringLiteral("#0D9488")));
        QCOMPARE(active.statusBgColor(), QColor(QStringLiteral("#CCFBF1")));
        const auto cancelled = ChallanListItem::fromJson(json{{"status", "Cancelled"}});
        QCOMPARE(cancelled.statusColor(), QColor(QStringLiteral("#EF4444")));
        QCOMPARE(cancelled.statusBgColor(), QColor(QStringLiteral("#FEF2F2")));
        QCOMPARE(ChallanListItem::fromJson(json::object()).reasonForTransport, QStringLiteral("Supply"));
        QCOMPARE(ReconciliationStatus::pending, IncomingChallanListItem::fromJson(json::object()).reconciliationStatus);
        // A fractional count is cut, not rounded: 3.9 gives 3.
        QCOMPARE(IncomingChallanListItem::fromJson(json{{"itemsCount", 3.9}}).itemsCount, 3);
    }

    // A date read and written again keeps its moment; only a UTC moment carries "Z".
    void datesRoundTrip_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::newRow("UTC") << "2027-05-31T10:00:00Z" << "2027-05-31T10:00:00.000Z";
        QTest::newRow("UTC with a fraction") << "2027-05-31T10:00:00.25Z" << "2027-05-31T10:00:00.250Z";
        // 10:00 at +05:30 is 04:30 UTC; the moment is kept but the original offset is not, so it
        // cannot be written back.
        QTest::newRow("an offset is held as UTC") << "2027-05-31T10:00:00+05:30" << "2027-05-31T04:30:00.000Z";
        QTest::newRow("no zone stays local") << "2027-05-31T10:00:00" << "2027-05-31T10:00:00.000";
        QTest::newRow("a date alone") << "2027-05-31" << "2027-05-31T00:00:00.000";
    }
    void datesRoundTrip()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        // The same text goes through a date that has a fallback and through an optional one, so
        // both must read and write alike.
        const ChallanDetail d = ChallanDetail::fromJson(json{{"challanDate", ss(given)}, {"reconciledAt", ss(given)}});
        const json out = d.toJson();
        QCOMPARE(qs(out["challanDate"].get<std::string>()), written);
        QCOMPARE(qs(out["reconciledAt"].get<std::string>()), written);
        QVERIFY(out["updatedAt"].is_null());
    }

    // Only eight keys are sent, yet all 31 are written: fields the reply lacked appear with a
    // default or null, never left out. A new field therefore has to be added to the expected list
    // at its exact place.
    void writersKeepTheirKeysInOrder()
    {
        const json reply = json::parse(R"({"id":"c1","challanNumber":"DC-0001","challanDate":"2027-01-02T03:04:05.000Z",
            "recipientName":"City Clinic","subTotal":190,"gstAmount":15.8,"totalValue":205.8,
            "items":[{"medicineId":7,"medicineName":"Dolo","quantity":2,"unitPrice":50,"expiryDate":"05/27"}]})");
        const json out = ChallanDetail::fromJson(reply).toJson();
        QCOMPARE(keysOf(out),
                 QStringList({"id", "challanNumber", "challanDate", "recipientName", "recipientGstin", "recipientAddress",
                              "recipientState", "recipientStateCode", "recipientPhone", "transportMode", "vehicleNumber",
                              "transporterId", "transporterName", "reasonForTransport", "otherReason", "notes", "subTotal",
                              "gstAmount", "totalValue", "status", "items", "createdAt", "updatedAt", "challanType",
                              "supplierId", "supplierName", "reconciliationStatus", "billNumber", "billTotal",
                              "reconciledAt", "linkedPurchaseId"}));
        QVERIFY(out["billTotal"].is_null()); // absent stays absent, not 0
        // The total is carried as sent and not worked out again: the single line here is 2 x 50 =
        // 100, which does not lead to 205.8.
        QCOMPARE(out["totalValue"].get<double>(), 205.8);
        QCOMPARE(keysOf(out["items"][0]),
                 QStringList({"medicineId", "medicineName", "hsnCode", "packSize", "batchNumber", "expiryDate", "quantity",
                              "freeQuantity", "unit", "unitPrice", "gstPercent", "cgstAmount", "sgstAmount", "totalPrice",
                              "tradeDiscountPct", "mrpPrice"}));
        QVERIFY(out["items"][0]["medicineId"] == json("7"));
        QVERIFY(out["items"][0]["expiryDate"] == json("05/27")); // as sent, never parsed

        ChallanFormItem line;
        line.medicineName = QStringLiteral("Dolo");
        // A form line writes 12 keys where a detail line writes 16: it has no packSize,
        // cgstAmount, sgstAmount or totalPrice, and mrpPrice comes before tradeDiscountPct instead
        // of after it.
        QCOMPARE(keysOf(line.toJson()),
                 QStringList({"medicineId", "medicineName", "hsnCode", "batchNumber", "expiryDate", "quantity",
                              "freeQuantity", "unit", "unitPrice", "gstPercent", "mrpPrice", "tradeDiscountPct"}));
        QVERIFY(line.toJson()["medicineId"].is_null());

        // A bill total of 0 that was really sent must survive as 0, distinct from the null of an
        // absent one.
        QVERIFY(ChallanDetail::fromJson(json{{"billTotal", 0}}).toJson()["billTotal"] == json(0.0));
    }

    void formLineMoney_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("gst");
        QTest::addColumn<QList<double>>("money"); // discount, taxable, cgst, total
        QTest::addColumn<bool>("valid");
        // 2 x 50 is 100, less 10% leaves 90 taxable; GST at 12% is 10.80, so CGST is 5.40 and the
        // total 100.80.
        QTest::newRow("discount then GST") << "Dolo" << 2.0 << 50.0 << 10.0 << 12.0 << QList<double>{10, 90, 5.4, 100.8} << true;
        QTest::newRow("no price") << "Dolo" << 2.0 << 0.0 << 0.0 << 12.0 << QList<double>{0, 0, 0, 0} << false;
        QTest::newRow("no quantity") << "Dolo" << 0.0 << 50.0 << 0.0 << 5.0 << QList<double>{0, 0, 0, 0} << false;
        // A missing name makes the line invalid but does not blank its money: 50 plus 5% is still
        // 52.50.
        QTest::newRow("no name") << "" << 1.0 << 50.0 << 0.0 << 5.0 << QList<double>{0, 50, 1.25, 52.5} << false;
        // The name is not trimmed before the check, so a single space passes as a name.
        QTest::newRow("a blank name counts") << " " << 1.0 << 50.0 << 0.0 << 0.0 << QList<double>{0, 50, 0, 50} << true;
        // A GST of 0.125 is 0.13 on the line, as the server stores it; its halves add up to it.
        QTest::newRow("GST to the paisa") << "Dolo" << 1.0 << 2.5 << 0.0 << 5.0 << QList<double>{0, 2.5, 0.07, 2.63} << true;
        // 3 x 3.333 is 9.999, rounded to 10.00 as the taxable value; GST is then 1.20, each half
        // 0.60, and the total 11.20.
        QTest::newRow("value to the paisa") << "Dolo" << 3.0 << 3.333 << 0.0 << 12.0 << QList<double>{0, 10.0, 0.6, 11.2} << true;
    }
    void formLineMoney()
    {
        QFETCH(QString, name);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, gst);
        QFETCH(QList<double>, money);
        QFETCH(bool, valid);
        ChallanFormItem line;
        line.medicineName = name;
        line.quantity = quantity;
        line.unitPrice = price;
        line.tradeDiscountPct = discount;
        line.gstPercent = gst;
        // Free quantity and MRP are set in every row although no expected figure includes them, so
        // a sum that let either in would fail.
        line.freeQuantity = 5;
        line.mrpPrice = 999;
        // qFuzzyCompare works on relative difference and is unreliable when a value is 0, as
        // several expected figures are; adding 1 to both sides avoids that.
        QVERIFY(qFuzzyCompare(1 + line.discountAmount(), 1 + money[0]));
        QVERIFY(qFuzzyCompare(1 + line.taxableValue(), 1 + money[1]));
        QVERIFY(qFuzzyCompare(1 + line.cgst(), 1 + money[2]));
        QVERIFY(qFuzzyCompare(1 + line.totalPrice(), 1 + money[3]));
        // The halves must add up to the whole in paise: a GST of 13 paise with a CGST of 7 leaves
        // 6 for SGST, whereas rounding both halves up would give 14.
        QCOMPARE(toPaise(line.cgst()) + toPaise(line.sgst()), toPaise(line.gstAmount()));
        QCOMPARE(line.isValid(), valid);
    }

    // The form's totals are its lines' figures added up, as the server adds them: two lines of a GST of
    // 0.125 each are 0.13 on each card and 0.26 in the totals, not 0.25.
    void formTotalsAreTheLinesAddedUp()
    {
        ChallanFormState form;
        ChallanFormItem line;
        line.medicineName = QStringLiteral("Dolo");
        line.quantity = 1;
        line.unitPrice = 2.5;
        line.gstPercent = 5;
        form.items = {line, line};
        // Comparing whole paise makes these checks exact: 250 + 250 is 500, 13 + 13 is 26, and the
        // grand total is 526, where 5% taken on the summed 500 would end at 525.
        QCOMPARE(toPaise(form.subTotal()), 500);
        QCOMPARE(toPaise(form.totalGst()), 26);
        QCOMPARE(toPaise(form.grandTotal()), 526);
    }
};

// Runs on a QCoreApplication without a GUI, which is enough because QColor is a plain value; a
// test here that made a widget or pixmap would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestChallanRecords)
#include "tst_challan_records.moc"
