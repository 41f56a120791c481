/*
 * Reads inpatient, laboratory and theatre records from JSON, writes the request bodies for them
 * and works out ward occupancy. Wards and beds take a tolerant path: wardKey chooses the spelling
 * of a key, their text and number fields have fallbacks or stay unset, and a ward skips a bed
 * whose reading throws. The other records use fixed keys, with required readers for their ids and
 * main dates. Occupancy is computed unrounded once, and each text function rounds it in its own
 * way.
 */
#include "features/hms/models/hms_care_models.h"

#include "core/date_text.h"

namespace kelvora {

using namespace hms;

// Without beds the guard avoids a division by zero. The result is not capped: 9 occupied over 8
// beds gives 112.5.
double occupancyPercent(qint64 occupied, qint64 beds) { return beds > 0 ? 100.0 * double(occupied) / double(beds) : 0.0; }

// The 'f' format keeps the decimal even for whole values, so 100 reads "100.0%", and it never
// switches to an exponent.
QString occupancyText(double percent) { return QString::number(percent, 'f', 1) + QLatin1Char('%'); }

QString wholeOccupancyText(double percent) { return QString::number(qRound64(percent)) + QLatin1Char('%'); }

namespace {

// The key to read a ward or bed member under: the lowerCamelCase one unless it is absent or null.
std::string_view wardKey(const json& o, std::string_view camel, std::string_view pascal)
{
    // Decided key by key, so one record may mix both spellings. When neither is there, the
    // PascalCase name is returned and the reader that gets it finds nothing and applies its own
    // fallback.
    return jsonIsMissing(o, camel) ? pascal : camel;
}

} // namespace

// Beds and wards read each other: a bed may nest its ward, and that ward may list beds again, as
// deep as the JSON goes.
BedDto BedDto::fromJson(const json& o)
{
    BedDto b;
    // Even the id has a fallback, so a bed without one is kept with an empty id; code that looks
    // beds up by id has to allow for that.
    b.id = text(o, wardKey(o, "id", "Id"), {});
    b.wardId = text(o, wardKey(o, "wardId", "WardId"), {});
    b.bedNumber = text(o, wardKey(o, "bedNumber", "BedNumber"), {});
    b.dailyRent = number(o, wardKey(o, "dailyRent", "DailyRent"), 0.0);
    b.status = text(o, wardKey(o, "status", "Status"), QStringLiteral("Available"));
    // BedDto is declared while WardDto is still incomplete, so the ward cannot be held by value
    // and goes behind a pointer. Copies of the bed share the one ward, and const keeps any of them
    // from changing it for the others.
    if (std::optional<WardDto> ward = object<WardDto>(o, wardKey(o, "ward", "Ward")))
        b.ward = std::make_shared<const WardDto>(std::move(*ward));
    // From here on there is no fallback: an empty bed leaves these unset, and the nursing list
    // relies on that to skip beds without a patient's name.
    b.patientName = text(o, wardKey(o, "patientName", "PatientName"));
    b.patientId = text(o, wardKey(o, "patientId", "PatientId"));
    b.admissionId = text(o, wardKey(o, "admissionId", "AdmissionId"));
    b.doctorName = text(o, wardKey(o, "doctorName", "DoctorName"));
    b.doctorId = text(o, wardKey(o, "doctorId", "DoctorId"));
    b.admittedDate = lenientDate(o, "admittedDate");
    return b;
}

WardDto WardDto::fromJson(const json& o)
{
    WardDto w;
    w.id = text(o, wardKey(o, "id", "Id"), {});
    w.name = text(o, wardKey(o, "name", "Name"), {});
    w.type = text(o, wardKey(o, "type", "Type"), QStringLiteral("General"));
    // A "beds" that is null counts as absent, so "Beds" is tried next.
    const json* beds = jsonField(o, wardKey(o, "beds", "Beds"));
    // A value that is not an array leaves the ward with no beds instead of failing the ward.
    if (beds && beds->is_array()) {
        for (const json& element : *beds) {
            // Null, text or number elements are passed over before the bed reader sees them.
            if (!element.is_object())
                continue;
            // The try is inside the loop so that reading goes on with the next bed. A bed is added
            // only once fromJson has returned, so a half-read one never gets into the list.
            try {
                w.beds.push_back(BedDto::fromJson(element));
            } catch (const std::exception&) {
                // a bed that cannot be read is left out; the ward and its other beds still show
            }
        }
    }
    return w;
}

AdmissionDto AdmissionDto::fromJson(const json& o)
{
    AdmissionDto a;
    a.id = requiredString(o, "id");
    a.patientId = requiredString(o, "patientId");
    // Optional, while the patient and the attending doctor are required: an admission can be read
    // without a current bed.
    a.currentBedId = string(o, "currentBedId");
    a.attendingDoctorId = requiredString(o, "attendingDoctorId");
    // Required here, whereas the bed reader takes its admission date leniently.
    a.admittedDate = requiredDate(o, "admittedDate");
    a.dischargedDate = date(o, "dischargedDate");
    a.status = string(o, "status");
    a.patient = object<HmsPatientDto>(o, "patient");
    // The nested bed accepts both key spellings through its own reader, but "currentBed" itself is
    // looked up in this spelling only.
    a.currentBed = object<BedDto>(o, "currentBed");
    a.attendingDoctor = object<HmsDoctorDto>(o, "attendingDoctor");
    return a;
}

json AdmitRequest::toJson() const
{
    json body = json::object();
    body["patientId"] = ss(patientId);
    body["bedId"] = ss(bedId);
    body["attendingDoctorId"] = ss(attendingDoctorId);
    return body;
}

// Names the admission and the bed to move to; the bed being left is not part of the body.
json TransferRequest::toJson() const
{
    json body = json::object();
    body["admissionId"] = ss(admissionId);
    body["newBedId"] = ss(newBedId);
    return body;
}

// Carries no discharge time, only the admission to end.
json DischargeRequest::toJson() const
{
    json body = json::object();
    body["admissionId"] = ss(admissionId);
    return body;
}

LabTestMasterDto LabTestMasterDto::fromJson(const json& o)
{
    LabTestMasterDto t;
    t.id = requiredString(o, "id");
    t.testCode = string(o, "testCode", {});
    t.testName = string(o, "testName", {});
    t.category = string(o, "category", {});
    t.price = number(o, "price", 0.0);
    t.normalRange = string(o, "normalRange");
    t.unit = string(o, "unit");
    // No fallback, so a test that does not say whether it is active stays unset, unlike a tariff
    // entry, which counts as active.
    t.isActive = boolean(o, "isActive");
    return t;
}

LabPanelDto LabPanelDto::fromJson(const json& o)
{
    LabPanelDto p;
    p.id = requiredString(o, "id");
    p.panelName = string(o, "panelName", {});
    p.panelCode = string(o, "panelCode", {});
    p.price = number(o, "price", 0.0);
    p.isActive = boolean(o, "isActive");
    // The panel holds full copies of its tests, each with its own price beside the panel's price.
    p.tests = list<LabTestMasterDto>(o, "tests");
    return p;
}

LabResultDto LabResultDto::fromJson(const json& o)
{
    LabResultDto r;
    r.id = requiredString(o, "id");
    r.labOrderId = requiredString(o, "labOrderId");
    r.labTestMasterId = requiredString(o, "labTestMasterId");
    // An empty text stands for a result not yet entered, so a result row can be read before its
    // value exists.
    r.resultValue = string(o, "resultValue", {});
    // Three states: abnormal, not abnormal, and unset when the server does not say. Treating unset
    // as false would show an unjudged result as normal.
    r.isAbnormal = boolean(o, "isAbnormal");
    r.remarks = string(o, "remarks");
    r.completedAt = date(o, "completedAt");
    r.verifiedBy = string(o, "verifiedBy");
    r.verifiedAt = date(o, "verifiedAt");
    r.labTestMaster = object<LabTestMasterDto>(o, "labTestMaster");
    return r;
}

LabOrderDto LabOrderDto::fromJson(const json& o)
{
    LabOrderDto l;
    l.id = requiredString(o, "id");
    l.patientId = requiredString(o, "patientId");
    l.encounterId = requiredString(o, "encounterId");
    l.orderingDoctorId = requiredString(o, "orderingDoctorId");
    l.orderedAt = requiredDate(o, "orderedAt");
    // Same text as the member's default in the header; keep the two alike.
    l.status = string(o, "status", QStringLiteral("Pending"));
    l.sampleCollectedAt = date(o, "sampleCollectedAt");
    l.sampleCollectedBy = string(o, "sampleCollectedBy");
    l.sampleType = string(o, "sampleType");
    l.patient = object<HmsPatientDto>(o, "patient");
    l.orderingDoctor = object<HmsDoctorDto>(o, "orderingDoctor");
    l.results = list<LabResultDto>(o, "results");
    return l;
}

json CreateLabOrderRequest::toJson() const
{
    json body = json::object();
    body["patientId"] = ss(patientId);
    body["encounterId"] = ss(encounterId);
    body["orderingDoctorId"] = ss(orderingDoctorId);
    // Started as an array, so an order without tests sends [] and not null. Ids go out in the
    // order held, repeats included.
    json ids = json::array();
    for (const QString& id : testMasterIds)
        ids.push_back(ss(id));
    body["testMasterIds"] = std::move(ids);
    return body;
}

// The body has the new value only, so the id of the result being changed has to travel outside it.
json UpdateLabResultRequest::toJson() const
{
    json body = json::object();
    body["resultValue"] = ss(resultValue);
    return body;
}

OperationTheatreDto OperationTheatreDto::fromJson(const json& o)
{
    OperationTheatreDto t;
    t.id = requiredString(o, "id");
    t.name = string(o, "name", {});
    t.isOperational = boolean(o, "isOperational");
    return t;
}

SurgeryDto SurgeryDto::fromJson(const json& o)
{
    SurgeryDto s;
    s.id = requiredString(o, "id");
    s.operationTheatreId = requiredString(o, "operationTheatreId");
    s.patientId = requiredString(o, "patientId");
    s.encounterId = requiredString(o, "encounterId");
    s.primarySurgeonId = requiredString(o, "primarySurgeonId");
    s.surgeryName = string(o, "surgeryName", {});
    // The planned start is required and the actual end optional, so an operation that has not
    // finished can be read.
    s.scheduledStartTime = requiredDate(o, "scheduledStartTime");
    s.actualEndTime = date(o, "actualEndTime");
    s.status = string(o, "status", QStringLiteral("Scheduled"));
    s.operativeNotes = string(o, "operativeNotes");
    s.patient = object<HmsPatientDto>(o, "patient");
    s.primarySurgeon = object<HmsDoctorDto>(o, "primarySurgeon");
    s.operationTheatre = object<OperationTheatreDto>(o, "operationTheatre");
    return s;
}

json ScheduleSurgeryRequest::toJson() const
{
    json body = json::object();
    body["operationTheatreId"] = ss(operationTheatreId);
    body["patientId"] = ss(patientId);
    body["encounterId"] = ss(encounterId);
    body["primarySurgeonId"] = ss(primarySurgeonId);
    body["surgeryName"] = ss(surgeryName);
    // JSON has no date type, so the start time is turned into text by isoUtcText before it goes
    // through ss like the other strings.
    body["scheduledStartTime"] = ss(isoUtcText(scheduledStartTime));
    return body;
}

} // namespace kelvora
