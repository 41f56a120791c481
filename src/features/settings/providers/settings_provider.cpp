/*
 * Runs the settings requests and publishes their progress and results as notifier state, and keeps
 * three choices in the preferences store. Loads and the store save flag their start in the state,
 * await the service and then write either the outcome or the failure's message. A notifier can be
 * destroyed during a wait, so coroutines that touch its state afterwards check a Guarded handle
 * first. A successful store save ends in load(), and the staff requests share change(). The choice
 * notifiers read their start value in the constructor and write it back when it is set.
 */
#include "features/settings/providers/settings_provider.h"
#include "core/guarded.h"

#include "providers/shared_preferences_provider.h"
#include "services/preferences.h"

#include <QPointer>

namespace kelvora {

QCoro::Task<bool> StoreSettingsNotifier::load()
{
    Guarded<StoreSettingsNotifier> self(this);
    update([](StoreSettingsState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });

    const auto result = co_await m_service.getStoreSettings();
    if (!self)
        co_return false;
    update([&](StoreSettingsState& s) {
        s.isLoading = false;
        if (result.isSuccess())
            s.settings = result.data();
        else
            s.errorMessage = result.failure().message;
    });
    co_return result.isSuccess();
}

QCoro::Task<StoreSettingsSaveOutcome> StoreSettingsNotifier::save(UpdateStoreSettingsRequest request)
{
    Guarded<StoreSettingsNotifier> self(this);
    update([](StoreSettingsState& s) {
        s.isSaving = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });

    const auto result = co_await m_service.updateStoreSettings(std::move(request));
    StoreSettingsSaveOutcome outcome;
    // Both flags are still false here, whatever the server answered, because the result is not
    // looked at once the notifier is gone.
    if (!self)
        co_return outcome;
    // isSaving drops before the reload begins. load() clears only errorMessage, so "Settings
    // saved" stays; if the reload fails, both messages are set, with saved true and reloaded
    // false.
    update([&](StoreSettingsState& s) {
        s.isSaving = false;
        if (result.isFailure())
            s.errorMessage = result.failure().message;
        else
            s.successMessage = QStringLiteral("Settings saved");
    });
    if (result.isFailure())
        co_return outcome;
    outcome.saved = true;
    // The notifier may be disposed while the reload runs; the outcome lives in this frame.
    outcome.reloaded = co_await load();
    co_return outcome;
}

QCoro::Task<void> StaffListNotifier::load()
{
    Guarded<StaffListNotifier> self(this);
    update([](StaffListState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });

    const auto result = co_await m_service.getStaffList();
    if (!self)
        co_return;
    update([&](StaffListState& s) {
        s.isLoading = false;
        if (result.isSuccess())
            s.items = result.data();
        else
            s.errorMessage = result.failure().message;
    });
}

// The common path of the staff requests. A QCoro task starts running when it is created, so `call`
// is already under way on entry and this only waits for its result.
QCoro::Task<bool> StaffListNotifier::change(QCoro::Task<Result<void>> call, bool reload)
{
    Guarded<StaffListNotifier> self(this);
    const auto result = co_await std::move(call);
    if (!self)
        co_return false;
    if (result.isFailure()) {
        update([&](StaffListState& s) { s.errorMessage = result.failure().message; });
        co_return false;
    }
    // The caller gets true without waiting for the new list, so `items` may still be the old one
    // at that moment. A failed reload shows up in errorMessage, not in the answer.
    if (reload)
        load();  // not awaited
    co_return true;
}

QCoro::Task<bool> StaffListNotifier::createStaff(CreateStaffRequest request)
{
    co_return co_await change(m_service.createStaff(std::move(request)), true);
}

QCoro::Task<bool> StaffListNotifier::updateStaff(QString id, UpdateStaffRequest request)
{
    co_return co_await change(m_service.updateStaff(std::move(id), std::move(request)), true);
}

QCoro::Task<bool> StaffListNotifier::deleteStaff(QString id)
{
    co_return co_await change(m_service.deleteStaff(std::move(id)), true);
}

QCoro::Task<bool> StaffListNotifier::resetPassword(QString id, QString newPassword)
{
    // No reload: the list items carry no password, so nothing in them changes.
    co_return co_await change(m_service.resetStaffPassword(std::move(id), std::move(newPassword)), false);
}

// The base class is initialised before m_store, so it reads from the parameter. No store and no
// saved value both give false.
ShowMasterDataNotifier::ShowMasterDataNotifier(Preferences* store)
    : StateNotifier<bool>(store ? store->getBool(QString::fromLatin1(kKey)).value_or(false) : false),
      m_store(store)
{
}

void ShowMasterDataNotifier::toggle()
{
    // Taken once before setState(), so the state and the stored value agree.
    const bool value = !state();
    setState(value);
    if (m_store)
        m_store->setBool(QString::fromLatin1(kKey), value);
}

PrinterTypeNotifier::PrinterTypeNotifier(Preferences* store)
    : StateNotifier<QString>(store ? store->getString(QString::fromLatin1(kKey)).value_or(laser) : laser),
      m_store(store)
{
}

void PrinterTypeNotifier::set(const QString& type)
{
    setState(type);
    if (m_store)
        m_store->setString(QString::fromLatin1(kKey), type);
}

DmpNameNotifier::DmpNameNotifier(Preferences* store)
    : StateNotifier<QString>(store ? store->getString(QString::fromLatin1(kKey)).value_or(QString()) : QString()),
      m_store(store)
{
}

void DmpNameNotifier::set(const QString& name)
{
    setState(name);
    if (m_store)
        m_store->setString(QString::fromLatin1(kKey), name);
}

namespace {

// Null when no store was opened: the choice then lives in memory for this run.
Preferences* machineStore(Ref& ref)
{
    try {
        return &ref.watch(sharedPreferencesProvider);
    } catch (const std::exception&) {
        // Caught here so that the notifier is still created; with null its constructor takes the
        // default and its setter skips the write.
        return nullptr;
    }
}

} // namespace

std::unique_ptr<ShowMasterDataNotifier> createShowMasterDataNotifier(Ref& ref)
{
    return std::make_unique<ShowMasterDataNotifier>(machineStore(ref));
}

std::unique_ptr<PrinterTypeNotifier> createPrinterTypeNotifier(Ref& ref)
{
    return std::make_unique<PrinterTypeNotifier>(machineStore(ref));
}

std::unique_ptr<DmpNameNotifier> createDmpNameNotifier(Ref& ref)
{
    return std::make_unique<DmpNameNotifier>(machineStore(ref));
}

} // namespace kelvora
