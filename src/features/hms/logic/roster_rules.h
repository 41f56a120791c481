#pragma once

// Rules of the doctor roster and its form: the standard specialties, a doctor's initials, the roster's
// filter and figures, the specialties offered as the user types, the department chosen in the form
// (and what it does to the specialty), and the body a register or edit sends.

#include "core/json_readers.h"
#include "features/hms/models/hms_models.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvora::hms {

// The 17 specialties the form offers, "General Medicine" first.
const QStringList& standardSpecialties();

// The first letters of the first and last names, upper-cased; "DR" without a first name.
QString doctorInitials(const HmsDoctorDto& doctor);

// Doctors passing the search (full name, specialty, department name or code, or licence containing the
// trimmed, lower-cased query), the status ("All", "Active", "Inactive") and the department ("All", or a
// doctor's department id, department name or specialty equal to it), in the roster's order.
std::vector<int> filterDoctors(const std::vector<HmsDoctorDto>& doctors, const QString& query, const QString& status,
                               const QString& department);

struct StaffFigures {
    int total = 0;
    int active = 0;
    int inactive = 0;
    int departments = 0; // the department list's length; without departments, the distinct specialties
};
StaffFigures staffFigures(const std::vector<HmsDoctorDto>& doctors, const std::vector<HmsDepartmentDto>& departments);

// The specialties offered for what is typed: the form's department name first when it has one, then the
// standard ones, without repeats; those containing the typed text in any letter case, or all when empty.
QStringList specialtySuggestions(const std::optional<QString>& departmentName, const QString& typed);

// The department part of the doctor form.
struct FormDepartment {
    std::optional<QString> id;
    std::optional<QString> name;
};

// A department chosen in the form (none: the unassigned entry, which clears both the id and the name).
// The specialty becomes the department's name while it is empty or exactly "General Medicine".
struct DepartmentPick {
    FormDepartment department;
    QString specialty;
};
DepartmentPick pickDepartment(const std::optional<QString>& chosenId, const QString& specialty,
                              const std::vector<HmsDepartmentDto>& departments);

// What the doctor form holds when it is saved (the fee already checked).
struct DoctorForm {
    QString firstName;
    QString lastName;
    FormDepartment department;
    QString specialty;
    QString licence;
    double fee = 0;
    bool active = true;
};
// The register/edit body, its keys in the server's order: names and specialty trimmed, a blank licence
// as null, the department's id and name as held (null when none).
json doctorBody(const DoctorForm& form);

} // namespace kelvora::hms
