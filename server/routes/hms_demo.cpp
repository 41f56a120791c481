// Demo data of the hospital "carewell": patients with record numbers, the day's appointments with
// tokens, lab tests and panels, wards with beds and two insurers. Only added when the hospital has no patients yet.
// The roster, the departments and the tariff are hms_admin.cpp's; the month of stays hms_reports.cpp's.

#include "core/server_clock.h"
#include "core/tenant_clock.h"
#include "routes/hms_shared.h"

#include "core/server_context.h"

#include <QDateTime>

namespace kelvora::server::hms {

namespace {

// Fills one fixed tenant with linked sample records, so that the hospital screens have something
// to show. It writes patients first, then appointments with the encounters that follow from them,
// the lab and ward samples, insurers, and last invoices with their payments. Records refer to each
// other by id: patients carry fixed ids that later tables repeat, while encounters and payments
// take the id of the document just stored. Times come from todayAt, so the appointments fall on
// the day of seeding.
const QString kTenant = QStringLiteral("carewell");

// Takes a wall-clock time of the hospital's own zone and gives it as UTC text with milliseconds.
// In a zone at UTC+5:30, todayAt(9, 30) ends in "T04:00:00.000Z".
std::string todayAt(int hour, int minute)
{
    return toStd(QDateTime(serverToday(), QTime(hour, minute), tenantZone()).toUTC().toString(Qt::ISODateWithMs));
}

} // namespace

void seedHmsDemo(ServerContext& ctx)
{
    // Patients alone decide whether the data is there: one patient, even one entered by hand,
    // stops the whole seeding.
    if (ctx.store.list(kTenant, kPatients).total > 0)
        return;
    // All inserts share one transaction because of the check above: if patients were kept without
    // the rest, the next run would stop there and the rest would stay missing.
    ctx.store.transaction([&] {
        struct Patient {
            const char* id;
            const char* first;
            const char* last;
            const char* dob;
            const char* gender;
            const char* blood;
            const char* phone;
        };
        const Patient patients[] = {
            {"pat-1", "Ramesh", "Kumar", "1968-04-12", "Male", "B+", "9845012345"},
            {"pat-2", "Lakshmi", "Menon", "1985-09-30", "Female", "O+", "9845023456"},
            {"pat-3", "Farhan", "Qureshi", "1992-01-17", "Male", "A-", "9845034567"},
            {"pat-4", "Sunita", "Devi", "1959-12-05", "Female", "AB+", "9845045678"},
            {"pat-5", "Aarav", "Patel", "2016-06-21", "Male", "O-", "9845056789"},
            {"pat-6", "Kavya", "Reddy", "2001-03-07", "Female", "B-", "9845067890"},
        };
        // Counts from 1 and becomes the last part of the record number, padded to six digits: the
        // third patient seeded in 2030 gets "CW-2030-000003".
        int n = 0;
        for (const Patient& p : patients) {
            ++n;
            ctx.store.insert(kTenant, kPatients,
                             json{{"id", p.id}, {"mrn", toStd(QStringLiteral("CW-%1-%2").arg(serverToday().year()).arg(n, 6, 10, QLatin1Char('0')))},
                                  {"firstName", p.first}, {"lastName", p.last},
                                  {"fullName", std::string(p.first) + " " + p.last},
                                  {"dateOfBirth", std::string(p.dob) + "T00:00:00.000Z"}, {"gender", p.gender},
                                  {"bloodGroup", p.blood}, {"phoneNumber", p.phone},
                                  {"emergencyContactName", "Family"}, {"createdAt", toStd(nowText())}});
        }
        ctx.store.insert(kTenant, kAllergies,
                         json{{"patientId", "pat-1"}, {"allergyType", "Drug"}, {"allergenName", "Penicillin"},
                              {"severity", "Severe"}, {"reactionDescription", "Rash and swelling"}, {"isActive", true}});

        const json appointments = json::array({
            json{{"patientId", "pat-1"}, {"doctorId", "doc-1"}, {"scheduledTime", todayAt(9, 30)}, {"tokenNumber", 1},
                 {"status", "Completed"}, {"reasonForVisit", "Follow-up for blood pressure"}},
            json{{"patientId", "pat-2"}, {"doctorId", "doc-2"}, {"scheduledTime", todayAt(10, 0)}, {"tokenNumber", 2},
                 {"status", "InConsultation"}, {"reasonForVisit", "Chest discomfort"}},
            json{{"patientId", "pat-3"}, {"doctorId", "doc-1"}, {"scheduledTime", todayAt(10, 30)}, {"tokenNumber", 3},
                 {"status", "CheckedIn"}, {"reasonForVisit", "Fever for three days"}},
            json{{"patientId", "pat-5"}, {"doctorId", "doc-3"}, {"scheduledTime", todayAt(11, 0)}, {"tokenNumber", 4},
                 {"status", "Scheduled"}},
        });
        // Each appointment is copied, since the array is const and createdAt is still to be added.
        for (json a : appointments) {
            a["createdAt"] = toStd(nowText());
            // The appointments name no id of their own, so the stored document is kept for the id
            // that the encounter refers to.
            const json stored = ctx.store.insert(kTenant, kAppointments, a);
            // A visit that has begun needs an encounter: "Completed" gives a "Closed" one and
            // "InConsultation" an "Active" one. "CheckedIn" and "Scheduled" give none, so four
            // appointments make two encounters.
            if (a["status"] == "InConsultation" || a["status"] == "Completed")
                ctx.store.insert(kTenant, kEncounters,
                                 json{{"patientId", a["patientId"]}, {"appointmentId", stored["id"]},
                                      {"doctorId", a["doctorId"]}, {"encounterType", "OPD"},
                                      {"startTime", a["scheduledTime"]},
                                      {"status", a["status"] == "Completed" ? "Closed" : "Active"}});
        }

        seedLabCatalogueDemo(ctx, kTenant);
        seedWardDemo(ctx, kTenant);

        ctx.store.insert(kTenant, kInsuranceCompanies,
                         json{{"name", "Suraksha Mutual Health"}, {"code", "SSH"}, {"tpaName", "MedAssist TPA"},
                              {"tpaCode", "MA-01"}, {"phone", "18004251234"}, {"isActive", true}});
        ctx.store.insert(kTenant, kInsuranceCompanies,
                         json{{"name", "Bharat Care Insurance"}, {"code", "BCI"}, {"isActive", true}});

        // An invoice in each status, and a day of payments for the paid ones.
        struct Invoice {
            const char* number;
            const char* patientId;
            double total;
            double coPay;
            const char* status;
        };
        // The patient ids must be among those seeded above. coPay is the patient's share and the
        // remainder becomes the insurance claim: 12000 with a co-pay of 2400 claims 9600.
        const Invoice invoices[] = {
            {"HINV-000001", "pat-1", 1500.0, 1500.0, "Paid"},
            {"HINV-000002", "pat-2", 12000.0, 2400.0, "Finalized"},
            {"HINV-000003", "pat-3", 800.0, 800.0, "Draft"},
            {"HINV-000004", "pat-4", 650.0, 650.0, "Cancelled"},
            {"HINV-000005", "pat-6", 1200.0, 0.0, "Paid"},
            {"HINV-000006", "pat-2", 300.0, 300.0, "Paid"},
        };
        // One mode for each "Paid" invoice, indexed by paid - 1. There are three of both, so
        // another paid invoice needs another entry here.
        const char* modes[] = {"Cash", "UPI", "Card"};
        int paid = 0;
        for (const Invoice& i : invoices) {
            const json stored = ctx.store.insert(
                kTenant, kInvoices,
                json{{"patientId", i.patientId}, {"encounterId", ""}, {"invoiceNumber", i.number}, {"totalAmount", i.total},
                     {"patientCoPay", i.coPay}, {"insuranceClaimAmount", i.total - i.coPay}, {"status", i.status},
                     {"createdAt", todayAt(8, 15)}, {"lines", json::array()}});
            if (std::string(i.status) != "Paid")
                continue;
            ++paid;
            // The payment is the co-pay, or the full total when the co-pay is 0, so the three
            // amounts are 1500, 1200 and 300. The counter also spaces them ten minutes apart, at
            // 9:10, 9:20 and 9:30, and ends the receipt number; both forms suit single-digit
            // counts, and the minutes stay below 60 only up to five payments.
            ctx.store.insert(kTenant, kPayments,
                             json{{"patientInvoiceId", stored["id"]}, {"patientId", i.patientId}, {"amount", i.coPay > 0 ? i.coPay : i.total},
                                  {"paymentMode", modes[paid - 1]}, {"transactionReference", nullptr},
                                  {"receiptNumber", "RCPT-00000" + std::to_string(paid)}, {"paidAt", todayAt(9, paid * 10)}});
        }
        return 0;
    });
}

} // namespace kelvora::server::hms
