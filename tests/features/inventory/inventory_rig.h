#pragma once

// The inventory screens' tests over the stand-in server: a container signed in as the demo pharmacy's
// admin, with preferences and a local store of its own in a temporary folder, and the toasts on show.

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "providers/shared_preferences_provider.h"
#include "services/api_client.h"
#include "services/database_service.h"
#include "services/preferences.h"
#include "services/secret_store.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"

#include <QTemporaryDir>

#include <memory>

namespace kelvora::testing {

struct InventoryRig {
    TestServer server;
    QTemporaryDir dir;
    QString token;
    int run = 0;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ProviderContainer> container;

    bool start()
    {
        if (!server.start())
            return false;
        token = server.accessToken(TestServer::kAdminEmail);
        return !token.isEmpty();
    }

    // A new container; `keepPreferences` keeps the preferences file of the last one, as a restart does.
    // `more`: overrides of the test's own.
    void makeContainer(bool keepPreferences = false, std::vector<Override> more = {})
    {
        container.reset();
        if (!keepPreferences || !prefs)
            ++run;
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs%1.ini").arg(run)),
                                              std::make_shared<MemorySecretStore>());
        const QString folder = dir.filePath(QStringLiteral("db%1").arg(run));
        std::vector<Override> overrides{
            overrideSharedPreferences(*prefs),
            testing::httpClientOn(server, token),
            overrideProvider(databaseServiceProvider, [folder](Ref& ref) {
                return std::make_unique<DatabaseService>(QStringLiteral("greenlife"), folder,
                                                         &ref.watch(httpClientProvider));
            }),
        };
        for (Override& o : more)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Replaces the demo pharmacy's medicines with `count` generated ones, all active.
    bool generateMedicines(int count)
    {
        const auto reply = server.send("POST",
                                       QStringLiteral("/__test/medicine/generate?tenant=greenlife&count=%1&replace=true&active=all")
                                           .arg(count),
                                       {}, {});
        return reply.status == 200;
    }

    nlohmann::ordered_json get(const QString& path)
    {
        return server.send("GET", path, {}, token).json();
    }
};

// The toasts on show, as their messages.
inline QStringList toastMessages()
{
    QStringList shown;
    for (AppNotificationCard* card : AppNotification::active())
        shown << card->message();
    return shown;
}

} // namespace kelvora::testing
