/*
 * Builds everything a settings screen test needs in one object, so that a widget under test finds
 * a signed-in session and services that talk to the test server. The constructor writes the
 * session into preferences kept in a temporary directory, then creates a container whose overrides
 * hand out those preferences, services over the client's API, and a fake printer list. The
 * override factories capture the harness itself, so it must stay at one address while the
 * container lives. A test fills in the printers before the printer service is created, and reads
 * the fake back through a raw pointer afterwards.
 */
#pragma once

// A settings screen's world for widget tests: the stand-in server, a user signed in on it, this
// machine's preferences in a temporary file, and a container whose services reach that server.

#include "core/container/provider_container.h"
#include "features/gst_compliance/services/gst_compliance_service_provider.h"
#include "features/settings/providers/printer_list_provider.h"
#include "features/settings/services/settings_service_provider.h"
#include "providers/session_service_provider.h"
#include "providers/shared_preferences_provider.h"
#include "services/secret_store.h"
#include "settings_test_support.h"

#include <QTemporaryDir>

namespace kelvora::testing {

class FakePrinterList : public PrinterListService {
public:
    QStringList printers;
    int asked = 0;
    QCoro::Task<QStringList> getInstalledPrinters() override
    {
        ++asked;
        co_return printers;
    }
};

struct SettingsHarness {
    SettingsHarness(TestServer& server, const QString& email, const QString& role)
        : client(server, email), prefs(dir.filePath(QStringLiteral("prefs.ini")), std::make_shared<MemorySecretStore>())
    {
        StoredSession session;
        session.accessToken = client.token;
        session.email = email;
        session.role = role;
        session.userFullName = QStringLiteral("Test User");
        session.pharmacyName = QStringLiteral("GreenLife Pharmacy");
        session.subdomain = QStringLiteral("greenlife");
        // The session goes into the same preferences object that the container receives below, and
        // before the container exists, so whatever reads it there finds the user already stored.
        SessionService(prefs).saveSession(session);
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideSharedPreferences(prefs),
            overrideProvider(settingsServiceProvider,
                             [this](Ref&) { return std::make_unique<SettingsService>(*client.api); }),
            overrideProvider(gstComplianceServiceProvider,
                             [this](Ref&) { return std::make_unique<GstComplianceService>(*client.api); }),
            overrideProvider(printerListServiceProvider, [this](Ref&) {
                // The container owns the fake; the harness keeps only a raw pointer, taken before
                // ownership moves on. The list is copied here, so later changes to
                // installedPrinters do not reach this fake.
                auto fake = std::make_unique<FakePrinterList>();
                printerList = fake.get();
                fake->printers = installedPrinters;
                return std::unique_ptr<PrinterListService>(std::move(fake));
            }),
        });
    }

    SignedInClient client;
    QTemporaryDir dir;
    // Declared after dir, because its path comes from dir, and destroyed before it.
    Preferences prefs;
    QStringList installedPrinters;
    // Null until the printer factory has run; valid only as long as the container keeps that
    // service.
    FakePrinterList* printerList = nullptr;
    // Last member, so it is destroyed first, while the client and preferences its services refer
    // to still exist.
    std::unique_ptr<ProviderContainer> container;
};

} // namespace kelvora::testing
