#pragma once

// A signed-out client against the stand-in server: its own preferences file and in-memory secret
// store, and a container whose server configuration and preferences are those of start-up.

#include "config/api_config_notifier.h"
#include "core/container/provider_container.h"
#include "providers/api_config_provider.h"
#include "providers/shared_preferences_provider.h"
#include "services/preferences.h"
#include "services/session_service.h"
#include "support/test_server.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

struct ClientFixture {
    kelvora::testing::TestServer server;
    QTemporaryDir dir;
    std::unique_ptr<kelvora::Preferences> prefs;
    std::unique_ptr<kelvora::SessionService> session;
    std::unique_ptr<kelvora::ProviderContainer> container;
    QString prefsName = QStringLiteral("prefs.ini");  // inside dir; may name folders not made yet

    // Starts the server and builds the container; false when the server could not be started.
    bool start(std::vector<kelvora::Override> extra = {})
    {
        using namespace kelvora;
        if (!server.start())
            return false;
        prefs = std::make_unique<Preferences>(dir.filePath(prefsName),
                                              std::make_shared<MemorySecretStore>());
        session = std::make_unique<SessionService>(*prefs);
        const ApiConfig config{server.baseUrlText(), std::nullopt, QStringLiteral("purchase")};
        std::vector<Override> overrides{
            overrideSharedPreferences(*prefs),
            overrideProvider(apiConfigProvider,
                             [config, this](Ref&) { return std::make_unique<ApiConfigNotifier>(config, session.get()); }),
        };
        for (auto& o : extra)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        return true;
    }

    ~ClientFixture()
    {
        container.reset();
        session.reset();
        prefs.reset();
    }

    kelvora::ApiConfigNotifier& apiConfig() { return container->read(kelvora::apiConfigProvider); }

    // What the preferences file itself holds under a key (the tokens must never be there).
    QVariant fileValue(const QString& key) const
    {
        QSettings file(prefs->filePath(), QSettings::IniFormat);
        return file.value(key);
    }
};
