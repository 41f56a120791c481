// The hospital's records hold only their own members: every create and edit of a patient, an allergy, an
// appointment, an encounter and its notes, vitals and prescriptions, a surgery, the masters, the lab's
// tests, panels, orders and results, insurance, wards, beds, admissions and the billing counter drops a
// member the record does not have (a megabyte of it, at the top or inside a prescription's line) and
// members the stand-in sets itself, so no list grows by it; a text past what its form takes is refused
// with 400 naming it and nothing is stored; edits with a megabyte of unknown members each leave the record
// as small as it was. (One lab panel once grew to 4 MB in three such edits.)

#include "support/signed_in_server.h"

#include <QDateTime>
#include <QTest>

#include <string>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;

namespace {

// A megabyte of one letter: no record's member holds a run of it, and it fits a request's 1 MiB.
const std::string kJunk(1'000'000, 'j');
// Searching for a run of 1000 letters also finds a cut-off piece of the megabyte, not just the
// whole of it.
const QByteArray kJunkRun(1000, 'j');

// What a test sends as a member the record must not keep: the megabyte as a text, inside a nested
// object, or inside a list of records (as a ward's beds would be).
json junkOf(const QString& shape)
{
    // The text sits two levels down, so a check that looks only at the type or length of the outer
    // member would not notice it.
    if (shape == QLatin1String("object"))
        return json{{"a", json{{"b", kJunk}}}};
    // One element shaped like a bed, with an id and a status, so that it could pass for a real
    // record if it were stored.
    if (shape == QLatin1String("list"))
        return json::array({json{{"id", "bed-junk"}, {"bedNumber", kJunk}, {"status", "Available"}}});
    // Every other shape, "text" among them, gives the plain string.
    return kJunk;
}

// The record with this id anywhere in a reply: a list, a list inside `data`, an encounter's notes and
// vitals, a ward's beds, a timeline.
const json* findId(const json& where, const std::string& id)
{
    // The outer record is tested before anything inside it, so the first match in document order
    // wins. The pointer leads into the reply that was passed in and is valid only as long as that
    // reply lives.
    if (where.is_object() && where.contains("id") && where["id"] == id)
        return &where;
    // Iterating a json object visits its values, so lists and objects are searched alike; texts,
    // numbers and nulls end the descent.
    if (where.is_object() || where.is_array())
        for (const json& inside : where)
            if (const json* found = findId(inside, id))
                return found;
    return nullptr;
}

// Gives an empty string for a reply that is no object or has no text id. prepare() takes that
// empty string as the sign that a record it needs could not be made.
std::string idOf(const json& reply)
{
    return reply.is_object() && reply.contains("id") && reply["id"].is_string() ? reply["id"].get<std::string>()
                                                                                : std::string();
}

// The member at a path such as "plan", "items[0].instructions" or "testIds[0]".
json& at(json& record, const QString& path)
{
    // Walks down by pointer and returns a reference, so callers can both read and assign. The
    // non-const operator[] adds a missing member as null, which is how a test puts "junk" into a
    // body that had none.
    json* here = &record;
    for (const QString& part : path.split(QLatin1Char('.'))) {
        // For "items[0].junk" the first part is "items[0]" with its bracket at 5: the name is
        // "items", the rest "0]" loses its last character and gives index 0, and the next round
        // reaches "junk" inside that line. A part can carry one index, not several.
        const qsizetype bracket = part.indexOf(QLatin1Char('['));
        here = &(*here)[(bracket < 0 ? part : part.left(bracket)).toStdString()];
        if (bracket >= 0)
            here = &(*here)[size_t(part.mid(bracket + 1).chopped(1).toInt())];
    }
    return *here;
}

// Gives new appointments and surgeries a scheduled time of this moment; the appointment cases then
// look for their record in the list of today's.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Lab orders and invoices send this as their encounterId, so no encounter has to be made for them
// first.
const std::string kNoEncounter = "00000000-0000-0000-0000-000000000000";

} // namespace

// prepare() builds a case: it creates the records a request depends on and describes the request
// without sending it. The tests then spoil the body, send it and look the record up through
// shown(). The server is not reset between rows, so records pile up and each case tags its own
// with a fresh name.
class ServerHospitalBounds : public QObject {
    Q_OBJECT

    SignedInServer server; // the hospital's administrator
    std::string labTestId; // a test with no reference range: it takes any text
    std::string companyId;
    // Counts up through the whole run and is never set back, because records of earlier rows are
    // still on the server.
    int made = 0;

    // A request of a case and where it shows.
    struct Case {
        // prepare() fills these fields by position, so their order is part of the contract: a
        // field moved or inserted here shifts the values in all of its cases.
        QByteArray method;
        QString path;
        json body;
        QString list; // a reply that shows the record
        std::string id; // the record to look at in it; empty: the one the answer names
        std::string key; // a member that shows the request was taken, and what it then holds
        json value;
    };

    // A name no other record has.
    std::string fresh() { return "b" + std::to_string(++made); }

    // Posts a body and returns the id the answer names, or an empty string when it names none. The
    // helpers below build on it and pass that empty string on.
    std::string create(const QString& path, const json& body) { return idOf(server.ok("POST", path, body)); }

