#pragma once

// The form that registers a doctor or edits one: names, the department (the active departments, or the
// unassigned entry, which clears both the department's id and its name), the specialty with suggestions
// (a general one follows the department chosen), the licence, the consultation fee (an edit starts from
// the fee as stored, so saving it untouched moves nothing), and the active switch. The department list
// is the shared departmentsProvider; a department the list does not offer (inactive, or gone) stays as
// the doctor holds it until another is chosen.

#include "core/container/async_list.h"
#include "features/hms/logic/roster_rules.h"
#include "features/hms/widgets/master_form_dialog.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStringListModel;
class QToolButton;

namespace kelvora {

class ProviderContainer;

class StaffDialog : public MasterFormDialog {
    Q_OBJECT
public:
    StaffDialog(ProviderContainer& scope, std::optional<HmsDoctorDto> doctor, QWidget* parent);

    // Checks the fields, showing the messages under them; true when they pass.
    bool validate();
    // The request body of what the form holds (the fields already checked).
    json body() const;
    QCoro::Task<void> save();

    QLineEdit* firstNameField() const { return m_first; }
    QLineEdit* lastNameField() const { return m_last; }
    QComboBox* departmentBox() const { return m_departmentChoice.box; }
    QToolButton* departmentClear() const { return m_departmentChoice.clear; }
    QLineEdit* specialtyField() const { return m_specialty; }
    QLineEdit* licenceField() const { return m_licence; }
    QLineEdit* feeField() const { return m_fee; }
    QStringList specialtiesOffered() const;
    const hms::FormDepartment& department() const { return m_chosen; }

Q_SIGNALS:
    // After a successful save, once the form has closed: the trimmed names, and whether it was new.
    void saved(const QString& firstName, const QString& lastName, bool created);

private:
    void showDepartments(const AsyncListState<HmsDepartmentDto>& state);
    void choose(int index);
    void clearDepartment();
    void showChosen();

    ProviderContainer& m_scope;
    std::optional<HmsDoctorDto> m_doctor;
    hms::FormDepartment m_chosen;
    std::vector<HmsDepartmentDto> m_departments;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    Choice m_departmentChoice;
    QLineEdit* m_specialty = nullptr;
    QStringListModel* m_suggestions = nullptr;
    QLineEdit* m_licence = nullptr;
    QLineEdit* m_fee = nullptr;
    QCheckBox* m_active = nullptr;
    QLabel* m_firstError = nullptr;
    QLabel* m_specialtyError = nullptr;
    QLabel* m_feeError = nullptr;
    AsyncListWatch<HmsDepartmentDto>* m_watch = nullptr;
};

} // namespace kelvora
