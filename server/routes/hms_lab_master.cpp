// The laboratory's panels below /api/hms/lab/panels: bundles of tests sold at one package price. A panel
// keeps the ids of its tests (`testIds`) and is answered with those tests as they stand now (`tests`),
// leaving out tests that have since been deactivated. Also the demo catalogue of tests and panels.

#include "records/hospital_desk_records.h"
#include "routes/hms_shared.h"

#include "core/collection_routes.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

namespace kelvora::server {

namespace {

using namespace hms;

// Both the routes and the demo seeding write panels to this collection, and kLabTests holds the
// tests they refer to. A request to store a panel is checked by checkPanel, which keeps `testIds`
// and drops `tests`; an answer goes through the `present` callback, which looks the ids up again.
const QString kPanels = QStringLiteral("hms_lab_panels");

// Gives an error response to refuse the panel, or nullopt to let it through, possibly changed:
// `doc` is edited in place. `existing` is null for a new panel, and that decides whether a default
// for `testIds` is filled in.
std::optional<Response> checkPanel(Request&, json& doc, const json* existing)
{
    const json& merged = doc;
    if (textField(merged, "panelName").trimmed().isEmpty() || textField(merged, "panelCode").trimmed().isEmpty())
        return Response::error(400, QStringLiteral("A panel name and code are required"));
    // The `contains` test must come first, because operator[] on a const json object needs the key
    // to be there. A price may be left out, but an explicit null is not a number and is refused.
    if (merged.contains("price") && !merged["price"].is_number())
        return Response::error(400, QStringLiteral("The price must be a number"));
    // The type was settled by the check above, so get<double>() cannot throw here. Zero passes.
    if (merged.contains("price") && merged["price"].get<double>() < 0)
        return Response::error(400, QStringLiteral("The price cannot be negative"));
    // The two branches differ in kind, so the result is a temporary copy whose life the const
    // reference extends. A missing list counts as an empty one and passes the checks below.
    const json& ids = merged.contains("testIds") ? merged["testIds"] : json::array();
    if (!ids.is_array())
        return Response::error(400, QStringLiteral("testIds must be a list"));
    // The ids are checked for type, not looked up, so an unknown id is accepted here and simply
    // finds no test when the panel is answered.
    for (const json& id : ids)
        if (!id.is_string())
            return Response::error(400, QStringLiteral("testIds must be a list of texts"));
    // A new panel gets an explicit empty list. When `existing` is set, an absent `testIds` is left
    // absent.
    if (!existing && !doc.contains("testIds"))
        doc["testIds"] = json::array();
    doc.erase("tests"); // answered from testIds, never stored
    return std::nullopt;
}

void registerLabMasterRoutes(ServerContext& ctx)
{
    CollectionOptions panels = plainCollection(kPanels);
    panels.members = kLabPanelMembers;
    panels.validate = checkPanel;
    // Works on a copy, so the added `tests` stay out of the stored panel. The callback keeps a
    // reference to `ctx`, which must therefore outlive the routes.
    panels.present = [&ctx](const Request& request, const json& doc) {
        json out = doc;
        json tests = json::array();
        // Tests come out in the order of `testIds`, and an id listed twice gives its test twice.
        // With three ids of which one is deactivated, the answer has three `testIds` but two
        // `tests`.
        for (const json& id : doc.value("testIds", json::array()))
            if (id.is_string())
                if (auto test = ctx.store.get(request.tenantId(), kLabTests, QString::fromStdString(id.get<std::string>()));
                    test && flagOf(*test, "isActive", true))
                    tests.push_back(*test); // a deactivated test leaves the panels it was in
        out["tests"] = std::move(tests);
        return out;
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/hms/lab/panels"), panels);
}

} // namespace

namespace hms {

// Inserts 30 tests and three panels for the tenant without looking for earlier ones, so the caller
// must decide when it is due. Tests go in first, since a panel needs the ids they receive from the
// store.
void seedLabCatalogueDemo(ServerContext& ctx, const QString& tenant)
{
    struct Test {
        const char* code;
        const char* name;
        const char* category;
        double price;
        // Free text rather than two bounds, as entries such as "70-100", "< 140" and "< 1:80"
        // show. Empty when the test has no single range.
        const char* range;
        const char* unit;
    };
    const Test tests[] = {
        {"HEM-01", "Complete Blood Count", "Hematology", 350.0, "", ""},
        {"BIO-01", "Blood Sugar (Fasting)", "Biochemistry", 120.0, "70-100", "mg/dL"},
        {"BIO-02", "Lipid Profile", "Biochemistry", 900.0, "", ""},
        {"END-01", "Thyroid Profile (T3, T4, TSH)", "Endocrinology", 650.0, "", ""},
        {"PAT-01", "Urine Routine", "Clinical Pathology", 150.0, "", ""},
        {"HEM-02", "Haemoglobin", "Hematology", 100.0, "13.5 - 17.5", "g/dL"},
        {"HEM-03", "ESR", "Hematology", 120.0, "0 - 20", "mm/hr"},
        {"HEM-04", "Platelet Count", "Hematology", 180.0, "150 - 450", "x10^3/uL"},
        {"HEM-05", "Prothrombin Time (PT/INR)", "Hematology", 450.0, "11 - 13.5", "sec"},
        {"BIO-03", "Blood Sugar (Post Prandial)", "Biochemistry", 120.0, "< 140", "mg/dL"},
        {"BIO-04", "HbA1c", "Biochemistry", 550.0, "4.0 - 5.6", "%"},
        {"BIO-05", "Serum Creatinine", "Biochemistry", 220.0, "0.7 - 1.3", "mg/dL"},
        {"BIO-06", "Blood Urea", "Biochemistry", 200.0, "15 - 40", "mg/dL"},
        {"BIO-07", "SGOT (AST)", "Biochemistry", 249.6, "5 - 40", "U/L"},
        {"BIO-08", "SGPT (ALT)", "Biochemistry", 250.0, "7 - 56", "U/L"},
        {"BIO-09", "Serum Bilirubin (Total)", "Biochemistry", 200.0, "0.1 - 1.2", "mg/dL"},
        {"BIO-10", "Serum Electrolytes", "Biochemistry", 600.0, "", ""},
        {"END-02", "TSH", "Endocrinology", 300.0, "0.4 - 4.0", "mIU/L"},
        {"END-03", "Vitamin D (25-OH)", "Endocrinology", 1400.0, "30 - 100", "ng/mL"},
        {"END-04", "Serum Insulin (Fasting)", "Endocrinology", 800.0, "2 - 25", "uIU/mL"},
        {"MIC-01", "Urine Culture & Sensitivity", "Microbiology", 700.0, "", ""},
        {"MIC-02", "Blood Culture", "Microbiology", 1100.0, "", ""},
        {"MIC-03", "Sputum AFB Stain", "Microbiology", 300.0, "", ""},
        {"SER-01", "Widal Test", "Serology", 250.0, "< 1:80", "titre"},
        {"SER-02", "Dengue NS1 Antigen", "Serology", 600.0, "", ""},
        {"SER-03", "HBsAg", "Serology", 400.0, "", ""},
        {"IMM-01", "C-Reactive Protein (CRP)", "Immunology", 450.0, "< 6", "mg/L"},
        {"IMM-02", "Rheumatoid Factor", "Immunology", 400.0, "< 14", "IU/mL"},
        {"HIS-01", "Biopsy (Small Specimen)", "Histopathology", 1500.0, "", ""},
        {"PAT-02", "Stool Routine", "Clinical Pathology", 150.0, "", ""},
    };
    // Leads from a test's code to the id the store gave it, so the panels below can be written
    // with readable codes.
    QHash<QString, std::string> idOf;
    for (const Test& t : tests) {
        const json stored = ctx.store.insert(tenant, kLabTests,
                                             json{{"testCode", t.code}, {"testName", t.name}, {"category", t.category},
                                                  {"price", t.price}, {"normalRange", t.range}, {"unit", t.unit},
                                                  {"isActive", true}});
        idOf.insert(QString::fromLatin1(t.code), textOf(stored, "id"));
    }
    struct Panel {
        const char* code;
        const char* name;
        // The package price is set by hand and not summed from the tests: the three tests of
        // LFT-01 cost 249.6 + 250 + 200 = 699.6 singly, the panel 650.
        double price;
        std::vector<const char*> tests;
    };
    const Panel panels[] = {
        {"LFT-01", "Liver Function Test Profile (LFT)", 650.0, {"BIO-07", "BIO-08", "BIO-09"}},
        {"KFT-01", "Kidney Function Profile", 550.0, {"BIO-05", "BIO-06", "BIO-10"}},
        {"MHC-01", "Master Health Checkup", 2600.0, {"HEM-01", "BIO-01", "BIO-02", "END-01", "PAT-01"}},
    };
    for (const Panel& p : panels) {
        json ids = json::array();
        for (const char* code : p.tests)
            ids.push_back(idOf.value(QString::fromLatin1(code)));
        ctx.store.insert(tenant, kPanels,
                         json{{"panelCode", p.code}, {"panelName", p.name}, {"price", p.price}, {"testIds", ids},
                              {"isActive", true}});
    }
}

} // namespace hms

// No seeding function is registered with this family; the catalogue is filled by whoever calls
// seedLabCatalogueDemo.
KELVORA_ROUTE_FAMILY(hms_lab_master, registerLabMasterRoutes, nullptr)

} // namespace kelvora::server
