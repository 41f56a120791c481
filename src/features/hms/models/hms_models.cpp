/*
 * Reads replies of the hospital service into records and writes the bodies of requests to it.
 * Patients, doctors and appointments are read mostly leniently, with defaults for missing fields;
 * the other records demand their ids and throw on a value of the wrong kind. A throw in a nested
 * record passes through the enclosing fromJson, so one unreadable vital sign loses the whole
 * encounter. Requests write moments through isoUtcText and leave unset optional fields out of the
 * body.
 */
#include "features/hms/models/hms_models.h"

#include "core/date_text.h"

#include <cmath>

namespace kelvora {

using namespace hms;

namespace {

const QDateTime& defaultBirthDate()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const QDateTime d(QDate(2000, 1, 1), QTime(0, 0));
    return d;
}

void putOptional(json& body, const char* key, const std::optional<QString>& value)
{
    // An unset value leaves its key out, so no null is sent. A value that is set but empty is
    // still written.
    if (value)
        body[key] = ss(*value);
}

} // namespace

HmsPatientDto HmsPatientDto::fromJson(const json& o)
{
    HmsPatientDto p;
    p.id = text(o, "id", {});
    p.mrn = text(o, "mrn", {});
    p.firstName = text(o, "firstName", {});
    p.lastName = text(o, "lastName", {});
    // Only an absent or null full name is replaced by the joined one; an empty text that was sent
    // stays empty.
    p.fullName = text(o, "fullName").value_or(joinedName(o));
    p.dateOfBirth = lenientDate(o, "dateOfBirth").value_or(defaultBirthDate());
    p.gender = text(o, "gender", QStringLiteral("Male"));
    p.bloodGroup = text(o, "bloodGroup");
    p.phoneNumber = text(o, "phoneNumber");
    p.email = text(o, "email");
    p.address = text(o, "address");
    p.emergencyContactName = text(o, "emergencyContactName");
    p.emergencyContactPhone = text(o, "emergencyContactPhone");
    // A patient without a readable creation date counts as registered at the moment of reading, so
    // registeredWithin lists them under "Today" for that day.
    p.createdAt = lenientDateOrNow(o, "createdAt");
    return p;
}

json CreatePatientRequest::toJson() const
{
    json body = json::object();
    body["firstName"] = ss(firstName);
    body["lastName"] = ss(lastName);
    body["dateOfBirth"] = ss(isoUtcText(dateOfBirth));
    body["gender"] = ss(gender);
    putOptional(body, "bloodGroup", bloodGroup);
    body["phoneNumber"] = ss(phoneNumber);
    putOptional(body, "email", email);
    // Sent even when empty, because it is a plain string, unlike the optional blood group and
    // email.
    body["emergencyContactName"] = ss(emergencyContactName);
    return body;
}

HmsDoctorDto HmsDoctorDto::fromJson(const json& o)
{
    HmsDoctorDto d;
    d.id = text(o, "id", {});
    d.firstName = text(o, "firstName", {});
    d.lastName = text(o, "lastName", {});
    d.fullName = text(o, "fullName").value_or(joinedName(o));
    d.departmentId = text(o, "departmentId");
    d.departmentName = text(o, "departmentName");
    d.departmentCode = text(o, "departmentCode");
    d.specialty = text(o, "specialty", {});
    d.licenseNumber = text(o, "licenseNumber");
    // The fee and the active flag are the strict reads of this record: a fee sent as the text
    // "500" throws, while the fields above accept a value of any kind.
    d.standardConsultationFee = number(o, "standardConsultationFee", 0.0);
    d.isActive = boolean(o, "isActive", true);
    return d;
}

HmsDepartmentDto HmsDepartmentDto::fromJson(const json& o)
{
    HmsDepartmentDto d;
    d.id = requiredString(o, "id");
    d.name = string(o, "name", {});
    d.code = string(o, "code", {});
    d.headDoctorId = string(o, "headDoctorId");
    d.headDoctorName = string(o, "headDoctorName");
    d.headDoctorSpecialty = string(o, "headDoctorSpecialty");
    d.isActive = boolean(o, "isActive", true);
    // The value must be a string if it is there, but a text that is no date leaves createdAt
    // unset. Reading it with date would throw and lose the department over it.
    if (const std::optional<QString> created = string(o, "createdAt"))
        d.createdAt = parseDate(*created);
    return d;
}

HmsAppointmentDto HmsAppointmentDto::fromJson(const json& o)
{
    HmsAppointmentDto a;
    a.id = text(o, "id", {});
    a.patientId = text(o, "patientId", {});
    a.doctorId = text(o, "doctorId");
    a.scheduledTime = lenientDateOrNow(o, "scheduledTime");
    // Read as a decimal number so that 12.0 is accepted, which integer would refuse. A fraction is
    // cut off toward zero: 12.9 gives 12.
    a.tokenNumber = static_cast<int>(std::trunc(number(o, "tokenNumber", 0.0)));
    a.status = text(o, "status", AppointmentStatus::scheduled);
    a.reasonForVisit = text(o, "reasonForVisit");
    a.cancellationReason = text(o, "cancellationReason");
    a.createdAt = lenientDateOrNow(o, "createdAt");
    // Anything but an object, such as a bare id, reads as none. An object is handed to its own
    // fromJson, whose strict fields still apply.
    a.patient = lenientObject<HmsPatientDto>(o, "patient");
    a.doctor = lenientObject<HmsDoctorDto>(o, "doctor");
    return a;
}

