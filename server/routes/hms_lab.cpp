// The hospital laboratory's orders below /api/hms/lab/: an order holds one result per ordered test; a
// specimen is collected once, result values are entered and verified one by one, and the order moves
// from "Pending" to "SampleCollected", "Processing" and, once every result is verified, "Verified".
// The pending list is every order not yet "Completed". The report flags a numeric value outside its
// test's "low - high" range as abnormal. Demo: one order in each stage.

#include "core/server_clock.h"
#include "records/hospital_desk_records.h"
#include "routes/hms_shared.h"

#include "core/lab_values.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kelvora::server {

namespace {

using namespace hms;

// Keeps each laboratory order as one document with its results embedded, so every change to a
// result reads, edits and rewrites the whole order. The order routes find a document by its id,
// while the result routes search for it through orderOfResult. Status is moved by three handlers
// in turn: collecting the sample, entering a value and verifying. Each does its checks and its
// write inside one store transaction. Patient, doctor and test are stored as ids and looked up
// again whenever an order is presented or reported.
const std::string kNoEncounter = "00000000-0000-0000-0000-000000000000";

// The presence test must come first, because operator[] on a const json object requires that the
// key exists. An empty text passes, so callers that need content check for it themselves.
bool isText(const json& o, const char* key) { return o.contains(key) && o[key].is_string(); }

// Outside "70-100" / "70 - 100"; a value or range that is not numeric is never abnormal.
bool outsideRange(const QString& value, const QString& range)
{
    // Two captured numbers around a hyphen, each with an optional minus sign of its own: "-5 - 5"
    // gives -5 and 5. A one-sided range such as "<200" does not match. Being static, the pattern
    // is compiled once.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(-?[0-9.]+)\\s*-\\s*(-?[0-9.]+)\\s*$"));
    const QRegularExpressionMatch m = pattern.match(range);
    bool ok = false, okLow = false, okHigh = false;
    const double v = value.trimmed().toDouble(&ok);
    if (!m.hasMatch() || !ok)
        return false;
    // The pattern lets through digit groups like "1.2.3", so both conversions are checked as well.
    // The limits themselves are inside the range: for "70-100", 128 is outside, while 70, 92 and
    // 100 are not.
    const double low = m.captured(1).toDouble(&okLow), high = m.captured(2).toDouble(&okHigh);
    return okLow && okHigh && (v < low || v > high);
}

// An order as the client reads it: its patient, doctor and each result's test nested.
json presentOrder(ServerContext& ctx, const QString& tenant, json order)
{
    // The order came in by value, so the nested documents go into the answer and not into the
    // store. An id that finds nothing leaves its member out instead of failing the request.
    if (auto patient = ctx.store.get(tenant, kPatients, textField(order, "patientId")))
        order["patient"] = presentPatient(*patient);
    if (auto doctor = ctx.store.get(tenant, kDoctors, textField(order, "orderingDoctorId")))
        order["orderingDoctor"] = *doctor;
    for (json& result : order["results"])
        if (auto test = ctx.store.get(tenant, kLabTests, textField(result, "labTestMasterId")))
            result["labTestMaster"] = *test;
    return order;
}

// The order holding the result, and the result's place in it.
std::optional<std::pair<json, size_t>> orderOfResult(ServerContext& ctx, const QString& tenant, const QString& resultId)
{
    // Results have no table of their own, so this walks the tenant's orders until one holds the
    // id; the work grows with the number of orders. The caller gets the whole order along with the
    // index, because the order is what has to be written back.
    for (json& order : all(ctx, tenant, kLabOrders)) {
        const json& results = order["results"];
        for (size_t i = 0; i < results.size(); ++i)
            if (textField(results[i], "id") == resultId)
                return std::pair{std::move(order), i};
    }
    return std::nullopt;
}

// Creates the order: the patient and every test must exist; a walk-in order has the all-zero encounter.
Response createOrder(ServerContext& ctx, const QString& tenant, const json& body)
{
    // The encounter and doctor ids are checked for being text only; unlike the patient, they are
    // not looked up here.
    if (!isText(body, "patientId") || !isText(body, "encounterId") || !isText(body, "orderingDoctorId"))
        return Response::error(400, QStringLiteral("patientId, encounterId and orderingDoctorId are required"));
    if (!ctx.store.get(tenant, kPatients, textField(body, "patientId")))
        return Response::error(400, QStringLiteral("Patient not found"));
    // A missing list becomes an empty one, so it is refused by the same check as an empty or a
    // non-list value.
    const json ids = body.value("testMasterIds", json::array());
    if (!ids.is_array() || ids.empty())
        return Response::error(400, QStringLiteral("Select at least one test"));
    json results = json::array();
    // Every test is looked up before anything is stored, so one unknown id refuses the whole order
    // with nothing written. A test listed twice gets two results, each with its own id.
    for (const json& id : ids) {
        const QString testId = id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString();
        if (!ctx.store.get(tenant, kLabTests, testId))
            return Response::error(400, QStringLiteral("Lab test %1 not found").arg(testId));
        // The id made here is the one the result routes look for. verifiedBy starts as null, and a
        // text in its place is what marks a result as verified later on.
        results.push_back(json{{"id", toStd(DocumentStore::newId())}, {"labTestMasterId", toStd(testId)},
                               {"resultValue", ""}, {"isAbnormal", false}, {"verifiedBy", nullptr}, {"verifiedAt", nullptr}});
    }
    json order{{"patientId", body["patientId"]},           {"encounterId", body["encounterId"]},
               {"orderingDoctorId", body["orderingDoctorId"]}, {"orderedAt", toStd(nowText())},
               {"status", "Pending"},                       {"results", std::move(results)}};
    // Stored twice on purpose: the order's id is read from the stored document, so labOrderId can
    // only be set in the results after the insert, and the put then saves it.
    json stored = ctx.store.insert(tenant, kLabOrders, std::move(order));
    for (json& r : stored["results"])
        r["labOrderId"] = stored["id"];
    stored = ctx.store.put(tenant, kLabOrders, textField(stored, "id"), stored);
    return Response::ofJson(presentOrder(ctx, tenant, std::move(stored)), 201);
}

// Builds a flat, reduced view for printing rather than the nested one of presentOrder: four
// patient members, the doctor's name and one row per result. The abnormal flag is worked out
// afresh from the test's present normalRange, so it can differ from the stored isAbnormal if the
// range was edited since. A result whose test is gone keeps its row, with empty name, unit and
// range, and is not flagged.
Response report(ServerContext& ctx, const QString& tenant, const json& order)
{
    json patient = json::object();
    if (auto p = ctx.store.get(tenant, kPatients, textField(order, "patientId"))) {
        const json shown = presentPatient(*p);
        // Only members that the presented patient has are copied; the others are left out rather
        // than sent as null.
        for (const char* key : {"fullName", "mrn", "gender", "dateOfBirth"})
            if (shown.contains(key))
                patient[key] = shown[key];
    }
    json doctor = json::object();
    if (auto d = ctx.store.get(tenant, kDoctors, textField(order, "orderingDoctorId")))
        doctor["fullName"] = textOf(*d, "fullName");
    json results = json::array();
    for (const json& r : order["results"]) {
        const auto test = ctx.store.get(tenant, kLabTests, textField(r, "labTestMasterId"));
        const QString range = test ? textField(*test, "normalRange") : QString();
        results.push_back(json{{"testName", test ? textOf(*test, "testName") : ""},
                               {"resultValue", textOf(r, "resultValue")},
                               {"unit", test ? textOf(*test, "unit") : ""},
                               {"normalRange", toStd(range)},
                               {"isAbnormal", outsideRange(textField(r, "resultValue"), range)},
                               {"verifiedBy", r.value("verifiedBy", json())},
                               {"verifiedAt", r.value("verifiedAt", json())}});
    }
    return Response::ofJson(json{{"id", order["id"]},
                                 {"orderedAt", textOf(order, "orderedAt")},
                                 {"sampleType", order.value("sampleType", json())},
                                 {"status", textOf(order, "status")},
                                 {"patient", std::move(patient)},
                                 {"doctor", std::move(doctor)},
                                 {"results", std::move(results)}});
}

void registerLabOrderRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/hms/lab/orders"), Access::Tenant, BodyRule::record(kLabOrderMembers),
                    [&ctx](Request& request) {
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        const QString tenant = request.tenantId();
        // createOrder reads the patient and tests and then writes the order twice, so it runs as
        // one transaction; its error answers all come before the first write.
        return ctx.store.transaction([&] { return createOrder(ctx, tenant, *body); });
    });
    ctx.router.get(QStringLiteral("/api/hms/lab/orders/pending"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        json out = json::array();
        for (json& order : all(ctx, tenant, kLabOrders))
            if (textField(order, "status") != QLatin1String("Completed"))
                out.push_back(presentOrder(ctx, tenant, std::move(order)));
        return Response::ofJson(out);
    });
    ctx.router.get(QStringLiteral("/api/hms/lab/orders/patient/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        json out = json::array();
        for (json& order : matching(ctx, tenant, kLabOrders, "patientId", request.param(QStringLiteral("id"))))
            out.push_back(presentOrder(ctx, tenant, std::move(order)));
        return Response::ofJson(out);
    });
    ctx.router.get(QStringLiteral("/api/hms/lab/orders/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        auto order = ctx.store.get(tenant, kLabOrders, request.param(QStringLiteral("id")));
        if (!order)
            return Response::error(404, QStringLiteral("Lab order not found"));
        return Response::ofJson(presentOrder(ctx, tenant, std::move(*order)));
    });
    ctx.router.get(QStringLiteral("/api/hms/lab/orders/{id}/report"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        auto order = ctx.store.get(tenant, kLabOrders, request.param(QStringLiteral("id")));
        if (!order)
            return Response::error(404, QStringLiteral("Lab order not found"));
        return report(ctx, tenant, *order);
    });

    // The specimen is collected once, while the order is "Pending".
    ctx.router.put(QStringLiteral("/api/hms/lab/orders/{id}/collect-sample"), Access::Tenant, BodyRule::record(kSampleCollectionMembers),
                   [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const auto body = request.jsonObject();
        if (!body || !isText(*body, "sampleCollectedAt") || !isText(*body, "sampleCollectedBy") || !isText(*body, "sampleType"))
            return Response::error(400, QStringLiteral("sampleCollectedAt, sampleCollectedBy and sampleType are required"));
        // The order is read inside the transaction so that the "Pending" check and the write that
        // ends that status belong together. Of two requests for one order, the later one then
        // finds "SampleCollected" and gets the 409.
        return ctx.store.transaction([&] {
            auto order = ctx.store.get(tenant, kLabOrders, request.param(QStringLiteral("id")));
            if (!order)
                return Response::error(404, QStringLiteral("Lab order not found"));
            if (textField(*order, "status") != QLatin1String("Pending"))
                return Response::error(409, QStringLiteral("The specimen of this order was already collected"));
            // The three members were checked as texts above and are stored just as sent; the
            // collection time is not parsed.
            for (const char* key : {"sampleCollectedAt", "sampleCollectedBy", "sampleType"})
                (*order)[key] = (*body)[key];
            (*order)["status"] = "SampleCollected";
            return Response::ofJson(ctx.store.put(tenant, kLabOrders, textField(*order, "id"), *order));
        });
    });

    // A value of a result not yet verified; an order with its specimen moves to "Processing". A test whose
    // reference range is numeric takes a number (perhaps after "<" or ">"), as the client's entry checks.
    ctx.router.put(QStringLiteral("/api/hms/lab/results/{id}"), Access::Tenant, BodyRule::record(kLabResultMembers),
                   [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const auto body = request.jsonObject();
        // Trimming serves the check only: "   " is refused, while " 92 " is accepted and stored
        // with its spaces.
        if (!body || !isText(*body, "resultValue") || textField(*body, "resultValue").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("resultValue is required"));
        return ctx.store.transaction([&] {
            auto found = orderOfResult(ctx, tenant, request.param(QStringLiteral("id")));
            if (!found)
                return Response::error(404, QStringLiteral("Lab result not found"));
            // Both names refer into found, and result refers into order, so editing result changes
            // the order that is put back below. found must stay alive until the answer is made.
            auto& [order, at] = *found;
            json& result = order["results"][at];
            // An unverified result holds null here, so testing for the member alone would refuse
            // every result.
            if (result.contains("verifiedBy") && result["verifiedBy"].is_string())
                return Response::error(409, QStringLiteral("A verified result cannot be changed"));
            const auto test = ctx.store.get(tenant, kLabTests, textField(result, "labTestMasterId"));
            const QString value = textField(*body, "resultValue");
            // For a test with the range "70-100" and the unit "mg/dL", the value "high" is refused
            // with "reference 70-100 mg/dL" in the message. A test with a range in words takes any
            // text that is not blank, and so does a result whose test no longer exists.
            if (test && isNumericRange(textField(*test, "normalRange")) && !isNumericResult(value)) {
                QString range = textField(*test, "normalRange").trimmed();
                if (const QString unit = textField(*test, "unit").trimmed(); !unit.isEmpty())
                    range += QLatin1Char(' ') + unit;
                return Response::error(400, QStringLiteral("%1 takes a number (reference %2), not \"%3\".")
                                                .arg(textField(*test, "testName"), range, value.trimmed()));
            }
            result["resultValue"] = (*body)["resultValue"];
            result["completedAt"] = toStd(nowText());
            // The flag is set again with every entry, so correcting 128 to 92 against "70-100"
            // clears it. Without the test there is no range to compare with, and the flag stays as
            // it was.
            if (test)
                result["isAbnormal"] = outsideRange(value, textField(*test, "normalRange"));
            // Only the first value after collection moves the order on; later values find
            // "Processing" and leave it.
            if (textField(order, "status") == QLatin1String("SampleCollected"))
                order["status"] = "Processing";
            ctx.store.put(tenant, kLabOrders, textField(order, "id"), order);
            return Response::ofJson(result);
        });
    });

    // Verification of a result that has a value, by the name sent; the order is "Verified" once all are.
    ctx.router.put(QStringLiteral("/api/hms/lab/results/{id}/verify"), Access::Tenant, BodyRule::record(kLabVerificationMembers),
                   [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const auto body = request.jsonObject();
        if (!body || !isText(*body, "verifiedBy") || textField(*body, "verifiedBy").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("verifiedBy is required"));
        return ctx.store.transaction([&] {
            auto found = orderOfResult(ctx, tenant, request.param(QStringLiteral("id")));
            if (!found)
                return Response::error(404, QStringLiteral("Lab result not found"));
            auto& [order, at] = *found;
            json& result = order["results"][at];
            // A result starts with an empty value, so this keeps an order from becoming "Verified"
            // while some of its tests were never filled in.
            if (textField(result, "resultValue").trimmed().isEmpty())
                return Response::error(409, QStringLiteral("Enter a result before verifying it"));
            result["verifiedBy"] = (*body)["verifiedBy"];
            result["verifiedAt"] = toStd(nowText());
            // The loop sees the name set just above, since result is part of this order. With two
            // results, verifying the first leaves the status alone and verifying the second makes
            // it "Verified". By then every result is locked against new values.
            bool allVerified = true;
            for (const json& r : order["results"])
                allVerified = allVerified && r.contains("verifiedBy") && r["verifiedBy"].is_string();
            if (allVerified)
                order["status"] = "Verified";
            ctx.store.put(tenant, kLabOrders, textField(order, "id"), order);
            return Response::ofJson(result);
        });
    });
}

