#include "providers/api_config_provider.h"
#include "services/database_service.h"
#include "features/sync/services/sync_service.h"

#include "support/claims_token.h"

#include <QStandardPaths>
#include <QTest>

using namespace kelvora;

// The tenant database and its synchroniser follow the tenant of the sign-in, not its token: a silent
// token refresh must not drop an open database or a pass in progress.
class StoreProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void rebuiltOnlyWhenTheTenantChanges()
    {
        const QString base = QStringLiteral("http://127.0.0.1:9");
        ApiConfig start;
        start.baseUrl = base;
        start.token = testing::claimsToken(R"({"tenantId":"greenlife","jti":"1"})");
        ProviderContainer root({overrideProvider(apiConfigProvider, [start](Ref&) {
            return std::make_unique<ApiConfigNotifier>(start);
        })});
        ApiConfigNotifier& config = root.read(apiConfigProvider);

        DatabaseService* db = &root.read(databaseServiceProvider);
        SyncService* sync = &root.read(syncServiceProvider);
        QCOMPARE(db->tenantId(), QStringLiteral("greenlife"));

        // A renewed token of the same tenant: the same database, the same synchroniser.
        config.setAuthenticated(base, testing::claimsToken(R"({"tenantId":"greenlife","jti":"2"})"));
        QCOMPARE(&root.read(databaseServiceProvider), db);
        QCOMPARE(&root.read(syncServiceProvider), sync);
        QVERIFY(!sync->isDisposed());

        // Another tenant: both made anew.
        QPointer<SyncService> old(sync);
        config.setAuthenticated(base, testing::claimsToken(R"({"TenantId":"carewell"})"));
        QVERIFY(old.isNull());
        QCOMPARE(root.read(databaseServiceProvider).tenantId(), QStringLiteral("carewell"));

        // A token that names no tenant it can be read from: no tenant, no file (never a shared one).
        for (const QString& token : {testing::claimsToken(R"({"tenantId":42})"), testing::claimsToken(R"({"sub":"u1"})"), QStringLiteral("two.parts")}) {
            config.setAuthenticated(base, token);
            QCOMPARE(root.read(databaseServiceProvider).tenantId(), QString());
            QCOMPARE(root.read(databaseServiceProvider).filePath(), QString());
        }

        // Signed out: no tenant, no file.
        config.clearAuth();
        QCOMPARE(root.read(databaseServiceProvider).tenantId(), QString());
    }
};

QTEST_GUILESS_MAIN(StoreProviders)
#include "tst_store_providers.moc"
