#pragma once

// Rules of the department list and its form: whether a department has a head (HOD), the list's filter
// and figures, the founding line of a card, and the body a create or edit sends.

#include "core/json_readers.h"
#include "features/hms/models/hms_models.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvora::hms {

// A head doctor's id that is present and not empty; the one test of every figure, filter, card and row.
bool hasHod(const HmsDepartmentDto& department);

// The status chips: "All", "Active", "Inactive", "HOD Assigned", "HOD Unassigned".
const QStringList& departmentFilters();

// Departments passing the search (name, code, head doctor's name or specialty containing the trimmed,
// lower-cased query) and the chip, in the list's order.
std::vector<int> filterDepartments(const std::vector<HmsDepartmentDto>& departments, const QString& query,
                                   const QString& filter);

struct DepartmentFigures {
    int total = 0;
    int active = 0;
    int inactive = 0;
    int assigned = 0;
    int unassigned = 0;
};
DepartmentFigures departmentFigures(const std::vector<HmsDepartmentDto>& departments);

// The head doctor's avatar letter: the name's first letter upper-cased, "D" without a name.
QString hodLetter(const std::optional<QString>& headDoctorName);

// The create/edit body: the name trimmed, the code trimmed and upper-cased (null when blank), the head
// doctor's id as chosen (null for none), and the active flag.
json departmentBody(const QString& name, const QString& code, const std::optional<QString>& headDoctorId, bool active);

} // namespace kelvora::hms
