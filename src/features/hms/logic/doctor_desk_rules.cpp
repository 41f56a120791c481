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

} // namespace

CreateVitalsRequest vitalsRequest(const QString& encounterId, const VitalsTexts& typed)
{
    CreateVitalsRequest request;
    request.encounterId = encounterId;
    if (!typed.bloodPressure.isEmpty())
        request.bloodPressure = typed.bloodPressure;
    bool ok = false;
    if (const qint64 rate = typed.heartRate.trimmed().toLongLong(&ok); ok)
        request.heartRate = rate;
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

CreateClinicalNoteRequest noteRequest(const QString& encounterId, const NoteTexts& typed)
{
    return {encounterId, kDeskDoctorId, typed.subjective, typed.objective, typed.assessment, typed.plan};
}

void tickTest(std::vector<LabTestMasterDto>& selection, const LabTestMasterDto& test, bool ticked)
{
    if (ticked) {
        selection.push_back(test);
        return;
    }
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
    const QString doctor = encounter && !encounter->notes.empty() ? encounter->notes.back().doctorId : kDeskDoctorId;
    body["doctorId"] = doctor.toStdString();
    body["patientId"] = (encounter ? encounter->patientId : QString()).toStdString();
    json items = json::array();
    for (const json& line : lines)
        items.push_back(line);
    body["items"] = std::move(items);
    return body;
}

} // namespace kelvora::hms
