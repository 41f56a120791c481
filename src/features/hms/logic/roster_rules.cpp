/*
 * Works out the roster's filter, figures and form rules as plain functions over the doctors and
 * departments passed in, with no changing state between calls. The constant specialty list feeds
 * the suggestions, and its first entry doubles as the placeholder that a department pick may
 * replace. The picked department and specialty belong in the form, which doctorBody then turns
 * into the JSON to send.
 */
#include "features/hms/logic/roster_rules.h"

#include <QSet>

namespace kelvora::hms {

namespace {

const QString kGeneralMedicine = QStringLiteral("General Medicine");

// An absent value never matches, so a doctor without a licence number can still be found by the
// other fields.
bool contains(const std::optional<QString>& text, const QString& query)
{
    return text && text->contains(query, Qt::CaseInsensitive);
}

// Null stands for an absent value only; a text that is present but empty still goes out as a
// string.
json textOrNull(const std::optional<QString>& text)
{
    return text ? json(ss(*text)) : json(nullptr);
}

} // namespace

const QStringList& standardSpecialties()
{
    static const QStringList list{kGeneralMedicine,
                                  QStringLiteral("Cardiology & Vascular Sciences"),
                                  QStringLiteral("Pediatrics & Neonatology"),
                                  QStringLiteral("Orthopedics & Joint Replacement"),
                                  QStringLiteral("Obstetrics & Gynecology"),
                                  QStringLiteral("Dermatology & Cosmetology"),
                                  QStringLiteral("Neurology & Neuro Surgery"),
                                  QStringLiteral("General & Laparoscopic Surgery"),
                                  QStringLiteral("ENT (Otolaryngology)"),
                                  QStringLiteral("Ophthalmology"),
                                  QStringLiteral("Radiology & Imaging"),
                                  QStringLiteral("Psychiatry & Behavioral Sciences"),
                                  QStringLiteral("Anesthesiology & Critical Care"),
                                  QStringLiteral("Pathology & Laboratory Medicine"),
                                  QStringLiteral("Dental & Maxillofacial Surgery"),
                                  QStringLiteral("Pulmonology & Chest Medicine"),
                                  QStringLiteral("Emergency & Trauma Care")};
    return list;
}

QString doctorInitials(const HmsDoctorDto& doctor)
{
    if (doctor.firstName.isEmpty())
        return QStringLiteral("DR");
    // left(1) of an empty last name is empty, so "Ann" alone gives "A" and "Ann Lee" gives "AL".
    return (doctor.firstName.left(1) + doctor.lastName.left(1)).toUpper();
}

std::vector<int> filterDoctors(const std::vector<HmsDoctorDto>& doctors, const QString& query, const QString& status,
                               const QString& department)
{
    // A query of spaces only becomes empty here, which switches the search off instead of matching
    // nothing.
    const QString q = query.trimmed().toLower();
    const bool anyStatus = status == QLatin1String("All");
    // Any status other than "All" and "Active" selects the inactive doctors, not just the word
    // "Inactive".
    const bool wantActive = status == QLatin1String("Active");
    const bool anyDepartment = department == QLatin1String("All");
    std::vector<int> out;
    for (int i = 0; i < int(doctors.size()); ++i) {
        const HmsDoctorDto& d = doctors[size_t(i)];
        if (!anyStatus && d.isActive != wantActive)
            continue;
        // One match among the three is enough, but it must be exact, letter case included, unlike
        // the search below.
        if (!anyDepartment && d.departmentId != department && d.departmentName != department && d.specialty != department)
            continue;
        if (!q.isEmpty() && !d.fullName.contains(q, Qt::CaseInsensitive) && !d.specialty.contains(q, Qt::CaseInsensitive)
            && !contains(d.departmentName, q) && !contains(d.departmentCode, q) && !contains(d.licenseNumber, q))
            continue;
        // The result holds positions in `doctors`, so it is valid only while that vector keeps its
        // order and contents.
        out.push_back(i);
    }
    return out;
}

StaffFigures staffFigures(const std::vector<HmsDoctorDto>& doctors, const std::vector<HmsDepartmentDto>& departments)
{
    StaffFigures f;
    QSet<QString> specialties;
    for (const HmsDoctorDto& d : doctors) {
        ++f.total;
        f.active += d.isActive;
        specialties.insert(d.specialty);
    }
    f.inactive = f.total - f.active;
    // The set of specialties counts only when the department list is empty. Three doctors with
    // specialties A, A and B then give 2; a blank specialty would count as one more.
    f.departments = departments.empty() ? int(specialties.size()) : int(departments.size());
    return f;
}

QStringList specialtySuggestions(const std::optional<QString>& departmentName, const QString& typed)
{
    QStringList all;
    if (departmentName && !departmentName->isEmpty())
        all << *departmentName;
    // The check keeps a department named "Ophthalmology" from being offered a second time; the
    // comparison is exact.
    for (const QString& s : standardSpecialties())
        if (!all.contains(s))
            all << s;
    if (typed.isEmpty())
        return all;
    QStringList offered;
    for (const QString& s : all)
        if (s.contains(typed, Qt::CaseInsensitive))
            offered << s;
    return offered;
}

DepartmentPick pickDepartment(const std::optional<QString>& chosenId, const QString& specialty,
                              const std::vector<HmsDepartmentDto>& departments)
{
    // The specialty is carried over first, so the returns below leave it as it was unless the last
    // rule replaces it.
    DepartmentPick pick{{}, specialty};
    if (!chosenId)
        return pick; // unassigned: no id and no name, whatever the form held before
    // The id is kept even when the list has no such department; the name then stays absent and the
    // specialty is not touched.
    pick.department.id = chosenId;
    for (const HmsDepartmentDto& d : departments)
        if (d.id == *chosenId) {
            pick.department.name = d.name;
            break;
        }
    // With the department "Cardiology", a blank specialty or "General Medicine" becomes
    // "Cardiology", while "Neurology" typed by the user stays.
    if (pick.department.name && (specialty.trimmed().isEmpty() || specialty == kGeneralMedicine))
        pick.specialty = *pick.department.name;
    return pick;
}

json doctorBody(const DoctorForm& form)
{
    json b = json::object();
    b["firstName"] = ss(form.firstName.trimmed());
    b["lastName"] = ss(form.lastName.trimmed());
    b["departmentId"] = textOrNull(form.department.id);
    b["departmentName"] = textOrNull(form.department.name);
    b["specialty"] = ss(form.specialty.trimmed());
    // Trimmed before the empty test, so that a licence of spaces only is sent as null and not as
    // an empty string.
    const QString licence = form.licence.trimmed();
    b["licenseNumber"] = licence.isEmpty() ? json(nullptr) : json(ss(licence));
    b["standardConsultationFee"] = form.fee;
    b["isActive"] = form.active;
    return b;
}

} // namespace kelvora::hms
