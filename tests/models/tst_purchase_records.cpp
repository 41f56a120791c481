/*
 * Checks purchase records from entry to storage: the money worked out for a line, the JSON written
 * for lines, suppliers and whole purchases, and the reading of summary rows, stored purchases and
 * recognised bills. Records are built by hand or read from JSON literals, then asked for amounts
 * or written out and compared as text, partly against golden files. The readers differ in
 * strictness: summary rows and recognised bills can refuse a value of the wrong kind with an exact
 * message, while a stored purchase falls back on defaults. Tests that reach the fallback for a
 * missing or unreadable date set up a mock clock before reading, since that fallback is the
 * current time.
 */
#include <QTest>

#include "core/json_parse.h"
#include "models/ocr_invoice.h"
#include "models/purchase.h"
#include "models/purchase_summary.h"
#include "models/supplier.h"
#include "services/purchase_service.h"
#include "support/mock_clock.h"

#include <QFile>
#include <QTimeZone>

using namespace kelvora;

namespace {

// The macro must expand to a string literal, because it is joined at compile time with the text
// behind it.
QString goldenPath(const QString& name)
{
    return QStringLiteral(KELVORA_TEST_SOURCE_DIR "/models/golden/") + name;
}

// Bad test JSON ends the run through qFatal instead of throwing. Some tests call this inside a try
// block that compares exception messages, and a typo in a literal must not look like a refusal by
// the reader under test.
json parse(const char* text)
{
    JsonParseResult parsed = parseJson(text);
    if (!parsed.ok())
        qFatal("bad test JSON: %s", parsed.message.c_str());
    return parsed.value;
}

// Comparing the written text tells kinds apart that a value comparison could treat as equal, such
// as 3 and 3.0, and a failed check prints both texts.
QString dumped(const json& value)
{
    return QString::fromStdString(value.dump());
}

// For results that come back unrounded: a margin of 37.5736 is compared as 37.57.
double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// India's offset, written into the date so the expected UTC text does not depend on the machine.
QDateTime ist(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone(19800));
}

// Sets just the fields that decide whether a line counts. The rest keep the defaults of
// PurchaseFormItem, so a test states the discounts, tax or prices it depends on.
PurchaseFormItem namedLine(const QString& name, double quantity, double unitCost)
{
    PurchaseFormItem line;
    line.itemName = name;
    line.quantity = quantity;
    line.unitCost = unitCost;
    return line;
}

