// The verification grid's reading of recognised text: printed expiries, numbers with thousands commas,
// the starting cell texts, which rows count, how a row becomes a purchase line (the amount giving a
// cost only without a rate, the MRP standing in for a missing selling price, two medicine columns), and
// the PDF test on the file's first bytes.

#include "features/purchase/logic/scan_verification_rules.h"
#include "core/calc_engine/paise.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "features/purchase/providers/purchase_form_state.h"

#include <QtTest>

using namespace kelvora;
using namespace kelvora::scan_verify;

namespace {

// One row with the given cells in the default columns; the others empty.
Row rowWith(std::initializer_list<std::pair<FieldType, QString>> cells)
{
    Row row;
    for (int i = 0; i < kColumnCount; ++i)
        row << QString();
    for (const auto& [type, text] : cells)
        row[int(type)] = text;
    return row;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<double>)

class TestScanVerificationRules : public QObject {
    Q_OBJECT
private slots:
    void expiry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // null: no expiry
        QTest::newRow("12/26") << "12/26" << QDate(2026, 12, 1);
        QTest::newRow("12-2026") << "12-2026" << QDate(2026, 12, 1);
        QTest::newRow("Dec-26") << "Dec-26" << QDate(2026, 12, 1);
        QTest::newRow("dec.2026") << "dec.2026" << QDate(2026, 12, 1);
        QTest::newRow("SEPT/27") << "SEPT/27" << QDate(2027, 9, 1);
        QTest::newRow("blanks around") << " 03 / 27 " << QDate(2027, 3, 1);
        QTest::newRow("13/26") << "13/26" << QDate();
        QTest::newRow("2026-12") << "2026-12" << QDate();
        QTest::newRow("31/12/2026") << "31/12/2026" << QDate();
        QTest::newRow("Ju/26") << "Ju/26" << QDate();
        QTest::newRow("1226") << "1226" << QDate();
        QTest::newRow("00/26") << "00/26" << QDate();
        QTest::newRow("Foo/26") << "Foo/26" << QDate();
        QTest::newRow("blank") << "   " << QDate();
        // An unreadable year is no expiry, not 1 December 2000 (a batch shown as long expired).
        QTest::newRow("12/xx") << "12/xx" << QDate();
        QTest::newRow("12/") << "12/" << QDate();
    }
    void expiry()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const std::optional<QDateTime> read = cellExpiry(text);
        if (expected.isNull()) {
            QVERIFY2(!read, qPrintable(read ? read->toString(Qt::ISODate) : QString()));
            return;
        }
        QVERIFY(read);
        QCOMPARE(read->date(), expected);
        QCOMPARE(read->time(), QTime(0, 0));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("thousands") << "1,250.50" << 1250.5;
        QTest::newRow("blanks") << "  45 " << 45.0;
        QTest::newRow("with a unit") << "12 strips" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("not a number") << "nan" << 0.0;
        QTest::newRow("infinite") << "inf" << 0.0;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(cellNumber(text), expected);
    }

    void startingCells_data()
    {
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("cell");
        QTest::newRow("absent") << std::optional<double>() << "";
        QTest::newRow("zero") << std::optional<double>(0.0) << "";
        QTest::newRow("whole") << std::optional<double>(3.0) << "3";
        QTest::newRow("fraction") << std::optional<double>(12.5) << "12.50";
        QTest::newRow("third") << std::optional<double>(1.0 / 3) << "0.33";
    }
    void startingCells()
    {
        QFETCH(std::optional<double>, value);
        QFETCH(QString, cell);
        QCOMPARE(numberCell(value), cell);
    }

    void startingRowsFollowTheColumns()
    {
        OcrInvoiceData bill;
        OcrInvoiceItem item;
        item.medicineName = QStringLiteral("Dolo 650");
        item.batchNo = QStringLiteral("DL1");
        item.quantity = 10;
        item.schemeDiscountPct = 2.5;
        item.netAmount = 450;
        bill.items = {item, OcrInvoiceItem{}};
        const Rows rows = startingRows(bill);
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0], rowWith({{FieldType::medicineName, "Dolo 650"},
                                   {FieldType::batchNo, "DL1"},
                                   {FieldType::quantity, "10"},
                                   {FieldType::schemeDiscPct, "2.50"},
                                   {FieldType::netAmount, "450"}}));
        QCOMPARE(rows[1], rowWith({}));
        QCOMPARE(validRowCount(rows, defaultColumns()), 1);
    }

    void pdfTest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("pdf") << QByteArray("%PDF-1.7\n") << true;
        QTest::newRow("exactly four") << QByteArray("%PDF") << true;
        QTest::newRow("three bytes") << QByteArray("%PD") << false;
        QTest::newRow("png") << QByteArray("\x89PNG\r\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void pdfTest()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pdf);
        QCOMPARE(isPdf(bytes), pdf);
    }

    // How the cells of one row become a line.
    void linesFromCells()
    {
        const Rows rows{
            rowWith({{FieldType::medicineName, " Dolo 650 "}, {FieldType::rate, "1,250.50"}, {FieldType::quantity, "12 strips"},
                     {FieldType::expiryDate, "12/xx"}, {FieldType::batchNo, "  "}}),
            // Amount over a quantity, without a rate.
            rowWith({{FieldType::medicineName, "A"}, {FieldType::quantity, "10"}, {FieldType::netAmount, "450"}}),
            // A rate wins over the amount.
            rowWith({{FieldType::medicineName, "B"}, {FieldType::quantity, "10"}, {FieldType::rate, "40"},
                     {FieldType::netAmount, "450"}}),
            // No quantity: the amount gives nothing.
            rowWith({{FieldType::medicineName, "C"}, {FieldType::netAmount, "450"}}),
            // The MRP fills the selling price; MRP 0 leaves it 0.
            rowWith({{FieldType::medicineName, "D"}, {FieldType::mrp, "60"}, {FieldType::gstPct, "12"},
                     {FieldType::discountPct, "5"}, {FieldType::schemeDiscPct, "2"}, {FieldType::freeQty, "1"},
                     {FieldType::expiryDate, "Dec-26"}, {FieldType::hsnCode, "3004"}, {FieldType::packSize, "10s"}}),
            rowWith({{FieldType::medicineName, "E"}, {FieldType::mrp, "0"}}),
            // No name: no line.
            rowWith({{FieldType::quantity, "5"}}),
        };
        const PurchaseLines lines = linesFromRows(rows, defaultColumns());
        QCOMPARE(lines.size(), size_t(6));
        QCOMPARE(lines[0]->itemName, QStringLiteral("Dolo 650"));
        QCOMPARE(lines[0]->unitCost, 1250.5);
        QCOMPARE(lines[0]->quantity, 0.0);
        QVERIFY(!lines[0]->expiryDate);
        QVERIFY(!lines[0]->batchNumber);
        QCOMPARE(lines[0]->unit, QStringLiteral("Strip"));
        QVERIFY(!lines[0]->medicineId);
        QCOMPARE(lines[1]->unitCost, 45.0);
        QCOMPARE(lines[2]->unitCost, 40.0);
        QCOMPARE(lines[3]->unitCost, 0.0);
        const PurchaseFormItem& d = *lines[4];
        QCOMPARE(d.mrpPrice, 60.0);
        QCOMPARE(d.sellingPrice, 60.0);
        QCOMPARE(d.gstPercent, 12.0);
        QCOMPARE(d.tradeDiscountPct, 5.0);
        QCOMPARE(d.saleDiscountPct, 2.0);
        QCOMPARE(d.freeQuantity, 1.0);
        QCOMPARE(d.expiryDate->date(), QDate(2026, 12, 1));
        QCOMPARE(*d.hsnCode, QStringLiteral("3004"));
        QCOMPARE(*d.packSize, QStringLiteral("10s"));
        QCOMPARE(lines[5]->sellingPrice, 0.0);
        QCOMPARE(validRowCount(rows, defaultColumns()), 6);
    }

    void aCostFromTheAmountKeepsTheBillsTotals_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("lineTotal");
        QTest::addColumn<QString>("rateShown"); // the grid's cell
        QTest::newRow("3 for 100.00") << "3" << "100.00" << 100.0 << "33.33";
        QTest::newRow("6 for 100.00") << "6" << "100.00" << 100.0 << "16.67";
        QTest::newRow("7 for 50.00") << "7" << "50.00" << 50.0 << "7.14";
        QTest::newRow("12 for 1,000.00") << "12" << "1,000.00" << 1000.0 << "83.33";
        QTest::newRow("10 for 450") << "10" << "450" << 450.0 << "45";
    }
    // A line read without a rate costs its amount over its quantity, kept as it comes, so the line and
    // the purchase total what the bill says; the grid shows the cost in paise.
    void aCostFromTheAmountKeepsTheBillsTotals()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        QFETCH(double, lineTotal);
        QFETCH(QString, rateShown);
        const Rows rows{rowWith({{FieldType::medicineName, "Dolo 650"}, {FieldType::quantity, quantity}, {FieldType::netAmount, amount}}),
                        rowWith({{FieldType::medicineName, "Crocin"}, {FieldType::quantity, "2"}, {FieldType::rate, "12.50"}})};
        PurchaseFormState form = PurchaseFormState::initial();
        form.items = linesFromRows(rows, defaultColumns());
        QCOMPARE(form.items.size(), size_t(2));
        const PurchaseFormItem& line = *form.items[0];
        QCOMPARE(line.totalCost(), lineTotal);
        QCOMPARE(purchase_lines::cellText(line.unitCost), rateShown);
        QCOMPARE(toPaise(form.grandTotal()), toPaise(lineTotal + 25.0));
    }

    // Remapped columns: the count looks at the first medicine column; a line is kept when any medicine
    // column has a name, and takes the right-most one.
    void remappedColumns()
    {
        ColumnTypes columns = defaultColumns();
        const Rows rows{rowWith({{FieldType::medicineName, "Left"}, {FieldType::hsnCode, "Right"}}),
                        rowWith({{FieldType::hsnCode, "Only right"}}), rowWith({{FieldType::medicineName, "Only left"}})};
        columns[size_t(FieldType::hsnCode)] = FieldType::medicineName;
        QCOMPARE(validRowCount(rows, columns), 2);
        const PurchaseLines lines = linesFromRows(rows, columns);
        QCOMPARE(lines.size(), size_t(3));
        QCOMPARE(lines[0]->itemName, QStringLiteral("Right"));
        QCOMPARE(lines[1]->itemName, QStringLiteral("Only right"));
        QVERIFY(!lines[0]->hsnCode);

        // The only medicine column skipped: nothing counts and nothing is kept.
        ColumnTypes skipped = defaultColumns();
        skipped[0] = FieldType::skip;
        QCOMPARE(validRowCount(rows, skipped), 0);
        QVERIFY(linesFromRows(rows, skipped).empty());
    }

    void meanings()
    {
        QCOMPARE(title(typeAt(0)), QStringLiteral("Medicine"));
        QCOMPARE(title(typeAt(13)), QStringLiteral("Skip"));
        QCOMPARE(typeName(FieldType::schemeDiscPct), QStringLiteral("VerifyFieldType.schemeDiscPct"));
        QCOMPARE(cellWidth(FieldType::medicineName), 160);
        QCOMPARE(defaultColumns().size(), size_t(kColumnCount));
    }
};

QTEST_GUILESS_MAIN(TestScanVerificationRules)
#include "tst_scan_verification_rules.moc"
