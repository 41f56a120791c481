// An expiry read back from the server shows the month it was given in, wherever it is shown: the
// incoming challan's line, a printed invoice's line, a purchase line, a bulk row, a medicine's card,
// and the bulk grid's "same month typed again" rule. Every one reads it on India's calendar, whatever
// the machine's zone: the server keeps moments in UTC, so an expiry of June 2028 typed in India comes
// back as "2028-05-31T18:30:00.000Z", May on the UTC day and on every calendar west of India. The run
// west of UTC reads the same stored texts in New York.

#include "core/date_text.h"
#include "core/json_readers.h"
#include "features/challans/logic/incoming_challan_line.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/inventory/models/bulk_add_models.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "models/medicine_list_item_dto.h"
#include "models/purchase.h"
#include "services/pdf/document_values.h"

#include <QTest>
#include <QTimeZone>

using namespace kelvora;

class TestStoredExpiryDays : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTime()) != 0,
                 "run with TZ set to a zone away from UTC");
    }

    void anExpiryShowsItsOwnMonth_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("month"); // MM/yy
        QTest::addColumn<QString>("day");   // dd MMM yyyy
        const auto madeHere = [](int day, int hour, int minute) {
            return isoUtcText(QDateTime(QDate(2027, 4, day), QTime(hour, minute)));
        };
        QTest::newRow("made here at midnight of 1 Apr") << madeHere(1, 0, 0) << "04/27" << "01 Apr 2027";
        QTest::newRow("made here at 00:30 of 1 Apr") << madeHere(1, 0, 30) << "04/27" << "01 Apr 2027";
        QTest::newRow("typed 06/28 in India") << "2028-05-31T18:30:00.000Z" << "06/28" << "01 Jun 2028";
        QTest::newRow("typed 03/29 in India") << "2029-02-28T18:30:00Z" << "03/29" << "01 Mar 2029";
        QTest::newRow("the last minutes of April in India") << "2027-04-30T18:15:00.000Z" << "04/27" << "30 Apr 2027";
        QTest::newRow("with an offset") << "2027-04-01T00:00:00+05:30" << "04/27" << "01 Apr 2027";
        QTest::newRow("a day without a zone") << "2027-04-30" << "04/27" << "30 Apr 2027";
        QTest::newRow("a time without a zone") << "2027-04-01T00:00:00" << "04/27" << "01 Apr 2027";
    }
    void anExpiryShowsItsOwnMonth()
    {
        QFETCH(QString, stored);
        QFETCH(QString, month);
        QFETCH(QString, day);
        const QDateTime back = *parseIsoDateTime(stored);

        QCOMPARE(expiryText(back, QStringLiteral("MM/yy")), month);
        QCOMPARE(expiryText(stored, QStringLiteral("MM/yy")), month);
        QCOMPARE(expiryText(back, QStringLiteral("dd MMM yyyy")), day);
        QCOMPARE(IncomingChallanLine::expiryDisplay(stored), month);
        QCOMPARE(pdfdoc::expiryText(stored, back, QStringLiteral("MM/yy"), 5), month);
        PurchaseFormItem line;
        line.expiryDate = back;
        QCOMPARE(line.expiryDisplay(), month);
        BulkAddItem row;
        row.expiryDate = back;
        QCOMPARE(row.expiryDisplay(), month);
        MedicineListItemDto medicine;
        medicine.expiryDate = back;
        QCOMPARE(medicine.expiryDisplay(), QStringLiteral("Exp: ") + day);
        // Typing the month the stored expiry shows keeps the stored expiry; another month replaces it.
        const QDateTime typed = *purchase_lines::expiryFromEntry(month);
        QCOMPARE(bulk_rows::expiryInMonth(back, typed), back);
        const QDateTime other = typed.addMonths(1);
        QCOMPARE(bulk_rows::expiryInMonth(back, other), other);
    }

    void textsThatAreNoDate()
    {
        QCOMPARE(expiryText(QStringLiteral("Jun 28"), QStringLiteral("MM/yy")), QStringLiteral("Jun 28"));
        QCOMPARE(expiryText(QString(), QStringLiteral("MM/yy")), QString());
        QCOMPARE(expiryText(QDateTime(), QStringLiteral("MM/yy")), QString());
        QVERIFY(!expiryDay(QDateTime()).isValid());
    }
};

QTEST_GUILESS_MAIN(TestStoredExpiryDays)
#include "tst_stored_expiry_days.moc"
