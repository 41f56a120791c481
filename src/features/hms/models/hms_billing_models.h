/*
 * Plain value types, filled by their fromJson functions or, for the request, by the caller before
 * toJson. An optional member is one the server may leave out; the others are required by the
 * reader or have a default. Nested records are held by value, so copying a payment also copies its
 * invoice with that invoice's patient and lines.
 */
#pragma once

// Hospital records of billing, payments, insurance and the service tariff.

#include "features/hms/models/hms_models.h"

namespace kelvora {

struct PatientInvoiceLineDto {
    QString id;
    QString patientInvoiceId;
    std::optional<QString> description;
    std::optional<QString> itemType;
    std::optional<double> amount;

    static PatientInvoiceLineDto fromJson(const json& o);
};

// The lines are owned by the invoice and are empty, not absent, when there are none.
struct PatientInvoiceDto {
    QString id;
    QString patientId;
    std::optional<QString> encounterId;
    QString invoiceNumber;
    double totalAmount = 0;
    double patientCoPay = 0;
    double insuranceClaimAmount = 0;
    // fromJson uses the same text as its fallback, so an invoice built in code and one read
    // without a status agree.
    QString status = QStringLiteral("Pending");
    QDateTime createdAt;
    std::optional<HmsPatientDto> patient;
    std::vector<PatientInvoiceLineDto> lines;

    static PatientInvoiceDto fromJson(const json& o);
};

struct GenerateInvoiceRequest {
    // Starts as kNoId, not as an empty string, so a request without an encounter still sends a
    // value under its key.
    QString encounterId = hms::kNoId;
    QString patientId;
    double totalAmount = 0;
    double coverageLimit = 0;
    // On a scale where 100.0 is the whole, so half is 50.0 and not 0.5.
    double coPayPercentage = 100.0;

    // All five members, as JSON numbers written with their decimals (100.0, 0.0).
    json toJson() const;
};

struct HmsPaymentDto {
    QString id;
    QString patientInvoiceId;
    QString patientId;
    double amount = 0;
    QString paymentMode;
    std::optional<QString> transactionReference;
    QString receiptNumber;
    QDateTime paidAt;
    std::optional<QString> notes;
    // std::optional needs the complete type, so PatientInvoiceDto has to be defined above this
    // struct.
    std::optional<PatientInvoiceDto> patientInvoice;
    std::optional<HmsPatientDto> patient;

    static HmsPaymentDto fromJson(const json& o);
};

struct InsuranceCompanyDto {
    QString id;
    QString name;
    QString code;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> tpaName;
    std::optional<QString> tpaCode;
    bool isActive = true;

    static InsuranceCompanyDto fromJson(const json& o);
};

struct InsurancePreAuthDto {
    QString id;
    QString patientId;
    QString insuranceCompanyId;
    double requestedAmount = 0;
    // Unset until the record carries an approved amount; test it before comparing it with
    // `requestedAmount`.
    std::optional<double> approvedAmount;
    QString status; // "Pending", "Approved" or "Denied"
    std::optional<QString> authorizationNumber;
    QDateTime requestedDate;
    std::optional<QDateTime> approvedDate;
    std::optional<QDateTime> expiryDate;
    std::optional<QString> notes;
    std::optional<HmsPatientDto> patient;
    // Filled only when the server nests the company; `insuranceCompanyId` is there either way.
    std::optional<InsuranceCompanyDto> insuranceCompany;

    static InsurancePreAuthDto fromJson(const json& o);
};

struct InsuranceClaimDto {
    QString id;
    QString patientInvoiceId;
    QString insuranceCompanyId;
    double claimAmount = 0;
    std::optional<double> approvedAmount;
    // Held as plain text with no default, since the reader requires it.
    QString status;
    std::optional<QDateTime> submittedDate;
    std::optional<QDateTime> settledDate;
    std::optional<QString> rejectionReason;
    std::optional<QString> claimNumber;
    std::optional<PatientInvoiceDto> patientInvoice;
    std::optional<InsuranceCompanyDto> insuranceCompany;

    static InsuranceClaimDto fromJson(const json& o);
};

struct ServiceChargeMasterDto {
    QString id;
    QString serviceName;
    QString serviceCode;
    QString category;
    double basePrice = 0;
    bool isActive = true;
    // The only date in this header's records that a tariff entry may lack without affecting its
    // other fields.
    std::optional<QDateTime> createdAt;

    static ServiceChargeMasterDto fromJson(const json& o);
};

} // namespace kelvora
