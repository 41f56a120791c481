/*
 * Holds the rules of a department list as plain functions without shared state: which rows a
 * filter and a search text leave, the figures over the list given, a head doctor's letter and the
 * JSON body of one department. hasHod is the single test for an assigned head, so the filter and
 * the figures agree.
 */
#include "features/hms/logic/department_rules.h"

namespace kelvora::hms {

// The id decides, not the name: a department with a head's name but an absent or empty id counts
// as unassigned.
bool hasHod(const HmsDepartmentDto& department)
{
    return department.headDoctorId && !department.headDoctorId->isEmpty();
}

const QStringList& departmentFilters()
{
    static const QStringList list{QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Inactive"),
                                  QStringLiteral("HOD Assigned"), QStringLiteral("HOD Unassigned")};
    return list;
}

std::vector<int> filterDepartments(const std::vector<HmsDepartmentDto>& departments, const QString& query,
                                   const QString& filter)
{
    const QString q = query.trimmed().toLower();
    const auto passes = [&filter](const HmsDepartmentDto& d) {
        if (filter == QLatin1String("Active"))
            return d.isActive;
        if (filter == QLatin1String("Inactive"))
            return !d.isActive;
        if (filter == QLatin1String("HOD Assigned"))
            return hasHod(d);
        if (filter == QLatin1String("HOD Unassigned"))
            return !hasHod(d);
        // "All" ends here, as does any text not matched above. The comparisons are exact, case
        // included, so the texts must stay in step with departmentFilters.
        return true;
    };
    const auto found = [&q](const std::optional<QString>& text) { return text && text->contains(q, Qt::CaseInsensitive); };
    std::vector<int> out;
    for (int i = 0; i < int(departments.size()); ++i) {
        const HmsDepartmentDto& d = departments[size_t(i)];
        if (!passes(d))
            continue;
        if (!q.isEmpty() && !d.name.contains(q, Qt::CaseInsensitive) && !d.code.contains(q, Qt::CaseInsensitive)
            && !found(d.headDoctorName) && !found(d.headDoctorSpecialty))
            continue;
        // Positions in `departments`, in its order; they hold only while that list is unchanged.
        out.push_back(i);
    }
    return out;
}

DepartmentFigures departmentFigures(const std::vector<HmsDepartmentDto>& departments)
{
    DepartmentFigures f;
    for (const HmsDepartmentDto& d : departments) {
        ++f.total;
        f.active += d.isActive;
        f.assigned += hasHod(d);
    }
    // Subtraction makes each pair add up to the total: 5 departments with 3 active leave 2
    // inactive.
    f.inactive = f.total - f.active;
    f.unassigned = f.total - f.assigned;
    return f;
}

QString hodLetter(const std::optional<QString>& headDoctorName)
{
    if (!headDoctorName || headDoctorName->isEmpty())
        return QStringLiteral("D");
    return headDoctorName->left(1).toUpper();
}

json departmentBody(const QString& name, const QString& code, const std::optional<QString>& headDoctorId, bool active)
{
    json b = json::object();
    b["name"] = ss(name.trimmed());
    const QString c = code.trimmed().toUpper();
    // The key is sent even without a code: " opd " becomes "OPD", while blanks alone become null.
    b["code"] = c.isEmpty() ? json(nullptr) : json(ss(c));
    b["headDoctorId"] = headDoctorId ? json(ss(*headDoctorId)) : json(nullptr);
    b["isActive"] = active;
    return b;
}

} // namespace kelvora::hms
