#pragma once

// Today's out-patient queue as the front desk and the doctor's hub see it: where an appointment stands,
// and the encounter a consultation opens or goes back to.

#include "core/result.h"
#include "features/hms/services/hms_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelvora::hms {

enum class QueueStage { waiting, consulting, completed, none };

// "Scheduled" and "CheckedIn" wait, "InConsultation" is with the doctor, "Completed" is done; any other
// status (a cancelled appointment) stands nowhere.
QueueStage queueStage(const QString& status);

// Opens an encounter for the appointment: the new encounter's id, or the failure ("The new encounter has
// no id" for a reply without one).
QCoro::Task<Result<QString>> openEncounter(HmsService& service, QString appointmentId);

// The encounter of the appointment in its patient's timeline: its id; nothing when the timeline has none
// (or one without an id) for that appointment.
QCoro::Task<Result<std::optional<QString>>> encounterOfAppointment(HmsService& service, QString patientId, QString appointmentId);

} // namespace kelvora::hms
