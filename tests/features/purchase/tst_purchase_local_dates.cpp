// Days and months written back by the server read on the machine's clock. The server keeps moments in
// UTC, so a purchase dated 5 Mar at midnight in India comes back as "2026-03-04T18:30:00.000Z"; read on
// the UTC day it showed 04 Mar, an expiry typed 04/27 showed 03/27, and a sale at 02:00 printed the day
// before. Each case goes out as the client sends it and is read back as the client reads it, at times of
// day that cross midnight in UTC east of it (India) and west of it (the run under America/New_York), so
// a reading on the UTC day fails in either.

#include "core/date_text.h"
#include "core/json_readers.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "features/purchase/logic/purchase_status.h"
#include "models/purchase.h"

#include <QTest>
#include <QTimeZone>

using namespace kelvora;

namespace {

// The moment as the server keeps and sends it, read back as every record reader reads it.
QDateTime throughTheServer(const QDateTime& local)
{
    return *parseIsoDateTime(isoUtcText(local));
}

} // namespace

class TestPurchaseLocalDates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The suite runs in India's zone, and these tests once more west of UTC: in UTC itself they prove
        // nothing.
        QVERIFY2(QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTime()) != 0,
                 "run with TZ set to a zone away from UTC");
    }

    void theDayAndTheTextAreTheLocalOnes_data()
    {
        QTest::addColumn<QTime>("at");
        QTest::newRow("midnight") << QTime(0, 0);
        QTest::newRow("02:00") << QTime(2, 0);
        QTest::newRow("23:30") << QTime(23, 30);
    }
    void theDayAndTheTextAreTheLocalOnes()
    {
        QFETCH(QTime, at);
        const QDateTime back = throughTheServer(QDateTime(QDate(2026, 3, 5), at));
        QCOMPARE(localDay(back), QDate(2026, 3, 5));
        QCOMPARE(localText(back, QStringLiteral("dd MMM yyyy")), QStringLiteral("05 Mar 2026"));
        QCOMPARE(localText(back, QStringLiteral("HH:mm")), at.toString(QStringLiteral("HH:mm")));
        QCOMPARE(localDay(QDateTime()), QDate());
        QCOMPARE(localText(QDateTime(), QStringLiteral("dd")), QString());
    }

    // The purchase list's dates, the header's, and the lines' expiries, as a stored purchase is read back.
    void aStoredPurchaseShowsItsOwnDays_data() { theDayAndTheTextAreTheLocalOnes_data(); }
    void aStoredPurchaseShowsItsOwnDays()
    {
        QFETCH(QTime, at);
        PurchaseFormItem line;
        line.itemName = QStringLiteral("Dolo 650");
        line.quantity = 1;
        line.expiryDate = purchase_lines::expiryFromEntry(QStringLiteral("04/27"));
        QVERIFY(line.expiryDate);
        json stored = {{"id", "p1"},
                       {"purchaseDate", ss(isoUtcText(QDateTime(QDate(2026, 3, 5), at)))},
                       {"dueDate", ss(isoUtcText(QDateTime(QDate(2026, 4, 4), at)))},
                       {"items", json::array({line.toRequestJson()})}};
        const PurchaseDetailResponse back = PurchaseDetailResponse::fromJson(stored);
        QCOMPARE(purchase_status::dateText(back.purchaseDate), QStringLiteral("05 Mar 2026"));
        QCOMPARE(purchase_status::dateText(back.dueDate), QStringLiteral("04 Apr 2026"));
        QCOMPARE(back.items.size(), size_t(1));
        QCOMPARE(back.items.front()->expiryDisplay(), QStringLiteral("04/27"));
        QCOMPARE(purchase_lines::expiryCellText(*back.items.front()), QStringLiteral("04/27"));
    }
};

QTEST_GUILESS_MAIN(TestPurchaseLocalDates)
#include "tst_purchase_local_dates.moc"
