#pragma once

// What the hospital's route files share: the names of their collections and a few helpers.

#include "core/collection_routes.h"
#include "core/document_store.h"
#include "core/http.h"

#include <QString>

#include <vector>

namespace kelvora::server {

struct ServerContext;

namespace hms {

inline const QString kPatients = QStringLiteral("hms_patients");
inline const QString kAllergies = QStringLiteral("hms_allergies");
inline const QString kDoctors = QStringLiteral("hms_doctors");
inline const QString kAppointments = QStringLiteral("hms_appointments");
inline const QString kEncounters = QStringLiteral("hms_encounters");
inline const QString kNotes = QStringLiteral("hms_notes");
inline const QString kVitals = QStringLiteral("hms_vitals");
inline const QString kInvoices = QStringLiteral("hms_invoices");
inline const QString kPayments = QStringLiteral("hms_payments");
inline const QString kServiceCharges = QStringLiteral("hms_service_charges");
inline const QString kLabTests = QStringLiteral("hms_lab_tests");
inline const QString kWards = QStringLiteral("hms_wards");
inline const QString kDepartments = QStringLiteral("hms_departments");
inline const QString kInsuranceCompanies = QStringLiteral("hms_insurance_companies");
inline const QString kLabOrders = QStringLiteral("hms_lab_orders");
inline const QString kPrescriptions = QStringLiteral("hms_prescriptions");
inline const QString kSurgeries = QStringLiteral("hms_surgeries");

// A collection answered as a bare list, all of it in one page, a creation answered 201.
CollectionOptions plainCollection(const QString& collection);

// The moment as the hospital's documents keep it: UTC, milliseconds, "Z".
QString nowText();
// Every document of a collection of the tenant, in the order they were made.
std::vector<json> all(ServerContext& ctx, const QString& tenant, const QString& collection);
// Those whose `field` is `value`.
std::vector<json> matching(ServerContext& ctx, const QString& tenant, const QString& collection, const char* field,
                           const QString& value);
// The next free number of a series: prefix and a zero-padded count ("CW-2026-000007").
QString nextNumber(ServerContext& ctx, const QString& tenant, const QString& collection, const char* field,
                   const QString& prefix, int digits);

// A patient with the `fullName` the client reads (first and last name when none is stored).
json presentPatient(json doc);

void registerBillingRoutes(ServerContext& ctx);
void seedHmsDemo(ServerContext& ctx);
// Parts of the hospital demo kept beside their routes: 30 tests in 8 categories and 3 panels; 4 wards of
// free beds, one being cleaned (the stays put patients into some).
void seedLabCatalogueDemo(ServerContext& ctx, const QString& tenant);
void seedWardDemo(ServerContext& ctx, const QString& tenant);
// The admission's bed (its currentBedId) as occupied by its patient under its doctor.
void occupyBed(ServerContext& ctx, const QString& tenant, const json& admission);

} // namespace hms
} // namespace kelvora::server
