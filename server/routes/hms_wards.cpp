// The hospital's wards and beds below /api/hms/, and the admissions that move patients between beds.
// A ward is one document holding its beds; a bed is changed inside its ward. The rules the client relies
// on: an occupied bed is never deleted, a ward is deleted only while all its beds are free (and its beds
// go with it), a patient is admitted or transferred only into an available bed, and a bed left by a
// transfer or a discharge goes to "Cleaning". Admit, transfer and discharge answer the whole admission,
// with its patient, bed and doctor.

#include "records/hospital_records.h"
#include "routes/hms_shared.h"

#include "core/collection_routes.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>

namespace kelvora::server {

namespace {

using namespace hms;

// An admission's document holds only ids, dates and a status. The patient, doctor and bed behind
// those ids are nested by presentAdmission() when an answer is made.
const QString kAdmissions = QStringLiteral("hms_admissions");

// Statuses are written capitalised here ("Available", "Cleaning"), but the bed edit route stores
// the status as it was sent, so comparisons go through lower case: "AVAILABLE" and "Available"
// both count as free.
QString lowerStatus(const json& bed) { return textField(bed, "status").toLower(); }

// A stored fullName wins. Otherwise the two names are joined and trimmed, so a person with only
// the first name "Asha" gives "Asha" with no trailing space.
QString fullNameOf(const json& person)
{
    const QString full = textField(person, "fullName");
    if (!full.isEmpty())
        return full;
    return (textField(person, "firstName") + QLatin1Char(' ') + textField(person, "lastName")).trimmed();
}

// Where a bed lies: its ward document and its index in the ward's beds.
struct BedPlace {
    // A private copy of the whole ward: a change made through bed() exists only here until store()
    // writes the ward back. A second place found in the same ward does not see it before then.
    json ward;
    // Counts only for this copy of the ward, since adding or erasing beds shifts the positions.
    size_t index = 0;
    json& bed() { return ward["beds"][index]; }
};

// Beds have no documents of their own, so a lookup by id walks through every ward of the tenant
// and its beds until the first match. The caller gets nullopt when no ward holds the id.
std::optional<BedPlace> findBed(ServerContext& ctx, const QString& tenant, const QString& bedId)
{
    const std::string id = toStd(bedId);
    for (json& ward : all(ctx, tenant, kWards)) {
        // value() returns a copy, which this reference keeps alive, so moving the ward out in the
        // return below does not disturb the loop's list. A ward without the member counts as one
        // with no beds.
        const json& beds = ward.value("beds", json::array());
        for (size_t i = 0; i < beds.size(); ++i)
            if (textOf(beds[i], "id") == id)
                return BedPlace{std::move(ward), i};
    }
    return std::nullopt;
}

// Writes the whole ward, not one bed, so changes stored since the place was found would be
// overwritten. That is why the routes do their findBed() and store() inside one transaction.
void store(ServerContext& ctx, const QString& tenant, const BedPlace& place)
{
    ctx.store.put(tenant, kWards, textField(place.ward, "id"), place.ward);
}

// The bed as occupied by the admission's patient under its doctor.
void occupy(json& bed, const json& admission, const json& patient, const json& doctor)
{
    bed["status"] = "Occupied";
    bed["patientId"] = textOf(admission, "patientId");
    // The names are copies taken at this moment, which lets a ward be shown without reading
    // patients or doctors. Renaming a patient later does not reach the bed through this code.
    bed["patientName"] = toStd(fullNameOf(patient));
    bed["doctorId"] = textOf(admission, "attendingDoctorId");
    bed["doctorName"] = toStd(fullNameOf(doctor));
    // The way back from bed to stay; the admission's currentBedId points the other way, and both
    // must be changed together.
    bed["admissionId"] = textOf(admission, "id");
    bed["admittedDate"] = textOf(admission, "admittedDate");
}

// The bed left for housekeeping: no patient any more.
void vacate(json& bed)
{
    // The keys are the ones occupy() writes apart from the status; a member added there must be
    // added here too, or it would outlast the stay. Erasing a key the bed lacks does nothing.
    for (const char* key : {"patientId", "patientName", "doctorId", "doctorName", "admissionId", "admittedDate"})
        bed.erase(key);
    // Admit and transfer accept only "available", so the bed stays out of use until its status is
    // changed through PUT /api/hms/beds/{id}.
    bed["status"] = "Cleaning";
}

// The admission as the client reads it: its patient, current bed and doctor nested.
json presentAdmission(ServerContext& ctx, const QString& tenant, json admission)
{
    // The admission is taken by value, and the nested documents go into the answer only; storing
    // the result would freeze copies of them in the admission. A patient, doctor or bed that is
    // not found is just left out.
    if (auto patient = ctx.store.get(tenant, kPatients, textField(admission, "patientId"))) {
        (*patient)["fullName"] = toStd(fullNameOf(*patient));
        admission["patient"] = *patient;
    }
    if (auto doctor = ctx.store.get(tenant, kDoctors, textField(admission, "attendingDoctorId")))
        admission["attendingDoctor"] = *doctor;
    // Looked up afresh, so the answer shows the bed as the caller has just stored it: occupied
    // after an admission, "Cleaning" after a discharge.
    if (auto place = findBed(ctx, tenant, textField(admission, "currentBedId")))
        admission["currentBed"] = place->bed();
    return admission;
}

// Every check comes before the first write, so a refusal leaves both the admissions and the wards
// as they were.
Response admit(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    auto place = findBed(ctx, tenant, textField(*body, "bedId"));
    if (!place)
        return Response::error(404, QStringLiteral("Bed not found"));
    if (lowerStatus(place->bed()) != QLatin1String("available"))
        return Response::error(409, QStringLiteral("Bed %1 is not available").arg(textField(place->bed(), "bedNumber")));
    auto patient = ctx.store.get(tenant, kPatients, textField(*body, "patientId"));
    if (!patient)
        return Response::error(404, QStringLiteral("Patient not found"));
    auto doctor = ctx.store.get(tenant, kDoctors, textField(*body, "attendingDoctorId"));
    if (!doctor)
        return Response::error(404, QStringLiteral("Doctor not found"));
    // A doctor whose document has no isActive member counts as active.
    if (!flagOf(*doctor, "isActive", true))
        return Response::error(400, QStringLiteral("The doctor is not active"));
    // A patient lies in one bed at a time: a second admission would leave two beds taken by one stay.
    for (const json& other : matching(ctx, tenant, kAdmissions, "patientId", textField(*body, "patientId")))
        if (textField(other, "status") == QLatin1String("Admitted"))
            return Response::error(409, QStringLiteral("The patient is already admitted"));
    // Inserted before the bed is changed because the bed records the admission's id, which exists
    // only once the store has made the document.
    const json admission = ctx.store.insert(tenant, kAdmissions,
                                            json{{"patientId", textOf(*body, "patientId")},
                                                 {"currentBedId", textOf(*body, "bedId")},
                                                 {"attendingDoctorId", textOf(*body, "attendingDoctorId")},
                                                 {"admittedDate", toStd(nowText())},
                                                 {"status", "Admitted"}});
    occupy(place->bed(), admission, *patient, *doctor);
    store(ctx, tenant, *place);
    return Response::ofJson(presentAdmission(ctx, tenant, admission), 201);
}

// The admission of the body, when it is still in a bed.
std::variant<json, Response> activeAdmission(ServerContext& ctx, const QString& tenant, const json& body)
{
    // Shared by transfer and discharge: the variant carries either the admission to work on or the
    // finished refusal, which the caller returns as it is.
    auto admission = ctx.store.get(tenant, kAdmissions, textField(body, "admissionId"));
    if (!admission)
        return Response::error(404, QStringLiteral("Admission not found"));
    if (textField(*admission, "status") != QLatin1String("Admitted"))
        return Response::error(409, QStringLiteral("The patient has already been discharged"));
    return *admission;
}

Response transfer(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    auto found = activeAdmission(ctx, tenant, *body);
    if (auto* refusal = std::get_if<Response>(&found))
        return *refusal;
    json admission = std::get<json>(found);
    const QString newBedId = textField(*body, "newBedId");
    // Asked before the availability check; otherwise the patient's own bed, being occupied, would
    // be reported as merely not available.
    if (newBedId == textField(admission, "currentBedId"))
        return Response::error(409, QStringLiteral("The patient is already in this bed"));
    auto target = findBed(ctx, tenant, newBedId);
    if (!target)
        return Response::error(404, QStringLiteral("Bed not found"));
    // The target is checked before the old bed is vacated, so a refused transfer leaves the
    // patient where they were.
    if (lowerStatus(target->bed()) != QLatin1String("available"))
        return Response::error(409, QStringLiteral("Bed %1 is not available").arg(textField(target->bed(), "bedNumber")));
    // Unlike admit, a patient or doctor document that is gone does not stop the move; an empty
    // object stands in for it.
    const json patient = ctx.store.get(tenant, kPatients, textField(admission, "patientId")).value_or(json::object());
    const json doctor = ctx.store.get(tenant, kDoctors, textField(admission, "attendingDoctorId")).value_or(json::object());
    if (auto old = findBed(ctx, tenant, textField(admission, "currentBedId"))) {
        vacate(old->bed());
        // For a move from bed-g1 to bed-g2, the ward copy in target still shows bed-g1 as
        // occupied, and storing that copy would undo this write.
        store(ctx, tenant, *old);
    }
    // The old bed may lie in the same ward: read the target again after the old one is stored.
    target = findBed(ctx, tenant, newBedId);
    admission["currentBedId"] = toStd(newBedId);
    // Only the bed id changes. The admittedDate stays, so the new bed shows when the stay began,
    // not when the patient was moved.
    admission = ctx.store.put(tenant, kAdmissions, textField(admission, "id"), admission);
    occupy(target->bed(), admission, patient, doctor);
    store(ctx, tenant, *target);
    return Response::ofJson(presentAdmission(ctx, tenant, admission));
}

Response discharge(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    auto found = activeAdmission(ctx, tenant, *body);
    if (auto* refusal = std::get_if<Response>(&found))
        return *refusal;
    json admission = std::get<json>(found);
    // A bed that can no longer be found does not hold up the discharge.
    if (auto bed = findBed(ctx, tenant, textField(admission, "currentBedId"))) {
        vacate(bed->bed());
        store(ctx, tenant, *bed);
    }
    // This ends the stay for the other rules too: activeAdmission() refuses it from now on, and
    // admit() no longer counts it against the patient. The currentBedId is kept, so the answer
    // still names the bed that was left.
    admission["status"] = "Discharged";
    admission["dischargedDate"] = toStd(nowText());
    admission = ctx.store.put(tenant, kAdmissions, textField(admission, "id"), admission);
    return Response::ofJson(presentAdmission(ctx, tenant, admission));
}

void registerWardRoutes(ServerContext& ctx)
{
    CollectionOptions wards = plainCollection(kWards);
    wards.members = kWardMembers;
    // The general delete would not look at the beds, so it is turned off and the ward's own DELETE
    // route below takes its place.
    wards.allowDelete = false;
    // Runs for creations, where existing is null, and for edits. It also adjusts the document, not
    // just judges it.
    wards.validate = [](Request&, json& doc, const json* existing) -> std::optional<Response> {
        if (!existing) {
            if (textField(doc, "name").trimmed().isEmpty())
                return Response::error(400, QStringLiteral("A ward name is required"));
            if (textField(doc, "type").isEmpty())
                doc["type"] = "General";
            // Beds sent along with a new ward are dropped; they are added one by one through the
            // beds route, which gives each its id and checks its rent.
            doc["beds"] = json::array();
        } else {
            doc["beds"] = existing->value("beds", json::array()); // beds change through their own routes
        }
        return std::nullopt;
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/hms/wards"), wards);

    // A ward goes only while every bed of it is free, and its beds go with it.
    ctx.router.del(QStringLiteral("/api/hms/wards/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        return ctx.store.transaction([&] {
            auto ward = ctx.store.get(tenant, kWards, id);
            if (!ward)
                return Response::error(404, QStringLiteral("Ward not found"));
            // Stricter than deleting a single bed: one in "Cleaning" holds the ward back as well.
            // A ward without beds passes.
            for (const json& bed : ward->value("beds", json::array()))
                if (lowerStatus(bed) != QLatin1String("available"))
                    return Response::error(409, QStringLiteral("Ward has occupied or active beds. Discharge or transfer patients first."));
            ctx.store.remove(tenant, kWards, id);
            return Response::empty();
        });
    });

