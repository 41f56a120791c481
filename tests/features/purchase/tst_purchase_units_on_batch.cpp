// Units of sale ticked on a purchase line (Tablet, 10 to the strip) go onto the batch the purchase
// stocks, so that the counter offers them at once: a new batch made from another batch of the
// medicine, and a batch already stored. Played against the stand-in server.

#include "features/purchase/purchase_server_rig.h"
#include "support/await.h"
#include "support/settle.h"

#include <QStandardPaths>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

class TestPurchaseUnitsOnBatch : public QObject {
    Q_OBJECT

    test::PurchaseServerRig rig;

    nlohmann::ordered_json get(const QString& path)
    {
        return nlohmann::ordered_json::parse(rig.server.send("GET", path, {}, rig.client->token).body.toStdString());
    }

    // The units of sale stored on the batch `batch` of the medicine named `name`.
    QStringList unitsOfBatch(const QString& name, const QString& batch)
    {
        const auto page = get(QStringLiteral("/api/medicine?page=1&pageSize=100&search=") + QString(QUrl::toPercentEncoding(batch)));
        for (const auto& medicine : page["items"]) {
            if (QString::fromStdString(medicine.value("name", "")) != name
                || QString::fromStdString(medicine.value("batchNumber", "")) != batch)
                continue;
            QString error;
            QStringList units;
            for (const PurchaseUnitOption& option : readUnitOptions(json::parse(medicine.value("unitOptions", std::string("null"))), &error))
                units << option.unit();
            return units;
        }
        return {QStringLiteral("no such batch")};
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
    }

    void tickedUnitsReachTheBatch_data()
    {
        QTest::addColumn<bool>("newBatch");
        QTest::newRow("a new batch of a stored medicine") << true;
        QTest::newRow("the stored batch itself") << false;
    }
    void tickedUnitsReachTheBatch()
    {
        QFETCH(bool, newBatch);
        const auto medicine = get(QStringLiteral("/api/medicine?page=1&pageSize=1"))["items"][0];
        const QString name = QString::fromStdString(medicine["name"].get<std::string>());
        const QString batch = newBatch ? QStringLiteral("TAB-NEW1")
                                       : QString::fromStdString(medicine["batchNumber"].get<std::string>());

        PurchaseFormNotifier form(rig.formSources());
        QVERIFY(settleNetwork());
        QVERIFY(!form.state().suppliers.empty());
        form.setSupplier(form.state().suppliers.front());
        PurchaseFormItem& line = *form.state().items.front();
        line.medicineId = QString::fromStdString(medicine["id"].get<std::string>());
        line.itemName = name;
        line.batchNumber = batch;
        line.quantity = 5;
        line.unitCost = 40;
        line.sellingPrice = 80;
        line.unit = QStringLiteral("Strip");
        line.unitOptions = {PurchaseUnitOption::make(QStringLiteral("Strip"), 80, 1),
                            PurchaseUnitOption::make(QStringLiteral("Tablet"), 8, 0.1)};
        form.notifyItemChanged();
        QVERIFY(await(form.submit()));
        QCOMPARE(unitsOfBatch(name, batch), (QStringList{QStringLiteral("Strip"), QStringLiteral("Tablet")}));
    }
};

QTEST_MAIN(TestPurchaseUnitsOnBatch)
#include "tst_purchase_units_on_batch.moc"
