#pragma once

// Hospital records of patients, staff and clinical care, as the hospital service sends and takes them.
// Each reply record is read by `fromJson` with the rules of hms_json.h (a failing rule throws and the
// record is discarded); each request record writes its body with `toJson`, keys in the order listed.
// The records of wards, the laboratory and the theatre are in hms_care_models.h, those of billing,
// insurance and the tariff in hms_billing_models.h.

#include "features/hms/models/hms_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

// The appointment statuses the front desk writes and compares.
namespace AppointmentStatus {
inline const QString scheduled = QStringLiteral("Scheduled");
inline const QString checkedIn = QStringLiteral("CheckedIn");
inline const QString inConsultation = QStringLiteral("InConsultation");
inline const QString completed = QStringLiteral("Completed");
inline const QString cancelled = QStringLiteral("Cancelled");
} // namespace AppointmentStatus

struct HmsPatientDto {
    QString id;
    QString mrn; // the medical record number the server assigns
    QString firstName;
    QString lastName;
    QString fullName; // first and last name when the server sends none
    QDateTime dateOfBirth; // 1 January 2000, local midnight, when missing or unreadable
    QString gender = QStringLiteral("Male");
    std::optional<QString> bloodGroup;
    std::optional<QString> phoneNumber;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> emergencyContactName;
    std::optional<QString> emergencyContactPhone;
    QDateTime createdAt; // the moment of reading when missing

    // Never throws: every member is read leniently.
    static HmsPatientDto fromJson(const json& o);
};

struct CreatePatientRequest {
    QString firstName;
    QString lastName;
    QDateTime dateOfBirth;
    QString gender = QStringLiteral("Male");
    std::optional<QString> bloodGroup;
    QString phoneNumber;
    std::optional<QString> email;
    QString emergencyContactName;

    // firstName, lastName, dateOfBirth (UTC, milliseconds, "Z"), gender, bloodGroup when set, phoneNumber,
    // email when set, emergencyContactName.
    json toJson() const;
};

struct HmsDoctorDto {
    QString id;
    QString firstName;
    QString lastName;
    QString fullName;
    std::optional<QString> departmentId;
    std::optional<QString> departmentName;
    std::optional<QString> departmentCode;
    QString specialty;
    std::optional<QString> licenseNumber;
    double standardConsultationFee = 0;
    bool isActive = true;

    static HmsDoctorDto fromJson(const json& o);
};

struct HmsDepartmentDto {
    QString id;
    QString name;
    QString code;
    std::optional<QString> headDoctorId;
    std::optional<QString> headDoctorName;
    std::optional<QString> headDoctorSpecialty;
    bool isActive = true;
    std::optional<QDateTime> createdAt;

    static HmsDepartmentDto fromJson(const json& o);
};

struct HmsAppointmentDto {
    QString id;
    QString patientId;
    std::optional<QString> doctorId;
    QDateTime scheduledTime;
    int tokenNumber = 0;
    QString status = AppointmentStatus::scheduled;
    std::optional<QString> reasonForVisit;
    std::optional<QString> cancellationReason;
    QDateTime createdAt;
    std::optional<HmsPatientDto> patient;
    std::optional<HmsDoctorDto> doctor;

    // Throws only for a tokenNumber that is not a number.
    static HmsAppointmentDto fromJson(const json& o);
};

struct CreateAppointmentRequest {
    QString patientId;
    QString doctorId;
    QDateTime scheduledTime;
    std::optional<QString> reasonForVisit;

    json toJson() const;
};

struct VitalSignDto {
    QString id;
    QString encounterId;
    std::optional<QString> bloodPressure;
    std::optional<qint64> heartRate;
    std::optional<double> temperature;
    std::optional<double> weightKg;
    std::optional<double> spO2;
    QDateTime recordedAt;

    static VitalSignDto fromJson(const json& o);
};

struct CreateVitalsRequest {
    QString encounterId;
    std::optional<QString> bloodPressure;
    std::optional<qint64> heartRate;
    std::optional<double> temperature;
    std::optional<double> weightKg;

    json toJson() const;
};

struct ClinicalNoteDto {
    QString id;
    QString encounterId;
    QString doctorId;
    QString subjective;
    QString objective;
    QString assessment;
    QString plan;
    QDateTime createdAt;
    std::optional<HmsDoctorDto> doctor;

    static ClinicalNoteDto fromJson(const json& o);
};

struct CreateClinicalNoteRequest {
    QString encounterId;
    QString doctorId;
    QString subjective;
    QString objective;
    QString assessment;
    QString plan;

    json toJson() const;
};

struct Icd10CodeDto {
    QString id;
    std::optional<QString> description;
    QString category;
    std::optional<bool> isActive;

    static Icd10CodeDto fromJson(const json& o);
};

struct EncounterDiagnosisDto {
    QString id;
    QString encounterId;
    QString icd10CodeId;
    std::optional<bool> isPrimary;
    std::optional<QString> notes;
    QDateTime diagnosedAt;
    std::optional<Icd10CodeDto> icd10Code;

    static EncounterDiagnosisDto fromJson(const json& o);
};

struct HmsEncounterDto {
    QString id;
    QString patientId;
    std::optional<QString> appointmentId;
    std::optional<QString> doctorId; // the doctor of its appointment
    std::optional<QString> encounterType;
    QDateTime startTime;
    std::optional<QDateTime> endTime;
    std::optional<QString> status;
    std::optional<QString> chiefComplaint;
    std::optional<QString> clinicalNotes;
    std::optional<HmsPatientDto> patient;
    std::vector<VitalSignDto> vitals;
    std::vector<ClinicalNoteDto> notes;
    std::vector<EncounterDiagnosisDto> diagnoses;

    static HmsEncounterDto fromJson(const json& o);
};

} // namespace kelvora