    // Only the last name differs between these patients; phone number and birth date repeat.
    std::string patient()
    {
        return create("/api/hms/opd/patients", json{{"firstName", "Bounds"},
                                                    {"lastName", fresh()},
                                                    {"phoneNumber", "9845000000"},
                                                    {"gender", "Female"},
                                                    {"dateOfBirth", "1990-01-01T00:00:00.000Z"}});
    }

    std::string appointment(const std::string& patientId)
    {
        return create(
            "/api/hms/opd/appointments",
            json{{"patientId", patientId}, {"doctorId", "doc-1"}, {"scheduledTime", nowText().toStdString()}});
    }

    // An open encounter of a new patient: {patient, encounter}.
    std::pair<std::string, std::string> encounter()
    {
        // The encounter is opened from an appointment, so the order is patient, appointment,
        // encounter. prepare() checks the encounter's id alone, the last link of the chain.
        const std::string patientId = patient();
        const std::string appointmentId = appointment(patientId);
        return {patientId, create("/api/hms/clinical/encounters", json{{"appointmentId", appointmentId}})};
    }

    // The caller picks the theatre, so that a surgery can be looked up in the schedule of a
    // theatre no other case uses.
    json surgeryBody(const std::string& theatre, const std::string& name)
    {
        return json{{"operationTheatreId", theatre}, {"patientId", "pat-1"},
                    {"encounterId", "DUMMY-ENC"},    {"primarySurgeonId", "doc-1"},
                    {"surgeryName", name},           {"scheduledStartTime", nowText().toStdString()}};
    }

    // A new order of the test without a range: {order, its result}.
    std::pair<std::string, std::string> labOrder()
    {
        // One test in the order means one result, which is why the first entry of the results is
        // enough.
        const json order = server.ok("POST", "/api/hms/lab/orders",
                                     json{{"patientId", "pat-1"},
                                          {"encounterId", kNoEncounter},
                                          {"orderingDoctorId", "doc-1"},
                                          {"testMasterIds", json::array({labTestId})}});
        // Without an order or without results both ids come back empty, and prepare() reports the
        // case as not made.
        if (!order.is_object() || order["results"].empty())
            return {};
        return {idOf(order), idOf(order["results"][0])};
    }

    // The total of 1200 is also the amount that the claim cases claim and the payment case pays.
    std::string invoice(const std::string& patientId)
    {
        return create("/api/hms/billing/generate-invoice", json{{"encounterId", kNoEncounter},
                                                                {"patientId", patientId},
                                                                {"totalAmount", 1200.0},
                                                                {"coverageLimit", 0.0},
                                                                {"coPayPercentage", 100.0}});
    }

    std::string ward() { return create("/api/hms/wards", json{{"name", "Ward " + fresh()}, {"type", "General"}}); }

    // The ward's id is part of the path rather than of the body, so an empty one from a failed
    // ward() gives a path with a gap in it.
    std::string bed(const std::string& wardId)
    {
        return create(QStringLiteral("/api/hms/wards/%1/beds").arg(QString::fromStdString(wardId)),
                      json{{"bedNumber", "B-" + fresh()}, {"dailyRent", 1000.0}});
    }

    // A new patient in a new bed: {bed, admission}.
    std::pair<std::string, std::string> admitted()
    {
        // Both the bed and the patient are new, so nobody else can be in that bed and the patient
        // has no earlier admission.
        const std::string bedId = bed(ward());
        return {bedId, create("/api/hms/adt/admit",
                              json{{"patientId", patient()}, {"bedId", bedId}, {"attendingDoctorId", "doc-1"}})};
    }

