#pragma once

// The hospital's records the client creates and edits, and the small bodies of its moves (a status, an
// admission, a payment): patients and their allergies, appointments, encounters with their notes and
// vital signs, prescriptions, surgeries, wards, beds and admissions. Each table names the members a
// request may bring (core/record_shape.h says what a table does); they are what the hospital screens
// and HmsService send (src/features/hms/). What the stand-in sets itself never comes from a request: a
// patient's record number, an appointment's token and status, the moments it stamps, the patient and
// doctor it nests in an answer. The masters, the laboratory, insurance and billing are in
// hospital_desk_records.h.

#include "core/record_shape.h"

namespace kelvora::server {

// A patient: the registration dialog. There is no edit of a patient.
inline constexpr MemberRule kPatientMembers[] = {
    {"firstName"},   {"lastName"},    {"dateOfBirth"}, {"gender"},
    {"bloodGroup"},  {"phoneNumber"}, {"email"},       {"emergencyContactName"},
};

// An allergy of a patient: the profile's allergy dialog (the patient is the route's).
inline constexpr MemberRule kAllergyMembers[] = {
    {"allergyType"},
    {"allergenName"},
    {"severity"},
    {"reactionDescription"},
    {"reportedDate"},
    flag("isActive"),
};

// An appointment: the booking dialog. Its token and status are the stand-in's.
inline constexpr MemberRule kAppointmentMembers[] = {
    {"patientId", MemberKind::Text, kIdLimit},
    {"doctorId", MemberKind::Text, kIdLimit},
    {"scheduledTime"},
    {"reasonForVisit", MemberKind::Text, kTextAreaLimit},
};

// A move of an appointment (or of a patient without one today): the queue's and the desk's buttons.
inline constexpr MemberRule kAppointmentStatusMembers[] = {
    {"status"},
};

// An encounter opened for an appointment: the doctor desk. The rest of it is the appointment's.
inline constexpr MemberRule kEncounterMembers[] = {
    {"appointmentId", MemberKind::Text, kIdLimit},
};

// A clinical note of an encounter: the doctor desk's notes tab (four text areas).
inline constexpr MemberRule kClinicalNoteMembers[] = {
    {"encounterId", MemberKind::Text, kIdLimit},
    {"doctorId", MemberKind::Text, kIdLimit},
    {"subjective", MemberKind::Text, kTextAreaLimit},
    {"objective", MemberKind::Text, kTextAreaLimit},
    {"assessment", MemberKind::Text, kTextAreaLimit},
    {"plan", MemberKind::Text, kTextAreaLimit},
};

// Vital signs of an encounter: the doctor desk's vitals tab (each left out when not typed). The desk sends
// whatever reading the doctor typed, of any size and sign; the heart rate as its own whole number.
inline constexpr MemberRule kVitalsMembers[] = {
    {"encounterId", MemberKind::Text, kIdLimit},
    {"bloodPressure"},
    whole("heartRate", -2147483648.0, 2147483647.0),
    signedNumber("temperature"),
    signedNumber("weightKg"),
};

// A line of a prescription: the doctor desk's medicine dialog (a reopened draft sends its stored lines
// again, which hold the same).
inline constexpr MemberRule kPrescriptionLineMembers[] = {
    {"drugName"}, {"dosage"}, {"frequency"}, {"duration"}, {"route"}, {"instructions"},
};

// A prescription: the doctor desk's save. Its status and moments are the stand-in's.
inline constexpr MemberRule kPrescriptionMembers[] = {
    {"encounterId", MemberKind::Text, kIdLimit},
    {"doctorId", MemberKind::Text, kIdLimit},
    {"patientId", MemberKind::Text, kIdLimit},
    records("items", kPrescriptionLineMembers),
};

// A surgery: the theatre board's scheduling dialog. Its status is the stand-in's.
inline constexpr MemberRule kSurgeryMembers[] = {
    {"operationTheatreId", MemberKind::Text, kIdLimit},
    {"patientId", MemberKind::Text, kIdLimit},
    {"encounterId", MemberKind::Text, kIdLimit},
    {"primarySurgeonId", MemberKind::Text, kIdLimit},
    {"surgeryName"},
    {"scheduledStartTime"},
};

// A move of a surgery: the theatre board's buttons.
inline constexpr MemberRule kSurgeryStatusMembers[] = {
    {"status"},
};

// A ward: the ward set-up dialog sends its name and type. Its beds are not among them: they come and go
// only through the beds' own routes.
inline constexpr MemberRule kWardMembers[] = {
    {"name"},
    {"type"},
};

// A new bed of a ward: the ward set-up dialog.
inline constexpr MemberRule kBedMembers[] = {
    {"bedNumber"},
    amount("dailyRent").saying("The daily rent must be a number of 0 or more"),
};

// An edited bed: the bed map marks a cleaned bed available with its number, rent and status. Its patient,
// doctor and admission are the admissions'.
inline constexpr MemberRule kBedEditMembers[] = {
    {"bedNumber"},
    amount("dailyRent").saying("The daily rent must be a number of 0 or more"),
    {"status"},
};

// An admission: the bed map's admit dialog.
inline constexpr MemberRule kAdmitMembers[] = {
    {"patientId", MemberKind::Text, kIdLimit},
    {"bedId", MemberKind::Text, kIdLimit},
    {"attendingDoctorId", MemberKind::Text, kIdLimit},
};

// A transfer to another bed: the bed map's transfer dialog.
inline constexpr MemberRule kTransferMembers[] = {
    {"admissionId", MemberKind::Text, kIdLimit},
    {"newBedId", MemberKind::Text, kIdLimit},
};

// A discharge: the bed map's discharge dialog.
inline constexpr MemberRule kDischargeMembers[] = {
    {"admissionId", MemberKind::Text, kIdLimit},
};

}  // namespace kelvora::server
