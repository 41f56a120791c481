// The hospital's front office below /api/hms/: patients (with medical record numbers, allergies and a
// timeline of encounters), today's appointments with token numbers and the moves between their
// statuses, encounters with their notes and vital signs, invoices and payments with receipt numbers.
// The hospital's other collections are in hms_catalogue.cpp.

#include "core/server_clock.h"
#include "core/tenant_clock.h"
#include "records/hospital_records.h"
#include "routes/hms_shared.h"

#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>
#include <QSet>

namespace kelvora::server {

// Serves the front office from tenant collections linked by ids: an appointment names a patient
// and a doctor, an encounter names its appointment, and notes and vital signs name their
// encounter. Handlers store these ids and nest the linked documents only in replies, where
// patients pass through this function to get a fullName if they lack one. A visit runs from a
// scheduled appointment with a day's token through the moves allowedMove permits to an encounter,
// and closing that encounter completes the appointment. Steps that read the store to decide what
// to write next, such as taking a token, run inside one store transaction.
json hms::presentPatient(json doc)
{
    if (!doc.contains("fullName"))
        doc["fullName"] = toStd((textField(doc, "firstName") + QLatin1Char(' ') + textField(doc, "lastName")).trimmed());
    return doc;
}

namespace {

using namespace hms;

// An appointment with its patient and doctor nested.
json presentAppointment(ServerContext& ctx, const QString& tenant, json doc)
{
    // A link that finds nothing leaves its member out instead of failing. A walk-in is stored with
    // an empty doctorId, so clients must cope with an appointment that has no doctor member.
    if (auto patient = ctx.store.get(tenant, kPatients, textField(doc, "patientId")))
        doc["patient"] = presentPatient(*patient);
    if (auto doctor = ctx.store.get(tenant, kDoctors, textField(doc, "doctorId")))
        doc["doctor"] = *doctor;
    return doc;
}

// The local calendar day of a stored moment.
QDate localDay(const json& doc, const char* key)
{
    // A missing or unreadable text gives an invalid moment and so a null date, which never equals
    // a real day: such an appointment drops out of today's list and out of the token count.
    const QDateTime moment = QDateTime::fromString(textField(doc, key), Qt::ISODateWithMs);
    // The day is the tenant's, not the one written in the UTC text: for a tenant in India,
    // 2025-03-31T19:00:00.000Z is 00:30 on 1 April.
    return moment.isValid() ? tenantDay(moment) : QDate();
}

// Which status an appointment may move to from which; a move to the same status is always taken.
bool allowedMove(const QString& from, const QString& to)
{
    // "Completed" and "Cancelled" have no entry, so the lookup gives an empty set and nothing
    // leads out of them. "Scheduled" does not reach "Completed" directly, while "CheckedIn" may go
    // back to "Scheduled".
    static const QHash<QString, QSet<QString>> moves{
        {QStringLiteral("Scheduled"), {"CheckedIn", "InConsultation", "Cancelled"}},
        {QStringLiteral("CheckedIn"), {"Scheduled", "InConsultation", "Cancelled"}},
        {QStringLiteral("InConsultation"), {"Completed", "Cancelled"}},
    };
    return from == to || moves.value(from).contains(to);
}

// The status route's form of an error, with the message under "title" and the code both in the
// body and as the response's status. The other handlers use Response::error.
Response titled(int status, const QString& title)
{
    return Response::ofJson(json{{"title", toStd(title)}, {"status", status}}, status);
}

void registerPatientRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/hms/opd/patients"), Access::Tenant, [&ctx](Request& request) {
        json out = json::array();
        // The full name is added to the copy being sent; the stored patient is not changed by
        // reading it.
        for (json& doc : all(ctx, request.tenantId(), kPatients))
            out.push_back(presentPatient(std::move(doc)));
        return Response::ofJson(out);
    });

    ctx.router.get(QStringLiteral("/api/hms/opd/patients/search"), Access::Tenant, [&ctx](Request& request) {
        const QString q = request.queryValue(QStringLiteral("q")).trimmed();
        json out = json::array();
        for (json& doc : all(ctx, request.tenantId(), kPatients)) {
            // Has to come before the comparison: a patient stored without fullName is otherwise
            // not found by name.
            doc = presentPatient(std::move(doc));
            // An empty search matches everyone. The text may stand anywhere in the name, the
            // record number or the phone number, and one match is enough. It is compared as one
            // piece, so "Rao Anil" does not find "Anil Rao".
            const bool hit = q.isEmpty() || textField(doc, "fullName").contains(q, Qt::CaseInsensitive)
                             || textField(doc, "mrn").contains(q, Qt::CaseInsensitive)
                             || textField(doc, "phoneNumber").contains(q);
            if (hit)
                out.push_back(std::move(doc));
        }
        return Response::ofJson(out);
    });

    ctx.router.post(QStringLiteral("/api/hms/opd/patients"), Access::Tenant, BodyRule::record(kPatientMembers),
                    [&ctx](Request& request) {
        auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        // The names are trimmed only for this check, so blanks alone are refused, but the texts
        // are stored as they were sent.
        if (textField(*body, "firstName").trimmed().isEmpty() || textField(*body, "lastName").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("First and last name are required"));
        if (textField(*body, "phoneNumber").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("Phone number is required"));
        const QString tenant = request.tenantId();
        // Taking the next record number and inserting the patient belong in one transaction;
        // apart, two registrations at the same time could take the same number.
        return ctx.store.transaction([&] {
            json doc = *body;
            // An id sent by the client is dropped, so a new patient cannot be aimed at an existing
            // document.
            doc.erase("id");
            // Replaces any mrn in the request. The year of the server's day is part of the prefix,
            // for example "CW-2025-".
            doc["mrn"] = toStd(nextNumber(ctx, tenant, kPatients, "mrn", QStringLiteral("CW-%1-").arg(serverToday().year()), 6));
            doc["createdAt"] = toStd(nowText());
            return Response::ofJson(presentPatient(ctx.store.insert(tenant, kPatients, std::move(doc))), 201);
        });
    });

    ctx.router.get(QStringLiteral("/api/hms/opd/patients/{id}"), Access::Tenant, [&ctx](Request& request) {
        auto doc = ctx.store.get(request.tenantId(), kPatients, request.param(QStringLiteral("id")));
        return doc ? Response::ofJson(presentPatient(*doc)) : Response::error(404, QStringLiteral("Patient not found"));
    });

    ctx.router.get(QStringLiteral("/api/hms/opd/patients/{id}/timeline"), Access::Tenant, [&ctx](Request& request) {
        json out = json::array();
        // The patient is not looked up, so an unknown id gives an empty timeline and not a 404.
        // "date" repeats startTime under a name that does not depend on the type of entry.
        for (const json& e : matching(ctx, request.tenantId(), kEncounters, "patientId", request.param(QStringLiteral("id"))))
            out.push_back(json{{"id", textOf(e, "id")},
                               {"type", "Encounter"},
                               {"appointmentId", textOf(e, "appointmentId")},
                               {"date", textOf(e, "startTime")},
                               {"status", textOf(e, "status")},
                               {"encounterType", e.value("encounterType", "OPD")},
                               {"startTime", textOf(e, "startTime")},
                               {"chiefComplaint", e.contains("chiefComplaint") ? e["chiefComplaint"] : json()}});
        return Response::ofJson(out);
    });

    ctx.router.get(QStringLiteral("/api/hms/opd/patients/{id}/allergies"), Access::Tenant, [&ctx](Request& request) {
        return Response::ofJson(json(matching(ctx, request.tenantId(), kAllergies, "patientId", request.param(QStringLiteral("id")))));
    });

    ctx.router.post(QStringLiteral("/api/hms/opd/patients/{id}/allergies"), Access::Tenant, BodyRule::record(kAllergyMembers),
                    [&ctx](Request& request) {
        auto body = request.jsonObject();
        const QString patientId = request.param(QStringLiteral("id"));
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        // Checked first, so that no allergy is stored for a patient who does not exist.
        if (!ctx.store.get(request.tenantId(), kPatients, patientId))
            return Response::error(404, QStringLiteral("Patient not found"));
        json doc = *body;
        doc.erase("id");
        // The patient in the path wins over a patientId in the body, since that is the one checked
        // above.
        doc["patientId"] = toStd(patientId);
        return Response::ofJson(ctx.store.insert(request.tenantId(), kAllergies, std::move(doc)), 201);
    });

    ctx.router.del(QStringLiteral("/api/hms/opd/allergies/{id}"), Access::Tenant, [&ctx](Request& request) {
        // The result of the removal decides the reply, so no separate lookup is needed; deleting
        // the same allergy twice gives 404 the second time.
        return ctx.store.remove(request.tenantId(), kAllergies, request.param(QStringLiteral("id")))
                   ? Response::empty()
                   : Response::error(404, QStringLiteral("Allergy not found"));
    });
}

void registerAppointmentRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/hms/opd/appointments/today"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QDate today = serverToday();
        json out = json::array();
        // All the tenant's appointments are read and filtered by day, because the stored UTC text
        // does not show the local day directly.
        for (json& doc : all(ctx, tenant, kAppointments))
            if (localDay(doc, "scheduledTime") == today)
                out.push_back(presentAppointment(ctx, tenant, std::move(doc)));
        return Response::ofJson(out);
    });

    ctx.router.post(QStringLiteral("/api/hms/opd/appointments"), Access::Tenant, BodyRule::record(kAppointmentMembers),
                    [&ctx](Request& request) {
        auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        const QString tenant = request.tenantId();
        // Patient and doctor are checked before the time, so a request with several mistakes
        // reports the missing patient first.
        if (!ctx.store.get(tenant, kPatients, textField(*body, "patientId")))
            return Response::error(404, QStringLiteral("Patient not found"));
        auto doctor = ctx.store.get(tenant, kDoctors, textField(*body, "doctorId"));
        if (!doctor)
            return Response::error(404, QStringLiteral("Doctor not found"));
        // A doctor without the isActive member counts as active.
        if (!flagOf(*doctor, "isActive", true))
            return Response::error(400, QStringLiteral("The doctor is not active"));
        json doc = *body;
        const QDate day = localDay(doc, "scheduledTime");
        // Also a condition for the token below: a null day would equal that of every appointment
        // with an unreadable time.
        if (!day.isValid())
            return Response::error(400, QStringLiteral("A valid scheduled time is required"));
        // The highest token is read and the appointment inserted in one transaction, so that two
        // bookings for the same day do not get the same token.
        return ctx.store.transaction([&] {
            int token = 0;
            // The token is one above the day's highest, not the number of appointments plus one:
            // with tokens 1, 2 and 5 the next is 6. All doctors share the series and cancelled
            // appointments count too. A day without appointments starts at 1.
            for (const json& other : all(ctx, tenant, kAppointments))
                if (localDay(other, "scheduledTime") == day)
                    token = std::max(token, other.value("tokenNumber", 0));
            // Id, token, status and creation time are the server's to set, so whatever the request
            // says about them is dropped or overwritten.
            doc.erase("id");
            doc["tokenNumber"] = token + 1;
            doc["status"] = "Scheduled";
            doc["createdAt"] = toStd(nowText());
            json stored = ctx.store.insert(tenant, kAppointments, std::move(doc));
            return Response::ofJson(presentAppointment(ctx, tenant, std::move(stored)), 201);
        });
    });

    ctx.router.put(QStringLiteral("/api/hms/opd/appointments/{id}/status"), Access::Tenant, BodyRule::record(kAppointmentStatusMembers),
                   [&ctx](Request& request) {
        static const QSet<QString> known{"Scheduled", "CheckedIn", "InConsultation", "Completed", "Cancelled"};
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto body = request.jsonObject();
        const QString to = body ? textField(*body, "status") : QString();
        // A missing body leaves the status empty, which is not a known one, so it ends here as
        // well.
        if (!known.contains(to))
            return titled(400, QStringLiteral("Unknown appointment status"));
        // Finding the appointment, creating a walk-in if needed and moving it form one
        // transaction, so the status that is checked is the one that is replaced.
        return ctx.store.transaction([&] {
            auto doc = ctx.store.get(tenant, kAppointments, id);
            // A patient's id in place of an appointment's (the front desk setting the state of a patient
            // who has no appointment today): the patient's first appointment of today, or a walk-in
            // appointment of today that starts as "Scheduled" and moves from there.
            if (!doc) {
                // Tried only when no appointment has this id, so an appointment always takes
                // precedence over a patient.
                auto patient = ctx.store.get(tenant, kPatients, id);
                if (!patient)
                    return titled(404, QStringLiteral("Appointment not found"));
                const QDate today = serverToday();
                for (const json& a : matching(ctx, tenant, kAppointments, "patientId", id))
                    if (localDay(a, "scheduledTime") == today) {
                        doc = a;
                        break;
                    }
                if (!doc) {
                    // Checked before the insert, so that a refused move leaves no walk-in behind:
                    // asking for "Completed" gives 409 and stores nothing.
                    if (!allowedMove(QStringLiteral("Scheduled"), to))
                        return titled(409, QStringLiteral("An appointment that is Scheduled cannot become %1").arg(to));
                    // The same rule as for a booked appointment, so walk-ins and bookings share
                    // one series per day.
                    int token = 0;
                    for (const json& other : all(ctx, tenant, kAppointments))
                        if (localDay(other, "scheduledTime") == today)
                            token = std::max(token, other.value("tokenNumber", 0));
                    // The scheduled time is now, which puts the walk-in into today's list and into
                    // the token count of those that follow.
                    doc = ctx.store.insert(tenant, kAppointments,
                                           json{{"patientId", toStd(id)}, {"doctorId", ""}, {"scheduledTime", toStd(nowText())},
                                                {"tokenNumber", token + 1}, {"status", "Scheduled"}, {"reasonForVisit", "Walk-in"},
                                                {"createdAt", toStd(nowText())}});
                }
            }
            // Taken from the document, because the id in the path may be the patient's.
            const QString appointmentId = textField(*doc, "id");
            const QString from = textField(*doc, "status");
            // Every route to an appointment ends here. A fresh walk-in passes again, since it is
            // "Scheduled" and that move was checked above.
            if (!allowedMove(from, to))
                return titled(409, QStringLiteral("An appointment that is %1 cannot become %2").arg(from, to));
            (*doc)["status"] = toStd(to);
            // Stored before patient and doctor are nested, so the store keeps only their ids.
            json stored = ctx.store.put(tenant, kAppointments, appointmentId, *doc);
            return Response::ofJson(presentAppointment(ctx, tenant, std::move(stored)));
        });
    });
}

void registerEncounterRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/hms/clinical/encounters"), Access::Tenant, BodyRule::record(kEncounterMembers),
                    [&ctx](Request& request) {
        auto body = request.jsonObject();
        const QString tenant = request.tenantId();
        // A missing body gives an empty appointment id and is answered as an appointment that was
        // not found.
        const QString appointmentId = body ? textField(*body, "appointmentId") : QString();
        auto appointment = ctx.store.get(tenant, kAppointments, appointmentId);
        if (!appointment)
            return Response::error(404, QStringLiteral("Appointment not found"));
        // The search and the insert share a transaction, so that a double click does not open two
        // encounters. The search goes by appointment alone, whatever the encounter's status. An
        // encounter that exists is sent with the default status, a new one with 201.
        return ctx.store.transaction([&] {
            // One encounter per appointment: asking again gives the one already open.
            if (auto open = ctx.store.findOne(tenant, kEncounters, QStringLiteral("appointmentId"), appointmentId))
                return Response::ofJson(*open);
            // Patient, doctor and complaint are copied from the appointment; of the request only
            // the appointment's id is used. Later changes to the appointment do not reach the
            // encounter.
            json doc{{"patientId", textOf(*appointment, "patientId")},
                     {"appointmentId", toStd(appointmentId)},
                     {"doctorId", textOf(*appointment, "doctorId")},
                     {"encounterType", "OPD"},
                     {"startTime", toStd(nowText())},
                     {"status", "Active"},
                     {"chiefComplaint", textOf(*appointment, "reasonForVisit")}};
            return Response::ofJson(ctx.store.insert(tenant, kEncounters, std::move(doc)), 201);
        });
    });

    ctx.router.get(QStringLiteral("/api/hms/clinical/encounters/{id}/history"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto encounter = ctx.store.get(tenant, kEncounters, id);
        if (!encounter)
            return Response::error(404, QStringLiteral("Encounter not found"));
        // Everything nested from here on goes into the fetched copy and is not put back, so the
        // stored encounter stays small.
        if (auto patient = ctx.store.get(tenant, kPatients, textField(*encounter, "patientId")))
            (*encounter)["patient"] = presentPatient(*patient);
        (*encounter)["vitals"] = matching(ctx, tenant, kVitals, "encounterId", id);
        // Each note with the doctor who wrote it, so the record names them.
        json notes = json::array();
        for (json& note : matching(ctx, tenant, kNotes, "encounterId", id)) {
            // A note whose doctor is not found is still listed, only without the doctor member.
            if (auto doctor = ctx.store.get(tenant, kDoctors, textField(note, "doctorId")))
                note["doctor"] = *doctor;
            notes.push_back(std::move(note));
        }
        (*encounter)["notes"] = std::move(notes);
        (*encounter)["diagnoses"] = json::array();
        // The diagnoses are always an empty array in this reply, so clients find the member but no
        // entries.
        return Response::ofJson(json{{"encounter", *encounter}});
    });

    ctx.router.put(QStringLiteral("/api/hms/clinical/encounters/{id}/close"), Access::Tenant, BodyRule::none(),
                   [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        auto encounter = ctx.store.get(tenant, kEncounters, request.param(QStringLiteral("id")));
        if (!encounter)
            return Response::error(404, QStringLiteral("Encounter not found"));
        (*encounter)["status"] = "Closed";
        (*encounter)["endTime"] = toStd(nowText());
        // The appointment and the encounter are written in one transaction, so that a visit is not
        // closed on one side only. An appointment that cannot be found does not stop the closing.
        return ctx.store.transaction([&] {
            // The visit is over: its appointment is completed (the queue, "Seen Today" and the doctors'
            // reports count it), unless it was cancelled.
            if (auto appointment = ctx.store.get(tenant, kAppointments, textField(*encounter, "appointmentId"))) {
                // The status is set without asking allowedMove, so an appointment still
                // "Scheduled" or "CheckedIn" is completed too, a step the status route refuses.
                if (textField(*appointment, "status") != QLatin1String("Cancelled")) {
                    (*appointment)["status"] = "Completed";
                    ctx.store.put(tenant, kAppointments, textField(*appointment, "id"), *appointment);
                }
            }
            return Response::ofJson(ctx.store.put(tenant, kEncounters, textField(*encounter, "id"), *encounter));
        });
    });

    // Builds the handler for both notes and vital signs, which differ only in collection and time
    // member. The collection is captured by value because the handler outlives this call; stampKey
    // is kept as a pointer, so it must be a string literal or live as long.
    const auto addToEncounter = [&ctx](const QString& collection, const char* stampKey) {
        return [&ctx, collection, stampKey](Request& request) {
            auto body = request.jsonObject();
            const QString tenant = request.tenantId();
            // A missing body and an unknown encounter get the same 404. encounterId stays in the
            // stored document, and the history finds the entry by it.
            const auto encounter = body ? ctx.store.get(tenant, kEncounters, textField(*body, "encounterId")) : std::nullopt;
            if (!encounter)
                return Response::error(404, QStringLiteral("Encounter not found"));
            // A closed visit is the record as it was signed off: nothing is added to it afterwards.
            if (textField(*encounter, "status") == QLatin1String("Closed"))
                return Response::error(409, QStringLiteral("The encounter is closed"));
            json doc = *body;
            doc.erase("id");
            // The server's time replaces one sent by the client under the same name.
            doc[stampKey] = toStd(nowText());
            return Response::ofJson(ctx.store.insert(tenant, collection, std::move(doc)), 201);
        };
    };
    ctx.router.post(QStringLiteral("/api/hms/clinical/notes"), Access::Tenant, BodyRule::record(kClinicalNoteMembers),
                    addToEncounter(kNotes, "createdAt"));
    // The time member differs from that of notes: readers of vital signs have to look for
    // "recordedAt", not "createdAt".
    ctx.router.post(QStringLiteral("/api/hms/clinical/vitals"), Access::Tenant, BodyRule::record(kVitalsMembers),
                    addToEncounter(kVitals, "recordedAt"));
}

void registerHmsRoutes(ServerContext& ctx)
{
    registerPatientRoutes(ctx);
    registerAppointmentRoutes(ctx);
    registerEncounterRoutes(ctx);
    registerBillingRoutes(ctx);
}

} // namespace

KELVORA_ROUTE_FAMILY(hms, registerHmsRoutes, seedHmsDemo)

} // namespace kelvora::server
