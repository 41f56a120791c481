#pragma once

// Hospital records of inpatient care, the laboratory and the operation theatre. Ward and bed readers look
// a key up in lowerCamelCase first and, when that is absent or null, in PascalCase ("Id", "BedNumber");
// a ward drops the beds it cannot read and never fails.

#include "features/hms/models/hms_models.h"

#include <memory>

namespace kelvora {

struct WardDto;

struct BedDto {
    QString id;
    QString wardId;
    QString bedNumber;
    double dailyRent = 0;
    QString status = QStringLiteral("Available");
    std::shared_ptr<const WardDto> ward; // the ward the bed belongs to, when the server nests it
    std::optional<QString> patientName;
    std::optional<QString> patientId;
    std::optional<QString> admissionId;
    std::optional<QString> doctorName;
    std::optional<QString> doctorId;
    std::optional<QDateTime> admittedDate; // lowerCamelCase only

    static BedDto fromJson(const json& o);
};

struct WardDto {
    QString id;
    QString name;
    QString type = QStringLiteral("General");
    std::vector<BedDto> beds;

    static WardDto fromJson(const json& o);
};

// Ward occupancy as every screen shows it (the bed map, the reports hub, the census): occupied beds over
// beds, as a percentage; 0 without beds. Never a mean of the wards' own percentages, which weighs a ward
// of 2 beds as much as one of 40.
double occupancyPercent(qint64 occupied, qint64 beds);
// An occupancy with one decimal and "%", as the reports hub and the census write it (1 of 8 beds is
// "12.5%", 1 of 3 "33.3%").
QString occupancyText(double percent);
// An occupancy to the nearest whole percent and "%", as the bed map and the occupancy report's ward list
// write it (2 of 3 beds is "67%", 1 of 3 "33%").
QString wholeOccupancyText(double percent);

struct AdmissionDto {
    QString id;
    QString patientId;
    std::optional<QString> currentBedId;
    QString attendingDoctorId;
    QDateTime admittedDate;
    std::optional<QDateTime> dischargedDate;
    std::optional<QString> status;
    std::optional<HmsPatientDto> patient;
    std::optional<BedDto> currentBed;
    std::optional<HmsDoctorDto> attendingDoctor;

    static AdmissionDto fromJson(const json& o);
};

struct AdmitRequest {
    QString patientId;
    QString bedId;
    QString attendingDoctorId;
    json toJson() const;
};

struct TransferRequest {
    QString admissionId;
    QString newBedId;
    json toJson() const;
};

struct DischargeRequest {
    QString admissionId;
    json toJson() const;
};

struct LabTestMasterDto {
    QString id;
    QString testCode;
    QString testName;
    QString category;
    double price = 0;
    std::optional<QString> normalRange;
    std::optional<QString> unit;
    std::optional<bool> isActive;

    static LabTestMasterDto fromJson(const json& o);
};

struct LabPanelDto {
    QString id;
    QString panelName;
    QString panelCode;
    double price = 0;
    std::optional<bool> isActive;
    std::vector<LabTestMasterDto> tests;

    static LabPanelDto fromJson(const json& o);
};

struct LabResultDto {
    QString id;
    QString labOrderId;
    QString labTestMasterId;
    QString resultValue;
    std::optional<bool> isAbnormal;
    std::optional<QString> remarks;
    std::optional<QDateTime> completedAt;
    std::optional<QString> verifiedBy;
    std::optional<QDateTime> verifiedAt;
    std::optional<LabTestMasterDto> labTestMaster;

    static LabResultDto fromJson(const json& o);
};

struct LabOrderDto {
    QString id;
    QString patientId;
    QString encounterId;
    QString orderingDoctorId;
    QDateTime orderedAt;
    QString status = QStringLiteral("Pending");
    std::optional<QDateTime> sampleCollectedAt;
    std::optional<QString> sampleCollectedBy;
    std::optional<QString> sampleType;
    std::optional<HmsPatientDto> patient;
    std::optional<HmsDoctorDto> orderingDoctor;
    std::vector<LabResultDto> results;

    static LabOrderDto fromJson(const json& o);
};

struct CreateLabOrderRequest {
    QString patientId;
    QString encounterId;
    QString orderingDoctorId;
    std::vector<QString> testMasterIds;
    json toJson() const;
};

struct UpdateLabResultRequest {
    QString resultValue;
    json toJson() const;
};

struct OperationTheatreDto {
    QString id;
    QString name;
    std::optional<bool> isOperational;

    static OperationTheatreDto fromJson(const json& o);
};

struct SurgeryDto {
    QString id;
    QString operationTheatreId;
    QString patientId;
    QString encounterId;
    QString primarySurgeonId;
    QString surgeryName;
    QDateTime scheduledStartTime;
    std::optional<QDateTime> actualEndTime;
    QString status = QStringLiteral("Scheduled");
    std::optional<QString> operativeNotes;
    std::optional<HmsPatientDto> patient;
    std::optional<HmsDoctorDto> primarySurgeon;
    std::optional<OperationTheatreDto> operationTheatre;

    static SurgeryDto fromJson(const json& o);
};

struct ScheduleSurgeryRequest {
    QString operationTheatreId;
    QString patientId;
    QString encounterId;
    QString primarySurgeonId;
    QString surgeryName;
    QDateTime scheduledStartTime;
    json toJson() const;
};

} // namespace kelvora
