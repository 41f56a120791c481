/*
 * Turns the doctor desk's field texts into requests and stored records back into field texts.
 * vitalsProblem and vitalsRequest read numbers through the same two helpers, so a text the check
 * passes is one the request can carry; run the check first, since the request leaves out what it
 * cannot read. The ticked lab tests live in a vector the caller owns, and the functions here keep
 * no state. prescriptionBody takes its doctor from deskDoctorId.
 */
#include "features/hms/logic/doctor_desk_rules.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace kelvora::hms {

namespace {

std::optional<double> finiteNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// None for blank text, for a fraction such as "72.5" and for a number too large for 64 bits.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<VitalsProblem> vitalsProblem(const VitalsTexts& typed)
{
    // The blank test comes first because wholeNumber gives none for blank text too; without it an
    // untouched field would be reported as an error.
    if (!typed.heartRate.trimmed().isEmpty() && !wholeNumber(typed.heartRate))
        return VitalsProblem{1, QStringLiteral("Heart rate must be a whole number of beats per minute, e.g. 72.")};
    if (!typed.temperature.trimmed().isEmpty() && !finiteNumber(typed.temperature))
        return VitalsProblem{2, QStringLiteral("Temperature must be a number in °F, e.g. 98.6.")};
    if (!typed.weight.trimmed().isEmpty() && !finiteNumber(typed.weight))
        return VitalsProblem{3, QStringLiteral("Weight must be a number in kg, e.g. 70.5.")};
    return std::nullopt;
}

CreateVitalsRequest vitalsRequest(const QString& encounterId, const VitalsTexts& typed)
{
    CreateVitalsRequest request;
    request.encounterId = encounterId;
    if (!typed.bloodPressure.isEmpty())
        request.bloodPressure = typed.bloodPressure;
    if (const std::optional<qint64> rate = wholeNumber(typed.heartRate))
        request.heartRate = *rate;
    // None passes straight through, so a blank field stays absent instead of becoming 0.
    request.temperature = finiteNumber(typed.temperature);
    request.weightKg = finiteNumber(typed.weight);
    return request;
}

VitalsTexts vitalsTexts(const VitalSignDto& vitals)
{
    VitalsTexts texts;
    texts.bloodPressure = vitals.bloodPressure.value_or(QString());
    if (vitals.heartRate)
        texts.heartRate = QString::number(*vitals.heartRate);
    if (vitals.temperature)
        texts.temperature = formatReal(*vitals.temperature);
    if (vitals.weightKg)
        texts.weight = formatReal(*vitals.weightKg);
    return texts;
}

NoteTexts noteTexts(const ClinicalNoteDto& note) { return {note.subjective, note.objective, note.assessment, note.plan}; }

CreateClinicalNoteRequest noteRequest(const QString& encounterId, const QString& doctorId, const NoteTexts& typed)
{
    // The values are matched to the request's fields by position and are all strings, so two
    // swapped ones would still compile.
    return {encounterId, doctorId, typed.subjective, typed.objective, typed.assessment, typed.plan};
}

QString deskDoctorId(const std::optional<HmsEncounterDto>& encounter)
{
    if (!encounter)
        return {};
    // A missing and an empty doctor id are treated alike. The fallback is the last note in list
    // order; no dates are compared.
    if (encounter->doctorId && !encounter->doctorId->isEmpty())
        return *encounter->doctorId;
    return encounter->notes.empty() ? QString() : encounter->notes.back().doctorId;
}

void tickTest(std::vector<LabTestMasterDto>& selection, const LabTestMasterDto& test, bool ticked)
{
    if (ticked) {
        selection.push_back(test);
        return;
    }
    // Matching is by id, so the test passed in may be a different copy. The rest keep their order:
    // A, B, C without B is A, C.
    std::erase_if(selection, [&](const LabTestMasterDto& t) { return t.id == test.id; });
}

bool isTicked(const std::vector<LabTestMasterDto>& selection, const QString& testId)
{
    return std::any_of(selection.begin(), selection.end(), [&](const LabTestMasterDto& t) { return t.id == testId; });
}

std::vector<QString> testIds(const std::vector<LabTestMasterDto>& selection)
{
    std::vector<QString> ids;
    ids.reserve(selection.size());
    for (const LabTestMasterDto& t : selection)
        ids.push_back(t.id);
    return ids;
}

json prescriptionBody(const QString& encounterId, const std::optional<HmsEncounterDto>& encounter, const std::vector<json>& lines)
{
    json body = json::object();
    body["encounterId"] = encounterId.toStdString();
    body["doctorId"] = deskDoctorId(encounter).toStdString();
    body["patientId"] = (encounter ? encounter->patientId : QString()).toStdString();
    // Starting from an explicit array makes a prescription without lines go out as [] and not as
    // null.
    json items = json::array();
    for (const json& line : lines)
        items.push_back(line);
    body["items"] = std::move(items);
    return body;
}

} // namespace kelvora::hms
