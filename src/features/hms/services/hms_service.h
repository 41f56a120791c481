#pragma once

// The client of the hospital service below /api/hms/: one call per server operation, each one request
// through the shared client, its reply read as hms_replies.h says (lenient or strict list, object,
// done, or a status test of its own). It keeps nothing and never retries. Ids join the path as
// encoded segments. A raw object is the reply's JSON object as it came.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/hms/models/hms_billing_models.h"
#include "features/hms/models/hms_care_models.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kelvora {

template <class T>
using HmsTask = QCoro::Task<Result<T>>;
using RawList = std::vector<json>;

class HmsService {
public:
    explicit HmsService(ApiClient& api) : m_api(api) {}

    // Patients.
    HmsTask<std::vector<HmsPatientDto>> getPatients();
    HmsTask<RawList> searchPatients(QString text); // `q` is sent even when empty
    HmsTask<HmsPatientDto> registerPatient(CreatePatientRequest request);
    HmsTask<json> getPatientById(QString patientId);
    HmsTask<RawList> getPatientTimeline(QString patientId);
    HmsTask<RawList> getPatientAllergies(QString patientId);
    HmsTask<void> addPatientAllergy(QString patientId, json allergy);
    HmsTask<void> deleteAllergy(QString allergyId);

    // Appointments.
    HmsTask<std::vector<HmsAppointmentDto>> getTodayAppointments();
    // A body that is no object fails with "Failed to create appointment".
    HmsTask<HmsAppointmentDto> createAppointment(CreateAppointmentRequest request);
    // 400 and above fail with the body's `message`, else its `title`, else "Failed to update appointment
    // status (<status>)"; below that the body must be the appointment ("Invalid server response format").
    HmsTask<HmsAppointmentDto> updateAppointmentStatus(QString appointmentId, QString status);

    // Encounters and clinical records.
    HmsTask<json> createEncounter(QString appointmentId); // the new encounter's id is its `id`
    HmsTask<json> getEncounterHistory(QString encounterId);
    HmsTask<void> closeEncounter(QString encounterId);
    HmsTask<ClinicalNoteDto> addClinicalNote(CreateClinicalNoteRequest request);
    HmsTask<VitalSignDto> addVitals(CreateVitalsRequest request);

    // Prescriptions.
    HmsTask<json> createPrescription(json prescription);
    HmsTask<void> finalizePrescription(QString prescriptionId);
    HmsTask<RawList> getEncounterPrescriptions(QString encounterId);
    HmsTask<RawList> getPatientPrescriptions(QString patientId);

    // Billing and payments.
    HmsTask<std::vector<PatientInvoiceDto>> getInvoices(std::optional<QString> status = std::nullopt,
                                                        std::optional<QString> patientId = std::nullopt);
    HmsTask<PatientInvoiceDto> generateInvoice(GenerateInvoiceRequest request);
    HmsTask<HmsPaymentDto> collectPayment(json payment);
    HmsTask<std::vector<HmsPaymentDto>> getPayments();

    // Insurance.
    HmsTask<std::vector<InsuranceCompanyDto>> getInsuranceCompanies();
    HmsTask<InsuranceCompanyDto> createInsuranceCompany(json company);
    HmsTask<InsuranceCompanyDto> updateInsuranceCompany(QString companyId, json company);
    HmsTask<void> deleteInsuranceCompany(QString companyId);
    HmsTask<std::vector<InsurancePreAuthDto>> getPreAuths();
    HmsTask<InsurancePreAuthDto> createPreAuth(json preAuth);
    HmsTask<InsurancePreAuthDto> approvePreAuth(QString preAuthId, json approval);
    HmsTask<InsurancePreAuthDto> denyPreAuth(QString preAuthId);
    HmsTask<std::vector<InsuranceClaimDto>> getClaims();
    HmsTask<InsuranceClaimDto> submitClaim(json claim);
    HmsTask<InsuranceClaimDto> updateClaimStatus(QString claimId, json update);

    // Doctors. A status outside 2xx fails with the body's `message`, else `title`, else the call's own
    // message ("Failed to create doctor", ...).
    HmsTask<std::vector<HmsDoctorDto>> getDoctors();
    HmsTask<HmsDoctorDto> createDoctor(json doctor);
    HmsTask<HmsDoctorDto> updateDoctor(QString doctorId, json doctor);
    HmsTask<void> activateDoctor(QString doctorId);
    HmsTask<void> deactivateDoctor(QString doctorId);

