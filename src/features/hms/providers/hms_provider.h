#pragma once

// The hospital's shared lists (patients, today's appointments, pending lab orders, wards) in one holder
// that the front desk, the queue, the doctors' and the wards' screens read and change. Every change
// replaces the state; a change that works clears the error. Failures end in `error` as their text:
// loading today's appointments, a status change and a booking store it without its first
// "Exception: "; the other operations store it as it is.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "features/hms/services/hms_service.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kelvora {

struct HmsState {
    std::vector<HmsPatientDto> patients;              // as last loaded, those registered since in front
    std::vector<HmsAppointmentDto> todayAppointments; // as last loaded, those booked since in front
    std::vector<LabOrderDto> pendingLabOrders;
    std::vector<WardDto> wards;
    int wardsRevision = 0; // counts the loads that replaced `wards`, so a view redraws only for a new list
    bool isLoading = false;
    std::optional<QString> error;
};

// One line of the hospital checkout's bill: a tariff entry, a lab test or an item typed by the cashier.
struct HmsBillingLineItem {
    QString name;
    QString category; // the tariff's category, "Lab" for a test, or the one chosen for a typed item
    double unitPrice = 0;
    int quantity = 1;
    // Names the line on the screen that bills it: its buttons act on this line, wherever it stands by
    // then, never on the row number it had when they were drawn. Not sent.
    int key = 0;

    double total() const { return unitPrice * quantity; }
};

class HmsNotifier : public StateNotifier<HmsState> {
    Q_OBJECT
public:
    explicit HmsNotifier(HmsService& service, QObject* parent = nullptr);
    ~HmsNotifier() override;

    QCoro::Task<void> loadPatients();
    QCoro::Task<void> loadTodayAppointments();
    QCoro::Task<void> loadPendingLabOrders();
    QCoro::Task<void> loadWards();

    // Sends the new status for the appointment `id`; the reply replaces every appointment of today's
    // list whose id, or whose patient's id, is `id`. False on failure (the text is in `error`).
    QCoro::Task<bool> updateAppointmentStatus(QString id, QString status);
    // The new appointment, put first in today's list; none on failure.
    QCoro::Task<std::optional<HmsAppointmentDto>> createAppointment(CreateAppointmentRequest request);
    // The registered patient, put first in the patient list; none on failure.
    QCoro::Task<std::optional<HmsPatientDto>> registerPatient(CreatePatientRequest request);

    // Create, then load the wards again. A failure of the creation is stored and also returned (the
    // caller's dialog shows it); a failure of the reload is only stored.
    QCoro::Task<Result<void>> createWard(QString name, QString type);
    QCoro::Task<Result<void>> addBed(QString wardId, QString bedNumber, double dailyRent);

    void clearError();

private:
    template <class T>
    QCoro::Task<void> loadList(std::vector<T> HmsState::*field, QCoro::Task<Result<std::vector<T>>> task, bool strip);
    void setError(const QString& text);

    HmsService& m_service;
};

// The whole run's one holder, discarded with the signed-in user's data.
inline const Provider<HmsNotifier> hmsProvider{
    QStringLiteral("hms"), [](Ref& ref) { return std::make_unique<HmsNotifier>(ref.watch(hmsServiceProvider)); },
    Lifetime::signedIn};

} // namespace kelvora
