// The audit log's records, its change comparison, and its holder over the stand-in server: 45 changes of
// a medicine in pages of 20, the filters, page sizes, overlapping loads, and a pharmacist refused.

#include "audit_rig.h"

#include "features/audit/models/audit_log.h"
#include "features/audit/providers/audit_provider.h"
#include "features/audit/services/audit_service.h"
#include "support/await.h"
#include "support/settle.h"

#include <QtTest>
#include <QTimeZone>

using namespace kelvora;
using namespace kelvora::testing;
using json = nlohmann::ordered_json;

class TestAuditLog : public QObject {
    Q_OBJECT

    InventoryRig rig;
    // Set once by initTestCase; the newest entry is matched against it.
    QString medicineId;

    // The container owns the log and a change of filters makes a new one, so a reference from an
    // earlier call must not be used after the next. The lambda is there because QVERIFY can't
    // return from a function with a result; on failure the log is still handed back.
    AuditNotifier& logWith(const AuditFilters& filters)
    {
        rig.container->read(auditFiltersProvider).setState(filters);
        auto& log = rig.container->read(auditLogsProvider);
        [&] { QVERIFY(settleNetwork()); }();
        return log;
    }

    // Matches the 45 edits and leaves out the creation, which is logged as "Added".
    static AuditFilters medicineChanges()
    {
        AuditFilters f;
        f.entityType = QStringLiteral("Medicine");
        f.action = QStringLiteral("Modified");
        return f;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        medicineId = editOneMedicine(rig, 45);
        QVERIFY(!medicineId.isEmpty());
        rig.makeContainer();
    }

    // Runs before every test and every data row, so that a fault one test put on the server does
    // not reach the next.
    void init() { QVERIFY(rig.server.resetControls()); }

    // Each row is one comparison: two JSON texts, the action, and the expected rows in a short
    // notation. The action matters because "Modified" leaves out unchanged fields, while the
    // others list them too.
    void diff_data()
    {
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QString>("action");
        // field:previous>next, "*" marking a change; "" for no rows; "none" for no fields at all.
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("added") << "{}" << R"({"name":"Dolo","qty":5})" << "Added"
                               << QStringList{"*name:->Dolo", "*qty:->5"};
        QTest::newRow("modified lists changes only") << R"({"name":"Dolo","qty":5})" << R"({"name":"Dolo","qty":6})"
                                                     << "Modified" << QStringList{"*qty:5>6"};
        // The action is compared without regard to case: "a" is unchanged and still left out.
        QTest::newRow("lower-case modified") << R"({"a":1,"b":2})" << R"({"a":1,"b":3})" << "modified"
                                             << QStringList{"*b:2>3"};
        // No rows, yet not "none": there is a field, it just did not change. The "nothing" row
        // below has no field on either side.
        QTest::newRow("equal objects") << R"({"a":1})" << R"({"a":1})" << "Modified" << QStringList{};
        // Fields are sorted by character code, so capital "Z" comes before small "a", whatever
        // their order in the JSON.
        QTest::newRow("codes order") << "{}" << R"({"alpha":1,"Zeta":2})" << "Added" << QStringList{"*Zeta:->2", "*alpha:->1"};
        // Listed because the action is not "Modified", but without "*": null and a missing field
        // count as the same value, shown as "-".
        QTest::newRow("null and absent alike") << R"({"x":null})" << R"({})" << "Deleted" << QStringList{"x:->-"};
        // Values are compared with their number type, so an integer and a floating-point number
        // differ even when equal. In the next row 1e3 is read as floating point and shown as
        // 1000.0.
        QTest::newRow("5 and 5.0 differ") << R"({"p":5})" << R"({"p":5.0})" << "Modified" << QStringList{"*p:5>5.0"};
        QTest::newRow("exponent") << R"({"p":1e3})" << R"({"p":1000})" << "Modified" << QStringList{"*p:1000.0>1000"};
        // Text that can't be parsed counts as an object without fields, so every field on the
        // other side is new. The array in the next row is treated the same way, as it has no named
        // fields.
        QTest::newRow("not JSON") << "oops" << R"({"a":"t"})" << "Modified" << QStringList{"*a:->t"};
        QTest::newRow("an array") << "[1,2]" << R"({"a":true})" << "Added" << QStringList{"*a:->true"};
        // Inside a value the order of members is kept and counts: the same members in another
        // order are a change. Nested strings are shown without quotes.
        QTest::newRow("nested order") << R"({"o":{"a":1,"b":[1,"x"]}})" << R"({"o":{"b":[1,"x"],"a":1}})" << "Modified"
                                      << QStringList{"*o:{a: 1, b: [1, x]}>{b: [1, x], a: 1}"};
        QTest::newRow("nothing") << "{}" << "{}" << "Modified" << QStringList{"none"};
        QTest::newRow("both empty") << "" << "" << "Added" << QStringList{"none"};
    }

