#pragma once

// The doctor's out-patient desk for the day: today's appointments counted as in consultation, waiting
// and seen; a banner for the patient in the cabin (or, when there is none, the next in the queue); and
// four tabs: the waiting queue, every patient in consultation (each resumed from its row), the completed
// consultations and a patient lookup. Starting a
// consultation opens an encounter and the doctor desk over the hub; resuming finds the encounter of the
// appointment. The hub reloads today's appointments after it is first shown, every 30 seconds while it
// exists (also while a desk covers it), on "Refresh Queue" and whenever a desk it opened closes.

#include "core/container/request_generation.h"
#include "features/hms/providers/hms_provider.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <chrono>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QFrame;
class QVBoxLayout;

namespace kelvora {

class KpiCard;
class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;
class TodayRefresh;

class DoctorDeskHubScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRefresh{30000};

    explicit DoctorDeskHubScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    DoctorDeskHubScreen(HmsNotifier& hms, HmsService& service, std::chrono::milliseconds refresh = defaultRefresh,
                        QWidget* parent = nullptr);
    ~DoctorDeskHubScreen() override;

    // Today's appointments by group, each in the holder's order: waiting ("Scheduled", "CheckedIn"), in
    // consultation ("InConsultation"), completed ("Completed"); any other status is in none.
    struct Groups {
        std::vector<HmsAppointmentDto> waiting;
        std::vector<HmsAppointmentDto> consulting;
        std::vector<HmsAppointmentDto> completed;
    };
    static Groups group(const std::vector<HmsAppointmentDto>& appointments);
    enum Tab { waitingTab = 0, completedTab = 1, lookupTab = 2 };

    QCoro::Task<void> startEncounter(HmsAppointmentDto appointment);
    QCoro::Task<void> resumeEncounter(HmsAppointmentDto appointment);
    QCoro::Task<void> performSearch(QString query);

private:
    void build();
    QWidget* buildLookupTab();
    void showState();
    // The tab's label, in its choice above the lists too.
    void setTabLabel(int tab, const QString& label);
    void showBanner(const Groups& groups);
    void showResults();
    QCoro::Task<void> openDesk(QString encounterId);
    void openProfile(const QString& patientId);

    HmsNotifier& m_hms;
    HmsService& m_service;
    TodayRefresh* m_refresh = nullptr;
    Groups m_groups;
    std::vector<json> m_results;
    bool m_searching = false;
    RequestGeneration m_searches;

    LoadStateStack* m_body = nullptr;
    KpiCard* m_cards[3] = {};
    QFrame* m_banner = nullptr;
    QTabWidget* m_tabs = nullptr;
    std::vector<QPushButton*> m_tabChoices;
    TextTableModel* m_waitingModel = nullptr;
    TextTableView* m_waitingTable = nullptr;
    QLabel* m_waitingEmpty = nullptr;
    TextTableModel* m_completedModel = nullptr;
    TextTableView* m_completedTable = nullptr;
    QLabel* m_completedEmpty = nullptr;
    QLineEdit* m_search = nullptr;
    LoadStateStack* m_resultsStack = nullptr;
    QLabel* m_resultsEmpty = nullptr;
    TextTableModel* m_resultsModel = nullptr;
    TextTableView* m_resultsTable = nullptr;
};

} // namespace kelvora
