/*
 * Runs billing state holders in two tab containers and in their shared root container, and checks
 * how they react when the store's default discount or the signed-in tenant changes. The root
 * container replaces the store settings with a stub whose put() the test calls by hand, and each
 * change shows up in the holders' discountPercent. The steps build on each other: the holders are
 * read before the first put(), one cart is filled between two puts, and the tenant switch comes
 * last because it destroys the holder under test.
 */
#include "features/billing/providers/billing_provider.h"
#include "features/settings/providers/settings_provider.h"
#include "providers/api_config_provider.h"
#include "providers/shared_preferences_provider.h"
#include "services/preferences.h"
#include "services/secret_store.h"

#include "support/claims_token.h"

#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;

namespace {

// The store's settings as a test sets them (nothing is loaded from a server).
class StoreSettingsStub : public StoreSettingsNotifier {
public:
    using StoreSettingsNotifier::StoreSettingsNotifier;
    void put(std::optional<double> defaultDiscount)
    {
        // Starts from a copy of the current state, so only the settings part differs when it is
        // published. An empty argument clears the settings, as before loading, which is not the
        // same as a loaded default of 0.
        StoreSettingsState next = state();
        if (defaultDiscount) {
            StoreSettingsResponse settings;
            settings.defaultDiscountPercent = *defaultDiscount;
            next.settings = settings;
        } else {
            next.settings.reset();
        }
        setState(next);
    }
};

} // namespace

// One billing state holder per workspace tab, one for the whole application; each follows the store's
// default discount and is made anew with the tenant's database.
class BillingProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void perTabHoldersFollowTheStoreAndTheTenant()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")), std::make_shared<MemorySecretStore>());
        const QString base = QStringLiteral("http://127.0.0.1:9");
        ApiConfig start;
        start.baseUrl = base;
        start.token = testing::claimsToken(R"({"tenantId":"greenlife"})");
        // Filled in by the override below when the settings provider is built. The billing reads
        // cause that, so put() can't be called before them.
        StoreSettingsStub* settings = nullptr;
        ProviderContainer root({overrideProvider(apiConfigProvider,
                                                 [start](Ref&) { return std::make_unique<ApiConfigNotifier>(start); }),
                                overrideSharedPreferences(prefs),
                                overrideProvider(storeSettingsProvider, [&settings](Ref& ref) -> std::unique_ptr<StoreSettingsNotifier> {
                                    auto stub = std::make_unique<StoreSettingsStub>(ref.watch(settingsServiceProvider));
                                    settings = stub.get();
                                    return stub;
                                })});
        ProviderContainer tab1({}, &root, Lifetime::perTab);
        ProviderContainer tab2({}, &root, Lifetime::perTab);
        BillingNotifier& first = tab1.read(billingProvider);
        BillingNotifier& second = tab2.read(billingProvider);
        BillingNotifier& shared = root.read(billingProvider);
        QVERIFY(&first != &second && &first != &shared);
        QCOMPARE(first.state().discountPercent, 0.0); // settings not loaded yet

        settings->put(5);
        QCOMPARE(first.state().discountPercent, 5.0);
        QCOMPARE(shared.state().discountPercent, 5.0);
        // Fills the second tab's cart while its discount is 5, so the next put(8) moves the first
        // tab to 8 and leaves this one at 5.
        waitAdd(second);
        settings->put(8); // a tab with lines keeps its discount
        QCOMPARE(first.state().discountPercent, 8.0);
        QCOMPARE(second.state().discountPercent, 5.0);

        // The reference first dangles once the holder is destroyed, so a QPointer, which turns
        // null by itself, watches for that. Later checks read the holder from tab1 again.
        QPointer<BillingNotifier> old(&first);
        root.read(apiConfigProvider).setAuthenticated(base, testing::claimsToken(R"({"tenantId":"carewell"})"));
        QVERIFY(old.isNull()); // another tenant's database: a fresh holder
        // No put() follows the switch, so the 8 shows that a new holder takes the current default
        // when it is made, not only on a change.
        QCOMPARE(tab1.read(billingProvider).state().discountPercent, 8.0);
        QVERIFY(tab1.read(billingProvider).state().cart.empty());
    }

private:
    static void waitAdd(BillingNotifier& pos)
    {
        json row{{"id", "adhoc_1"}, {"name", "Syrup"}, {"stockQuantity", 3}, {"sellingPrice", 10},
                 {"unitOptions", R"([{"Unit":"Bottle","Price":10,"ConversionToBase":1}])"}};
        auto adding = pos.addMedicineToCart(MedicineRow::fromJson(row)); // completes at once: the row brings its units
        QCOMPARE(pos.state().cart.size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(BillingProviderTest)
#include "tst_billing_provider.moc"
