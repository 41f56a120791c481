/*
 * Checks the online medicine search against a test server, and how hits and units of sale are read
 * from JSON. The search tests count the GET requests that reach the server, which tells an answer
 * from the cache apart from a fresh one. The server lives as long as the class, while each test
 * gets cleared counts, a new mock clock and a new repository with an empty cache. The reading
 * tests need none of this and work on JSON texts alone.
 */
#include "sync_fixture.h"

#include "services/medicine_service.h"
#include "support/mock_clock.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

class MedicineSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<SyncRig> m_rig;
    std::unique_ptr<kelvora::testing::MockClock> m_clock;
    std::unique_ptr<MedicineRepository> m_repo;

    int requests() { return m_rig->server.requestCount(QStringLiteral("/api/medicine"), QStringLiteral("GET")); }

private Q_SLOTS:
    void initTestCase() { m_rig = std::make_unique<SyncRig>(); }
    // The clock is in place before the repository is made, and cleanup drops them the other way
    // round, so the repository does not outlive the clock its cache times are measured with.
    void init()
    {
        m_rig->server.clearRequestCounts();
        m_clock = std::make_unique<kelvora::testing::MockClock>();
        m_repo = std::make_unique<MedicineRepository>(*m_rig->api);
    }
    void cleanup()
    {
        m_repo.reset();
        m_clock.reset();
    }

    // Blanks at the ends are not counted, so this is one character. A query that short succeeds
    // with an empty list and sends nothing; it is not an error.
    void shortQueriesAskNothing()
    {
        const auto result = await(m_repo->search(QStringLiteral("  p  ")));
        QVERIFY(result.isSuccess());
        QVERIFY(result.data().isEmpty());
        QCOMPARE(requests(), 0);
    }

    void oneRequestPerQueryWithinThreeMinutes()
    {
        const auto first = await(m_repo->search(QStringLiteral("Para")));
        QVERIFY(first.isSuccess());
        // Case and outer blanks do not matter to the cache: "Para", "  PARA " and "para" are one
        // entry.
        await(m_repo->search(QStringLiteral("  PARA ")));
        QCOMPARE(requests(), 1);
        // An entry is still good at exactly 180 seconds and is asked for again at 181. The search
        // made at 180 does not lengthen its life, or the one a second later would not reach the
        // server.
        m_clock->advance(std::chrono::seconds(180));
        await(m_repo->search(QStringLiteral("para")));
        QCOMPARE(requests(), 1);
        m_clock->advance(std::chrono::seconds(1));
        const auto again = await(m_repo->search(QStringLiteral("para")));
        QCOMPARE(requests(), 2);
        QCOMPARE(again.data().size(), first.data().size());
        // A hit may match by its generic name alone, and that name can be absent.
        for (const Medicine& m : again.data())
            QVERIFY(m.name.contains(QStringLiteral("para"), Qt::CaseInsensitive)
                    || m.genericName.value_or(QString()).contains(QStringLiteral("para"), Qt::CaseInsensitive));
    }

    void cacheHoldsAtMostAHundred()
    {
        // The queries zz0 to zz100 are 101 different entries, one more than the cache keeps.
        for (int i = 0; i < 101; ++i)
            QVERIFY(await(m_repo->search(QStringLiteral("zz%1").arg(i))).isSuccess());
        QCOMPARE(m_repo->cacheSize(), 100);
        // The newest entry is looked up first, since it must be there without a request. Asking
        // for zz0 stores it again and would push out another entry.
        await(m_repo->search(QStringLiteral("zz100")));
        QCOMPARE(requests(), 101);
        await(m_repo->search(QStringLiteral("zz0"))); // the oldest went first
        QCOMPARE(requests(), 102);
    }

    void failuresAreNotCached()
    {
        kelvora::testing::ServerFault fault;
        fault.path = QStringLiteral("/api/medicine");
        fault.status = 403;
        QVERIFY(m_rig->server.addFault(fault));
        const auto refused = await(m_repo->search(QStringLiteral("dolo")));
        QCOMPARE(refused.failure().message, QStringLiteral("Search failed"));
        QCOMPARE(refused.failure().statusCode, std::optional<int>(403));
        // The fault answers one request, so the same query now succeeds. Two requests in total
        // show that the refusal was neither stored nor repeated by itself.
        QVERIFY(await(m_repo->search(QStringLiteral("dolo"))).isSuccess());
        QCOMPARE(requests(), 2);
    }

    void hitsAreReadLeniently()
    {
        // A number may come as text, a null name becomes an empty one, and a missing minimum stock
        // is 10.
        const Medicine m = Medicine::fromJson(json::parse(R"({"id":"a","gstPercent":"12","name":null})"));
        QCOMPARE(m.gstPercent, 12.0);
        QCOMPARE(m.minStockLevel, 10.0);
        QCOMPARE(m.name, QString());
        // The leniency ends at the id: a number there throws instead of being turned into text.
        QVERIFY_THROWS_EXCEPTION(std::exception, Medicine::fromJson(json::parse(R"({"id":5})")));
        const UnitOption u = UnitOption::fromJson(json::parse(R"({"Unit":"Box","Price":"120.5","ConversionToBase":10})"));
        QCOMPARE(u.unit, QStringLiteral("Box"));
        QCOMPARE(u.price, 120.5);
        // The conversion came in as 10 and goes out as 10.0, because it is held as a double.
        QCOMPARE(QString::fromStdString(u.toJson().dump()), QStringLiteral(R"({"Unit":"Box","Price":120.5,"ConversionToBase":10.0})"));
    }

    void oddNumbersNeverReachPricesOrRates_data()
    {
        // A hit and a unit from the wire, and the numbers read from them.
        QTest::addColumn<QString>("medicine");
        QTest::addColumn<double>("gst");
        QTest::addColumn<double>("minStock");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("conversion");
        // Text that names a number which is not finite gives 0, even for the minimum stock whose
        // default is 10. A conversion becomes 1 instead, so one Box then counts as one base unit.
        QTest::newRow("texts naming no finite number")
            << R"({"id":"a","gstPercent":"nan","minStockLevel":"inf"})" << 0.0 << 0.0
            << R"({"Unit":"Box","Price":"NaN","ConversionToBase":"-inf"})" << 0.0 << 1.0;
        // The unit's members are spelled in lower case here, and both spellings are read.
        QTest::newRow("texts beyond a double")
            << R"({"id":"a","gstPercent":"1e999","minStockLevel":"-1e999"})" << 0.0 << 0.0
            << R"({"unit":"Box","price":"1e999","conversionToBase":"1e999"})" << 0.0 << 1.0;
        QTest::newRow("conversion of zero") << R"({"id":"a"})" << 0.0 << 10.0
                                            << R"({"Unit":"Box","Price":5,"ConversionToBase":0})" << 5.0 << 1.0;
        // Blanks around a number are ignored. A conversion below zero is replaced by 1 just as
        // zero is, and a missing price is 0.
        QTest::newRow("negative conversion") << R"({"id":"a","gstPercent":" 12 "})" << 12.0 << 10.0
                                             << R"({"Unit":"Box","ConversionToBase":"-10"})" << 0.0 << 1.0;
        // A value that is no number at all counts as missing: "many" leaves the minimum stock at
        // 10, where "inf" in the first row gave 0.
        QTest::newRow("unreadable values keep the defaults")
            << R"({"id":"a","gstPercent":true,"minStockLevel":"many"})" << 0.0 << 10.0
            << R"({"Unit":"Box","Price":[1],"ConversionToBase":"ten"})" << 0.0 << 1.0;
    }

    void oddNumbersNeverReachPricesOrRates()
    {
        QFETCH(QString, medicine);
        QFETCH(double, gst);
        QFETCH(double, minStock);
        QFETCH(QString, unit);
        QFETCH(double, price);
        QFETCH(double, conversion);
        const Medicine m = Medicine::fromJson(json::parse(medicine.toStdString()));
        QCOMPARE(m.gstPercent, gst);
        QCOMPARE(m.minStockLevel, minStock);
        const UnitOption u = UnitOption::fromJson(json::parse(unit.toStdString()));
        QCOMPARE(u.price, price);
        QCOMPARE(u.conversionToBase, conversion);
        // What is read is written back as a number, never as null.
        QVERIFY(u.toJson()["Price"].is_number() && u.toJson()["ConversionToBase"].is_number());
    }
};

QTEST_GUILESS_MAIN(MedicineSearch)
#include "tst_medicine_search.moc"
