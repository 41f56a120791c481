// Units of sale of an item: the local copy's text, else the server's, which is then kept on the item's
// details row; an item the local copy has no details row for keeps nothing and asks the server again.

#include "store_fixture.h"

#include "services/scripted_server.h"

#include "services/api_client.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

namespace {

const QString kOptions = QStringLiteral(R"([{"Unit":"Strip","Price":42.5,"ConversionToBase":10}])");

QStringList detailsIds(DatabaseService& db)
{
    QStringList ids;
    for (const Row& r : await(db.rawQuery(QStringLiteral("SELECT id FROM inventory_details ORDER BY id"))))
        ids << r.value(QStringLiteral("id")).toString();
    return ids;
}

} // namespace

class UnitOptions : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_n = 0;
    ScriptedServer m_server;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<DatabaseService> m_db;

private Q_SLOTS:
    void init()
    {
        m_server.requests.clear();
        m_server.handler = [](const ScriptedRequest& r) {
            if (r.path() == "/api/medicine/m-1") {
                const json body{{"id", "m-1"}, {"name", "Dolo 650"}, {"unitOptions", kOptions.toStdString()}};
                return ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
            }
            return ScriptedReply::json(404, R"({"message":"Not found"})");
        };
        ApiClient::Options options;
        options.baseUrl = m_server.baseUrl();
        m_api = std::make_unique<ApiClient>(options, ApiClient::Session{});
        m_db = std::make_unique<DatabaseService>(QStringLiteral("u%1").arg(++m_n), m_dir.path(), m_api.get());
    }
    void cleanup()
    {
        m_db.reset();
        localdb::DbWorker::instance().drain();
        m_api.reset();
    }

    // A medicine the local copy has no details row for (sold from the master list, or added on the
    // server since the last snapshot): the server's text is returned and no row is made for it.
    void serverAnswerForAnItemWithoutDetailsIsNotKept()
    {
        await(m_db->init());
        QCOMPARE(await(m_db->getMedicineUnitOptions(QStringLiteral("m-1"))), std::optional<QString>(kOptions));
        QCOMPARE(m_server.count("/api/medicine/m-1"), 1);
        QCOMPARE(detailsIds(*m_db), QStringList{});

        QCOMPARE(await(m_db->getMedicineUnitOptions(QStringLiteral("m-1"))), std::optional<QString>(kOptions));
        QCOMPARE(m_server.count("/api/medicine/m-1"), 2);

        // A medicine the server does not know gives nothing.
        QCOMPARE(await(m_db->getMedicineUnitOptions(QStringLiteral("m-2"))), std::optional<QString>());
        QCOMPARE(detailsIds(*m_db), QStringList{});
    }

    // On an existing details row only the units of sale change (and the next lookup stays local); an item
    // without a row gets none until it arrives in full with its own details.
    void storingKeepsTheRestOfTheRow()
    {
        localdb::InventoryItem a = item(QStringLiteral("m-1"), QStringLiteral("Dolo 650"));
        a.unit = QStringLiteral("Strip");
        a.unitOptions = QStringLiteral("null");
        a.packSize = QStringLiteral("15 TAB");
        a.supplierName = QStringLiteral("MedSupply");
        await(m_db->syncInventory({a}));
        QCOMPARE(await(m_db->getMedicineUnitOptions(QStringLiteral("m-1"))), std::optional<QString>(kOptions));
        Row r = await(m_db->searchInventory(QStringLiteral("dolo"))).first();
        QCOMPARE(r.value(QStringLiteral("unitOptions")).toString(), kOptions);
        QCOMPARE(r.value(QStringLiteral("unit")).toString(), QStringLiteral("Strip"));
        QCOMPARE(r.value(QStringLiteral("packSize")).toString(), QStringLiteral("15 TAB"));
        QCOMPARE(r.value(QStringLiteral("supplierName")).toString(), QStringLiteral("MedSupply"));

        // The second lookup stays local.
        QCOMPARE(await(m_db->getMedicineUnitOptions(QStringLiteral("m-1"))), std::optional<QString>(kOptions));
        QCOMPARE(m_server.count("/api/medicine/m-1"), 1);

        await(m_db->storeMedicineUnitOptions(QStringLiteral("new"), QStringLiteral("[]")));
        QCOMPARE(await(m_db->localMedicineUnitOptions(QStringLiteral("new"))), std::optional<QString>());
        json full = json::parse(R"({"id":"new","name":"Newcal","unit":"Bottle","unitOptions":"[1]","packSize":"1 BTL"})");
        await(m_db->upsertInventoryItem(full));
        r = await(m_db->searchInventory(QStringLiteral("newcal"))).first();
        QCOMPARE(r.value(QStringLiteral("unitOptions")).toString(), QStringLiteral("[1]"));
        QCOMPARE(r.value(QStringLiteral("unit")).toString(), QStringLiteral("Bottle"));
        QCOMPARE(detailsIds(*m_db), (QStringList{QStringLiteral("m-1"), QStringLiteral("new")}));
    }
};

QTEST_GUILESS_MAIN(UnitOptions)
#include "tst_unit_options.moc"
