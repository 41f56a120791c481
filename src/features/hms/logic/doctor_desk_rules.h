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

// The doctor id the desk sends: it does not know which doctor is signed in.
inline const QString kDeskDoctorId = QStringLiteral("DOC-001");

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
// finite numbers, blanks around them allowed; anything else left out.
CreateVitalsRequest vitalsRequest(const QString& encounterId, const VitalsTexts& typed);
// The fields of a stored record: the heart rate's digits, temperature and weight as formatReal writes them
// (70 -> "70.0"); a value the record lacks is an empty field.
VitalsTexts vitalsTexts(const VitalSignDto& vitals);
NoteTexts noteTexts(const ClinicalNoteDto& note);
CreateClinicalNoteRequest noteRequest(const QString& encounterId, const NoteTexts& typed);

// Ticking appends the test; clearing it removes every selected test with its id.
void tickTest(std::vector<LabTestMasterDto>& selection, const LabTestMasterDto& test, bool ticked);
bool isTicked(const std::vector<LabTestMasterDto>& selection, const QString& testId);
std::vector<QString> testIds(const std::vector<LabTestMasterDto>& selection);

// The body of a prescription save: `encounterId`, `doctorId` (the last note's doctor, else the desk's),
// `patientId` (empty while no encounter is loaded) and `items`, in that order.
json prescriptionBody(const QString& encounterId, const std::optional<HmsEncounterDto>& encounter, const std::vector<json>& lines);

} // namespace kelvora::hms
