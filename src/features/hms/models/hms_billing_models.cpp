/*
 * Builds billing, payment, insurance and tariff records from the server's JSON, and the invoice
 * request's JSON from its members. Each fromJson fills a new record key by key, and the reader
 * chosen for a key sets how its absence is treated: a `required` reader has no fallback, a third
 * argument is the fallback, and the remaining scalar readers fill an optional. Nested patients,
 * invoices and companies are read into optionals beside their ids.
 */
#include "features/hms/models/hms_billing_models.h"

namespace kelvora {

using namespace hms;

PatientInvoiceLineDto PatientInvoiceLineDto::fromJson(const json& o)
{
    PatientInvoiceLineDto l;
    l.id = requiredString(o, "id");
    l.patientInvoiceId = requiredString(o, "patientInvoiceId");
    l.description = string(o, "description");
    l.itemType = string(o, "itemType");
    // Kept optional, so a line without an amount can be told from a line of 0.
    l.amount = number(o, "amount");
    return l;
}

PatientInvoiceDto PatientInvoiceDto::fromJson(const json& o)
{
    PatientInvoiceDto i;
    i.id = requiredString(o, "id");
    i.patientId = requiredString(o, "patientId");
    i.encounterId = string(o, "encounterId");
    i.invoiceNumber = string(o, "invoiceNumber", {});
    // The three totals fall back to 0.0, so here a missing amount and a real zero look the same,
    // unlike the amount of a line.
    i.totalAmount = number(o, "totalAmount", 0.0);
    i.patientCoPay = number(o, "patientCoPay", 0.0);
    i.insuranceClaimAmount = number(o, "insuranceClaimAmount", 0.0);
    // This fallback overwrites the member's own default in the header, so the two have to be
    // changed together.
    i.status = string(o, "status", QStringLiteral("Pending"));
    i.createdAt = requiredDate(o, "createdAt");
    // The nested patient is an extra; `patientId` identifies the patient when the server sends no
    // nested record.
    i.patient = object<HmsPatientDto>(o, "patient");
    i.lines = list<PatientInvoiceLineDto>(o, "lines");
    return i;
}

json GenerateInvoiceRequest::toJson() const
{
    json body = json::object();
    // Sent in every request: when the caller sets no encounter, the value is kNoId and the key is
    // still there.
    body["encounterId"] = ss(encounterId);
    body["patientId"] = ss(patientId);
    body["totalAmount"] = totalAmount;
    body["coverageLimit"] = coverageLimit;
    body["coPayPercentage"] = coPayPercentage;
    return body;
}

HmsPaymentDto HmsPaymentDto::fromJson(const json& o)
{
    HmsPaymentDto p;
    p.id = requiredString(o, "id");
    p.patientInvoiceId = requiredString(o, "patientInvoiceId");
    p.patientId = requiredString(o, "patientId");
    // Required here, while an invoice's total has a fallback: a payment without an amount must not
    // pass for a payment of 0.
    p.amount = requiredNumber(o, "amount");
    p.paymentMode = requiredString(o, "paymentMode");
    p.transactionReference = string(o, "transactionReference");
    p.receiptNumber = requiredString(o, "receiptNumber");
    p.paidAt = requiredDate(o, "paidAt");
    p.notes = string(o, "notes");
    // This invoice may bring its own patient and lines. It is read independently of the payment's
    // `patient`, so either can be present without the other.
    p.patientInvoice = object<PatientInvoiceDto>(o, "patientInvoice");
    p.patient = object<HmsPatientDto>(o, "patient");
    return p;
}

InsuranceCompanyDto InsuranceCompanyDto::fromJson(const json& o)
{
    InsuranceCompanyDto c;
    c.id = requiredString(o, "id");
    c.name = requiredString(o, "name");
    c.code = requiredString(o, "code");
    c.phone = string(o, "phone");
    c.email = string(o, "email");
    c.address = string(o, "address");
    c.tpaName = string(o, "tpaName");
    c.tpaCode = string(o, "tpaCode");
    // A company whose record leaves the flag out counts as active.
    c.isActive = boolean(o, "isActive", true);
    return c;
}

InsurancePreAuthDto InsurancePreAuthDto::fromJson(const json& o)
{
    InsurancePreAuthDto p;
    p.id = requiredString(o, "id");
    p.patientId = requiredString(o, "patientId");
    p.insuranceCompanyId = requiredString(o, "insuranceCompanyId");
    p.requestedAmount = requiredNumber(o, "requestedAmount");
    // Absent and 0 differ: no approved amount is not the same as an approval of nothing.
    p.approvedAmount = number(o, "approvedAmount");
    p.status = requiredString(o, "status");
    p.authorizationNumber = string(o, "authorizationNumber");
    p.requestedDate = requiredDate(o, "requestedDate");
    // Approval and expiry may be missing, so a request that is still undecided can be read.
    p.approvedDate = date(o, "approvedDate");
    p.expiryDate = date(o, "expiryDate");
    p.notes = string(o, "notes");
    p.patient = object<HmsPatientDto>(o, "patient");
    p.insuranceCompany = object<InsuranceCompanyDto>(o, "insuranceCompany");
    return p;
}

InsuranceClaimDto InsuranceClaimDto::fromJson(const json& o)
{
    InsuranceClaimDto c;
    c.id = requiredString(o, "id");
    c.patientInvoiceId = requiredString(o, "patientInvoiceId");
    c.insuranceCompanyId = requiredString(o, "insuranceCompanyId");
    c.claimAmount = requiredNumber(o, "claimAmount");
    c.approvedAmount = number(o, "approvedAmount");
    c.status = requiredString(o, "status");
    // Submission, settlement and rejection are all optional, so a claim can be read at whichever
    // stage it has reached.
    c.submittedDate = date(o, "submittedDate");
    c.settledDate = date(o, "settledDate");
    c.rejectionReason = string(o, "rejectionReason");
    c.claimNumber = string(o, "claimNumber");
    c.patientInvoice = object<PatientInvoiceDto>(o, "patientInvoice");
    c.insuranceCompany = object<InsuranceCompanyDto>(o, "insuranceCompany");
    return c;
}

ServiceChargeMasterDto ServiceChargeMasterDto::fromJson(const json& o)
{
    ServiceChargeMasterDto s;
    s.id = requiredString(o, "id");
    // From here on each key has a fallback or is optional, so the id is the only key a tariff
    // entry must have.
    s.serviceName = string(o, "serviceName", {});
    s.serviceCode = string(o, "serviceCode", {});
    s.category = string(o, "category", {});
    s.basePrice = number(o, "basePrice", 0.0);
    s.isActive = boolean(o, "isActive", true);
    // Read as text first and parsed only when there is one, so an entry without a creation date
    // keeps the member unset.
    if (const std::optional<QString> created = string(o, "createdAt"))
        s.createdAt = parseDate(*created);
    return s;
}

} // namespace kelvora