    // The request of `kind`, with what it needs made first; false when that could not be made.
    bool prepare(const QString& kind, Case& c)
    {
        // The tag goes into the member most cases are recognised by, so a match cannot come from
        // the record of another row.
        const std::string tag = fresh();
        const auto q = [](const std::string& id) { return QString::fromStdString(id); };
        if (kind == "patient") {
            // An empty id means that the record does not exist yet: it is found by the id in the
            // answer to the request. The same path serves as the list to read it back from.
            c = {"POST",
                 "/api/hms/opd/patients",
                 json{{"firstName", "Bounds"},
                      {"lastName", tag},
                      {"dateOfBirth", "1990-01-01T00:00:00.000Z"},
                      {"gender", "Male"},
                      {"bloodGroup", "O+"},
                      {"phoneNumber", "9845000001"},
                      {"email", "b@x.test"},
                      {"emergencyContactName", "Family"}},
                 "/api/hms/opd/patients",
                 {},
                 "lastName",
                 tag};
            return true;
        }
        // The patient has to exist first because its id is part of the path, both for posting the
        // allergy and for listing it.
        if (kind == "allergy") {
            const std::string patientId = patient();
            c = {"POST",
                 "/api/hms/opd/patients/" + q(patientId) + "/allergies",
                 json{{"allergyType", "Drug"},
                      {"allergenName", "Allergen " + tag},
                      {"severity", "Mild"},
                      {"reactionDescription", "Rash"},
                      {"reportedDate", "2026-01-01T10:00:00.000"},
                      {"isActive", true}},
                 "/api/hms/opd/patients/" + q(patientId) + "/allergies",
                 {},
                 "allergenName",
                 "Allergen " + tag};
            return !patientId.empty();
        }
        if (kind == "appointment") {
            const std::string patientId = patient();
            c = {"POST",
                 "/api/hms/opd/appointments",
                 json{{"patientId", patientId},
                      {"doctorId", "doc-1"},
                      {"scheduledTime", nowText().toStdString()},
                      {"reasonForVisit", "Visit " + tag}},
                 "/api/hms/opd/appointments/today",
                 {},
                 "reasonForVisit",
                 "Visit " + tag};
            return !patientId.empty();
        }
        // A move acts on a record made beforehand, so its id is known here and the answer need not
        // name it. The status sent is also the one the list must then show.
        if (kind == "appointment status") {
            const std::string appointmentId = appointment(patient());
            c = {"PUT",
                 "/api/hms/opd/appointments/" + q(appointmentId) + "/status",
                 json{{"status", "CheckedIn"}},
                 "/api/hms/opd/appointments/today",
                 appointmentId,
                 "status",
                 "CheckedIn"};
            return !appointmentId.empty();
        }
        // The encounter is looked for in its patient's timeline, where it may lie nested; findId()
        // searches at any depth. The patient is new, so that timeline holds nothing of other
        // cases.
        if (kind == "encounter") {
            const std::string patientId = patient();
            const std::string appointmentId = appointment(patientId);
            c = {"POST",
                 "/api/hms/clinical/encounters",
                 json{{"appointmentId", appointmentId}},
                 "/api/hms/opd/patients/" + q(patientId) + "/timeline",
                 {},
                 "appointmentId",
                 appointmentId};
            return !appointmentId.empty();
        }
        // An encounter costs three requests, so it is made for these three kinds only. For the
        // others both ids stay empty and the history path below goes unused.
        const auto [deskPatient, deskEncounter] = kind == "note" || kind == "vitals" || kind == "prescription"
                                                      ? encounter()
                                                      : std::pair<std::string, std::string>{};
        const QString history = "/api/hms/clinical/encounters/" + q(deskEncounter) + "/history";
        if (kind == "note") {
            c = {"POST",
                 "/api/hms/clinical/notes",
                 json{{"encounterId", deskEncounter},
                      {"doctorId", "doc-1"},
                      {"subjective", "Cough"},
                      {"objective", "Clear chest"},
                      {"assessment", "Cold"},
                      {"plan", "Plan " + tag}},
                 history,
                 {},
                 "plan",
                 "Plan " + tag};
            return !deskEncounter.empty();
        }
        // The expected value is the number 72, not a text: a heart rate stored as "72" would not
        // compare equal.
        if (kind == "vitals") {
            c = {"POST",
                 "/api/hms/clinical/vitals",
                 json{{"encounterId", deskEncounter},
                      {"bloodPressure", "120/80"},
                      {"heartRate", 72},
                      {"temperature", 98.6},
                      {"weightKg", 70.5}},
                 history,
                 {},
                 "heartRate",
                 72};
            return !deskEncounter.empty();
        }
        // The expected value is the whole list of lines, so a line that comes back with an extra
        // member, or without one it was sent with, fails the comparison. The value is a copy of
        // its own: junk put into the request's line later does not change what is expected.
        if (kind == "prescription") {
            const json items = json::array({json{{"drugName", "Drug " + tag},
                                                 {"dosage", "500mg"},
                                                 {"frequency", "TDS"},
                                                 {"duration", "5 days"},
                                                 {"route", "Oral"},
                                                 {"instructions", "After food"}}});
            c = {"POST",
                 "/api/hms/prescriptions",
                 json{{"encounterId", deskEncounter},
                      {"doctorId", "doc-1"},
                      {"patientId", deskPatient},
                      {"items", items}},
                 "/api/hms/prescriptions/encounter/" + q(deskEncounter),
                 {},
                 "items",
                 items};
            return !deskEncounter.empty();
        }
        // The theatre's id is made up from the tag and no theatre is created for it; the schedule
        // of that id then shows this case's surgery and no other's.
        const std::string theatre = "OT-" + tag;
        const QString schedule = "/api/hms/ot/theatres/" + q(theatre) + "/schedule";
        if (kind == "surgery") {
            c = {"POST",        "/api/hms/ot/surgeries", surgeryBody(theatre, "Surgery " + tag), schedule, {},
                 "surgeryName", "Surgery " + tag};
            return true;
        }
        // The surgery is created with the same theatre as the schedule path above, or the moved
        // surgery would not appear in the list the case reads.
        if (kind == "surgery status") {
            const std::string surgeryId = create("/api/hms/ot/surgeries", surgeryBody(theatre, "Surgery " + tag));
            c = {"PUT",
                 "/api/hms/ot/surgeries/" + q(surgeryId) + "/status",
                 json{{"status", "InProgress"}},
                 schedule,
                 surgeryId,
                 "status",
                 "InProgress"};
            return !surgeryId.empty();
        }
        // The masters: a create, or an edit of one just made.
        struct Master {
            // One row serves two kinds, the plain name for a create and the name followed by "
            // edit" for an edit. The key names the member that holds the tag, and it is also the
            // member an edit changes.
            const char* kind;
            const char* path;
            json body;
            const char* key;
        };
        // The table is built anew on each call that gets this far, also for the kinds handled
        // after it. Building it sends no request; the claim's invoice id stays empty here and is
        // filled in once a claim is really wanted.
        const Master masters[] = {
            {"doctor", "/api/hms/staff/doctors",
             json{{"firstName", "Doctor"},
                  {"lastName", tag},
                  {"departmentId", "dep-gen"},
                  {"departmentName", "General Medicine"},
                  {"specialty", "General Medicine"},
                  {"licenseNumber", "KMC-1"},
                  {"standardConsultationFee", 500.0},
                  {"isActive", true}},
             "lastName"},
            {"department", "/api/hms/departments",
             json{{"name", "Department " + tag}, {"code", "D-" + tag}, {"headDoctorId", nullptr}, {"isActive", true}},
             "name"},
            {"service charge", "/api/hms/service-charges",
             json{{"serviceName", "Service " + tag},
                  {"serviceCode", "S-" + tag},
                  {"category", "Lab"},
                  {"basePrice", 100.0},
                  {"isActive", true}},
             "serviceName"},
            {"lab test", "/api/hms/lab/tests",
             json{{"testCode", "LT-" + tag},
                  {"testName", "Test " + tag},
                  {"category", "Hematology"},
                  {"price", 100.0},
                  {"normalRange", "1 - 2"},
                  {"unit", "g/dL"}},
             "testName"},
            {"lab panel", "/api/hms/lab/panels",
             json{{"panelCode", "P-" + tag},
                  {"panelName", "Panel " + tag},
                  {"price", 500.0},
                  {"testIds", json::array({labTestId})}},
             "panelName"},
            {"company", "/api/hms/insurance/companies",
             json{{"name", "Company " + tag},
                  {"code", "C-" + tag},
                  {"tpaName", "TPA"},
                  {"tpaCode", "T-1"},
                  {"phone", "1800"},
                  {"email", "c@x.test"},
                  {"address", "Bengaluru"},
                  {"isActive", true}},
             "name"},
            {"pre-auth", "/api/hms/insurance/pre-auth",
             json{{"patientId", "pat-1"},
                  {"insuranceCompanyId", companyId},
                  {"requestedAmount", 5000.0},
                  {"notes", "Policy: " + tag}},
             "notes"},
            {"claim", "/api/hms/insurance/claims",
             json{{"patientInvoiceId", ""},
                  {"insuranceCompanyId", companyId},
                  {"claimAmount", 1200.0},
                  {"claimNumber", "CLM-" + tag}},
             "claimNumber"},
            {"ward", "/api/hms/wards", json{{"name", "Ward " + tag}, {"type", "ICU"}}, "name"},
        };
        // Each row is taken by value because the table is const, while a claim's invoice id and an
        // edit's new text are written into the body.
        for (Master m : masters) {
            const QString name = QString::fromLatin1(m.kind);
            // For "lab panel edit" the row "lab panel" matches as an edit. "pre-auth approve"
            // matches neither form of "pre-auth", so it passes through the loop to its own block
            // below.
            const bool edit = kind == name + QStringLiteral(" edit");
            if (kind != name && !edit)
                continue;
            const QString base = QString::fromLatin1(m.path);
            // Lab tests are read back by category, and it has to be the one in the body above, or
            // the new test would be missing from its list.
            const QString list = name == "lab test" ? base + QStringLiteral("?category=Hematology") : base;
            // The invoice is made for claims only, since the && stops at the name for the other
            // rows. The assignment stores the id and hands it on to be compared: an empty one
            // means the invoice failed.
            if (name == "claim" && (m.body["patientInvoiceId"] = invoice("pat-1")) == "")
                return false;
            if (!edit) {
                c = {"POST", base, m.body, list, {}, m.key, m.body[m.key]};
                return true;
            }
            // The record is created with its first text and the request then carries another: with
            // tag b7 a ward is made as "Ward b7" and edited to "Edited b7". Seeing the second text
            // in the list proves that the edit was taken, not just that the record exists. The
            // edit sends the full body, not the changed member alone.
            const std::string id = create(base, m.body);
            m.body[m.key] = "Edited " + tag;
            c = {"PUT", base + "/" + q(id), m.body, list, id, m.key, m.body[m.key]};
            return !id.empty();
        }
        // Approving and denying need a request that already exists, so one is created first.
        // Neither body holds a status: the one the list must show afterwards follows from the
        // route that was called.
        if (kind == "pre-auth approve" || kind == "pre-auth deny") {
            const std::string id =
                create("/api/hms/insurance/pre-auth",
                       json{{"patientId", "pat-1"}, {"insuranceCompanyId", companyId}, {"requestedAmount", 5000.0}});
            const bool approve = kind == "pre-auth approve";
            c = {"PUT",
                 "/api/hms/insurance/pre-auth/" + q(id) + (approve ? "/approve" : "/deny"),
                 approve ? json{{"approvedAmount", 4000.0}, {"authorizationNumber", "AUTH-" + tag}}
                         : json{{"notes", "Not covered"}},
                 "/api/hms/insurance/pre-auth",
                 id,
                 "status",
                 approve ? "Approved" : "Denied"};
            return !id.empty();
        }
        // A claim needs an invoice and the status needs a claim, so two records are made before
        // the case is described.
        if (kind == "claim status") {
            const std::string id = create("/api/hms/insurance/claims", json{{"patientInvoiceId", invoice("pat-1")},
                                                                            {"insuranceCompanyId", companyId},
                                                                            {"claimAmount", 1200.0},
                                                                            {"claimNumber", "CLM-" + tag}});
            c = {"PUT",
                 "/api/hms/insurance/claims/" + q(id) + "/status",
                 json{{"status", "Rejected"}, {"rejectionReason", "Not covered " + tag}},
                 "/api/hms/insurance/claims",
                 id,
                 "status",
                 "Rejected"};
            return !id.empty();
        }
        // The body sends no status. "Pending" is what the server gives a new order, and the same
        // word decides which list it is read from.
        if (kind == "lab order") {
            c = {"POST",
                 "/api/hms/lab/orders",
                 json{{"patientId", "pat-1"},
                      {"encounterId", kNoEncounter},
                      {"orderingDoctorId", "doc-1"},
                      {"testMasterIds", json::array({labTestId})}},
                 "/api/hms/lab/orders/pending",
                 {},
                 "status",
                 "Pending"};
            return true;
        }
        // All three kinds start from a new order and read that one order back. A sample changes
        // the order itself; a result or a verification changes the result nested in it, so those
        // two look for the result's id. Verifying comes after a value, so "Growth" is entered
        // first and any answer but 200 gives the case up.
        if (kind == "sample" || kind == "result" || kind == "verify") {
            const auto [orderId, resultId] = labOrder();
            const QString list = "/api/hms/lab/orders/" + q(orderId);
            if (kind == "sample")
                c = {"PUT",
                     list + "/collect-sample",
                     json{{"sampleCollectedAt", "2026-01-01T10:00:00.000"},
                          {"sampleCollectedBy", "Collector " + tag},
                          {"sampleType", "Blood"}},
                     list,
                     orderId,
                     "sampleCollectedBy",
                     "Collector " + tag};
            else if (kind == "result")
                c = {"PUT",
                     "/api/hms/lab/results/" + q(resultId),
                     json{{"resultValue", "No growth " + tag}},
                     list,
                     resultId,
                     "resultValue",
                     "No growth " + tag};
            else if (server.sendJson("PUT", "/api/hms/lab/results/" + q(resultId), json{{"resultValue", "Growth"}})
                         .status
                     != 200)
                return false;
            else
                c = {"PUT",
                     "/api/hms/lab/results/" + q(resultId) + "/verify",
                     json{{"verifiedBy", "Verifier " + tag}},
                     list,
                     resultId,
                     "verifiedBy",
                     "Verifier " + tag};
            // labOrder() leaves both ids empty when it fails, so this one check covers the sample
            // case too, although that case uses the order's id.
            return !resultId.empty();
        }
        // A bed is shown inside its ward, so it is read back from the list of wards and found in
        // there by its id.
        if (kind == "bed") {
            const std::string wardId = ward();
            c = {"POST",
                 "/api/hms/wards/" + q(wardId) + "/beds",
                 json{{"bedNumber", "B-" + tag}, {"dailyRent", 1500.0}},
                 "/api/hms/wards",
                 {},
                 "bedNumber",
                 "B-" + tag};
            return !wardId.empty();
        }
        // The first number of the bed comes from a tag of its own and starts with "B-"; the edit's
        // starts with "E-", so the two cannot be mixed up.
        if (kind == "bed edit") {
            const std::string bedId = bed(ward());
            c = {"PUT",
                 "/api/hms/beds/" + q(bedId),
                 json{{"bedNumber", "E-" + tag}, {"dailyRent", 1800.0}, {"status", "Available"}},
                 "/api/hms/wards",
                 bedId,
                 "bedNumber",
                 "E-" + tag};
            return !bedId.empty();
        }
        // The record to look at is the bed, not the admission the answer describes: the list of
        // wards shows who lies in a bed, and there the patient's id must appear.
        if (kind == "admit") {
            const std::string bedId = bed(ward());
            const std::string patientId = patient();
            c = {"POST",
                 "/api/hms/adt/admit",
                 json{{"patientId", patientId}, {"bedId", bedId}, {"attendingDoctorId", "doc-1"}},
                 "/api/hms/wards",
                 bedId,
                 "patientId",
                 patientId};
            return !bedId.empty() && !patientId.empty();
        }
        // Both kinds need a patient who is already in a bed. A discharge is seen on the bed left
        // behind, which must then be in "Cleaning" rather than free at once.
        if (kind == "transfer" || kind == "discharge") {
            const auto [bedId, admissionId] = admitted();
            if (kind == "discharge") {
                c = {"POST",
                     "/api/hms/adt/discharge",
                     json{{"admissionId", admissionId}},
                     "/api/hms/wards",
                     bedId,
                     "status",
                     "Cleaning"};
                return !admissionId.empty();
            }
            // A transfer is seen on the bed moved to, which must turn "Occupied". It is made in a
            // ward of its own, so the move also crosses wards.
            const std::string newBedId = bed(ward());
            c = {"POST",
                 "/api/hms/adt/transfer",
                 json{{"admissionId", admissionId}, {"newBedId", newBedId}},
                 "/api/hms/wards",
                 newBedId,
                 "status",
                 "Occupied"};
            return !admissionId.empty() && !newBedId.empty();
        }
        // The list is filtered by a patient made for this case, so it holds this invoice alone.
        // The amount 1234.5 has an exact binary form and can be compared for equality.
        if (kind == "invoice") {
            const std::string patientId = patient();
            c = {"POST",
                 "/api/hms/billing/generate-invoice",
                 json{{"encounterId", kNoEncounter},
                      {"patientId", patientId},
                      {"totalAmount", 1234.5},
                      {"coverageLimit", 0.0},
                      {"coPayPercentage", 100.0}},
                 "/api/hms/billing/invoices?patientId=" + q(patientId),
                 {},
                 "totalAmount",
                 1234.5};
            return !patientId.empty();
        }
        // The invoice and the payment name the same patient, and the amount settles the invoice's
        // total of 1200 in full. The payment is then recognised by its tagged reference.
        if (kind == "payment") {
            const std::string invoiceId = invoice("pat-2");
            c = {"POST",
                 "/api/hms/payments",
                 json{{"patientInvoiceId", invoiceId},
                      {"patientId", "pat-2"},
                      {"amount", 1200.0},
                      {"paymentMode", "UPI"},
                      {"transactionReference", "UPI-" + tag}},
                 "/api/hms/payments",
                 {},
                 "transactionReference",
                 "UPI-" + tag};
            return !invoiceId.empty();
        }
        // A kind misspelt in a data table ends here and fails its row instead of passing without
        // having tested anything.
        qWarning("no case of %s", qPrintable(kind));
        return false;
    }

