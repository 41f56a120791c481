/*
 * Checks when the medicine search asks the server, how long and how many answers it keeps, and how
 * it reads the hits. One test server serves the whole class, while each test gets a new
 * MedicineRepository and cleared request counts, so no cached answer carries over. The repository
 * takes the time from m_now, so a test ages the cache by moving that value instead of waiting.
 */
#include "sync_fixture.h"

#include "services/medicine_service.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

class MedicineSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<SyncRig> m_rig;
    QDateTime m_now = QDateTime::currentDateTime();
    std::unique_ptr<MedicineRepository> m_repo;

    int requests() { return m_rig->server.requestCount(QStringLiteral("/api/medicine"), QStringLiteral("GET")); }

private Q_SLOTS:
    void initTestCase() { m_rig = std::make_unique<SyncRig>(); }
    void init()
    {
        m_rig->server.clearRequestCounts();
        m_repo = std::make_unique<MedicineRepository>(*m_rig->api, [this] { return m_now; });
    }

    void shortQueriesAskNothing()
    {
        // Trimmed, the query is a single letter. The result is an empty success, not a failure.
        const auto result = wait(m_repo->search(QStringLiteral("  p  ")));
        QVERIFY(result.isSuccess());
        QVERIFY(result.data().isEmpty());
        QCOMPARE(requests(), 0);
    }

    void oneRequestPerQueryWithinThreeMinutes()
    {
        const auto first = wait(m_repo->search(QStringLiteral("Para")));
        QVERIFY(first.isSuccess());
        // Spaces and case do not count in the cache key, so this finds the answer stored for Para.
        wait(m_repo->search(QStringLiteral("  PARA ")));
        QCOMPARE(requests(), 1);
        // At exactly 180 seconds the answer still serves; one second later it does not. The hit at
        // 180 does not extend its life.
        m_now = m_now.addSecs(180);
        wait(m_repo->search(QStringLiteral("para")));
        QCOMPARE(requests(), 1);
        m_now = m_now.addSecs(1);
        const auto again = wait(m_repo->search(QStringLiteral("para")));
        QCOMPARE(requests(), 2);
        QCOMPARE(again.data().size(), first.data().size());
        for (const Medicine& m : again.data())
            QVERIFY(m.name.contains(QStringLiteral("para"), Qt::CaseInsensitive)
                    || m.genericName.value_or(QString()).contains(QStringLiteral("para"), Qt::CaseInsensitive));
    }

    void cacheHoldsAtMostAHundred()
    {
        // The queries zz0 to zz100 are 101 different keys, one more than the cache holds.
        for (int i = 0; i < 101; ++i)
            QVERIFY(wait(m_repo->search(QStringLiteral("zz%1").arg(i))).isSuccess());
        QCOMPARE(m_repo->cacheSize(), 100);
        wait(m_repo->search(QStringLiteral("zz100")));
        QCOMPARE(requests(), 101);
        wait(m_repo->search(QStringLiteral("zz0"))); // the oldest went first
        QCOMPARE(requests(), 102);
    }

    void failuresAreNotCached()
    {
        kelvora::testing::ServerFault fault;
        fault.path = QStringLiteral("/api/medicine");
        fault.status = 403;
        QVERIFY(m_rig->server.addFault(fault));
        const auto refused = wait(m_repo->search(QStringLiteral("dolo")));
        QCOMPARE(refused.failure().message, QStringLiteral("Search failed"));
        QCOMPARE(refused.failure().statusCode, std::optional<int>(403));
        // The fault is used up by the first search. Had the refusal been cached, this would fail
        // too and the count would stay at 1.
        QVERIFY(wait(m_repo->search(QStringLiteral("dolo"))).isSuccess());
        QCOMPARE(requests(), 2);
    }

    void hitsAreReadLeniently()
    {
        // A number sent as text is read, a null name becomes empty and a missing stock level
        // becomes 10.
        const Medicine m = Medicine::fromJson(json::parse(R"({"id":"a","gstPercent":"12","name":null})"));
        QCOMPARE(m.gstPercent, 12.0);
        QCOMPARE(m.minStockLevel, 10.0);
        QCOMPARE(m.name, QString());
        // The id is the exception: a number in its place is refused.
        QVERIFY_THROWS_EXCEPTION(std::exception, Medicine::fromJson(json::parse(R"({"id":5})")));
        const UnitOption u = UnitOption::fromJson(json::parse(R"({"Unit":"Box","Price":"120.5","ConversionToBase":10})"));
        QCOMPARE(u.unit, QStringLiteral("Box"));
        QCOMPARE(u.price, 120.5);
        QCOMPARE(QString::fromStdString(u.toJson().dump()), QStringLiteral(R"({"Unit":"Box","Price":120.5,"ConversionToBase":10.0})"));
    }
};

QTEST_GUILESS_MAIN(MedicineSearch)
#include "tst_medicine_search.moc"
