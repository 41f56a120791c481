#pragma once

// The hospital's departments: figures over the whole list, a search and five status chips, the
// departments as cards or a table, their creation and editing with a head of department, switching
// them on and off (one request per department at a time: a second press would switch it back) and
// deactivation after a question. The list is the shared departmentsProvider, asked again after every
// change.

#include "core/container/async_list.h"
#include "features/hms/models/hms_models.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kelvora {

class FilterChips;
class KpiCard;
class MasterListFrame;
class ProviderContainer;

class DepartmentManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit DepartmentManagementScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~DepartmentManagementScreen() override;

    MasterListFrame* frame() const { return m_frame; }
    QLineEdit* searchField() const { return m_search; }
    FilterChips* statusChips() const { return m_chips; }
    QPushButton* addButton() const { return m_add; }
    const std::vector<int>& shown() const { return m_shown; }
    const std::vector<HmsDepartmentDto>& departments() const { return m_departments; }

    void openDialog(std::optional<HmsDepartmentDto> department);
    QCoro::Task<void> toggle(HmsDepartmentDto department);
    void confirmDelete(const HmsDepartmentDto& department);

private:
    void showState(const AsyncListState<HmsDepartmentDto>& state);
    void showFigures();
    void showList();
    void act(int shownIndex, int action);

    ProviderContainer& m_scope;
    MasterListFrame* m_frame = nullptr;
    AsyncListWatch<HmsDepartmentDto>* m_watch = nullptr;
    KpiCard* m_figures[4] = {};
    QLineEdit* m_search = nullptr;
    FilterChips* m_chips = nullptr;
    QPushButton* m_add = nullptr;
    std::vector<HmsDepartmentDto> m_departments;
    std::vector<int> m_shown;
};

} // namespace kelvora
