/*
 * Loads what a booking dialog chooses from in two awaited steps, each able to end the load early,
 * and builds the text shown for a patient and a doctor.
 */
#include "features/hms/widgets/patient_doctor_choices.h"

#include "features/hms/services/hms_service.h"

namespace kelvora {

QCoro::Task<PatientDoctorChoices> loadPatientDoctorChoices(HmsService& service, std::function<bool()> stillWanted)
{
    PatientDoctorChoices choices;
    Result<std::vector<HmsPatientDto>> patients = co_await service.getPatients();
    // Asked before the reply is looked at, so a failed request whose asker has gone gives
    // `abandoned` and no message.
    if (!stillWanted()) {
        choices.abandoned = true;
        co_return choices;
    }
    if (patients.isFailure()) {
        choices.failure = patients.failure().message;
        co_return choices;
    }
    Result<std::vector<HmsDoctorDto>> doctors = co_await service.getDoctors();
    if (!stillWanted()) {
        choices.abandoned = true;
        co_return choices;
    }
    if (doctors.isFailure()) {
        choices.failure = doctors.failure().message;
        co_return choices;
    }
    // Moved only once both replies are in: had it been done before the doctors' request, a failure
    // there would return a half-filled answer.
    choices.patients = std::move(patients.data());
    for (HmsDoctorDto& d : doctors.data())
        if (d.isActive)
            choices.doctors.push_back(std::move(d));
    co_return choices;
}

QString patientChoiceText(const HmsPatientDto& patient)
{
    return patient.fullName + QStringLiteral(" (MRN: ") + patient.mrn + QLatin1Char(')');
}

QString doctorChoiceText(const HmsDoctorDto& doctor)
{
    return QStringLiteral("Dr. ") + doctor.fullName + QStringLiteral(" (") + doctor.specialty + QLatin1Char(')');
}

} // namespace kelvora