    ctx.router.post(QStringLiteral("/api/hms/wards/{id}/beds"), Access::Tenant, BodyRule::record(kBedMembers),
                    [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString wardId = request.param(QStringLiteral("id"));
        auto body = request.jsonObject();
        if (!body || textField(*body, "bedNumber").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("A bed number is required"));
        // A missing rent becomes 0, while a rent sent as null or as text is refused.
        const json rent = body->value("dailyRent", json(0.0));
        if (!rent.is_number() || rent.get<double>() < 0)
            return Response::error(400, QStringLiteral("The daily rent must be a number of 0 or more"));
        return ctx.store.transaction([&] {
            auto ward = ctx.store.get(tenant, kWards, wardId);
            if (!ward)
                return Response::error(404, QStringLiteral("Ward not found"));
            // The id is made here because a bed is only an entry in its ward and never gets one
            // from an insert of its own.
            json bed{{"id", toStd(DocumentStore::newId())},
                     {"wardId", toStd(wardId)},
                     {"bedNumber", toStd(textField(*body, "bedNumber").trimmed())},
                     {"dailyRent", rent},
                     {"status", "Available"}};
            (*ward)["beds"].push_back(bed);
            ctx.store.put(tenant, kWards, wardId, *ward);
            return Response::ofJson(bed, 201);
        });
    });

