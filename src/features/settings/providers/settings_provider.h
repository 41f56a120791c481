#pragma once

// The state holders of the settings area: the store's settings as last loaded from the server (read by
// billing, documents, the invoice screens and the shell as well), the tenant's staff accounts, and three
// choices that belong to this machine and are stored the moment they change.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "features/settings/models/settings_models.h"
#include "features/settings/services/settings_service_provider.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

class Preferences;

struct StoreSettingsState {
    std::optional<StoreSettingsResponse> settings;  // none until the first load succeeds; never cleared
    bool isLoading = false;
    bool isSaving = false;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;
};

// What a save of the store's settings came to.
struct StoreSettingsSaveOutcome {
    bool saved = false;     // the server took the settings
    bool reloaded = false;  // ...and the reload after it brought the server's view of them
    explicit operator bool() const { return saved; }
};

class StoreSettingsNotifier : public StateNotifier<StoreSettingsState> {

public:
    explicit StoreSettingsNotifier(SettingsService& service) : m_service(service) {}

    // True when the settings were loaded. A failed load keeps the settings held before.
    QCoro::Task<bool> load();
    // Marks the state as saving, sends the settings and, when the server took them, reloads them.
    QCoro::Task<StoreSettingsSaveOutcome> save(UpdateStoreSettingsRequest request);

private:
    SettingsService& m_service;
};

struct StaffListState {
    std::vector<StaffResponse> items;
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

class StaffListNotifier : public StateNotifier<StaffListState> {

public:
    explicit StaffListNotifier(SettingsService& service) : m_service(service) {}

    QCoro::Task<void> load();
    // Each answers true on success (create, update and delete then reload the list); on failure the
    // message goes to errorMessage and the answer is false.
    QCoro::Task<bool> createStaff(CreateStaffRequest request);
    QCoro::Task<bool> updateStaff(QString id, UpdateStaffRequest request);
    QCoro::Task<bool> deleteStaff(QString id);
    QCoro::Task<bool> resetPassword(QString id, QString newPassword);

private:
    QCoro::Task<bool> change(QCoro::Task<Result<void>> call, bool reload);

    SettingsService& m_service;
};

// Whether the billing search also offers the master drug list ("show_master_data_in_billing").
class ShowMasterDataNotifier : public StateNotifier<bool> {

public:
    static constexpr auto kKey = "show_master_data_in_billing";
    explicit ShowMasterDataNotifier(Preferences* store);
    void toggle();

private:
    Preferences* m_store;
};

// "laser" or "dotmatrix" ("printer_type").
class PrinterTypeNotifier : public StateNotifier<QString> {

public:
    static constexpr auto kKey = "printer_type";
    static inline const QString laser = QStringLiteral("laser");
    static inline const QString dotMatrix = QStringLiteral("dotmatrix");
    explicit PrinterTypeNotifier(Preferences* store);
    void set(const QString& type);

private:
    Preferences* m_store;
};

// The printer that receives dot-matrix pages, "" for none ("dot_matrix_printer_name").
class DmpNameNotifier : public StateNotifier<QString> {

public:
    static constexpr auto kKey = "dot_matrix_printer_name";
    explicit DmpNameNotifier(Preferences* store);
    void set(const QString& name);

private:
    Preferences* m_store;
};

// Created on first use, which starts a load; discarded at sign-in, sign-out and the restart.
inline const Provider<StoreSettingsNotifier> storeSettingsProvider{
    QStringLiteral("storeSettings"), [](Ref& ref) {
        auto notifier = std::make_unique<StoreSettingsNotifier>(ref.watch(settingsServiceProvider));
        notifier->load();
        return notifier;
    }, Lifetime::signedIn | Lifetime::restart};

inline const Provider<StaffListNotifier> staffListProvider{
    QStringLiteral("staffList"), [](Ref& ref) {
        auto notifier = std::make_unique<StaffListNotifier>(ref.watch(settingsServiceProvider));
        notifier->load();
        return notifier;
    }, Lifetime::signedIn};

// The three machine choices live for the whole run (they are not discarded at sign-in or sign-out).
std::unique_ptr<ShowMasterDataNotifier> createShowMasterDataNotifier(Ref& ref);
std::unique_ptr<PrinterTypeNotifier> createPrinterTypeNotifier(Ref& ref);
std::unique_ptr<DmpNameNotifier> createDmpNameNotifier(Ref& ref);

inline const Provider<ShowMasterDataNotifier> showMasterDataProvider{QStringLiteral("showMasterData"),
                                                                     createShowMasterDataNotifier};
inline const Provider<PrinterTypeNotifier> printerTypeProvider{QStringLiteral("printerType"),
                                                               createPrinterTypeNotifier};
inline const Provider<DmpNameNotifier> dotMatrixPrinterNameProvider{QStringLiteral("dotMatrixPrinterName"),
                                                                    createDmpNameNotifier};

} // namespace kelvora
