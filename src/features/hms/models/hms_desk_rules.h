#pragma once

// The rules of the hospital's lists and insurance desk that hold apart from any screen: patient search
// filters, payment totals, how amounts and moments are written, the amounts the insurance dialogs take
// and the claim export for a TPA.

#include "features/hms/models/hms_billing_models.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora::hms {

// "₹" and two decimals without grouping (1500 -> "₹1500.00"), as the hospital's lists write money.
QString listRupees(double amount);
// A moment on the local clock: "2024-03-05" and "2024-03-05 14:07:09".
QString localDay(const QDateTime& moment);
QString localSeconds(const QDateTime& moment);
// A date of birth as the day it was read as ("1985-03-02"), whatever the clock's zone.
QString birthDay(const QDateTime& dateOfBirth);

// Statuses compare without regard to case ("pending" is "Pending").
bool sameStatus(const QString& a, const QString& b);

// Patient search.
inline const QString filterAll = QStringLiteral("All");
inline const QString filterToday = QStringLiteral("Today");
inline const QString filterThisWeek = QStringLiteral("This Week");
// "Today": registered on the local date of now. "This Week": fewer than 8 whole days before now, or
// later than now. Anything else: every patient.
bool registeredWithin(const QDateTime& createdAt, const QString& filter, const QDateTime& now);
// The search fields of a patient, lower-cased once.
struct PatientSearchKey {
    QString firstName;
    QString lastName;
    QString mrn;
    std::optional<QString> phone;
    QDateTime createdAt;

    static PatientSearchKey of(const HmsPatientDto& patient);
};
// `lowerQuery` is the typed text lower-cased, not trimmed; empty matches every patient.
bool matchesQuery(const PatientSearchKey& key, const QString& lowerQuery);

// Payment history: everything, "Cash" exactly, and every other mode.
struct PaymentTotals {
    double collected = 0;
    double cash = 0;
    double other = 0;
};
PaymentTotals paymentTotals(const std::vector<HmsPaymentDto>& payments);

// Insurance desk.
// A typed amount: the trimmed text as a decimal number; none when it does not read.
std::optional<double> typedAmount(const QString& text);
// An amount written to the nearest whole rupee with no decimals (15000.6 -> "15001").
QString wholeAmount(double amount);
// An approval's amount: the typed amount as it is (0, negative or above the request included: the server
// decides), else the requested one when the field does not read; the prefilled whole-rupee form of the
// request is the request.
double approvedAmount(const QString& typed, double requested);
// "Patient ID: " and the first 8 characters of the id, for a request without its patient.
QString patientIdLabel(const QString& patientId);
// An invoice's claim by default: its insurance claim amount when above 0, else its total.
double defaultClaimAmount(const PatientInvoiceDto& invoice);
// The claim dialog's prefill: the default claim in whole rupees with no decimals, rounded down so that
// the claim is never above the invoice (1526.66 -> "1526"); a negative amount gives "0".
QString wholeClaimAmount(const PatientInvoiceDto& invoice);
// A company as the choices list it: name and, in brackets, its TPA (else its payer code).
QString companyChoice(const InsuranceCompanyDto& company);
// "AUTH-" or "CLM-" and the milliseconds since 1970 of now.
QString referenceNumber(const QString& prefix, const QDateTime& now);

// The claim export for a TPA, as the portal takes it: five objects in a fixed order, two spaces of
// indent, amounts always with a fraction (1500.0), every other value a string. The payer is the
// company of the claim's id among `companies`, else one named "TPA".
struct TpaExportSource {
    QString hospitalName;
    QString hospitalId;
    QDateTime now; // local
};
QString tpaExport(const InsuranceClaimDto& claim, const std::vector<InsuranceCompanyDto>& companies,
                  const TpaExportSource& source);

} // namespace kelvora::hms
