#pragma once

// The doctor roster: figures over the whole roster, a search, a status and a department filter, the
// doctors as cards or a table, their registration and editing, switching them on and off (one request
// per doctor at a time) and deactivation after a question. The roster is the shared staffProvider and
// the departments the shared departmentsProvider, each asked again after a change of its own.

#include "core/container/async_list.h"
#include "features/hms/models/hms_models.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvora {

class KpiCard;
class MasterListFrame;
class ProviderContainer;

class StaffManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffManagementScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~StaffManagementScreen() override;

    MasterListFrame* frame() const { return m_frame; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* statusBox() const { return m_status; }
    QComboBox* departmentBox() const { return m_department; }
    QPushButton* registerButton() const { return m_register; }
    // The doctors shown, as positions in the loaded roster.
    const std::vector<int>& shown() const { return m_shown; }
    const std::vector<HmsDoctorDto>& doctors() const { return m_doctors; }

    // The actions of a card or row, as its buttons choose them.
    void openDialog(std::optional<HmsDoctorDto> doctor);
    QCoro::Task<void> toggle(HmsDoctorDto doctor);
    void confirmDeactivate(const HmsDoctorDto& doctor);

private:
    void showState(const AsyncListState<HmsDoctorDto>& state);
    void showDepartments(const AsyncListState<HmsDepartmentDto>& state);
    void showFigures();
    void showList();
    void act(int shownIndex, int action);

    ProviderContainer& m_scope;
    MasterListFrame* m_frame = nullptr;
    AsyncListWatch<HmsDoctorDto>* m_watch = nullptr;
    AsyncListWatch<HmsDepartmentDto>* m_departmentsWatch = nullptr;
    KpiCard* m_figures[4] = {};
    QLineEdit* m_search = nullptr;
    QComboBox* m_status = nullptr;
    QComboBox* m_department = nullptr;
    QPushButton* m_register = nullptr;
    QString m_departmentFilter = QStringLiteral("All");
    std::vector<HmsDoctorDto> m_doctors;
    std::vector<HmsDepartmentDto> m_departments; // the last list loaded
    std::vector<int> m_shown;
};

} // namespace kelvora