    // The record the case looks at, as the list shows it; null when it is not there.
    json shown(const Case& c, const std::string& answered)
    {
        // Reads the list anew on each call. The case's own id goes first, and the id from the
        // answer is used when the case has none. findId() points into the local list, so the
        // record is copied before that list goes away.
        const json list = server.send("GET", c.list).json();
        const json* found = findId(list, c.id.empty() ? answered : c.id);
        return found ? *found : json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start({}, TestServer::kHospitalAdminEmail), qPrintable(server.problem()));
        // The test's id is looked up by its code rather than written down here. Panels, lab orders
        // and results build on it, so the run stops in this function if it is not found.
        const json tests = server.send("GET", "/api/hms/lab/tests").json();
        for (const json& test : tests["data"])
            if (test.value("testCode", "") == "MIC-01")
                labTestId = test.value("id", "");
        QVERIFY(!labTestId.empty());
        // Any company will do for the pre-auths and claims, so the first one listed is taken.
        companyId = idOf(server.send("GET", "/api/hms/insurance/companies").json()[0]);
        QVERIFY(!companyId.empty());
    }

    // A member the record does not have, or one the stand-in sets itself, is dropped whatever it holds:
    // the request is taken as without it, and neither the answer nor the list carries it.
    void unknownMembersAreDropped_data()
    {
        // The kind must be one that prepare() knows, and the member is a path as at() reads it, so
        // a row can also reach into a prescription's line. Rows that name no shape send the
        // megabyte as plain text.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("member"); // where the megabyte goes
        QTest::addColumn<QString>("shape");
        const auto row = [](const char* name, const char* kind, const char* member, const char* shape = "text") {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(member)
                                << QString::fromLatin1(shape);
        };
        row("a new patient's junk", "patient", "junk");
        // A member that real records do have but that the server fills in itself; the rows with a
        // status, a receipt number or nested records are of this sort too.
        row("a new patient's record number", "patient", "mrn");
        row("a new allergy's object", "allergy", "extra", "object");
        row("a new allergy's patient", "allergy", "patientId", "object");
        row("a new appointment's token and status", "appointment", "status", "object");
        row("an appointment's move with junk", "appointment status", "junk");
        row("a new encounter's complaint", "encounter", "chiefComplaint");
        row("a new note's doctor", "note", "doctor", "object");
        row("new vitals' junk", "vitals", "junk");
        row("a new prescription's status", "prescription", "status");
        row("a new prescription's line with junk", "prescription", "items[0].junk");
        row("a new prescription's line with an object", "prescription", "items[0].extra", "object");
        row("a new surgery's nested patient", "surgery", "patient", "object");
        row("a surgery's move with junk", "surgery status", "junk");
        row("a new doctor's junk", "doctor", "junk");
        row("a doctor edited with a department code", "doctor edit", "departmentCode");
        row("a new department's head's name", "department", "headDoctorName");
        row("a department edited with junk", "department edit", "junk", "object");
        row("a new service charge's junk", "service charge", "junk");
        row("a service charge edited with a list", "service charge edit", "extra", "list");
        row("a new lab test's junk", "lab test", "junk");
        row("a lab test edited with junk", "lab test edit", "description");
        row("a new lab panel's tests", "lab panel", "tests", "list");
        row("a lab panel edited with junk", "lab panel edit", "junk");
        row("a new lab order's results", "lab order", "results", "list");
        row("a collected sample's junk", "sample", "junk");
        row("a result's remarks", "result", "remarks");
        row("a verification's junk", "verify", "junk", "object");
        row("a new company's junk", "company", "junk");
        row("a company edited with an object", "company edit", "extra", "object");
        row("a new pre-auth's status", "pre-auth", "status");
        row("a new pre-auth's patient", "pre-auth", "patient", "object");
        row("a pre-auth edited with a status", "pre-auth edit", "status");
        row("a pre-auth approved with junk", "pre-auth approve", "junk");
        row("a pre-auth denied with junk", "pre-auth deny", "junk", "object");
        row("a new claim's invoice", "claim", "patientInvoice", "object");
        row("a claim edited with a company", "claim edit", "insuranceCompany", "object");
        row("a claim's status with junk", "claim status", "junk");
        row("a new ward's beds", "ward", "beds", "list");
        row("a ward edited with beds", "ward edit", "beds", "list");
        row("a new bed's junk", "bed", "junk");
        row("a bed edited with a patient", "bed edit", "patientName");
        row("an admission's junk", "admit", "junk");
        row("a transfer's junk", "transfer", "junk", "object");
        row("a discharge's junk", "discharge", "junk");
        row("a new invoice's lines", "invoice", "lines", "list");
        row("a payment's receipt number", "payment", "receiptNumber");
    }

    void unknownMembersAreDropped()
    {
        QFETCH(QString, kind);
        QFETCH(QString, member);
        QFETCH(QString, shape);
        Case c;
        QVERIFY2(prepare(kind, c), qPrintable(kind));
        // Read after prepare(), so the records made for the case are already counted and the later
        // difference in size comes from this one request.
        const QByteArray before = server.send("GET", c.list).body;
        at(c.body, member) = junkOf(shape);
        const auto answer = server.sendJson(c.method, c.path, c.body);
        QVERIFY2(answer.status == 200 || answer.status == 201, answer.body.left(300).constData());
        QVERIFY(!answer.body.contains(kJunkRun));
        // The answer alone would not prove what was stored, so the record is fetched again from
        // its list.
        const json record = shown(c, idOf(answer.json()));
        QVERIFY2(record.is_object(), qPrintable(c.list));
        QVERIFY2(record.value(c.key, json()) == c.value, record.dump().substr(0, 300).c_str()); // the rest is taken
        const QByteArray after = server.send("GET", c.list).body;
        QVERIFY(!after.contains(kJunkRun));
        // Ten thousand bytes leave room for the one record a create adds, while a kept member of a
        // million letters would go a hundred times past it. Unlike the search above, the size also
        // catches junk that was stored in a changed form.
        QVERIFY2(after.size() - before.size() < 10'000,
                 qPrintable(QStringLiteral("%1 bytes before, %2 after").arg(before.size()).arg(after.size())));
        if (member == QLatin1String("beds")) // a ward's beds come and go through their own routes
            QVERIFY(record.value("beds", json()) == json::array());
    }

    // A text past what its form takes (an id past 100 characters) is refused with 400 naming it, and
    // nothing is stored or changed; a text of the whole length is taken.
    void textsPastTheirLimitsAreRefused_data()
    {
        // The member serves twice: as the path to write the long text to, and as the name the
        // refusal must give.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("takenAtLimit"); // false: the route takes only a known id there
        // Most rows are free texts and share the default limit of 32767 characters; the rows for
        // ids give 100 instead.
        const auto row = [](const char* name, const char* kind, const char* member, int limit = 32767,
                            bool taken = true) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(member) << limit << taken;
        };
        row("a patient's first name", "patient", "firstName");
        row("an allergy's reaction", "allergy", "reactionDescription");
        row("an appointment's reason", "appointment", "reasonForVisit");
        // A hundred letters are within the limit but are no patient's id, so the request could not
        // succeed at full length. Only the refusal is tested in such rows.
        row("an appointment's patient", "appointment", "patientId", 100, false);
        row("a note's plan", "note", "plan");
        row("vitals' blood pressure", "vitals", "bloodPressure");
        row("a prescription line's instructions", "prescription", "items[0].instructions");
        row("a surgery's name", "surgery", "surgeryName");
        row("a doctor's edited specialty", "doctor edit", "specialty");
        row("a department's name", "department", "name");
        row("a service's edited name", "service charge edit", "serviceName");
        row("a lab test's range", "lab test", "normalRange");
        row("a panel's edited name", "lab panel edit", "panelName");
        // Of the rows for ids this is the one also sent at full length: a panel takes a test id
        // that belongs to no test.
        row("a panel's test", "lab panel", "testIds[0]", 100);
        row("a lab order's test", "lab order", "testMasterIds[0]", 100, false);
        row("a specimen's collector", "sample", "sampleCollectedBy");
        row("a result's value", "result", "resultValue");
        row("a verifier's name", "verify", "verifiedBy");
        row("a company's address", "company", "address");
        row("a pre-auth's notes", "pre-auth", "notes");
        row("an approval's reference", "pre-auth approve", "authorizationNumber");
        row("a denial's notes", "pre-auth deny", "notes");
        row("a claim's reference", "claim", "claimNumber");
        row("a claim's rejection reason", "claim status", "rejectionReason");
        row("a ward's edited name", "ward edit", "name");
        row("a new bed's number", "bed", "bedNumber");
        row("an edited bed's number", "bed edit", "bedNumber");
        row("an admission's bed", "admit", "bedId", 100, false);
        row("a payment's reference", "payment", "transactionReference");
    }

    void textsPastTheirLimitsAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, member);
        QFETCH(int, limit);
        QFETCH(bool, takenAtLimit);
        Case c;
        QVERIFY2(prepare(kind, c), qPrintable(kind));
        const QByteArray before = server.send("GET", c.list).body;
        // One character past the limit: 32768 letters for a text, 101 for an id.
        at(c.body, member) = std::string(size_t(limit) + 1, 'x');
        const auto refused = server.sendJson(c.method, c.path, c.body);
        QCOMPARE(refused.status, 400);
        // The message repeats the member's whole path, such as "items[0].instructions". %L2 writes
        // the number with the separators of the default locale, 32,767 in an English one, so the
        // server's text has to group its digits the same way.
        QCOMPARE(QString::fromStdString(refused.json().value("message", "")),
                 QStringLiteral("%1 must be at most %L2 characters").arg(member).arg(limit));
        // The list must be the same byte for byte, which rules out a new record as well as a
        // partly applied edit.
        QCOMPARE(server.send("GET", c.list).body, before);
        if (!takenAtLimit)
            return;
        // The same case is sent again with one letter less. That works because the refused request
        // left nothing behind that the second could collide with.
        at(c.body, member) = std::string(size_t(limit), 'x');
        const auto taken = server.sendJson(c.method, c.path, c.body);
        QVERIFY2(taken.status == 200 || taken.status == 201, taken.body.left(300).constData());
        // Not const, because at() needs a record it may write to. If the member is missing, at()
        // adds it as null and the comparison below fails as it should.
        json record = shown(c, idOf(taken.json()));
        QVERIFY2(record.is_object(), qPrintable(c.list));
        QVERIFY(at(record, member) == json(std::string(size_t(limit), 'x')));
    }

    // Three edits each bringing a megabyte of members the record does not have leave it as small as it
    // was, and the list with it.
    void editsStayBounded_data()
    {
        QTest::addColumn<QString>("kind");
        // All of these act on a record made beforehand, so their cases carry its id. The test
        // relies on that when it calls shown() without an answer's id.
        for (const char* kind : {"lab panel edit", "lab test edit", "doctor edit", "department edit",
                                 "service charge edit", "company edit", "pre-auth edit", "pre-auth approve",
                                 "claim edit", "claim status", "ward edit", "bed edit"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void editsStayBounded()
    {
        QFETCH(QString, kind);
        Case c;
        QVERIFY2(prepare(kind, c), qPrintable(kind));
        // Both sizes are taken once the record exists and before the first edit. The list is
        // measured too, since growth could sit beside the record rather than in it.
        const qsizetype listBefore = server.send("GET", c.list).body.size();
        const qsizetype recordBefore = qsizetype(shown(c, {}).dump().size());
        // The names differ so that kept members would add up: with one name the second edit would
        // merely replace what the first had left.
        for (const char* member : {"junk", "extra", "notesOfTheDay"}) {
            // Each edit starts from the clean body and brings a single megabyte; gathering all
            // three in one body would go past the 1 MiB a request may have.
            json body = c.body;
            body[member] = kJunk;
            const auto answer = server.sendJson(c.method, c.path, body);
            QVERIFY2(answer.status == 200, answer.body.left(300).constData());
        }
        const qsizetype listAfter = server.send("GET", c.list).body.size();
        const json record = shown(c, {});
        // The wanted edit must have been taken all the same; a server that ignored the whole
        // request would keep the record small too.
        QVERIFY2(record.value(c.key, json()) == c.value, record.dump().substr(0, 300).c_str());
        const qsizetype recordAfter = qsizetype(record.dump().size());
        // Printed before the checks below, so the sizes are in the log when one of them fails.
        qInfo("%s: the record %lld bytes before three edits of 1 MB each, %lld after; its list %lld bytes, then %lld",
              qPrintable(kind), qint64(recordBefore), qint64(recordAfter), qint64(listBefore), qint64(listAfter));
        // A thousand bytes allow for the new text and the members an approval or a status fills
        // in. The three edits together brought three million letters, so even a small part of them
        // would show.
        QVERIFY(recordAfter < recordBefore + 1'000);
        QVERIFY(listAfter < listBefore + 1'000);
    }
};

QTEST_GUILESS_MAIN(ServerHospitalBounds)
#include "tst_server_hospital_bounds.moc"
