// An expiry read back from the server shows the month it was given in, wherever it is shown: the
// incoming challan's line, a printed invoice's line, and the bulk grid's "same month typed again" rule.
// The server keeps moments in UTC, so an expiry of April 2027 made at midnight of 1 April in India comes
// back as "2027-03-31T18:30:00.000Z": read on the UTC day it was March. The run west of UTC turns the
// other end of the month over (30 April at 23:45 is already May in UTC).

#include "core/date_text.h"
#include "core/json_readers.h"
#include "features/challans/logic/incoming_challan_line.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/purchase/logic/purchase_line_rules.h"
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
        QTest::addColumn<QDateTime>("given");
        QTest::newRow("1 Apr, midnight") << QDateTime(QDate(2027, 4, 1), QTime(0, 0));
        QTest::newRow("1 Apr, 00:30") << QDateTime(QDate(2027, 4, 1), QTime(0, 30));
        QTest::newRow("30 Apr, 23:45") << QDateTime(QDate(2027, 4, 30), QTime(23, 45));
    }
    void anExpiryShowsItsOwnMonth()
    {
        QFETCH(QDateTime, given);
        const QString stored = isoUtcText(given);
        const QDateTime back = *parseIsoDateTime(stored);

        QCOMPARE(IncomingChallanLine::expiryDisplay(stored), QStringLiteral("04/27"));
        QCOMPARE(pdfdoc::expiryText(stored, back, QStringLiteral("MM/yy"), 5), QStringLiteral("04/27"));
        // Typing the month the stored expiry shows keeps the stored expiry; another month replaces it.
        const QDateTime april = *purchase_lines::expiryFromEntry(QStringLiteral("04/27"));
        QCOMPARE(bulk_rows::expiryInMonth(back, april), back);
        const QDateTime may = *purchase_lines::expiryFromEntry(QStringLiteral("05/27"));
        QCOMPARE(bulk_rows::expiryInMonth(back, may), may);
    }
};

QTEST_GUILESS_MAIN(TestStoredExpiryDays)
#include "tst_stored_expiry_days.moc"
