#pragma once

// What a dialog that books a patient with a doctor (an admission, a surgery) offers to choose from: the
// tenant's patients and the doctors on duty. The patients are asked first and the doctors only once they
// came, so a failure of either leaves both lists empty and says why. Each is written in its list as
// `patientChoiceText` and `doctorChoiceText` say.

#include "features/hms/models/hms_models.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

class HmsService;

struct PatientDoctorChoices {
    std::vector<HmsPatientDto> patients;
    std::vector<HmsDoctorDto> doctors;   // the active ones, in the server's order
    std::optional<QString> failure;      // the message of the request that failed
    bool abandoned = false;              // the asker went away while a request ran
};

// `stillWanted` is asked after each reply; once it says no, nothing further is asked and the answer is
// `abandoned`. The service outlives the call.
QCoro::Task<PatientDoctorChoices> loadPatientDoctorChoices(HmsService& service, std::function<bool()> stillWanted);

// "Asha Rao (MRN: MRN-0001)".
QString patientChoiceText(const HmsPatientDto& patient);
// "Dr. Meera Iyer (Cardiology)": "Dr. ", the full name and the specialty in brackets, empty or not.
QString doctorChoiceText(const HmsDoctorDto& doctor);

} // namespace kelvora
