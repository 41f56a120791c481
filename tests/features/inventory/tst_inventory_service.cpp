// The inventory client's quick master data and medicine details against the stand-in server: records,
// not maps, from both reply shapes the tenant's service uses (suppliers as a page, manufacturers and
// categories as a bare list), and a failure instead of an escaping error when a reply cannot be read.

#include "services/inventory_service.h"
#include "services/database_service.h"
#include "support/signed_in_api.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The failure's text, or nothing for a success.
template <class T>
QString messageOf(const Result<T>& result)
{
    // The helper is written into checks that normally pass, so it must bear a success; the failure
    // is read only once there is one.
    return result.isFailure() ? result.failure().message : QString();
}

} // namespace

// The tests fall into two groups. Some call the service over HTTP, with the client signed in once
// for all of them. The others call the static functions that merge this machine's billing settings
// into a reply, with hand-made JSON and no request, so both the rows and the expected outcome are
// in plain sight.
class TestInventoryService : public QObject {
    Q_OBJECT

    TestServer server;
    // Declared between the server and the service, so on destruction the service goes first, then
    // the API it was given, then the server.
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<InventoryService> inventory;

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server);
        // The second argument supplies the local database, here none. The tests about local
        // settings bring their own rows or database.
        inventory = std::make_unique<InventoryService>(*client->api, [] { return nullptr; });
    }
    // Removes faults left by the unreadable replies, so that ordinary requests are answered
    // normally again.
    void init() { server.resetControls(); }

    // Each kind is added and then found again in a freshly read list. Whole records are compared,
    // so the reply to the adding and the list must agree in every compared field.
    void quickMasterDataAsRecords()
    {
        const auto added = await(inventory->addManufacturer(QStringLiteral("Zenith Test Labs")));
        QVERIFY2(added.isSuccess(), qPrintable(messageOf(added)));
        QCOMPARE(added.data().name, QStringLiteral("Zenith Test Labs"));
        QVERIFY(!added.data().id.isEmpty());
        const auto makers = await(inventory->getManufacturers());
        QVERIFY2(makers.isSuccess(), qPrintable(messageOf(makers)));
        QVERIFY(std::find(makers.data().begin(), makers.data().end(), added.data()) != makers.data().end());

        const auto category = await(inventory->addCategory(QStringLiteral("Cold Chain Items")));
        QVERIFY2(category.isSuccess(), qPrintable(messageOf(category)));
        const auto categories = await(inventory->getCategories());
        QVERIFY2(categories.isSuccess(), qPrintable(messageOf(categories)));
        QVERIFY(std::find(categories.data().begin(), categories.data().end(), category.data()) != categories.data().end());

        const auto supplier = await(inventory->addSupplier(QStringLiteral("Harbour Test Pharma")));
        QVERIFY2(supplier.isSuccess(), qPrintable(messageOf(supplier)));
        const auto suppliers = await(inventory->getSuppliers());
        QVERIFY2(suppliers.isSuccess(), qPrintable(messageOf(suppliers)));
        QVERIFY(std::find(suppliers.data().begin(), suppliers.data().end(), supplier.data()) != suppliers.data().end());
    }

    void medicineDetailsAsARecord()
    {
        // Fetched past the service, so the expected id and name do not come from the code under
        // test.
        const auto page = server.send("GET", QStringLiteral("/api/medicine?page=1&pageSize=1"), {}, client->token);
        const json first = page.json()["items"][0];
        const auto medicine = await(inventory->getMedicineById(qs(first["id"].get<std::string>())));
        QVERIFY2(medicine.isSuccess(), qPrintable(messageOf(medicine)));
        QCOMPARE(medicine.data().id, qs(first["id"].get<std::string>()));
        QCOMPARE(medicine.data().name, qs(first["name"].get<std::string>()));
    }

    // Sets the counters against the list's own total, then against themselves once a cut-off is
    // given.
    void countersFollowTheCutOff()
    {
        const auto all = await(inventory->getDashboardStats());
        QVERIFY2(all.isSuccess(), qPrintable(messageOf(all)));
        // A page of one is enough, because only the total is wanted. It must be limited to active
        // medicines to match the counters.
        const auto listed = await(inventory->getMedicines(1, 1, MedicineFilters{.activeOnly = true}));
        QVERIFY2(listed.isSuccess(), qPrintable(messageOf(listed)));
        QCOMPARE(all.data().totalMedicines, listed.data().total);
        // Without expired medicines at the start, the zero expected further down would prove
        // nothing.
        QVERIFY(all.data().expiredCount > 0);
        // Each medicine falls under exactly one of the four schedules, so their counts add up to
        // the total.
        QCOMPARE(all.data().generalScheduleCount + all.data().scheduleHCount + all.data().scheduleH1Count
                     + all.data().scheduleXCount,
                 all.data().totalMedicines);

        // A cut-off after every medicine was made leaves out the expired and the empty ones.
        const auto later = await(inventory->getDashboardStats(QDateTime::currentDateTime().addDays(1)));
        QVERIFY2(later.isSuccess(), qPrintable(messageOf(later)));
        QCOMPARE(later.data().expiredCount, 0);
        QCOMPARE(later.data().zeroStockCount, 0);
        // The total itself must shrink: the medicines left out are not merely dropped from their
        // own counters.
        QVERIFY(later.data().totalMedicines < all.data().totalMedicines);
    }

    void thisMachineDecidesWhatMayBeBilled()
    {
        // The server says every batch may be billed; only a local row allowing it counts.
        json items = json::array({{{"id", "a"}, {"allowBilling", true}},
                                  {{"id", "b"}, {"allowBilling", true}},
                                  {{"id", "c"}, {"allowBilling", false}},
                                  {{"id", "d"}, {"allowBilling", 1}},
                                  "not an object"});
        // "b" is forbidden and "c" allowed here, each against the server's word. "a" and "d" have
        // no row, and the row for "elsewhere" matches nothing in the list.
        const localdb::Rows settings{localdb::Row{{"id", "b"}, {"allowBilling", 0}}, localdb::Row{{"id", "c"}, {"allowBilling", 1}},
                                     localdb::Row{{"id", "elsewhere"}, {"allowBilling", 1}}};
        // Changes the list in place, matching rows to items by id.
        InventoryService::applyAllowBilling(items, settings);
        QVERIFY(items[0]["allowBilling"] == json(false)); // no local row
        QVERIFY(items[1]["allowBilling"] == json(false)); // a row of 0
        QVERIFY(items[2]["allowBilling"] == json(true));
        // The number 1 is replaced by a real false, since no local row allows it.
        QVERIFY(items[3]["allowBilling"] == json(false));
        // An element that is no object is passed over as it is and does not stop the rest.
        QVERIFY(items[4] == json("not an object"));
    }

    void aPageTakesThisMachinesSettings()
    {
        // Declared before the database, so the folder is removed only after the database object is
        // gone.
        QTemporaryDir dir;
        DatabaseService db(QStringLiteral("tenant"), dir.path());
        await(db.init());
        await(db.setAllowBilling(QStringLiteral("b"), true));
        await(db.setAllowBilling(QStringLiteral("c"), false));
        // The server's values for "b" and "c" are the opposite of the local ones, so each result
        // shows which side won.
        const json body{{"items", json::array({{{"id", "a"}, {"allowBilling", true}, {"name", "A"}},
                                               {{"id", "b"}, {"allowBilling", false}, {"name", "B"}},
                                               {{"id", "c"}, {"allowBilling", true}, {"name", "C"}}})},
                        {"total", 3}};
        const PaginatedMedicinesDto page = await(InventoryService::medicinePage(body, &db));
        QCOMPARE(page.total, 3);
        QCOMPARE(page.items.size(), size_t(3));
        // No row was stored for "a", and that counts as not allowed even though the server says
        // true.
        QVERIFY(page.items[0]["allowBilling"] == json(false));
        QVERIFY(page.items[1]["allowBilling"] == json(true));
        QVERIFY(page.items[2]["allowBilling"] == json(false));
        // Only the billing key is replaced; the others come through as sent.
        QVERIFY(page.items[1]["name"] == json("B"));

        // Without a database the server's values stay.
        const PaginatedMedicinesDto served = await(InventoryService::medicinePage(body, nullptr));
        QVERIFY(served.items == body["items"]);
    }

    // The first reply has text where the list belongs; the second has a proper list, but its
    // element lacks an id.
    void unreadableRepliesAreFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no list") << QStringLiteral("/api/category") << QByteArray(R"({"items":"none"})");
        QTest::newRow("an element that is no record") << QStringLiteral("/api/supplier") << QByteArray(R"({"items":[{"name":"No id"}]})");
    }
    void unreadableRepliesAreFailures()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        ServerFault fault;
        fault.path = path;
        // The status says success, so the failure can only come from reading the body.
        fault.status = 200;
        fault.body = body;
        fault.method = QStringLiteral("GET");
        QVERIFY(server.addFault(fault));
        // The two calls return different result types, so each is reduced to a bool before the
        // choice between them.
        const auto result = path.endsWith(QLatin1String("category")) ? await(inventory->getCategories()).isFailure()
                                                                       : await(inventory->getSuppliers()).isFailure();
        QVERIFY(result);
    }
};

// No widgets are used here, so a core application without a window system is enough.
QTEST_GUILESS_MAIN(TestInventoryService)
#include "tst_inventory_service.moc"