    void diff()
    {
        QFETCH(QString, oldValue);
        QFETCH(QString, newValue);
        QFETCH(QString, action);
        QFETCH(QStringList, rows);
        const AuditDiff d = auditDiff(oldValue, newValue, action);
        if (rows == QStringList{"none"}) {
            QVERIFY(d.noFields);
            return;
        }
        QVERIFY(!d.noFields);
        QStringList shown;
        // Writes a row in the notation of diff_data. A previous value of "-" is left out, so a new
        // field qty of 5 becomes "*qty:>5".
        for (const AuditDiffRow& r : d.rows)
            shown << (r.changed ? QStringLiteral("*") : QString()) + r.field + QLatin1Char(':')
                         + (r.previous == QLatin1String("-") ? QString() : r.previous) + QLatin1Char('>') + r.next;
        // The expected rows write a missing previous value as "-"; dropping it here makes
        // "*qty:->5" match the "*qty:>5" built above.
        for (QString& r : rows)
            r.replace(QStringLiteral(":->"), QStringLiteral(":>"));
        QCOMPARE(shown, rows);
    }

    // Covers the shapes of reply that readPage takes. The fixed `now` is passed in so that an
    // entry without a time can be checked exactly.
    void readsPages()
    {
        const QDateTime now(QDate(2026, 3, 5), QTime(9, 0));
        json many = json::array();
        for (int i = 0; i < 45; ++i)
            many.push_back(json{{"action", "Added"}});
        // A bare array has no count beside it, so its length is the total. 45 at 20 a page gives 3
        // pages, with a next one after 1 and 2 but not after 3.
        AuditPage page = AuditService::readPage(many, now);
        QCOMPARE(page.total, 45);
        AuditState s;
        s.total = page.total;
        QVERIFY(s.hasNextPage());
        s.currentPage = 2;
        QVERIFY(s.hasNextPage());
        s.currentPage = 3;
        QVERIFY(!s.hasNextPage());
        QCOMPARE(s.pageCount(), 3);

        // With an object the total comes from its count field alone: one item and no count gives
        // 0, not 1.
        page = AuditService::readPage(json{{"items", json::array({json::object()})}}, now);
        QCOMPARE(page.items.size(), size_t(1));
        QCOMPARE(page.total, 0);
        // When both spellings are there, "data" goes before "items" and "totalCount" before
        // "TotalCount": 2 entries and a total of 7.
        page = AuditService::readPage(json{{"data", json::array({json::object(), json::object()})},
                                           {"items", json::array({json::object()})},
                                           {"totalCount", 7}, {"TotalCount", 9}}, now);
        QCOMPARE(page.items.size(), size_t(2));
        QCOMPARE(page.total, 7);
        QCOMPARE(AuditService::readPage(json{{"TotalCount", 9}}, now).total, 9);

        // A null userName falls back to the userId, a missing old value to an empty object, and a
        // missing time to `now`.
        const AuditLog byId = AuditLog::fromJson(json{{"userId", "u-7"}, {"userName", nullptr}}, now);
        QCOMPARE(byId.userName, QStringLiteral("u-7"));
        QCOMPARE(byId.oldValue, QStringLiteral("{}"));
        QCOMPARE(byId.createdAt, now);
        QCOMPARE(AuditLog::fromJson(json::object(), now).userName, QStringLiteral("Unknown User"));
        // A "Z" time is the same moment; the screens show it in local time.
        QCOMPARE(AuditLog::fromJson(json{{"createdAt", "2026-03-05T03:30:00.000Z"}}, now).createdAt.toMSecsSinceEpoch(),
                 QDateTime(QDate(2026, 3, 5), QTime(3, 30), Qt::UTC).toMSecsSinceEpoch());

        // One unreadable entry fails the page.
        for (const json& bad : {json{{"createdAt", "yesterday"}}, json{{"entityId", 42}}}) {
            // One entry has a time that can't be read, the other a number where text belongs.
            // nlohmann's own type error is not a std::runtime_error, so this catch also requires
            // readPage to turn it into one.
            try {
                AuditService::readPage(json::array({json::object(), bad}), now);
                QFAIL("an unreadable entry was taken");
            } catch (const std::runtime_error& e) {
                QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Exception: ")));
            }
        }
    }