// Golden files are compared as written by the JSON writer, so key order, nulls and 3 vs 3.0 all count.
void compareWithGolden(const json& actual, const QString& name)
{
    QFile file(goldenPath(name));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const JsonParseResult golden = parseJson(file.readAll());
    QVERIFY(golden.ok());
    QCOMPARE(QString::fromStdString(actual.dump(2)), QString::fromStdString(golden.value.dump(2)));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name without that ending. Columns are fetched by their text name and type, so a
// renamed column must be changed in both places.
class PurchaseRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first eight columns are what the user enters, the other eight what the line must answer.
    // Values are streamed by position, so a new column needs its value at the same place in each
    // row.
    void lineMoney_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("free");
        QTest::addColumn<double>("unitCost");
        QTest::addColumn<double>("trade");
        QTest::addColumn<double>("sale");
        QTest::addColumn<double>("gst");
        QTest::addColumn<double>("mrp");
        QTest::addColumn<double>("selling");
        // expected
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("tradeAmount");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("gstAmount");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("effectiveCost");
        QTest::addColumn<double>("margin");
        QTest::addColumn<bool>("loss");

        // 10 x 45.5 = 455; 10 % trade takes 45.50 and leaves 409.50; 2 % sale takes 8.19 and
        // leaves 401.31; 12 % GST adds 48.16, giving 449.47. The cost is spread over 12 units,
        // free ones included, about 37.46 each. The margin is measured against the MRP: (60 -
        // 37.4558) / 60 = 37.57 %. Selling at 40 is above cost, so no loss.
        QTest::newRow("worked line") << 10.0 << 2.0 << 45.5 << 10.0 << 2.0 << 12.0 << 60.0 << 40.0 //
                                     << 455.0 << 45.5 << 401.31 << 48.16 << 449.47 << 449.47 / 12 << 37.57 << false;
        // The calculation rounds the trade step to 7.50; the amount shown beside it is not rounded.
        QTest::newRow("unrounded trade amount") << 3.0 << 0.0 << 33.33 << 7.5 << 0.0 << 0.0 << 0.0 << 0.0 //
                                                << 99.99 << 7.49925 << 92.49 << 0.0 << 92.49 << 30.83 << 0.0 << false;
        // Trade takes the whole 100, so the 5 % sale discount and the GST work on 0. With a cost
        // of 0 the margin is the whole MRP, 100 %.
        QTest::newRow("trade 100 % then sale") << 2.0 << 0.0 << 50.0 << 100.0 << 5.0 << 12.0 << 80.0 << 0.0 //
                                               << 100.0 << 100.0 << 0.0 << 0.0 << 0.0 << 0.0 << 100.0 << false;
        // A percent outside 0..100 is taken as given (the entry screen refuses one above 100 on save): 150 %
        // takes 150 off a line of 100 and leaves it at 0; a negative trade is no calculation step, and
        // its amount is the plain product.
        QTest::newRow("trade 150 %") << 2.0 << 0.0 << 50.0 << 150.0 << 0.0 << 12.0 << 0.0 << 0.0 //
                                     << 100.0 << 150.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("negative trade") << 2.0 << 0.0 << 50.0 << -10.0 << 0.0 << 0.0 << 0.0 << 0.0 //
                                        << 100.0 << -10.0 << 100.0 << 0.0 << 100.0 << 50.0 << 0.0 << false;
        // Nothing is paid for, so the cost per unit is 0 / 5 = 0. The MRP of 0 must give a margin
        // of 0 and not a division by zero.
        QTest::newRow("only free units") << 0.0 << 5.0 << 10.0 << 0.0 << 0.0 << 12.0 << 0.0 << 0.0 //
                                         << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << false;
        // Neither paid nor free units exist here, so the cost per unit has nothing to divide by
        // and must still come out as 0.
        QTest::newRow("blank line") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 //
                                    << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << false;
        // 500 plus 18 % GST costs 590. A selling price of 0 counts as not entered; compared as a
        // number it would lie below the cost and flag the line.
        QTest::newRow("no selling price is never a loss") << 1.0 << 0.0 << 500.0 << 0.0 << 0.0 << 18.0 << 0.0 << 0.0 //
                                                          << 500.0 << 0.0 << 500.0 << 90.0 << 590.0 << 590.0 << 0.0
                                                          << false;
        // The loss flag and the margin look at different prices: selling at 45 is below the cost
        // of 50, while the margin still comes from the MRP, (60 - 50) / 60 = 16.67 %.
        QTest::newRow("selling below cost") << 1.0 << 0.0 << 50.0 << 0.0 << 0.0 << 0.0 << 60.0 << 45.0 //
                                            << 50.0 << 0.0 << 50.0 << 0.0 << 50.0 << 50.0 << 16.67 << true;
        // The margin may go negative, (80 - 100) / 80 = -25 %, without the loss flag, which
        // follows the selling price and not the MRP.
        QTest::newRow("MRP below cost") << 1.0 << 0.0 << 100.0 << 0.0 << 0.0 << 0.0 << 80.0 << 0.0 //
                                        << 100.0 << 0.0 << 100.0 << 0.0 << 100.0 << 100.0 << -25.0 << false;
    }

    void lineMoney()
    {
        PurchaseFormItem line;
        line.itemName = QStringLiteral("Line");
        QFETCH(double, quantity);
        QFETCH(double, free);
        line.quantity = quantity;
        line.freeQuantity = free;
        QFETCH(double, unitCost);
        line.unitCost = unitCost;
        QFETCH(double, trade);
        line.tradeDiscountPct = trade;
        QFETCH(double, sale);
        line.saleDiscountPct = sale;
        QFETCH(double, gst);
        line.gstPercent = gst;
        QFETCH(double, mrp);
        line.mrpPrice = mrp;
        QFETCH(double, selling);
        line.sellingPrice = selling;

        QTEST(line.baseAmount(), "base");
        QFETCH(double, tradeAmount);
        // The tolerance is tight so that 7.49925 cannot be met by the rounded 7.50 used inside the
        // calculation. The message prints 17 digits, enough to see which of the two came back.
        QVERIFY2(std::abs(line.tradeDiscountAmount() - tradeAmount) < 1e-9, qPrintable(QString::number(line.tradeDiscountAmount(), 'g', 17)));
        QTEST(line.taxableAmount(), "taxable");
        QTEST(line.gstAmount(), "gstAmount");
        QTEST(line.totalCost(), "total");
        QFETCH(double, effectiveCost);
        QVERIFY(std::abs(line.effectiveCostPerUnit() - effectiveCost) < 0.005);
        QTEST(cents(line.marginPercent()), "margin");
        QTEST(line.isLossItem(), "loss");
    }

    // The worked line of the table again, for figures it does not cover. Four decimals show that
    // the cost per unit, 449.47 / 12, is not rounded to cents: 37.46 would still pass the table's
    // tolerance of 0.005. The discount of 53.69 is both steps together, 45.50 + 8.19.
    void workedLineShares()
    {
        PurchaseFormItem line = namedLine(QStringLiteral("Dolo 650"), 10, 45.5);
        line.freeQuantity = 2;
        line.tradeDiscountPct = 10;
        line.saleDiscountPct = 2;
        line.gstPercent = 12;
        line.mrpPrice = 60;
        QCOMPARE(QString::number(line.effectiveCostPerUnit(), 'f', 4), QStringLiteral("37.4558"));
        QCOMPARE(line.afterTradeDiscount(), 409.5);
        QCOMPARE(cents(line.saleDiscountShare()), 8.19);
        QCOMPARE(line.calculation().discount, 53.69);
    }

    // Lines are edited in place; a later read must see the change, and a read without a change must not
    // compute again.
    void calculationFollowsInPlaceEdits()
    {
        auto line = std::make_shared<PurchaseFormItem>(namedLine(QStringLiteral("A"), 2, 100));
        // calculation() returns a reference, so its address can be kept and compared after another
        // read.
        const ItemCalcResult* first = &line->calculation();
        QCOMPARE(line->totalCost(), 200.0);
        QCOMPARE(&line->calculation(), first);

        // The list holds shared pointers, so an edit made through it reaches the same line: 3 x
        // 100 = 300.
        const PurchaseLines shared{line};
        shared.front()->quantity = 3;
        QCOMPARE(line->totalCost(), 300.0);
        // The edits touch one input at a time, so an input that the stored result fails to watch
        // would leave the previous figure standing. GST of 5 % gives 315, trade of 10 % a taxable
        // 270, sale of 10 % then 243, and a unit cost of 0 brings the total to 0.
        line->gstPercent = 5;
        QCOMPARE(line->totalCost(), 315.0);
        line->tradeDiscountPct = 10;
        QCOMPARE(line->taxableAmount(), 270.0);
        line->saleDiscountPct = 10;
        QCOMPARE(line->taxableAmount(), 243.0);
        line->unitCost = 0;
        QCOMPARE(line->totalCost(), 0.0);

        // A copy carries its own result and moves on its own.
        PurchaseFormItem copy = *line;
        // The copy is taken while the line costs 0, so it starts with that result and must notice
        // its own edit: 3 x 10 = 30, less 10 % is 27, less 10 % is 24.30. The original must stay
        // at 0.
        copy.unitCost = 10;
        QCOMPARE(copy.taxableAmount(), 24.3);
        QCOMPARE(line->taxableAmount(), 0.0);
    }

    // A valid line needs a name and a quantity. A final bill also asks for a unit cost, while a
    // delivery challan takes the line without one, so the second row is where the two documents
    // part.
    void validity_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("unitCost");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("onFinalBill");
        QTest::addColumn<bool>("onChallan");
        QTest::newRow("named with cost") << "A" << 2.0 << 5.0 << true << true << true;
        QTest::newRow("named without cost") << "A" << 2.0 << 0.0 << true << false << true;
        QTest::newRow("no name") << "" << 2.0 << 5.0 << false << false << false;
        QTest::newRow("quantity 0") << "A" << 0.0 << 5.0 << false << false << false;
    }

    void validity()
    {
        QFETCH(QString, name);
        QFETCH(double, quantity);
        QFETCH(double, unitCost);
        const PurchaseFormItem line = namedLine(name, quantity, unitCost);
        QTEST(line.isValid(), "valid");
        QTEST(qualifiesForPurchase(line, kFinalBill), "onFinalBill");
        QTEST(qualifiesForPurchase(line, kDeliveryChallan), "onChallan");
    }

    // No date shows a dash, and the year is cut to its last two digits, so 2100 reads as 00.
    void expiryDisplay()
    {
        PurchaseFormItem line;
        QCOMPARE(line.expiryDisplay(), QStringLiteral("—"));
        line.expiryDate = QDateTime(QDate(2031, 1, 5), QTime(0, 0));
        QCOMPARE(line.expiryDisplay(), QStringLiteral("01/31"));
        line.expiryDate = QDateTime(QDate(2100, 12, 31), QTime(0, 0));
        QCOMPARE(line.expiryDisplay(), QStringLiteral("12/00"));
    }

    void requestJsonGolden()
    {
        PurchaseFormItem line = namedLine(QStringLiteral("Dolo 650"), 10, 45.5);
        line.medicineId = QStringLiteral("med-17");
        line.freeQuantity = 2;
        line.gstPercent = 12;
        line.tradeDiscountPct = 10;
        line.saleDiscountPct = 2;
        line.batchNumber = QStringLiteral("B2401");
        line.expiryDate = ist(2027, 4, 1);
        line.mrpPrice = 60;
        line.hsnCode = QStringLiteral("30049099");
        line.packSize = QStringLiteral("1x15");
        line.sellingPrice = 40;
        line.unitOptions.push_back(PurchaseUnitOption::make(QStringLiteral("Strip"), 40, 1));
        // An entry of the medicine record: its extra key travels as it came.
        line.unitOptions.push_back(PurchaseUnitOption{parse(R"({"Unit":"Box","Price":400.0,"ConversionToBase":10.0,"barcode":"8901"})")});
        line.genericName = QStringLiteral("Paracetamol");
        line.schedule = QStringLiteral("H");
        line.categoryId = QStringLiteral("cat-1");
        line.rackNumber = QStringLiteral("R1");
        line.rackRow = QStringLiteral("2");
        // A failed check inside compareWithGolden returns from that helper alone; the test is
        // marked as failed, but the typed line below is still examined.
        compareWithGolden(line.toRequestJson(), QStringLiteral("purchase_line.json"));

        // Typed by hand: no medicine, no options, every key still there.
        PurchaseFormItem typed = namedLine(QStringLiteral("Cough syrup"), 3, 52);
        typed.unit = QStringLiteral("Bottle");
        const json body = typed.toRequestJson();
        // The count is checked before the text, so a key that is left out or added shows up as a
        // plain number first.
        QCOMPARE(body.size(), size_t(26));
        compareWithGolden(body, QStringLiteral("purchase_line_typed.json"));
    }

    void unitOptions()
    {
        const json entries = parse(R"([
            {"Unit":"Strip","Price":"12.5","unit":"ignored"},
            {"unit":"Box","price":120,"conversionToBase":10,"extra":[1]},
            {"Unit":"Tube","ConversionToBase":"x"},
            {"Unit":"Vial","ConversionToBase":0},
            "not an option", 7
        ])");
        // Wrapping the dumped list in json() makes one JSON string holding the list's text. The
        // same entries are read further down as a real list, and both forms must give the same
        // count.
        PurchaseUnitOptions options = readUnitOptions(json(entries.dump()));
        // Six entries go in; the text and the number at the end are no objects and are left out
        // without failing the rest.
        QCOMPARE(options.size(), size_t(4));
        QCOMPARE(options[0].unit(), QStringLiteral("Strip"));
        QCOMPARE(options[0].price(), 12.5);
        QCOMPARE(options[0].conversionToBase(), 1.0);
        QCOMPARE(options[1].unit(), QStringLiteral("Box"));
        QCOMPARE(options[1].conversionToBase(), 10.0);
        // A conversion that is missing, unreadable or 0 counts as 1, so "x" for the Tube and 0 for
        // the Vial both give one base unit.
        QCOMPARE(options[2].conversionToBase(), 1.0);
        QCOMPARE(options[3].conversionToBase(), 1.0);

        // Setting the price must reach both spellings: the existing "price" is replaced where it
        // stands and "Price" is added at the end. The other keys keep their order and kind, the
        // integer 10 included.
        options[1].setPrice(450);
        QCOMPARE(QString::fromStdString(options[1].entry.dump()),
                 QStringLiteral(R"({"unit":"Box","price":450.0,"conversionToBase":10,"extra":[1],"Price":450.0})"));
        QCOMPARE(readUnitOptions(entries).size(), size_t(4)); // a list as it is

        QString error;
        // Text that is no complete JSON gives an empty list and fills the error, without an
        // exception. Null also gives an empty list.
        QVERIFY(readUnitOptions(json("[{\"Unit\":"), &error).empty());
        QVERIFY(!error.isEmpty());
        QVERIFY(readUnitOptions(json(nullptr)).empty());
    }

    void supplierRecords()
    {
        // Reading and writing are not mirror images: the unknown key is dropped, and fields that
        // were absent, such as the email, come back as explicit nulls.
        const Supplier s = Supplier::fromJson(parse(R"({"id":"s1","phone":"98","city":null,"extra":1})"));
        QCOMPARE(s.name, QString());
        QCOMPARE(s.phone, std::optional<QString>(QStringLiteral("98")));
        QCOMPARE(QString::fromStdString(s.toJson().dump()),
                 QStringLiteral(R"({"id":"s1","name":"","phone":"98","email":null,"gstNumber":null,"address":null,"city":null,"state":null})"));
        Supplier renamed = s;
        renamed.name = QStringLiteral("Other");
        // Suppliers compare equal by id although the names differ, so equality cannot tell whether
        // a record was edited. The categories below follow the same rule.
        QVERIFY(renamed == s);
        // The id is the one field a supplier cannot lack, and a number is not turned into text for
        // it. A missing name is just empty, as above.
        QVERIFY_THROWS_EXCEPTION(JsonKindError, Supplier::fromJson(parse(R"({"name":"No id"})")));
        QVERIFY_THROWS_EXCEPTION(JsonKindError, Supplier::fromJson(parse(R"({"id":12,"name":"Numeric id"})")));

        QCOMPARE(ManufacturerItem::fromJson(parse(R"({"id":"m1"})")).name, QString());
        QVERIFY((CategoryItem{QStringLiteral("c1"), QStringLiteral("A")} == CategoryItem{QStringLiteral("c1"), QStringLiteral("B")}));
        QVERIFY(!(CategoryItem{QStringLiteral("c1"), QStringLiteral("A")} == CategoryItem{QStringLiteral("c2"), QStringLiteral("A")}));

        SupplierDetails details;
        details.name = QStringLiteral(" Alpha ");
        // Unlike Supplier, unset details are left out instead of written as null, and the spaces
        // around the name are kept as typed.
        QCOMPARE(QString::fromStdString(details.toJson().dump()), QStringLiteral(R"({"name":" Alpha "})"));
        details.gstNumber = QStringLiteral("27AAAAA0000A1Z5");
        details.foodLicenceNumber = QStringLiteral("F1");
        QCOMPARE(QString::fromStdString(details.toJson().dump()),
                 QStringLiteral(R"({"name":" Alpha ","gstNumber":"27AAAAA0000A1Z5","foodLicenceNumber":"F1"})"));
    }

    // The expected errors are exact texts naming the field and the kind it should have, so
    // rewording a message in the reader needs the same change here.
    void summaryRowsAreStrict_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("error"); // empty: readable
        QTest::newRow("full row") << R"({"id":"p1","purchaseNumber":"PUR-0001","supplierName":"Alpha","purchaseDate":"2025-01-10T10:00:00Z","totalAmount":100,"amountRemaining":25.5,"status":"Overdue","isFullyReturned":true})"
                                  << "";
        QTest::newRow("amount as text") << R"({"id":"p1","totalAmount":"100"})" << "totalAmount is not a number";
        QTest::newRow("number as id") << R"({"id":7})" << "id is not a text";
        QTest::newRow("date that is no date") << R"({"id":"p1","purchaseDate":"yesterday"})" << "purchaseDate is not a date";
        QTest::newRow("no object") << R"([1])" << "a purchase row is not an object";
    }

    void summaryRowsAreStrict()
    {
        QFETCH(QString, row);
        QFETCH(QString, error);
        try {
            const PurchaseSummary s = PurchaseSummary::fromJson(parse(row.toUtf8().constData()));
            // A row that is read although an error is expected stops here. Just the full row gets
            // past, which is why its values can be written out below.
            QVERIFY2(error.isEmpty(), "read a row that should be refused");
            QCOMPARE(s.amountRemaining, 25.5);
            QCOMPARE(s.purchaseDate, QDateTime(QDate(2025, 1, 10), QTime(10, 0), QTimeZone::utc()));
            QVERIFY(s.isFullyReturned);
        } catch (const std::exception& e) {
            // An exception on the readable row fails here too, because its message is compared
            // with an empty text.
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void summaryDefaults()
    {
        testing::MockClock clock(QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
        // Missing or null texts take their defaults, and the text "true" does not count as the
        // boolean, so the flag stays false instead of the row being refused.
        const PurchaseSummary s =
            PurchaseSummary::fromJson(parse(R"({"id":"p2","supplierName":null,"isFullyReturned":"true","purchaseDate":"2025-02-01T08:00:00"})"));
        QCOMPARE(s.supplierName, QStringLiteral("Unknown"));
        QCOMPARE(s.status, QStringLiteral("Pending"));
        QVERIFY(!s.isFullyReturned);
        QCOMPARE(s.purchaseDate.timeSpec(), Qt::LocalTime); // no zone: local time, as written
        QCOMPARE(s.purchaseDate.time(), QTime(8, 0));
        QCOMPARE(PurchaseSummary::fromJson(parse(R"({"id":"p3"})")).purchaseDate, clock.now());
    }

    void storedPurchaseIsLenient()
    {
        testing::MockClock clock(QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
        // Each value is off in its own way: the date is unreadable and becomes the clock's time,
        // the paid amount is a number in text and is read as 250.5, and the total is a boolean and
        // becomes 0.
        json stored = parse(R"({
            "id":"p1","purchaseDate":"not a date","amountPaid":"250.5","totalAmount":true,
            "items":[{"itemName":"A","quantity":"2.5","unitCost":10,"expiryDate":"2027-01-31T00:00:00Z"},
                     {"itemName":"B","minStockLevel":"x","expiryAlertDays":15,"unit":"Box"},
                     "skipped"]
        })");
        // The options are stored as text holding a list. The line read from it is still expected
        // to have no options.
        stored["items"][1]["unitOptions"] = json::array({json::object({{"Unit", "Box"}})}).dump();
        const PurchaseDetailResponse d = PurchaseDetailResponse::fromJson(stored);
        QCOMPARE(d.purchaseDate, clock.now());
        QCOMPARE(d.paymentMode, QStringLiteral("Cash"));
        QCOMPARE(d.amountPaid, 250.5);
        QCOMPARE(d.totalAmount, 0.0);
        QVERIFY(!d.dueDate);
        // The plain text among the items is left out, so two lines remain.
        QCOMPARE(d.items.size(), size_t(2));
        const PurchaseFormItem& a = *d.items[0];
        QCOMPARE(a.quantity, 2.5);
        QCOMPARE(a.unit, QStringLiteral("Strip"));
        QCOMPARE(a.expiryAlertDays, 60);
        QCOMPARE(a.minStockLevel, 10.0);
        QCOMPARE(a.expiryDate, std::optional(QDateTime(QDate(2027, 1, 31), QTime(0, 0), QTimeZone::utc())));
        QCOMPARE(a.totalCost(), 25.0);
        const PurchaseFormItem& b = *d.items[1];
        QCOMPARE(b.unit, QStringLiteral("Box"));
        // An unreadable stock level gets the same default of 10 as the absent one of line A, while
        // the 15 alert days given replace the default of 60.
        QCOMPARE(b.minStockLevel, 10.0);
        QCOMPARE(b.expiryAlertDays, 15);
        QVERIFY(b.unitOptions.empty());
    }

    void submissionBody()
    {
        PurchaseSubmission p;
        p.supplier = Supplier{QStringLiteral("s9"), QStringLiteral("Alpha"), {}, {}, {}, {}, {}, {}};
        p.invoiceReference = QStringLiteral("INV/7");
        p.purchaseDate = QDateTime(QDate(2025, 6, 1), QTime(10, 15, 30, 250), QTimeZone(19800));
        p.paymentMode = QStringLiteral("Credit");
        p.amountPaid = 100;
        // One line for each case: complete, without a cost, and without a name. The document type
        // decides which of them go into the body.
        p.items = {std::make_shared<PurchaseFormItem>(namedLine(QStringLiteral("Costed"), 2, 10)),
                   std::make_shared<PurchaseFormItem>(namedLine(QStringLiteral("Free sample"), 2, 0)),
                   std::make_shared<PurchaseFormItem>(namedLine(QString(), 1, 5))};
        json body = p.toJson();
        QStringList keys;
        for (const auto& [key, value] : body.items())
            keys << QString::fromStdString(key);
        // The order of the keys is part of the check, as is the supplier being sent as its id
        // alone.
        QCOMPARE(keys, QStringList({"supplierId", "invoiceReference", "purchaseDate", "dueDate", "paymentMode",
                                    "amountPaid", "notes", "documentType", "items"}));
        // 10:15:30.250 at an offset of 5 h 30 min is 04:45:30.250 in UTC; the milliseconds must
        // survive.
        QCOMPARE(dumped(body["purchaseDate"]), dumped(json("2025-06-01T04:45:30.250Z")));
        QCOMPARE(dumped(body["dueDate"]), dumped(json(nullptr)));
        QCOMPARE(dumped(body["documentType"]), dumped(json("Final Bill")));
        QCOMPARE(body["items"].size(), size_t(1));
        QCOMPARE(dumped(body["items"][0]["itemName"]), dumped(json("Costed")));

        p.documentType = kDeliveryChallan;
        p.dueDate = ist(2025, 7, 1);
        body = p.toJson();
        // The challan lets in the line without a cost, but the nameless one stays out.
        QCOMPARE(body["items"].size(), size_t(2));
        // Midnight on 1 July at India's offset is 18:30 UTC on 30 June, so the written date falls
        // a day earlier.
        QCOMPARE(dumped(body["dueDate"]), dumped(json("2025-06-30T18:30:00.000Z")));

        p.items = {std::make_shared<PurchaseFormItem>(namedLine(QStringLiteral("Cost 0"), 2, 0))};
        // The same lines count or not depending on the document type, so the answer must be asked
        // again after the type changes.
        QVERIFY(p.hasQualifyingLine());
        p.documentType = kFinalBill;
        QVERIFY(!p.hasQualifyingLine());
    }

    void recognisedBill_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error"); // empty: readable
        QTest::newRow("no bill") << R"({"confidence":0.9,"status":"done"})" << "";
        QTest::newRow("empty object") << "{}" << "";
        QTest::newRow("confidence as text") << R"({"confidence":"0.82","invoice_data":{"items":null}})" << "";
        QTest::newRow("confidence true") << R"({"confidence":true})" << "";
        QTest::newRow("items count 3") << R"({"invoice_data":{"total_items_count":3}})" << "";
        // The kind in the JSON decides and not the value: 3 is accepted one row above, while 3.0
        // is a real and is refused.
        QTest::newRow("items count 3.0") << R"({"invoice_data":{"total_items_count":3.0}})" << "total_items_count is not an integer";
        QTest::newRow("HSN as number") << R"({"invoice_data":{"items":[{"hsn_code":3004}]}})" << "hsn_code is not a text";
        // An empty object is a readable item by itself; the text beside it makes the reader refuse
        // the whole reply instead of skipping one entry.
        QTest::newRow("item not an object") << R"({"invoice_data":{"items":[{},"x"]}})" << "items is not a list of objects";
        QTest::newRow("bill as list") << R"({"invoice_data":[]})" << "invoice_data is not an object";
        QTest::newRow("items as object") << R"({"invoice_data":{"items":{}}})" << "items is not a list";
        QTest::newRow("time as real") << R"({"processing_time_ms":1.5})" << "processing_time_ms is not an integer";
        QTest::newRow("unkept text as number") << R"({"invoice_data":{"supplier_gstin":27}})" << "supplier_gstin is not a text";
        QTest::newRow("reply is a list") << "[]" << "the reply is not a JSON object";
    }

    void recognisedBill()
    {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        try {
            const OcrExtractResponse r = OcrExtractResponse::fromJson(parse(reply.toUtf8().constData()));
            QVERIFY2(error.isEmpty(), "read a reply that should be refused");
            // The row's name picks the extra checks. Renaming "no bill" or "confidence as text"
            // here or in the table alone sends that row to the last branch, which fails because
            // its confidence is not 0.
            const QString row = QString::fromLatin1(QTest::currentDataTag());
            if (row == QLatin1String("no bill")) {
                QVERIFY(!r.invoiceData);
                QCOMPARE(r.confidence, 0.9);
            } else if (row == QLatin1String("confidence as text")) {
                QCOMPARE(r.confidence, 0.82);
                QVERIFY(r.invoiceData && r.invoiceData->items.empty());
            } else {
                // The other readable rows give no usable confidence, the boolean true among them,
                // and must end at 0.
                QVERIFY(r.confidence == 0.0 || row == QLatin1String("no bill"));
            }
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void recognisedLineNumbers()
    {
        // Numbers may come as text, but the whole text must be a number: "12" is read as 12, while
        // "12 strips" gives no value instead of its leading digits. Null gives no value either, so
        // an unread figure stays distinct from 0.
        const OcrExtractResponse r = OcrExtractResponse::fromJson(parse(R"({"invoice_data":{
            "supplier_name":"Alpha","grand_total":"1180.50","invoice_date":"05/03/2025",
            "items":[{"medicine_name":"A","quantity":"12","free_qty":"12 strips","mrp":5,"rate":null,"gst_pct":"12"}]}})"));
        const OcrInvoiceItem& item = r.invoiceData->items.at(0);
        QCOMPARE(item.quantity, std::optional(12.0));
        QCOMPARE(item.freeQty, std::nullopt);
        QCOMPARE(item.mrp, std::optional(5.0));
        QCOMPARE(item.rate, std::nullopt);
        QCOMPARE(item.gstPct, std::optional(12.0));
        QCOMPARE(r.invoiceData->grandTotal, std::optional(1180.5));
        QCOMPARE(r.invoiceData->supplierName, std::optional(QStringLiteral("Alpha")));
    }
};

QTEST_GUILESS_MAIN(PurchaseRecords)
#include "tst_purchase_records.moc"
