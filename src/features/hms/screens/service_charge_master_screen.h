#pragma once

// The hospital's service tariff: figures over the whole list, a search, a category chip row and a
// status filter, the tariffs as cards or a table, and their creation, editing, deactivation and
// toggling. The list is the shared serviceChargeProvider, asked again after every change. A toggle is
// locked while its request runs, so a second press sends nothing more.

#include "core/container/async_list.h"
#include "features/hms/models/hms_billing_models.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace kelvora {

class FilterChips;
class KpiCard;
class MasterListFrame;
class ProviderContainer;

class ServiceChargeMasterScreen : public QWidget {
    Q_OBJECT
public:
    explicit ServiceChargeMasterScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~ServiceChargeMasterScreen() override;

    MasterListFrame* frame() const { return m_frame; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* statusBox() const { return m_status; }
    FilterChips* categoryChips() const { return m_chips; }
    // The tariffs shown, as positions in the loaded list.
    const std::vector<int>& shown() const { return m_shown; }
    const std::vector<ServiceChargeMasterDto>& tariffs() const { return m_tariffs; }

    // The actions of a card or row, as the buttons choose them.
    void openDialog(std::optional<ServiceChargeMasterDto> tariff);
    QCoro::Task<void> toggle(ServiceChargeMasterDto tariff);
    void confirmDeactivate(const ServiceChargeMasterDto& tariff);

private:
    void showState(const AsyncListState<ServiceChargeMasterDto>& state);
    void showFigures();
    void showList();
    void act(int shownIndex, int action);

    ProviderContainer& m_scope;
    MasterListFrame* m_frame = nullptr;
    AsyncListWatch<ServiceChargeMasterDto>* m_watch = nullptr;
    KpiCard* m_figures[4] = {};
    QLineEdit* m_search = nullptr;
    QComboBox* m_status = nullptr;
    FilterChips* m_chips = nullptr;
    std::vector<ServiceChargeMasterDto> m_tariffs;
    std::vector<int> m_shown;
};

} // namespace kelvora