    // Departments.
    HmsTask<std::vector<HmsDepartmentDto>> getDepartments();
    HmsTask<HmsDepartmentDto> createDepartment(json department);
    HmsTask<HmsDepartmentDto> updateDepartment(QString departmentId, json department);
    HmsTask<void> deleteDepartment(QString departmentId);
    // A status outside 2xx fails with the body's `message` or "Failed to toggle status".
    HmsTask<void> toggleDepartmentStatus(QString departmentId);

    // Wards, beds and admissions.
    HmsTask<std::vector<WardDto>> getWards();
    HmsTask<WardDto> createWard(QString name, QString type);
    HmsTask<void> deleteWard(QString wardId);
    HmsTask<BedDto> addBed(QString wardId, QString bedNumber, double dailyRent);
    // Returns a cleaned bed to service: always writes the status "Available".
    HmsTask<void> updateBedStatus(QString bedId, QString bedNumber, double dailyRent);
    HmsTask<void> deleteBed(QString bedId);
    // Admit, transfer and discharge: a status of 2xx means the server made the change, so it is a success
    // whatever the body; the admission is there when the body reads as one.
    HmsTask<std::optional<AdmissionDto>> admitPatient(AdmitRequest request);
    HmsTask<std::optional<AdmissionDto>> transferPatient(TransferRequest request);
    HmsTask<std::optional<AdmissionDto>> dischargePatient(DischargeRequest request);

    // Laboratory.
    // The whole reply; the tests are its `data` list. `q` and `category` are sent only when not empty.
    HmsTask<json> getLabTests(std::optional<QString> query = std::nullopt,
                              std::optional<QString> category = std::nullopt);
    HmsTask<std::vector<QString>> getLabTestCategories();
    HmsTask<LabTestMasterDto> createLabTest(json test);
    HmsTask<void> updateLabTest(QString testId, json test);
    HmsTask<void> deleteLabTest(QString testId);
    HmsTask<std::vector<LabPanelDto>> getLabPanels();
    HmsTask<void> createLabPanel(json panel);
    HmsTask<void> updateLabPanel(QString panelId, json panel);
    HmsTask<void> deleteLabPanel(QString panelId);
    HmsTask<json> createLabOrder(CreateLabOrderRequest request);
    HmsTask<std::vector<LabOrderDto>> getPendingLabOrders();
    HmsTask<std::vector<LabOrderDto>> getPatientLabOrders(QString patientId);
    HmsTask<void> collectSample(QString orderId, json sample);
    HmsTask<json> getLabOrderReport(QString orderId);
    HmsTask<void> updateLabResult(QString resultId, UpdateLabResultRequest request);
    // Verified by the named person (the signed-in user), as the report prints it.
    HmsTask<void> verifyLabResult(QString resultId, QString verifiedBy);

    // Operation theatre.
    HmsTask<std::vector<SurgeryDto>> getTheatreSchedule(QString theatreId);
    HmsTask<SurgeryDto> scheduleSurgery(ScheduleSurgeryRequest request);
    HmsTask<SurgeryDto> updateSurgeryStatus(QString surgeryId, QString status);

    // Service tariff.
    HmsTask<std::vector<ServiceChargeMasterDto>> getServiceCharges();
    HmsTask<ServiceChargeMasterDto> createServiceCharge(json charge);
    HmsTask<ServiceChargeMasterDto> updateServiceCharge(QString chargeId, json charge);
    HmsTask<void> deleteServiceCharge(QString chargeId);
    HmsTask<void> toggleServiceChargeStatus(QString chargeId);

    // Reports.
    HmsTask<json> getCensusReport();
    HmsTask<json> getDailyMisReport(QString date);
    HmsTask<json> getRevenueReport(QString from, QString to);
    HmsTask<RawList> getDoctorPerformanceReport(QString from, QString to);
    HmsTask<json> getBedOccupancyReport();

private:
    ApiClient& m_api;
};

inline const Provider<HmsService> hmsServiceProvider{
    QStringLiteral("hmsService"), [](Ref& ref) { return std::make_unique<HmsService>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
