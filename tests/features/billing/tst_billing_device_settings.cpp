#include "features/billing/providers/billing_provider.h"
#include "features/devices/screens/device_management_screen.h"
#include "features/updates/providers/velopack_update_provider.h"
#include "features/updates/widgets/update_channel_card.h"
#include "providers/api_config_provider.h"
#include "providers/session_service_provider.h"
#include "providers/shared_preferences_provider.h"
#include "providers/tab_scopes.h"
#include "services/preferences.h"
#include "services/secret_store.h"
#include "services/session_service.h"
#include "support/claims_token.h"
#include "support/await.h"

#include <QCoro/QCoroTask>

#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using kelvora::testing::await;

// A billing tab that is open while this machine's settings change in Devices: the session service is
// made anew under the tab's state holder, and the tab's next sale must use the new one.
class BillingDeviceSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void openTabSellsOfflineAfterADeviceChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("new terminal prefix") << "prefix" << "K9";
        QTest::newRow("update channel switched") << "channel" << "T1";
    }
    void openTabSellsOfflineAfterADeviceChange()
    {
        QFETCH(QString, change);
        QFETCH(QString, prefix);
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")), std::make_shared<MemorySecretStore>());
        ApiConfig config;
        config.baseUrl = QStringLiteral("http://127.0.0.1:9"); // refuses at once: the sale is kept offline
        config.token = testing::claimsToken(R"({"tenantId":"greenlife"})");
        VelopackUpdateService::Options updates;
        updates.appDir = dir.path(); // not an installation: nothing is checked or downloaded
        updates.defaultServer = QUrl(config.baseUrl);
        updates.fallbackFeed = QUrl(config.baseUrl);
        ProviderContainer root({overrideProvider(apiConfigProvider, [config](Ref&) { return std::make_unique<ApiConfigNotifier>(config); }),
                                overrideSharedPreferences(prefs),
                                overrideProvider(velopackUpdateOptionsProvider, [updates](Ref&) {
                                    return std::make_unique<VelopackUpdateService::Options>(updates);
                                })});

        // A tab with a line in its cart.
        const QString tabId = root.read(tabsProvider).state().tabs.first().id;
        BillingNotifier& pos = root.read(tabScopesProvider).scopeFor(tabId).read(billingProvider);
        json row{{"id", "adhoc_1"}, {"name", "Syrup"}, {"stockQuantity", 3}, {"sellingPrice", 10},
                 {"unitOptions", R"([{"Unit":"Bottle","Price":10,"ConversionToBase":1}])"}};
        await(pos.addMedicineToCart(MedicineRow::fromJson(row)));
        QCOMPARE(pos.state().cart.size(), std::size_t(1));

        // Devices, as the user works it.
        QWidget window;
        if (change == QLatin1String("prefix")) {
            TerminalPrefixCard card(root, &window);
            card.startEditing();
            card.input()->setText(QStringLiteral("k9"));
            card.save();
        } else {
            UpdateChannelCard card(root, &window);
            QTest::mouseClick(card.findChild<QPushButton*>(QStringLiteral("updateChannelBeta")), Qt::LeftButton);
            QCOMPARE(root.read(sessionServiceProvider).updateChannel(), QStringLiteral("beta"));
        }

        // The half-made sale is still there and goes through with the number of this machine now.
        QCOMPARE(pos.state().cart.size(), std::size_t(1));
        const std::optional<json> invoice = await(pos.checkout());
        QVERIFY2(invoice, qPrintable(pos.state().error.value_or(QString())));
        QCOMPARE(QString::fromStdString((*invoice)["syncStatus"].get<std::string>()), QStringLiteral("pending"));
        QCOMPARE(QString::fromStdString((*invoice)["invoiceNumber"].get<std::string>()), prefix + QStringLiteral("-INV-000001"));

        // And the next sale of the same tab follows on.
        await(pos.addMedicineToCart(MedicineRow::fromJson(row)));
        const std::optional<json> next = await(pos.checkout());
        QVERIFY(next);
        QCOMPARE(QString::fromStdString((*next)["invoiceNumber"].get<std::string>()), prefix + QStringLiteral("-INV-000002"));
    }
};

QTEST_MAIN(BillingDeviceSettingsTest)
#include "tst_billing_device_settings.moc"