    // A bed's number, rent or status; the other members stay as they are.
    ctx.router.put(QStringLiteral("/api/hms/beds/{id}"), Access::Tenant, BodyRule::record(kBedEditMembers), [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        return ctx.store.transaction([&] {
            auto place = findBed(ctx, tenant, request.param(QStringLiteral("id")));
            if (!place)
                return Response::error(404, QStringLiteral("Bed not found"));
            // Only these three are copied, so an edit cannot touch the bed's ids or the members
            // occupy() wrote. Setting the status here is also how a cleaned bed becomes available
            // again.
            for (const char* key : {"bedNumber", "dailyRent", "status"})
                if (body->contains(key))
                    place->bed()[key] = (*body)[key];
            store(ctx, tenant, *place);
            return Response::ofJson(place->bed());
        });
    });

    ctx.router.del(QStringLiteral("/api/hms/beds/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        return ctx.store.transaction([&] {
            auto place = findBed(ctx, tenant, request.param(QStringLiteral("id")));
            if (!place)
                return Response::error(404, QStringLiteral("Bed not found"));
            // Only an occupied bed is held back; one in "Cleaning" may be deleted.
            if (lowerStatus(place->bed()) == QLatin1String("occupied"))
                return Response::error(409, QStringLiteral("Bed %1 is occupied and cannot be deleted").arg(textField(place->bed(), "bedNumber")));
            json& beds = place->ward["beds"];
            // After this the index points at the following bed, or past the end, so place->bed()
            // must not be used any more.
            beds.erase(beds.begin() + std::ptrdiff_t(place->index));
            store(ctx, tenant, *place);
            return Response::empty();
        });
    });

    // Each of the three moves runs whole in one transaction, since it reads and writes an
    // admission together with one or two wards.
    ctx.router.post(QStringLiteral("/api/hms/adt/admit"), Access::Tenant, BodyRule::record(kAdmitMembers),
                    [&ctx](Request& request) { return ctx.store.transaction([&] { return admit(ctx, request); }); });
    ctx.router.post(QStringLiteral("/api/hms/adt/transfer"), Access::Tenant, BodyRule::record(kTransferMembers),
                    [&ctx](Request& request) { return ctx.store.transaction([&] { return transfer(ctx, request); }); });
    ctx.router.post(QStringLiteral("/api/hms/adt/discharge"), Access::Tenant, BodyRule::record(kDischargeMembers),
                    [&ctx](Request& request) { return ctx.store.transaction([&] { return discharge(ctx, request); }); });
}

} // namespace