json CreateAppointmentRequest::toJson() const
{
    json body = json::object();
    body["patientId"] = ss(patientId);
    body["doctorId"] = ss(doctorId);
    // The moment goes out in UTC: 10:00 on a clock at +05:30 is sent as 04:30.
    body["scheduledTime"] = ss(isoUtcText(scheduledTime));
    putOptional(body, "reasonForVisit", reasonForVisit);
    return body;
}

VitalSignDto VitalSignDto::fromJson(const json& o)
{
    VitalSignDto v;
    v.id = requiredString(o, "id");
    v.encounterId = requiredString(o, "encounterId");
    v.bloodPressure = string(o, "bloodPressure");
    // Needs a JSON integer: 72 reads, but 72.0 fails the record. The decimal measurements below
    // accept both forms.
    v.heartRate = integer(o, "heartRate");
    v.temperature = number(o, "temperature");
    v.weightKg = number(o, "weightKg");
    v.spO2 = number(o, "spO2");
    // There is no fall back to the present moment as with appointments, so a reading without its
    // time is refused instead of appearing as just taken.
    v.recordedAt = requiredDate(o, "recordedAt");
    return v;
}

json CreateVitalsRequest::toJson() const
{
    json body = json::object();
    body["encounterId"] = ss(encounterId);
    putOptional(body, "bloodPressure", bloodPressure);
    // A measurement that was not taken is left out; writing 0 would make it look like a real
    // reading.
    if (heartRate)
        body["heartRate"] = *heartRate;
    if (temperature)
        body["temperature"] = *temperature;
    if (weightKg)
        body["weightKg"] = *weightKg;
    return body;
}

ClinicalNoteDto ClinicalNoteDto::fromJson(const json& o)
{
    ClinicalNoteDto n;
    n.id = requiredString(o, "id");
    n.encounterId = requiredString(o, "encounterId");
    n.doctorId = requiredString(o, "doctorId");
    n.subjective = string(o, "subjective", {});
    n.objective = string(o, "objective", {});
    n.assessment = string(o, "assessment", {});
    n.plan = string(o, "plan", {});
    n.createdAt = requiredDate(o, "createdAt");
    // The doctor may be absent or null, but a value that is not an object, or a doctor that fails
    // to read, fails the note as well.
    n.doctor = object<HmsDoctorDto>(o, "doctor");
    return n;
}

json CreateClinicalNoteRequest::toJson() const
{
    json body = json::object();
    body["encounterId"] = ss(encounterId);
    body["doctorId"] = ss(doctorId);
    // The four sections are plain strings, so an empty one is sent as an empty text. This mirrors
    // reading, where an absent section becomes empty.
    body["subjective"] = ss(subjective);
    body["objective"] = ss(objective);
    body["assessment"] = ss(assessment);
    body["plan"] = ss(plan);
    return body;
}

Icd10CodeDto Icd10CodeDto::fromJson(const json& o)
{
    Icd10CodeDto c;
    c.id = requiredString(o, "id");
    c.description = string(o, "description");
    c.category = string(o, "category", {});
    // No default is given, so a flag that was not sent stays distinct from false. Doctors and
    // departments count as active in that case.
    c.isActive = boolean(o, "isActive");
    return c;
}

EncounterDiagnosisDto EncounterDiagnosisDto::fromJson(const json& o)
{
    EncounterDiagnosisDto d;
    d.id = requiredString(o, "id");
    d.encounterId = requiredString(o, "encounterId");
    d.icd10CodeId = requiredString(o, "icd10CodeId");
    d.isPrimary = boolean(o, "isPrimary");
    d.notes = string(o, "notes");
    d.diagnosedAt = requiredDate(o, "diagnosedAt");
    // The nested code may be missing; the diagnosis still refers to it through the required
    // icd10CodeId.
    d.icd10Code = object<Icd10CodeDto>(o, "icd10Code");
    return d;
}

HmsEncounterDto HmsEncounterDto::fromJson(const json& o)
{
    HmsEncounterDto e;
    e.id = requiredString(o, "id");
    e.patientId = requiredString(o, "patientId");
    e.appointmentId = string(o, "appointmentId");
    e.doctorId = string(o, "doctorId");
    e.encounterType = string(o, "encounterType");
    e.startTime = requiredDate(o, "startTime");
    // An encounter without an end is accepted, but an end that is present and does not parse
    // throws, so it is not mistaken for a missing one.
    e.endTime = date(o, "endTime");
    e.status = string(o, "status");
    e.chiefComplaint = string(o, "chiefComplaint");
    e.clinicalNotes = string(o, "clinicalNotes");
    e.patient = object<HmsPatientDto>(o, "patient");
    // The three lists keep the order in which the service sent them; nothing here sorts them by
    // time.
    e.vitals = list<VitalSignDto>(o, "vitals");
    e.notes = list<ClinicalNoteDto>(o, "notes");
    e.diagnoses = list<EncounterDiagnosisDto>(o, "diagnoses");
    return e;
}

} // namespace kelvora
