#pragma once

// The hospital's masters and desks the client creates and edits: the doctor roster, departments, the
// service tariff, the laboratory's tests, panels, orders and results, insurance companies,
// pre-authorisations and claims, and the billing counter's invoices and payments. Each table names the
// members a request may bring (core/record_shape.h says what a table does); they are what the hospital
// screens and HmsService send (src/features/hms/). What the stand-in sets or works out never comes from a
// request: a doctor's full name and department code, a department's head's name, a panel's `tests`, an
// order's results, a request's or claim's status, dates and nested patient, invoice and company, an
// invoice's number and shares, a payment's receipt. Patients, clinical records, the theatre and the wards
// are in hospital_records.h.

#include "core/record_shape.h"

namespace kelvora::server {

// A doctor: the staff dialog (its create and its edit). `departmentName` is kept for a department that
// has since gone; the list shows the department's name as it is now.
inline constexpr MemberRule kDoctorMembers[] = {
    {"firstName"},
    {"lastName"},
    {"departmentId", MemberKind::Text, kIdLimit},
    {"departmentName"},
    {"specialty"},
    {"licenseNumber"},
    amount("standardConsultationFee").saying("The consultation fee must be 0 or more"),
    flag("isActive"),
};

// A department: the department dialog (its create and its edit).
inline constexpr MemberRule kDepartmentMembers[] = {
    {"name"},
    {"code"},
    {"headDoctorId", MemberKind::Text, kIdLimit},
    flag("isActive"),
};

// A service of the tariff: the service charge dialog (its create and its edit).
inline constexpr MemberRule kServiceChargeMembers[] = {
    {"serviceName"},
    {"serviceCode"},
    {"category"},
    amount("basePrice").saying("The base price must be 0 or more"),
    flag("isActive"),
};

// A test of the lab's catalogue: the lab test dialog (its create and its edit). Deactivating is the
// stand-in's, by DELETE.
inline constexpr MemberRule kLabTestMembers[] = {
    {"testCode"},
    {"testName"},
    {"category"},
    amount("price"),
    {"normalRange"},
    {"unit"},
};

// A panel of tests: the lab panel dialog (its create and its edit). The panel is answered with its
// `tests` as they are now; only their ids are the panel's.
inline constexpr MemberRule kLabPanelMembers[] = {
    {"panelCode"},
    {"panelName"},
    amount("price").saying("The price cannot be negative"),
    {"testIds", MemberKind::Texts, kIdLimit},
};

// A lab order: the doctor desk's lab tab and the lab's walk-in dialog. Its results are the stand-in's,
// one per test.
inline constexpr MemberRule kLabOrderMembers[] = {
    {"patientId", MemberKind::Text, kIdLimit},
    {"encounterId", MemberKind::Text, kIdLimit},
    {"orderingDoctorId", MemberKind::Text, kIdLimit},
    {"testMasterIds", MemberKind::Texts, kIdLimit},
};

// The specimen of an order: the lab dashboard's collection dialog.
inline constexpr MemberRule kSampleCollectionMembers[] = {
    {"sampleCollectedAt"},
    {"sampleCollectedBy"},
    {"sampleType"},
};

// A result's value: the lab dashboard's result entry.
inline constexpr MemberRule kLabResultMembers[] = {
    {"resultValue"},
};

// A result's verification: the lab dashboard's verify (one result, or all of an order), by the user's name.
inline constexpr MemberRule kLabVerificationMembers[] = {
    {"verifiedBy"},
};

// An insurance or TPA company: the insurance desk's company dialog (its create and its edit).
inline constexpr MemberRule kInsuranceCompanyMembers[] = {
    {"name"},  {"code"},  {"tpaName"}, {"tpaCode"}, {"phone"}, {"email"}, {"address"},
    flag("isActive"),
};

// A pre-authorisation request: the insurance desk's request dialog (the policy and the justification
// go in `notes`).
inline constexpr MemberRule kPreAuthMembers[] = {
    {"patientId", MemberKind::Text, kIdLimit},
    {"insuranceCompanyId", MemberKind::Text, kIdLimit},
    amount("requestedAmount"),
    {"notes", MemberKind::Text, kTextAreaLimit},
};

// The insurer's decision on a request, merged into it: the decision dialog's approval sends the amount
// and the authorisation number (a denial sends nothing); the dates and notes are the request's other
// members the desk reads, which only a decision sets.
inline constexpr MemberRule kPreAuthDecisionMembers[] = {
    amount("approvedAmount"),
    {"authorizationNumber"},
    {"approvedDate"},
    {"expiryDate"},
    {"notes", MemberKind::Text, kTextAreaLimit},
};

// A claim: the insurance desk's claim dialog.
inline constexpr MemberRule kClaimMembers[] = {
    {"patientInvoiceId", MemberKind::Text, kIdLimit},
    {"insuranceCompanyId", MemberKind::Text, kIdLimit},
    amount("claimAmount"),
    {"claimNumber"},
};

// A claim's progress, merged into it: the claims tab's "Settled" with the amount paid; the settlement's
// date and a rejection's reason are the claim's other members the desk reads, which only this sets.
inline constexpr MemberRule kClaimStatusMembers[] = {
    {"status"},
    amount("approvedAmount"),
    {"settledDate"},
    {"rejectionReason", MemberKind::Text, kTextAreaLimit},
};

// A bill raised at the billing counter: its total and the patient's cover. The number, the shares and
// the status are the stand-in's.
inline constexpr MemberRule kHospitalInvoiceMembers[] = {
    {"encounterId", MemberKind::Text, kIdLimit},
    {"patientId", MemberKind::Text, kIdLimit},
    amount("totalAmount").saying("A total amount of 0 or more is required"),
    signedNumber("coverageLimit"),  // a cover typed below 0 is taken as none, as the counter always took it
    percent("coPayPercentage"),
};

// A payment of a bill: the billing counter's checkout. The receipt number and the moment are the
// stand-in's, the patient the invoice's.
inline constexpr MemberRule kHospitalPaymentMembers[] = {
    {"patientInvoiceId", MemberKind::Text, kIdLimit},
    {"patientId", MemberKind::Text, kIdLimit},
    amount("amount").saying("An amount of 0 or more is required"),
    {"paymentMode"},
    {"transactionReference"},
};

}  // namespace kelvora::server