namespace hms {

// For an admission that is already stored and has its id. Unlike admit(), it does not look at the
// bed's status and simply overwrites it; a bed that is not found is passed over in silence.
void occupyBed(ServerContext& ctx, const QString& tenant, const json& admission)
{
    auto place = findBed(ctx, tenant, textField(admission, "currentBedId"));
    if (!place)
        return;
    const json patient = ctx.store.get(tenant, kPatients, textField(admission, "patientId")).value_or(json::object());
    const json doctor = ctx.store.get(tenant, kDoctors, textField(admission, "attendingDoctorId")).value_or(json::object());
    occupy(place->bed(), admission, patient, doctor);
    store(ctx, tenant, *place);
}

// Has to run before occupyBed() is called for the demo's stays, as that finds nothing to occupy
// until these beds exist.
void seedWardDemo(ServerContext& ctx, const QString& tenant)
{
    struct Ward {
        const char* name;
        const char* type;
        const char* idPrefix;
        const char* numberPrefix;
        // The number of the ward's first bed; the others count on from it, while the ids always
        // count from 1.
        int firstNumber;
        int beds;
        double rent;
    };
    // The ids are those the demo's stays name (bed-g1 is G-101).
    const Ward wards[] = {{"General Ward", "General", "bed-g", "G-", 101, 6, 1500.0},
                          {"ICU", "ICU", "bed-i", "ICU-", 1, 3, 6000.0},
                          {"Deluxe Suites", "VIP", "bed-v", "VIP-", 1, 3, 9000.0},
                          {"Children's Ward", "Pediatric", "bed-p", "PED-", 1, 4, 2000.0}};
    for (const Ward& w : wards) {
        json ward{{"name", w.name}, {"type", w.type}, {"beds", json::array()}};
        // Stored first without beds, because each bed carries the ward's id; the put after the
        // loop adds them.
        const json stored = ctx.store.insert(tenant, kWards, ward);
        const QString wardId = textField(stored, "id");
        // The sixth bed of the General Ward gets the id bed-g6 and the number 101 + 6 - 1 = 106,
        // so "G-106"; the third of the ICU is bed-i3, "ICU-3".
        for (int b = 1; b <= w.beds; ++b)
            ward["beds"].push_back(json{{"id", std::string(w.idPrefix) + std::to_string(b)},
                                        {"wardId", toStd(wardId)},
                                        {"bedNumber", std::string(w.numberPrefix) + std::to_string(w.firstNumber + b - 1)},
                                        {"dailyRent", w.rent},
                                        {"status", "Available"}});
        ctx.store.put(tenant, kWards, wardId, ward);
    }
    // This is ICU-1. Of the 16 beds made above, 15 stay available.
    if (auto place = findBed(ctx, tenant, QStringLiteral("bed-i1"))) {
        place->bed()["status"] = "Cleaning";
        store(ctx, tenant, *place);
    }
}

} // namespace hms

// registerWardRoutes has no linkage outside this file, so it is handed over here.
KELVORA_ROUTE_FAMILY(hms_wards, registerWardRoutes, nullptr)

} // namespace kelvora::server
