#pragma once

// The doctor desk's rules that need no screen: what typed vital signs become in the request, what a
// stored record puts back into the fields, the order of the ticked lab tests, and the prescription's
// body. The desk compares what its fields hold with what was last loaded or saved through the same
// plain values, to tell whether anything would be sent.

#include "features/hms/models/hms_care_models.h"
#include "features/hms/models/hms_models.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvora::hms {

struct VitalsTexts {
    QString bloodPressure;
    QString heartRate;
    QString temperature;
    QString weight;
    friend bool operator==(const VitalsTexts&, const VitalsTexts&) = default;
};

struct NoteTexts {
    QString subjective;
    QString objective;
    QString assessment;
    QString plan;
    friend bool operator==(const NoteTexts&, const NoteTexts&) = default;
};

// Blood pressure as typed (left out when empty); the heart rate a whole number and temperature and weight
// finite numbers, blanks around them allowed; anything else left out. The desk sends only what
// `vitalsProblem` passes, so nothing typed is dropped on the way.
CreateVitalsRequest vitalsRequest(const QString& encounterId, const VitalsTexts& typed);

// The first field whose text cannot be read (1 heart rate, 2 temperature, 3 weight) and the message that
// says what it takes; none when every field is empty or readable. Blood pressure goes as typed; the heart
// rate is a whole number, temperature (°F) and weight (kg) finite numbers; no range is checked.
struct VitalsProblem {
    int field = 0;
    QString message;
};
std::optional<VitalsProblem> vitalsProblem(const VitalsTexts& typed);
// The fields of a stored record: the heart rate's digits, temperature and weight as formatReal writes them
// (70 -> "70.0"); a value the record lacks is an empty field.
VitalsTexts vitalsTexts(const VitalSignDto& vitals);
NoteTexts noteTexts(const ClinicalNoteDto& note);
CreateClinicalNoteRequest noteRequest(const QString& encounterId, const QString& doctorId, const NoteTexts& typed);

// The doctor whose notes, prescriptions and lab orders the desk sends: the encounter's own (the doctor
// of its appointment), else the doctor of its last note; empty while no encounter is loaded.
QString deskDoctorId(const std::optional<HmsEncounterDto>& encounter);

// Ticking appends the test; clearing it removes every selected test with its id.
void tickTest(std::vector<LabTestMasterDto>& selection, const LabTestMasterDto& test, bool ticked);
bool isTicked(const std::vector<LabTestMasterDto>& selection, const QString& testId);
std::vector<QString> testIds(const std::vector<LabTestMasterDto>& selection);

// The body of a prescription save: `encounterId`, `doctorId` (`deskDoctorId`),
// `patientId` (empty while no encounter is loaded) and `items`, in that order.
json prescriptionBody(const QString& encounterId, const std::optional<HmsEncounterDto>& encounter, const std::vector<json>& lines);

} // namespace kelvora::hms
