// The stand-in server puts a document on its tenant's day in India whatever the zone of the machine it
// runs on. Moments come in UTC, so a sale at 00:30 in India is "19:00Z the day before" and one at 23:45
// is "18:15Z" of its own day: read on the UTC day (or on the day of a server kept west of UTC, as the
// second run of this test is) the first lands on the day before, and on the 1st of a month in the month
// before. The day book and the GST month are asked as a pharmacy asks them.

#include "core/server_clock.h"
#include "core/tenant_clock.h"
#include "support/signed_in_server.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using kelvora::testing::SignedInServer;
using json = nlohmann::ordered_json;
namespace srv = kelvora::server;

class ServerTenantDays : public QObject {
    Q_OBJECT

private:
    SignedInServer server;

    qint64 gstInvoices(const QString& period)
    {
        const json preview = server.ok("GET", QStringLiteral("/api/gst/gstr1/preview?period=%1").arg(period));
        return preview.value("b2bInvoiceCount", qint64(0)) + preview.value("b2cInvoiceCount", qint64(0));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
    }

    void aMomentFallsOnItsDayInIndia_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("day");
        QTest::newRow("00:30 IST, UTC's day before") << "2026-03-04T19:00:00.000Z" << QDate(2026, 3, 5);
        QTest::newRow("23:45 IST") << "2026-03-05T18:15:00.000Z" << QDate(2026, 3, 5);
        QTest::newRow("05:29 IST") << "2026-03-04T23:59:00.000Z" << QDate(2026, 3, 5);
        QTest::newRow("05:30 IST, UTC's midnight") << "2026-03-05T00:00:00.000Z" << QDate(2026, 3, 5);
        QTest::newRow("with India's offset") << "2026-03-05T00:30:00.000+05:30" << QDate(2026, 3, 5);
        // Without a zone a time is the tenant's own wall clock, not the machine's.
        QTest::newRow("no zone, late") << "2026-03-05T23:45:00.000" << QDate(2026, 3, 5);
        QTest::newRow("no zone, early") << "2026-03-05T00:30:00.000" << QDate(2026, 3, 5);
    }
    void aMomentFallsOnItsDayInIndia()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, day);
        const QDateTime moment = QDateTime::fromString(stored, Qt::ISODateWithMs);
        QVERIFY(moment.isValid());
        QCOMPARE(srv::tenantDay(moment), day);
        QCOMPARE(srv::onTenantClock(moment).offsetFromUtc(), 5 * 3600 + 30 * 60);
        QCOMPARE(srv::tenantDay(QDateTime()), QDate());
        QCOMPARE(srv::serverToday(), QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Asia/Kolkata")).date());
    }

    // Vouchers at both ends of the day in India are in that day's book, and in no other.
    void theDayBookIsTheTenantsDay()
    {
        std::map<std::string, json> byCode;
        for (const json& account : server.ok("GET", "/api/v1/accounting/chart-of-accounts"))
            byCode[account.value("code", "")] = account["id"];
        QVERIFY(byCode.count("5300") && byCode.count("1001"));
        for (const char* when : {"2026-03-04T19:00:00.000Z", "2026-03-05T18:15:00.000Z"}) {
            const json lines = json::array({json{{"accountId", byCode["5300"]}, {"entryType", "Dr"}, {"amount", 10.0}},
                                            json{{"accountId", byCode["1001"]}, {"entryType", "Cr"}, {"amount", 10.0}}});
            QVERIFY(!server.ok("POST", "/api/v1/accounting/journal-entries",
                               json{{"voucherType", "Journal"}, {"voucherDate", when}, {"narration", when}, {"lines", lines}})
                         .is_null());
        }
        QCOMPARE(server.ok("GET", "/api/v1/accounting/daybook?date=2026-03-05").size(), size_t(2));
        QCOMPARE(server.ok("GET", "/api/v1/accounting/daybook?date=2026-03-04").size(), size_t(0));
        QCOMPARE(server.ok("GET", "/api/v1/accounting/daybook?date=2026-03-06").size(), size_t(0));
    }

    // The day book lists a day's vouchers in the order they happened: a sale is dated with the tenant's
    // wall-clock time and a credit note in UTC, and the two texts did not sort as their moments.
    void theDayBookRunsInTheOrderOfTheDay()
    {
        std::map<std::string, json> byCode;
        for (const json& account : server.ok("GET", "/api/v1/accounting/chart-of-accounts"))
            byCode[account.value("code", "")] = account["id"];
        const json lines = json::array({json{{"accountId", byCode["5300"]}, {"entryType", "Dr"}, {"amount", 10.0}},
                                        json{{"accountId", byCode["1001"]}, {"entryType", "Cr"}, {"amount", 10.0}}});
        const std::pair<const char*, const char*> vouchers[] = {
            {"2026-03-07T04:04:00.000Z", "09:34"}, {"2026-03-07T09:05:00.000", "09:05"}, {"2026-03-07T03:00:00.000Z", "08:30"}};
        for (const auto& [when, shown] : vouchers)
            QVERIFY(!server.ok("POST", "/api/v1/accounting/journal-entries",
                               json{{"voucherType", "Journal"}, {"voucherDate", when}, {"narration", shown}, {"lines", lines}})
                         .is_null());
        QStringList order;
        for (const json& entry : server.ok("GET", "/api/v1/accounting/daybook?date=2026-03-07"))
            order << QString::fromStdString(entry.value("narration", ""));
        QCOMPARE(order, (QStringList{"08:30", "09:05", "09:34"}));
    }

    // A sale at 00:30 on 1 April is April's supply; one at 23:45 on 31 March is March's.
    void aGstMonthIsTheTenantsMonth()
    {
        const qint64 march = gstInvoices(QStringLiteral("032027"));
        const qint64 april = gstInvoices(QStringLiteral("042027"));
        const json item{{"medicineName", "Dolo 650"}, {"quantity", 1}, {"unitPrice", 30.0}, {"gstRate", 12}};
        for (const char* when : {"2027-03-31T19:00:00.000Z", "2027-03-31T18:15:00.000Z"})
            QVERIFY(!server.ok("POST", "/api/invoice",
                               json{{"paymentMode", "Cash"}, {"items", json::array({item})}, {"invoiceDate", when}})
                         .is_null());
        QCOMPARE(gstInvoices(QStringLiteral("032027")), march + 1);
        QCOMPARE(gstInvoices(QStringLiteral("042027")), april + 1);
    }
};

QTEST_GUILESS_MAIN(ServerTenantDays)
#include "tst_server_tenant_days.moc"
