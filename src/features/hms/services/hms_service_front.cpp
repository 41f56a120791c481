// The front office's operations: patients, appointments, encounters and clinical records,
// prescriptions, billing and payments, insurance.

#include "features/hms/services/hms_service.h"

#include "features/hms/services/hms_replies.h"

namespace kelvora {

using namespace hms;

namespace {

json statusBody(const QString& status)
{
    json body = json::object();
    body["status"] = ss(status);
    return body;
}

} // namespace

HmsTask<std::vector<HmsPatientDto>> HmsService::getPatients()
{
    // One patient that cannot be read fails the whole list, but a 4xx reply whose body is not an
    // array gives an empty one.
    return lenientList<HmsPatientDto>(m_api, request("GET", ApiPath("/api/hms/opd/patients")));
}

HmsTask<RawList> HmsService::searchPatients(QString text)
{
    ApiQuery query;
    query.add(QStringLiteral("q"), text);
    // With json as the element type the objects are passed on unread, so missing fields come to
    // light only in the caller. An element that is not an object still fails the call.
    return lenientList<json>(m_api, request("GET", ApiPath("/api/hms/opd/patients/search"), query));
}

HmsTask<HmsPatientDto> HmsService::registerPatient(CreatePatientRequest req)
{
    // The parameter is not named request as in the header, because that would hide the helper
    // request() used on this line.
    return record<HmsPatientDto>(m_api, request("POST", ApiPath("/api/hms/opd/patients"), {}, req.toJson()));
}

HmsTask<json> HmsService::getPatientById(QString patientId)
{
    // A refused or unknown id is a Failure with the server's message, whereas the patient's
    // timeline and allergies below turn the same 4xx into an empty list.
    return rawObject(m_api, request("GET", ApiPath("/api/hms/opd/patients") / patientId));
}

HmsTask<RawList> HmsService::getPatientTimeline(QString patientId)
{
    return lenientList<json>(m_api, request("GET", ApiPath("/api/hms/opd/patients") / patientId / "timeline"));
}

HmsTask<RawList> HmsService::getPatientAllergies(QString patientId)
{
    return lenientList<json>(m_api, request("GET", ApiPath("/api/hms/opd/patients") / patientId / "allergies"));
}

HmsTask<void> HmsService::addPatientAllergy(QString patientId, json allergy)
{
    // The new allergy's id is not returned. Fetch it with getPatientAllergies before calling
    // deleteAllergy.
    return done(m_api, request("POST", ApiPath("/api/hms/opd/patients") / patientId / "allergies", {}, std::move(allergy)));
}

HmsTask<void> HmsService::deleteAllergy(QString allergyId)
{
    // The allergy id alone names the record; the path does not contain the patient.
    return done(m_api, request("DELETE", ApiPath("/api/hms/opd/allergies") / allergyId));
}

HmsTask<std::vector<HmsAppointmentDto>> HmsService::getTodayAppointments()
{
    return lenientList<HmsAppointmentDto>(m_api, request("GET", ApiPath("/api/hms/opd/appointments/today")));
}

HmsTask<HmsAppointmentDto> HmsService::createAppointment(CreateAppointmentRequest req)
{
    // Follows the same steps as record(), differing just in the message for a body that is not an
    // object.
    return exchange<HmsAppointmentDto>(
        m_api, request("POST", ApiPath("/api/hms/opd/appointments"), {}, req.toJson()),
        [](const ApiResponse& r) -> Result<HmsAppointmentDto> {
            // The refusal has to be tested first: an error body is usually an object too and would
            // otherwise be read as an appointment.
            if (refused(r))
                return refusedStatus(r);
            if (!r.data.is_object())
                return Failure(exceptionText(QStringLiteral("Failed to create appointment")), r.statusCode);
            return Success{HmsAppointmentDto::fromJson(r.data)};
        });
}

HmsTask<HmsAppointmentDto> HmsService::updateAppointmentStatus(QString appointmentId, QString status)
{
    return exchange<HmsAppointmentDto>(
        m_api, request("PUT", ApiPath("/api/hms/opd/appointments") / appointmentId / "status", {}, statusBody(status)),
        [](const ApiResponse& r) -> Result<HmsAppointmentDto> {
            if (r.statusCode >= 400) {
                // Used when the body has neither a message nor a title: a 409 with an empty object
                // reads "Exception: Failed to update appointment status (409)". With the message
                // "Slot taken" it reads "Exception: Slot taken".
                const QString fallback = QStringLiteral("Failed to update appointment status (%1)").arg(r.statusCode);
                return Failure(exceptionText(replyMessage(r, fallback)), r.statusCode);
            }
            if (!r.data.is_object())
                return Failure(exceptionText(QStringLiteral("Invalid server response format")), r.statusCode);
            return Success{HmsAppointmentDto::fromJson(r.data)};
        });
}

HmsTask<json> HmsService::createEncounter(QString appointmentId)
{
    json body = json::object();
    body["appointmentId"] = ss(appointmentId);
    // Kept as raw JSON; the caller takes the encounter's id from it for the later history, notes,
    // vitals and close calls.
    return rawObject(m_api, request("POST", ApiPath("/api/hms/clinical/encounters"), {}, std::move(body)));
}

HmsTask<json> HmsService::getEncounterHistory(QString encounterId)
{
    return rawObject(m_api, request("GET", ApiPath("/api/hms/clinical/encounters") / encounterId / "history"));
}

HmsTask<void> HmsService::closeEncounter(QString encounterId)
{
    // Without a body the encounter is known by its path alone, and the closed encounter is not
    // returned.
    return done(m_api, request("PUT", ApiPath("/api/hms/clinical/encounters") / encounterId / "close"));
}

HmsTask<ClinicalNoteDto> HmsService::addClinicalNote(CreateClinicalNoteRequest req)
{
    return record<ClinicalNoteDto>(m_api, request("POST", ApiPath("/api/hms/clinical/notes"), {}, req.toJson()));
}

HmsTask<VitalSignDto> HmsService::addVitals(CreateVitalsRequest req)
{
    return record<VitalSignDto>(m_api, request("POST", ApiPath("/api/hms/clinical/vitals"), {}, req.toJson()));
}

HmsTask<json> HmsService::createPrescription(json prescription)
{
    // Creating and finalizing are two separate requests. If the second fails, nothing here takes
    // back the first.
    return rawObject(m_api, request("POST", ApiPath("/api/hms/prescriptions"), {}, std::move(prescription)));
}

HmsTask<void> HmsService::finalizePrescription(QString prescriptionId)
{
    return done(m_api, request("PUT", ApiPath("/api/hms/prescriptions") / prescriptionId / "finalize"));
}

HmsTask<RawList> HmsService::getEncounterPrescriptions(QString encounterId)
{
    return lenientList<json>(m_api, request("GET", ApiPath("/api/hms/prescriptions/encounter") / encounterId));
}

HmsTask<RawList> HmsService::getPatientPrescriptions(QString patientId)
{
    return lenientList<json>(m_api, request("GET", ApiPath("/api/hms/prescriptions/patient") / patientId));
}

HmsTask<std::vector<PatientInvoiceDto>> HmsService::getInvoices(std::optional<QString> status,
                                                                std::optional<QString> patientId)
{
    ApiQuery query;
    // The test is for a value, not for text: nullopt leaves the filter out, while an empty string
    // is still added to the query. getLabTests differs, as it skips empty strings too. A caller
    // that means "all invoices" should pass nullopt.
    if (status)
        query.add(QStringLiteral("status"), *status);
    if (patientId)
        query.add(QStringLiteral("patientId"), *patientId);
    // Strict, so that a refusal is not taken for a patient without invoices.
    return strictList<PatientInvoiceDto>(m_api, request("GET", ApiPath("/api/hms/billing/invoices"), query));
}

HmsTask<PatientInvoiceDto> HmsService::generateInvoice(GenerateInvoiceRequest req)
{
    return record<PatientInvoiceDto>(m_api, request("POST", ApiPath("/api/hms/billing/generate-invoice"), {}, req.toJson()));
}

HmsTask<HmsPaymentDto> HmsService::collectPayment(json payment)
{
    // A Failure does not prove that no payment was recorded: a 200 whose body cannot be read as a
    // payment fails as well. Check getPayments before collecting again.
    return record<HmsPaymentDto>(m_api, request("POST", ApiPath("/api/hms/payments"), {}, std::move(payment)));
}

HmsTask<std::vector<HmsPaymentDto>> HmsService::getPayments()
{
    return strictList<HmsPaymentDto>(m_api, request("GET", ApiPath("/api/hms/payments")));
}

HmsTask<std::vector<InsuranceCompanyDto>> HmsService::getInsuranceCompanies()
{
    // The insurance lists are all strict, so a 4xx with an object body reaches the caller as a
    // Failure.
    return strictList<InsuranceCompanyDto>(m_api, request("GET", ApiPath("/api/hms/insurance/companies")));
}

HmsTask<InsuranceCompanyDto> HmsService::createInsuranceCompany(json company)
{
    return record<InsuranceCompanyDto>(m_api, request("POST", ApiPath("/api/hms/insurance/companies"), {}, std::move(company)));
}

HmsTask<InsuranceCompanyDto> HmsService::updateInsuranceCompany(QString companyId, json company)
{
    return record<InsuranceCompanyDto>(
        m_api, request("PUT", ApiPath("/api/hms/insurance/companies") / companyId, {}, std::move(company)));
}

HmsTask<void> HmsService::deleteInsuranceCompany(QString companyId)
{
    return done(m_api, request("DELETE", ApiPath("/api/hms/insurance/companies") / companyId));
}

HmsTask<std::vector<InsurancePreAuthDto>> HmsService::getPreAuths()
{
    return strictList<InsurancePreAuthDto>(m_api, request("GET", ApiPath("/api/hms/insurance/pre-auth")));
}

HmsTask<InsurancePreAuthDto> HmsService::createPreAuth(json preAuth)
{
    return record<InsurancePreAuthDto>(m_api, request("POST", ApiPath("/api/hms/insurance/pre-auth"), {}, std::move(preAuth)));
}

HmsTask<InsurancePreAuthDto> HmsService::approvePreAuth(QString preAuthId, json approval)
{
    // An approval carries details from the caller in its body, whereas denyPreAuth sends only the
    // id. Both must get the pre-authorization back as an object.
    return record<InsurancePreAuthDto>(
        m_api, request("PUT", ApiPath("/api/hms/insurance/pre-auth") / preAuthId / "approve", {}, std::move(approval)));
}

HmsTask<InsurancePreAuthDto> HmsService::denyPreAuth(QString preAuthId)
{
    return record<InsurancePreAuthDto>(m_api, request("PUT", ApiPath("/api/hms/insurance/pre-auth") / preAuthId / "deny"));
}

HmsTask<std::vector<InsuranceClaimDto>> HmsService::getClaims()
{
    return strictList<InsuranceClaimDto>(m_api, request("GET", ApiPath("/api/hms/insurance/claims")));
}

HmsTask<InsuranceClaimDto> HmsService::submitClaim(json claim)
{
    return record<InsuranceClaimDto>(m_api, request("POST", ApiPath("/api/hms/insurance/claims"), {}, std::move(claim)));
}

HmsTask<InsuranceClaimDto> HmsService::updateClaimStatus(QString claimId, json update)
{
    // The body is passed on as the caller built it, unlike the status change of an appointment,
    // which wraps a plain text. The claim in the reply is the one to show afterwards.
    return record<InsuranceClaimDto>(
        m_api, request("PUT", ApiPath("/api/hms/insurance/claims") / claimId / "status", {}, std::move(update)));
}

} // namespace kelvora
