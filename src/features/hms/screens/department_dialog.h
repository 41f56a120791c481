#pragma once

// The form that creates a department or edits one: the name (required), the code (capitalised; while
// creating, suggested from the name as long as the field is empty), the head of department chosen from
// the active doctors of the shared staffProvider (an edited department's head stays chosen even when the
// list does not offer that doctor), and the active switch.

#include "core/container/async_list.h"
#include "features/hms/models/hms_models.h"
#include "features/hms/widgets/master_form_dialog.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kelvora {

class ProviderContainer;

class DepartmentDialog : public MasterFormDialog {
    Q_OBJECT
public:
    DepartmentDialog(ProviderContainer& scope, std::optional<HmsDepartmentDto> department, QWidget* parent);

    bool validate();
    json body() const;
    QCoro::Task<void> save();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* codeField() const { return m_code; }
    QComboBox* headBox() const { return m_headChoice.box; }
    QToolButton* headClear() const { return m_headChoice.clear; }
    QCheckBox* activeSwitch() const { return m_active; }
    const std::optional<QString>& headDoctorId() const { return m_headId; }

Q_SIGNALS:
    // After a successful save, once the form has closed: the trimmed name, and whether it was new.
    void saved(const QString& name, bool created);

private:
    void showDoctors(const AsyncListState<HmsDoctorDto>& state);
    void showChosen();

    ProviderContainer& m_scope;
    std::optional<HmsDepartmentDto> m_department;
    std::optional<QString> m_headId;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_code = nullptr;
    QLabel* m_nameError = nullptr;
    Choice m_headChoice;
    QCheckBox* m_active = nullptr;
    AsyncListWatch<HmsDoctorDto>* m_watch = nullptr;
};

} // namespace kelvora
