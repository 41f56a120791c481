/*
 * Runs the hospital's service calls and folds their replies into one shared state. An operation
 * awaits the service, checks that the notifier still exists and then writes the outcome through
 * update(). Loads replace a whole list, a booking or registration goes in at the front, and a
 * status change overwrites matching entries. The ward changes finish by running the ward load, so
 * the list shown comes from the server. isLoading is a single flag for the loads and ward changes;
 * the other operations leave it alone.
 */
#include "features/hms/providers/hms_provider.h"

#include "core/guarded.h"
#include "features/hms/services/hms_replies.h"

namespace kelvora {

// The service is held by reference, so it must outlive the notifier. The base is built without a
// parent, which is why the parent is set in the body.
HmsNotifier::HmsNotifier(HmsService& service, QObject* parent) : m_service(service)
{
    setParent(parent);
}

// Ending the guards here makes the checks after each co_await fail, so a coroutine resumed later
// stops before it touches the destroyed object.
HmsNotifier::~HmsNotifier() { endGuards(this); }

void HmsNotifier::setError(const QString& text)
{
    update([&](HmsState& s) { s.error = text; });
}

void HmsNotifier::clearError()
{
    update([](HmsState& s) { s.error.reset(); });
}

// The pointer to member picks the list to fill, which lets one body serve all four loads. The old
// list stays in the state while the request runs and after a failure, so screens can go on showing
// it.
template <class T>
QCoro::Task<void> HmsNotifier::loadList(std::vector<T> HmsState::*field, QCoro::Task<Result<std::vector<T>>> task,
                                        bool strip)
{
    const Guarded<HmsNotifier> self(this);
    update([](HmsState& s) {
        s.isLoading = true;
        s.error.reset();
    });
    Result<std::vector<T>> result = co_await std::move(task);
    if (!self)
        co_return;
    if (result.isSuccess()) {
        update([&](HmsState& s) {
            s.*field = std::move(result.data());
            // The revision rises in the same update as the list, so an observer does not see new
            // wards with the old number. Loads of other types skip this at compile time.
            if constexpr (std::is_same_v<T, WardDto>)
                ++s.wardsRevision;
            s.isLoading = false;
            s.error.reset();
        });
    } else {
        const QString text = strip ? hms::withoutExceptionPrefix(result.failure().message) : result.failure().message;
        update([&](HmsState& s) {
            s.isLoading = false;
            s.error = text;
        });
    }
}

QCoro::Task<void> HmsNotifier::loadPatients()
{
    return loadList(&HmsState::patients, m_service.getPatients(), false);
}

QCoro::Task<void> HmsNotifier::loadTodayAppointments()
{
    return loadList(&HmsState::todayAppointments, m_service.getTodayAppointments(), true);
}

QCoro::Task<void> HmsNotifier::loadPendingLabOrders()
{
    return loadList(&HmsState::pendingLabOrders, m_service.getPendingLabOrders(), false);
}

QCoro::Task<void> HmsNotifier::loadWards()
{
    return loadList(&HmsState::wards, m_service.getWards(), false);
}

QCoro::Task<bool> HmsNotifier::updateAppointmentStatus(QString id, QString status)
{
    const Guarded<HmsNotifier> self(this);
    const Result<HmsAppointmentDto> result = co_await m_service.updateAppointmentStatus(id, status);
    if (!self)
        co_return false;
    if (result.isFailure()) {
        setError(hms::withoutExceptionPrefix(result.failure().message));
        co_return false;
    }
    const HmsAppointmentDto& updated = result.data();
    update([&](HmsState& s) {
        // Several entries can match, and each takes the whole reply. With no match the list stays
        // as it is, yet the error is cleared and the call still returns true.
        for (HmsAppointmentDto& a : s.todayAppointments)
            if (a.id == id || a.patientId == id)
                a = updated;
        s.error.reset();
    });
    co_return true;
}

QCoro::Task<std::optional<HmsAppointmentDto>> HmsNotifier::createAppointment(CreateAppointmentRequest request)
{
    const Guarded<HmsNotifier> self(this);
    const Result<HmsAppointmentDto> result = co_await m_service.createAppointment(std::move(request));
    if (!self)
        co_return std::nullopt;
    if (result.isFailure()) {
        setError(hms::withoutExceptionPrefix(result.failure().message));
        co_return std::nullopt;
    }
    std::optional<HmsAppointmentDto> created = result.data();
    update([&](HmsState& s) {
        s.todayAppointments.insert(s.todayAppointments.begin(), *created);
        s.error.reset();
    });
    co_return created;
}

QCoro::Task<std::optional<HmsPatientDto>> HmsNotifier::registerPatient(CreatePatientRequest request)
{
    const Guarded<HmsNotifier> self(this);
    const Result<HmsPatientDto> result = co_await m_service.registerPatient(std::move(request));
    if (!self)
        co_return std::nullopt;
    if (result.isFailure()) {
        setError(result.failure().message);
        co_return std::nullopt;
    }
    std::optional<HmsPatientDto> registered = result.data();
    update([&](HmsState& s) {
        s.patients.insert(s.patients.begin(), *registered);
        s.error.reset();
    });
    co_return registered;
}

QCoro::Task<Result<void>> HmsNotifier::createWard(QString name, QString type)
{
    const Guarded<HmsNotifier> self(this);
    update([](HmsState& s) {
        s.isLoading = true;
        s.error.reset();
    });
    const Result<WardDto> created = co_await m_service.createWard(name, type);
    // The notifier went away during the call. The ward may have been created all the same; the
    // text says nothing about the server's side.
    if (!self)
        co_return Failure(QStringLiteral("Cancelled"));
    if (created.isFailure()) {
        update([&](HmsState& s) {
            s.isLoading = false;
            s.error = created.failure().message;
        });
        Result<void> failed = created.failure();
        co_return failed;
    }
    // isLoading is still true here and loadWards() lowers it, so the flag does not drop between
    // creation and reload. No member is touched after this await, hence no further guard check.
    co_await loadWards();
    co_return Success<void>{};
}

QCoro::Task<Result<void>> HmsNotifier::addBed(QString wardId, QString bedNumber, double dailyRent)
{
    const Guarded<HmsNotifier> self(this);
    update([](HmsState& s) {
        s.isLoading = true;
        s.error.reset();
    });
    const Result<BedDto> added = co_await m_service.addBed(wardId, bedNumber, dailyRent);
    if (!self)
        co_return Failure(QStringLiteral("Cancelled"));
    if (added.isFailure()) {
        update([&](HmsState& s) {
            s.isLoading = false;
            s.error = added.failure().message;
        });
        Result<void> failed = added.failure();
        co_return failed;
    }
    // The returned bed serves for its outcome alone: the bed reaches the state through the full
    // reload, which also raises wardsRevision.
    co_await loadWards();
    co_return Success<void>{};
}

} // namespace kelvora
