/*
 * Maps an appointment's status to a queue stage, and opens an encounter or looks up an existing
 * one through the service. Each coroutine awaits one service call and hands a failure on to its
 * caller. The service is held by reference, so it must outlive the task.
 */
#include "features/hms/logic/today_queue.h"

#include "core/json_readers.h"
#include "features/hms/models/hms_models.h"

namespace kelvora::hms {

// The comparison is exact, so "completed" in lower case gives `none`.
QueueStage queueStage(const QString& status)
{
    if (status == AppointmentStatus::scheduled || status == AppointmentStatus::checkedIn)
        return QueueStage::waiting;
    if (status == AppointmentStatus::inConsultation)
        return QueueStage::consulting;
    if (status == AppointmentStatus::completed)
        return QueueStage::completed;
    return QueueStage::none;
}

QCoro::Task<Result<QString>> openEncounter(HmsService& service, QString appointmentId)
{
    Result<json> reply = co_await service.createEncounter(std::move(appointmentId));
    if (reply.isFailure())
        co_return reply.failure();
    const json* id = jsonField(reply.data(), "id");
    // An id that is not a JSON string, such as a number, counts as missing.
    if (!id || !id->is_string())
        co_return Failure(QStringLiteral("The new encounter has no id"));
    co_return Success{readString(reply.data(), "id")};
}

QCoro::Task<Result<std::optional<QString>>> encounterOfAppointment(HmsService& service, QString patientId, QString appointmentId)
{
    Result<RawList> timeline = co_await service.getPatientTimeline(std::move(patientId));
    if (timeline.isFailure())
        co_return timeline.failure();
    for (const json& entry : timeline.data()) {
        if (readString(entry, "appointmentId") != appointmentId)
            continue;
        std::optional<QString> id = readOptString(entry, "id");
        if (id && id->isEmpty())
            id.reset();
        // The first entry for the appointment decides, even when it has no id; later ones are not
        // looked at.
        co_return Success{std::move(id)};
    }
    co_return Success{std::optional<QString>()};
}

} // namespace kelvora::hms
