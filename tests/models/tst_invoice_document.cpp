/*
 * Feeds small JSON records to InvoiceLine::fromJson and InvoiceDocument::fromJson and checks what
 * the resulting members answer. The quantity test is table-driven: Qt Test runs
 * numberMemberReadings once for each row that numberMemberReadings_data adds. The other two tests
 * build their records inline, with an empty list of lines, to check the zero-GST flag and which
 * key supplies the document number. The tests share no state, so their order does not matter.
 */
#include <QTest>

#include "models/invoice_document.h"

using namespace kelvora;

// The printed documents read one record but differ in what they make of a number member of the wrong
// kind: the record keeps each reading, and only the number itself is a fault.
class InvoiceDocumentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberMemberReadings_data()
    {
        // Each row must stream its values in the order and types of these columns, and QFETCH
        // looks them up by the same names. In a fault row, number and numberText are placeholders
        // that are not compared.
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("fault");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("numberText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("loose");
        QTest::addColumn<bool>("whole");
        QTest::newRow("absent") << QByteArray("{}") << true << false << 0.0 << QString() << QString() << 0.0 << false;
        // An explicit null reads like an absent key: missing, but no fault, so numberOr() gives 0.
        QTest::newRow("null") << QByteArray(R"({"quantity":null})") << true << false << 0.0 << QString() << QString()
                              << 0.0 << false;
        QTest::newRow("integer") << QByteArray(R"({"quantity":2})") << false << false << 2.0 << QStringLiteral("2")
                                 << QStringLiteral("2") << 2.0 << true;
        // whole() goes by the JSON kind, not the value: 2.0 has no whole reading though it equals
        // 2, and its text keeps the decimal.
        QTest::newRow("real keeps its decimal") << QByteArray(R"({"quantity":2.0})") << false << false << 2.0
                                                << QStringLiteral("2.0") << QStringLiteral("2.0") << 2.0 << false;
        // Only loose() converts text: "3" gives 3 there, while numberOrZero() gives 0 and
        // numberOr() throws.
        QTest::newRow("numeric text") << QByteArray(R"({"quantity":"3"})") << false << true << 0.0 << QString()
                                      << QStringLiteral("3") << 3.0 << false;
        QTest::newRow("other text") << QByteArray(R"({"quantity":"two"})") << false << true << 0.0 << QString()
                                    << QStringLiteral("two") << 0.0 << false;
        // A boolean is not counted as 1: loose() gives 0, though text() gives "true".
        QTest::newRow("boolean") << QByteArray(R"({"quantity":true})") << false << true << 0.0 << QString()
                                 << QStringLiteral("true") << 0.0 << false;
    }
    void numberMemberReadings()
    {
        QFETCH(QByteArray, item);
        QFETCH(bool, missing);
        QFETCH(bool, fault);
        QFETCH(double, number);
        QFETCH(QString, numberText);
        QFETCH(QString, text);
        QFETCH(double, loose);
        QFETCH(bool, whole);
        // Reading the record never fails; the fault waits for a document that needs the number.
        const InvoiceLine line = InvoiceLine::fromJson(json::parse(item.toStdString()));
        const NumberMember& q = line.quantity;
        QCOMPARE(q.missing(), missing);
        QCOMPARE(q.text(), text);
        QCOMPARE(q.loose(), loose);
        QCOMPARE(q.whole().has_value(), whole);
        QCOMPARE(q.numberOrZero(), fault ? 0.0 : number);
        if (fault) {
            // The exception is caught by hand because its key and kind are checked too.
            try {
                q.numberOr();
                QFAIL("a value of another kind must be a fault");
            } catch (const JsonKindError& e) {
                QCOMPARE(QString::fromStdString(e.key()), QStringLiteral("quantity"));
                QCOMPARE(QString::fromStdString(e.kind()), QStringLiteral("a number"));
            }
            QVERIFY_THROWS_EXCEPTION(JsonKindError, q.numberText());
        } else {
            QCOMPARE(q.numberOr(), number);
            // A missing number may have no text at all; value_or turns that into the empty string
            // the row expects.
            QCOMPARE(q.numberText().value_or(QString()), numberText);
        }
    }

    // A zero-GST flag of another kind is not zero GST where the flag is read leniently (the ESC/P pages
    // and the totals), and a fault where it must be a boolean (the PDFs).
    void zeroGstFlagOfAnotherKind()
    {
        const InvoiceDocument text = InvoiceDocument::fromJson(json{{"isZeroGst", "true"}}, {});
        QVERIFY(!text.isZeroGst.value_or(false));
        QVERIFY_THROWS_EXCEPTION(JsonKindError, text.strictZeroGst());
        QVERIFY(InvoiceDocument::fromJson(json{{"isZeroGst", true}}, {}).strictZeroGst());
        // Null counts as an unset flag, so even the strict reading gives false instead of
        // throwing.
        QVERIFY(!InvoiceDocument::fromJson(json{{"isZeroGst", nullptr}}, {}).strictZeroGst());
    }

    void documentNumberAndAliases()
    {
        const InvoiceDocument credit = InvoiceDocument::fromJson(
            json{{"creditNoteNumber", "CN-7"}, {"dlNumber", "DL-1"}, {"termsText", "Plain"}}, {});
        QCOMPARE(credit.documentNumber(), QStringLiteral("CN-7"));
        QCOMPARE(credit.customerDlNumber, QStringLiteral("DL-1"));
        QCOMPARE(credit.terms.value_or(QString()), QStringLiteral("Plain"));
        // A null invoiceNumber is passed over, and localId then wins over creditNoteNumber.
        const InvoiceDocument local = InvoiceDocument::fromJson(
            json{{"invoiceNumber", nullptr}, {"localId", "local_inv_1"}, {"creditNoteNumber", "CN-7"}}, {});
        QCOMPARE(local.documentNumber(), QStringLiteral("local_inv_1"));
    }
};

QTEST_GUILESS_MAIN(InvoiceDocumentTest)
#include "tst_invoice_document.moc"