    // Entries come newest first, so the front one is the last edit, 45 to 46.
    void pagesOfTheEditedMedicine()
    {
        auto& log = logWith(medicineChanges());
        QCOMPARE(log.state().total, 45);
        QCOMPARE(log.state().items.size(), size_t(20));
        const AuditLog& newest = log.state().items.front();
        QCOMPARE(newest.entityId, medicineId);
        QCOMPARE(newest.action, QStringLiteral("Modified"));
        QVERIFY(!newest.userName.isEmpty() && newest.userName != QLatin1String("Unknown User"));
        const AuditDiff diff = auditDiff(newest.oldValue, newest.newValue, newest.action);
        // The stock, and the time of the change unless the two edits fell in one millisecond of the server's clock.
        QVERIFY2(diff.rows.size() == 1 || diff.rows.size() == 2, qPrintable(QString::number(diff.rows.size())));
        // Rows are sorted by field name, so updatedAt can only come after stockQuantity and row 0
        // is the stock either way.
        if (diff.rows.size() == 2)
            QCOMPARE(diff.rows[1].field, QStringLiteral("updatedAt"));
        QCOMPARE(diff.rows[0].field, QStringLiteral("stockQuantity"));
        QCOMPARE(diff.rows[0].previous, QStringLiteral("45.0"));
        QCOMPARE(diff.rows[0].next, QStringLiteral("46.0"));

        // Counted from here on: calls that have nothing to do must leave the number as it is, and
        // the two page moves add exactly 2.
        const int sent = rig.server.requestCount(QStringLiteral("/api/v1/audit-logs"));
        log.loadPreviousPage(); // on page 1: nothing
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/v1/audit-logs")), sent);
        await(log.loadNextPage());
        await(log.loadNextPage());
        QCOMPARE(log.state().page(), 3);
        QCOMPARE(log.state().items.size(), size_t(5));
        // These two are not awaited; settling the network afterwards lets a request sent by
        // mistake reach the count.
        log.loadNextPage(); // the last page: nothing
        log.setPageSize(20); // the size in use: nothing
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/v1/audit-logs")), sent + 2);

        // A new page size goes back to page 1, where all 45 entries now fit.
        await(log.setPageSize(50));
        QCOMPARE(log.state().page(), 1);
        QCOMPARE(log.state().items.size(), size_t(45));
        // A new filter makes a new log: back to 20 a page.
        AuditFilters added = medicineChanges();
        added.action = QStringLiteral("Added");
        auto& fresh = logWith(added);
        QVERIFY(&fresh != &log || fresh.state().pageSize == 20);
        QCOMPARE(fresh.state().pageSize, 20);
        QCOMPARE(fresh.state().total, 1);
    }

    // Both ends are whole days and both are included.
    void dateRange()
    {
        AuditFilters f = medicineChanges();
        f.startDate = QDate(2025, 3, 1);
        f.endDate = QDate(2025, 3, 15);
        QCOMPARE(logWith(f).state().total, 0);
        // The stand-in files an entry under the tenant's (India's) day, which is not the machine's
        // date west of UTC late in the evening: the range ends on India's today.
        const QDate today = QDateTime::currentDateTime().toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Kolkata"))).date();
        // Starting a day early keeps the edits in range when India's midnight passes between
        // making them and this line.
        f.startDate = today.addDays(-1);
        f.endDate = today; // the first moment of today stands for the whole day
        QCOMPARE(logWith(f).state().total, 45);
        f.action.reset(); // "All Actions": no action in the query
        // The 45 edits and the creation, which the action filter had kept out.
        QCOMPARE(logWith(f).state().total, 46);
    }

    // Two loads are started without waiting, so their replies arrive in the opposite order. The
    // state has to follow the later call, and the late reply must not bring back size 50 or leave
    // isLoading set.
    void overlappingLoadsTheLatestDecides()
    {
        auto& log = logWith(medicineChanges());
        ServerFault slow;
        slow.path = QStringLiteral("/api/v1/audit-logs");
        slow.mode = FaultMode::Delay;
        slow.delayMs = 400;
        // A fault serves one request: the first load below is held for 400 ms and the second goes
        // straight through.
        QVERIFY(rig.server.addFault(slow));
        log.setPageSize(50);  // slow, answered last
        log.setPageSize(100); // quick
        QVERIFY(settleNetwork());
        QCOMPARE(log.state().pageSize, 100);
        QCOMPARE(log.state().items.size(), size_t(45));
        QVERIFY(!log.state().isLoading);

        // A failed page keeps the entries; another page that loads clears the failure.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/v1/audit-logs"), 404)));
        await(log.setPageSize(20));
        QCOMPARE(log.state().errorMessage, std::optional<QString>(QStringLiteral("Exception: Failed to load audit logs")));
        // Still the 45 entries of the earlier load, although the page size is now 20.
        QCOMPARE(log.state().items.size(), size_t(45));
        // The total of 45 outlived the failure too, so there is a next page: page 2 at 20 a page,
        // with 20 entries.
        await(log.loadNextPage());
        QVERIFY(!log.state().errorMessage);
        QCOMPARE(log.state().items.size(), size_t(20));
    }

    void pharmacistIsRefused()
    {
        const QString admin = rig.token;
        rig.token = rig.server.accessToken(TestServer::kPharmacistEmail);
        // The token is not part of the filters, so the log is dropped by hand to make the next
        // read load with the new token.
        rig.container->invalidate(auditLogsProvider);
        auto& log = logWith(AuditFilters{});
        QCOMPARE(log.state().errorMessage, std::optional<QString>(QStringLiteral("Exception: Failed to load audit logs")));
        // A new log has no earlier entries to keep, unlike the failed page in the test above.
        QVERIFY(log.state().items.empty());
        rig.token = admin;
    }
};

QTEST_MAIN(TestAuditLog)
#include "tst_audit_log.moc"
