// The hospital's masters below /api/hms/: the doctor roster, the departments and the service tariff,
// with their demo data (twelve doctors, six departments, twenty-five tariffs).
//
// Rules the client relies on: a refused change answers 4xx with {message}; activating, deactivating and
// toggling answer the changed document; deleting a department or a tariff marks it inactive (doctors,
// bills and bookings still name it); a doctor who heads an active department cannot be deactivated
// (409); department codes are unique (409). Doctors carry their department's name and code, departments
// their head doctor's name and specialty, as they are when read.

#include "records/hospital_desk_records.h"
#include "routes/hms_shared.h"

#include "core/collection_routes.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>

#include <cmath>

namespace kelvora::server {

namespace {

using namespace hms;

// A member that must be a finite number of at least 0 when given: the refusal, or nothing.
std::optional<Response> refuseAmount(const json& doc, const char* key, const QString& message)
{
    const auto it = doc.find(key);
    // An absent or null member passes, so the amount is optional; zero passes too. Text such as
    // "500", a non-finite number or a value below 0 is refused.
    if (it == doc.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0)
        return Response::error(400, message);
    return std::nullopt;
}

// PUT path: sets (or, with `flip`, flips) the document's isActive; `refuse` may turn the change down.
void activeRoute(ServerContext& ctx, const QString& path, const QString& collection, std::optional<bool> to,
                 std::function<std::optional<Response>(const QString& tenant, const json& doc, bool next)> refuse = {})
{
    // The handler runs after this function has returned, so `collection`, `to` and `refuse` are
    // captured by value; ctx is held by reference and must outlive the handler.
    ctx.router.put(path, Access::Tenant, BodyRule::none(), [&ctx, collection, to, refuse](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto doc = ctx.store.get(tenant, collection, id);
        if (!doc)
            return Response::error(404, QStringLiteral("Not found"));
        // With `to` set, the stored flag plays no part and repeating the call gives the same
        // state. With std::nullopt the flag is flipped: a stored false gives next = true, and a
        // second call gives false again.
        const bool next = to.value_or(!flagOf(*doc, "isActive", true));
        // An empty std::function throws when called, hence the test first. The hook sees the
        // document before isActive is written, and a refusal returns before put, so nothing is
        // stored.
        if (refuse)
            if (std::optional<Response> refused = refuse(tenant, *doc, next))
                return *refused;
        (*doc)["isActive"] = next;
        return Response::ofJson(ctx.store.put(tenant, collection, id, *doc));
    });
}

// DELETE path: the document stays, marked inactive.
void deactivateOnDelete(ServerContext& ctx, const QString& path, const QString& collection)
{
    ctx.router.del(path, Access::Tenant, [&ctx, collection](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto doc = ctx.store.get(tenant, collection, id);
        if (!doc)
            return Response::error(404, QStringLiteral("Not found"));
        (*doc)["isActive"] = false;
        // The id and the other members stay as they were for whatever refers to them. A second
        // DELETE still finds the document and answers 204 again, not 404.
        ctx.store.put(tenant, collection, id, *doc);
        return Response::empty(204);
    });
}

// The active department, if any, that the doctor heads.
std::optional<json> headedDepartment(ServerContext& ctx, const QString& tenant, const QString& doctorId)
{
    // The link is kept on the department, so the answer comes from a search on headDoctorId.
    // Inactive departments are passed over: a doctor who heads nothing but closed ones may be
    // deactivated. The first active match is enough for the caller's message.
    for (const json& department : matching(ctx, tenant, kDepartments, "headDoctorId", doctorId))
        if (flagOf(department, "isActive", true))
            return department;
    return std::nullopt;
}

void registerDoctors(ServerContext& ctx)
{
    CollectionOptions doctors = plainCollection(kDoctors);
    doctors.members = kDoctorMembers;
    doctors.validate = [](Request&, json& doc, const json*) -> std::optional<Response> {
        if (textField(doc, "firstName").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("First name is required"));
        if (auto refused = refuseAmount(doc, "standardConsultationFee", QStringLiteral("The consultation fee must be 0 or more")))
            return refused;
        // Derived and stored here because the departments' present and the refusal to deactivate
        // read it. trimmed() drops the joining space when a part is empty: "Karthik" and "" give
        // "Karthik", without a trailing space.
        doc["fullName"] = toStd((textField(doc, "firstName") + QLatin1Char(' ') + textField(doc, "lastName")).trimmed());
        return std::nullopt;
    };
    // Works on a copy, so the looked-up name and code go into the reply and not back to the store;
    // a renamed department shows on the next read without touching its doctors.
    doctors.present = [&ctx](const Request& request, const json& stored) {
        json doc = stored;
        const auto department = ctx.store.get(request.tenantId(), kDepartments, textField(doc, "departmentId"));
        if (department) {
            doc["departmentName"] = textOf(*department, "name");
            doc["departmentCode"] = textOf(*department, "code");
        } else if (doc.value("departmentId", json()).is_string()) {
            doc["departmentCode"] = nullptr; // a department that is gone: its name as last stored
        }
        return doc;
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/hms/staff/doctors"), doctors);
    activeRoute(ctx, QStringLiteral("/api/hms/staff/doctors/{id}/activate"), kDoctors, true);
    // Activating cannot leave a department with an inactive head, so the hook guards this
    // direction alone. It ignores its last argument because `to` is fixed at false.
    activeRoute(ctx, QStringLiteral("/api/hms/staff/doctors/{id}/deactivate"), kDoctors, false,
                [&ctx](const QString& tenant, const json& doc, bool) -> std::optional<Response> {
                    if (auto department = headedDepartment(ctx, tenant, textField(doc, "id")))
                        return Response::error(409, QStringLiteral("%1 is head of %2: appoint another head first")
                                                        .arg(textField(doc, "fullName"), textField(*department, "name")));
                    return std::nullopt;
                });
}

void registerDepartments(ServerContext& ctx)
{
    CollectionOptions departments = plainCollection(kDepartments);
    departments.members = kDepartmentMembers;
    // The collection's own DELETE is switched off to leave that path to deactivateOnDelete below,
    // which keeps the document.
    departments.allowDelete = false;
    departments.validate = [&ctx](Request& request, json& doc, const json* existing) -> std::optional<Response> {
        if (textField(doc, "name").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("Department name is required"));
        const QString code = textField(doc, "code").trimmed();
        // Several departments may go without a code, so empty ones are not compared. Inactive
        // departments are searched too: a closed department still holds its code.
        if (!code.isEmpty())
            for (const json& other : matching(ctx, request.tenantId(), kDepartments, "code", code))
                if (!existing || textOf(other, "id") != textOf(*existing, "id"))
                    return Response::error(409, QStringLiteral("The code %1 is already used by %2").arg(code, textField(other, "name")));
        return std::nullopt;
    };
    departments.present = [&ctx](const Request& request, const json& stored) {
        json doc = stored;
        // Stored copies of the head's details are dropped first. If no head is found, the two
        // members are then missing from the reply, not out of date; a newly appointed head appears
        // on the next read.
        doc.erase("headDoctorName");
        doc.erase("headDoctorSpecialty");
        if (auto head = ctx.store.get(request.tenantId(), kDoctors, textField(doc, "headDoctorId"))) {
            doc["headDoctorName"] = textOf(*head, "fullName");
            doc["headDoctorSpecialty"] = textOf(*head, "specialty");
        }
        return doc;
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/hms/departments"), departments);
    deactivateOnDelete(ctx, QStringLiteral("/api/hms/departments/{id}"), kDepartments);
    activeRoute(ctx, QStringLiteral("/api/hms/departments/{id}/toggle-status"), kDepartments, std::nullopt);
}

void registerServiceCharges(ServerContext& ctx)
{
    CollectionOptions charges = plainCollection(kServiceCharges);
    charges.members = kServiceChargeMembers;
    charges.allowDelete = false;
    charges.validate = [](Request&, json& doc, const json*) -> std::optional<Response> {
        if (textField(doc, "serviceName").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("Service name is required"));
        if (auto refused = refuseAmount(doc, "basePrice", QStringLiteral("The base price must be 0 or more")))
            return refused;
        return std::nullopt;
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/hms/service-charges"), charges);
    deactivateOnDelete(ctx, QStringLiteral("/api/hms/service-charges/{id}"), kServiceCharges);
    activeRoute(ctx, QStringLiteral("/api/hms/service-charges/{id}/toggle-status"), kServiceCharges, std::nullopt);
}

void registerHmsAdminRoutes(ServerContext& ctx)
{
    registerDoctors(ctx);
    registerDepartments(ctx);
    registerServiceCharges(ctx);
}

const QString kTenant = QStringLiteral("carewell");

void seedHmsAdminDemo(ServerContext& ctx)
{
    // A single department stops the seeding, so a second run adds no duplicates and leaves edited
    // data alone.
    if (ctx.store.list(kTenant, kDepartments).total > 0)
        return;
    // The three sets go in as one transaction because the guard above looks at departments alone:
    // departments left behind without their doctors or tariffs would make later runs return early
    // and the rest would stay missing.
    ctx.store.transaction([&] {
        struct Department {
            const char* id;
            const char* name;
            const char* code;
            const char* head;
            bool active;
        };
        // Heads name doctors inserted further down, which works because the ids are fixed in these
        // tables. Each head is an active doctor, in keeping with the 409 rule, so change both
        // tables together.
        const Department departments[] = {
            {"dep-gen", "General Medicine", "GEN-01", "doc-1", true},
            {"dep-card", "Cardiology & Vascular Sciences", "CAR-01", "doc-2", true},
            {"dep-ped", "Pediatrics & Neonatology", "PED-01", "doc-3", true},
            {"dep-orth", "Orthopedics & Joint Replacement", "ORT-01", nullptr, true},
            {"dep-obg", "Obstetrics & Gynecology", "OBS-01", "doc-6", true},
            {"dep-rad", "Radiology & Imaging", "RAD-01", nullptr, false},
        };
        for (const Department& d : departments) {
            json doc{{"id", d.id}, {"name", d.name}, {"code", d.code}, {"isActive", d.active}};
            // Building json from a null const char* would read through the null pointer, so a
            // missing head becomes an explicit JSON null. Both arms are json to give the
            // conditional one type.
            doc["headDoctorId"] = d.head ? json(d.head) : json(nullptr);
            ctx.store.insert(kTenant, kDepartments, doc);
        }

        struct Doctor {
            const char* id;
            const char* first;
            const char* last;
            const char* department; // id, or null for the general unit
            const char* specialty;
            const char* licence;    // null: none on record
            double fee;
            bool active;
        };
        // The rows include the special cases: doc-8 has no licence, doc-9 no department, doc-11 no
        // last name, and doc-4 and doc-10 are inactive. Those last two head no department, as the
        // deactivate route would require.
        const Doctor doctors[] = {
            {"doc-1", "Priya", "Sharma", "dep-gen", "General Medicine", "KMC-40211", 500.0, true},
            {"doc-2", "Rajesh", "Iyer", "dep-card", "Cardiology & Vascular Sciences", "KMC-38870", 800.0, true},
            {"doc-3", "Meera", "Nair", "dep-ped", "Pediatrics & Neonatology", "KMC-41002", 600.0, true},
            {"doc-4", "Arjun", "Rao", "dep-orth", "Orthopedics & Joint Replacement", "KMC-35519", 700.0, false},
            {"doc-5", "Sanjay", "Kulkarni", "dep-card", "Interventional Cardiology", "KMC-39104", 1200.0, true},
            {"doc-6", "Anjali", "Deshpande", "dep-obg", "Obstetrics & Gynecology", "KMC-42277", 750.0, true},
            {"doc-7", "Vikram", "Singh", "dep-orth", "Orthopedics & Joint Replacement", "KMC-36650", 900.0, true},
            {"doc-8", "Fatima", "Sheikh", "dep-gen", "General Medicine", nullptr, 450.5, true},
            {"doc-9", "Harish", "Menon", nullptr, "Emergency & Trauma Care", "KMC-43018", 650.0, true},
            {"doc-10", "Neha", "Joshi", "dep-rad", "Radiology & Imaging", "KMC-40876", 550.0, false},
            {"doc-11", "Karthik", "", "dep-ped", "Pediatrics & Neonatology", "KMC-44120", 499.5, true},
            {"doc-12", "Deepa", "Krishnan", "dep-gen", "Psychiatry & Behavioral Sciences", "KMC-37731", 1000.0, true},
        };
        for (const Doctor& d : doctors) {
            // These inserts go straight to the store, past the validate of registerDoctors, so
            // fullName has to be built here in the same way.
            json doc{{"id", d.id}, {"firstName", d.first}, {"lastName", d.last},
                     {"fullName", toStd((QString::fromUtf8(d.first) + QLatin1Char(' ') + QString::fromUtf8(d.last)).trimmed())},
                     {"specialty", d.specialty}, {"standardConsultationFee", d.fee}, {"isActive", d.active}};
            doc["licenseNumber"] = d.licence ? json(d.licence) : json(nullptr);
            doc["departmentId"] = d.department ? json(d.department) : json(nullptr);
            doc["departmentName"] = nullptr;
            // Stores the name that present falls back on should the department vanish: doc-5 gets
            // "Cardiology & Vascular Sciences" through dep-card, while doc-9 keeps the null set
            // above. The null test must come first, and std::string makes the comparison one of
            // text, not of addresses.
            for (const Department& dep : departments)
                if (d.department && std::string(dep.id) == d.department)
                    doc["departmentName"] = dep.name;
            ctx.store.insert(kTenant, kDoctors, doc);
        }

        struct Charge {
            const char* name;
            const char* code;
            const char* category;
            double price;
            bool active;
        };
        const Charge charges[] = {
            {"OPD Consultation", "CON-01", "Consultation", 500.0, true},
            {"Specialist Consultation", "CON-02", "Consultation", 800.0, true},
            {"Senior Specialist Consultation", "SEN-100", "Consultation", 1200.0, true},
            {"Follow-up Visit", "CON-03", "Consultation", 250.0, true},
            {"Complete Blood Count", "LAB-01", "Lab", 350.0, true},
            {"Lipid Profile", "LAB-02", "Lab", 900.0, true},
            {"HbA1c", "LAB-03", "Lab", 499.5, true},
            {"Appendectomy (Laparoscopic)", "SUR-01", "Surgery", 45000.0, true},
            {"Cataract Surgery", "SUR-02", "Surgery", 28000.0, true},
            {"Caesarean Section", "SUR-03", "Surgery", 55000.0, false},
            {"General Ward (per day)", "ROOM-01", "Room", 1500.0, true},
            {"Semi-Private Room (per day)", "ROOM-02", "Room", 3000.0, true},
            {"ICU Bed (per day)", "ROOM-03", "Room", 6000.0, true},
            {"Wound Dressing", "PRC-01", "Procedure", 250.0, true},
            {"ECG", "PRC-02", "Procedure", 300.0, true},
            {"Nebulisation", "PRC-03", "Procedure", 150.0, true},
            {"X-Ray Chest PA", "RAD-01", "Radiology", 450.0, true},
            {"Ultrasound Abdomen", "RAD-02", "Radiology", 1200.0, true},
            {"CT Head (Plain)", "RAD-03", "Radiology", 3500.0, true},
            {"Pharmacy Dispensing Fee", "PHA-01", "Pharmacy", 50.0, true},
            {"IV Infusion Set-up", "NUR-01", "Nursing", 200.0, true},
            {"Nursing Care (per day)", "NUR-02", "Nursing", 800.0, true},
            {"Medical Records Copy", "OTH-01", "Other", 100.0, true},
            {"Ambulance (within city)", "OTH-02", "Other", 1500.0, true},
            {"Home Visit Consultation", "CON-04", "consultation", 1000.0, false},
        };
        for (const Charge& c : charges)
            ctx.store.insert(kTenant, kServiceCharges,
                             json{{"serviceName", c.name}, {"serviceCode", c.code}, {"category", c.category},
                                  {"basePrice", c.price}, {"isActive", c.active}, {"createdAt", toStd(nowText())}});
        // The value is discarded here; the billing routes return a Response from their
        // transactions instead.
        return 0;
    });
}

} // namespace

// Hands over the routes together with their demo data; a family without any passes nullptr for the
// seed, as hms_catalogue does.
KELVORA_ROUTE_FAMILY(hms_admin, registerHmsAdminRoutes, seedHmsAdminDemo)

} // namespace kelvora::server
