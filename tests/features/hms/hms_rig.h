#pragma once

// The hospital screens' tests over the stand-in server: a container whose HTTP client is signed in as
// the demo hospital's admin, and pictures saved for a person to look at.

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "providers/shared_preferences_provider.h"
#include "services/api_client.h"
#include "services/preferences.h"
#include "services/secret_store.h"
#include "support/signed_in_api.h"
#include "support/widget_fit.h"
#include "support/settle.h"
#include "support/test_server.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace kelvora::testing {

struct HospitalRig {
    TestServer server;
    QString token;
    QTemporaryDir folder;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ProviderContainer> container;

    // `extra` adds overrides of the test's own (a fake print facility, say).
    bool start(std::vector<Override> extra = {})
    {
        if (!server.start())
            return false;
        token = server.accessToken(TestServer::kHospitalAdminEmail);
        prefs = std::make_unique<Preferences>(folder.filePath(QStringLiteral("prefs.ini")), std::make_shared<MemorySecretStore>());
        std::vector<Override> overrides{overrideSharedPreferences(*prefs), testing::httpClientOn(server, token)};
        for (Override& o : extra)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        return !token.isEmpty();
    }

    nlohmann::ordered_json get(const QString& path) { return server.send("GET", path, {}, token).json(); }
    nlohmann::ordered_json post(const QString& path, const nlohmann::ordered_json& body)
    {
        return server.sendJson("POST", path, body, token).json();
    }
};

// Closes every dialog on show and takes the toasts away, so a test starts from the screen alone.
inline void closeDialogsAndToasts()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (AppNotificationCard* card : AppNotification::active())
        card->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kelvora::testing