// Orders of the demo hospital in each stage: pending, collected, processing with a value, verified.
void seedLabDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("carewell");
    // Existing orders mean the work is done. Without patients there is nobody to order for, so the
    // hospital's patients and its lab tests must be seeded before this runs.
    if (ctx.store.list(tenant, kLabOrders).total > 0 || ctx.store.list(tenant, kPatients).total == 0)
        return;
    const std::vector<json> tests = all(ctx, tenant, kLabTests);
    // Test ids are not fixed in advance, so the samples name tests by code and the id is looked up
    // in the list read above; a code without a test gives an empty id.
    const auto testId = [&](const char* code) -> std::string {
        for (const json& t : tests)
            if (textOf(t, "testCode") == code)
                return textOf(t, "id");
        return {};
    };
    // Gives a UTC time so many minutes before now, which keeps the samples recent whenever they
    // are seeded.
    const auto moment = [](int minutesAgo) {
        return toStd(serverNowUtc().addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs));
    };
    // values runs parallel to codes but may be shorter, and the missing places count as not
    // entered. The verified flag covers all results of the order, so it has to agree with the
    // status.
    struct Demo {
        const char* patient;
        const char* doctor;
        std::vector<const char*> codes;
        const char* status;
        std::vector<const char*> values;
        bool verified;
    };
    const Demo demos[] = {
        {"pat-4", "doc-1", {"HEM-01", "BIO-01"}, "Pending", {}, false},
        {"pat-2", "doc-2", {"BIO-02"}, "SampleCollected", {}, false},
        {"pat-3", "doc-1", {"BIO-01", "END-01"}, "Processing", {"128", ""}, false},
        {"pat-5", "doc-3", {"PAT-01", "BIO-01"}, "Verified", {"Normal", "92"}, true},
    };
    ctx.store.transaction([&] {
        // Minutes since the order was placed. It drops by 25 per sample, giving 120, 95, 70 and
        // 45, so the order furthest along is also the youngest.
        int age = 120;
        for (const Demo& d : demos) {
            json results = json::array();
            for (size_t i = 0; i < d.codes.size(); ++i) {
                const char* value = i < d.values.size() ? d.values[i] : "";
                // Only "BIO-01" is judged, against a range written out here: 128 is abnormal, 92
                // is not, and an empty value is no number and so is not flagged. The other sample
                // values would need a range of their own.
                const bool abnormal = std::string(d.codes[i]) == "BIO-01" && outsideRange(QString::fromLatin1(value), QStringLiteral("70-100"));
                results.push_back(json{{"id", toStd(DocumentStore::newId())}, {"labTestMasterId", testId(d.codes[i])},
                                       {"resultValue", value}, {"isAbnormal", abnormal},
                                       {"verifiedBy", d.verified ? json("Dr. Meera Iyer") : json()},
                                       {"verifiedAt", d.verified ? json(moment(10)) : json()}});
            }
            json order{{"patientId", d.patient}, {"encounterId", kNoEncounter}, {"orderingDoctorId", d.doctor},
                       {"orderedAt", moment(age)}, {"status", d.status}, {"results", std::move(results)}};
            // Orders past "Pending" carry the three members that the collect-sample route would
            // have set, since the seeding writes the status directly and does not go through that
            // route.
            if (std::string(d.status) != "Pending") {
                // Twenty minutes after the order: one placed 45 minutes ago was collected 25
                // minutes ago, still ahead of its verification 10 minutes ago. A smaller age could
                // break that sequence.
                order["sampleCollectedAt"] = toStd(serverNowUtc().addSecs(-60 * (age - 20)).toString(Qt::ISODateWithMs));
                order["sampleCollectedBy"] = "Ravi Kumar";
                order["sampleType"] = "Blood (EDTA / Serum)";
            }
            // Lowered only after both times of this order were taken from it; moving it up would
            // shift them.
            age -= 25;
            // The same two steps as in createOrder: insert to get the order's id, then put the
            // results back with their labOrderId.
            json stored = ctx.store.insert(tenant, kLabOrders, std::move(order));
            for (json& r : stored["results"])
                r["labOrderId"] = stored["id"];
            ctx.store.put(tenant, kLabOrders, textField(stored, "id"), stored);
        }
        return 0;
    });
}

} // namespace

// Hands over both entry points of this family: the routes and the demo orders.
KELVORA_ROUTE_FAMILY(hms_lab, registerLabOrderRoutes, seedLabDemo)

} // namespace kelvora::server
