// A line added for a chosen medicine is completed from the server's record of it through the inventory
// client. The record often lacks the alert levels (and may carry the units of sale as a list): what it
// lacks must not overwrite the line's own values, and the members it has must still be taken.

#include "services/inventory_service.h"
#include "features/purchase/purchase_form_fakes.h"
#include "support/signed_in_api.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

// Feeds a canned answer for one medicine through the real inventory client into a purchase form,
// then checks the line that results. One server and one signed-in client are set up once and serve
// all data rows. Each row installs its own answer, adds the same chosen medicine and reads the
// form's first line. The answer has to be in place before the medicine is added, because the form
// fetches the record while adding it.
class TestPurchaseMedicineRecord : public QObject {
    Q_OBJECT

    TestServer server;
    std::unique_ptr<SignedInApi> client;
    // Members are destroyed in reverse order, so the inventory service goes before the client it
    // was built on; keep it declared last.
    std::unique_ptr<InventoryService> inventory;

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server);
        inventory = std::make_unique<InventoryService>(*client->api, [] { return nullptr; });
    }
    void init() { server.resetControls(); }

    void theServersRecordCompletesOnlyWhatItHolds_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<double>("minStockLevel");
        QTest::addColumn<int>("expiryAlertDays");
        QTest::addColumn<QString>("firstUnit");
        QTest::newRow("alert levels left out")
            << QByteArray(R"({"id":"m1","name":"Crocin","genericName":"Paracetamol IP"})") << 25.0 << 45 << "Strip";
        // The stock level arrives as the text "8" and must still be read as the number 8.
        QTest::newRow("alert levels sent")
            << QByteArray(R"({"id":"m1","genericName":"Paracetamol IP","minStockLevel":"8","expiryAlertDays":60})")
            << 8.0 << 60 << "Strip";
        // Without alert levels in the record, 25 and 45 stay, yet its list must put Box ahead of
        // the line's own Strip.
        QTest::newRow("units of sale as a list")
            << QByteArray(R"({"genericName":"Paracetamol IP","unitOptions":[{"Unit":"Box","Price":500,"ConversionToBase":10}]})")
            << 25.0 << 45 << "Box";
    }
    void theServersRecordCompletesOnlyWhatItHolds()
    {
        QFETCH(QByteArray, record);
        QFETCH(double, minStockLevel);
        QFETCH(int, expiryAlertDays);
        QFETCH(QString, firstUnit);
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/medicine/m1"), 200, record, QStringLiteral("GET"))));

        test::FakePurchaseServices services;
        PurchaseFormNotifier::Sources sources = services.sources();
        // Only this lookup goes to the server; the form's other sources stay fakes.
        sources.medicineById = [this](QString id) { return inventory->getMedicineRecord(std::move(id)); };
        PurchaseFormNotifier form(std::move(sources));

        MedicineListItemDto chosen;
        chosen.id = QStringLiteral("m1");
        chosen.name = QStringLiteral("Crocin");
        chosen.unit = QStringLiteral("Strip");
        chosen.minStockLevel = 25;
        chosen.expiryAlertDays = 45;
        await(form.addPrefilledItem(chosen));

        const PurchaseFormItem& line = *form.state().items.front();
        QCOMPARE(line.genericName.value_or(QString()), QStringLiteral("Paracetamol IP"));
        QCOMPARE(line.minStockLevel, minStockLevel);
        QCOMPARE(line.expiryAlertDays, expiryAlertDays);
        QCOMPARE(line.unitOptions.front().unit(), firstUnit);
    }
};

QTEST_MAIN(TestPurchaseMedicineRecord)
#include "tst_purchase_medicine_record.moc"
