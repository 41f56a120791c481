#pragma once

// The outpatient queue: today's appointments counted and laid out in "Waiting", "In Consultation" and
// "Completed"; the desk calls the next patient in (an encounter is opened and the doctor desk shown),
// resumes a consultation, completes or cancels, and books a walk-in. It loads today's appointments after
// it is first shown and again at every tick of its refresh timer while it exists.

#include "features/hms/providers/hms_provider.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <chrono>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelvora {

class FloatingButton;
class LoadStateStack;

class ProviderContainer;
class TodayRefresh;

class AppointmentQueueScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRefresh{30000};
    static constexpr int wideBoard = 800; // from this width the counters and columns share one row

    explicit AppointmentQueueScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    AppointmentQueueScreen(HmsNotifier& hms, HmsService& service, std::chrono::milliseconds refresh = defaultRefresh,
                           QWidget* parent = nullptr);
    ~AppointmentQueueScreen() override;

    // Counted as waiting, in consultation and completed, and all of today's.
    struct Counts {
        int total = 0;
        int waiting = 0;
        int inConsultation = 0;
        int completed = 0;
    };
    static Counts count(const std::vector<HmsAppointmentDto>& appointments);
    // The column an appointment stands in: 0 waiting, 1 in consultation, 2 completed, -1 none.
    static int columnOf(const QString& status);

    bool boardIsWide() const { return m_wide; }

    QCoro::Task<void> startConsultation(HmsAppointmentDto appointment);
    QCoro::Task<void> resumeConsultation(HmsAppointmentDto appointment);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> openDesk(QString encounterId);
    void build();
    void showState();
    void layOutBoard();
    void setStatus(const QString& id, const QString& status);
    QWidget* card(const HmsAppointmentDto& appointment, int column);

    HmsNotifier& m_hms;
    HmsService& m_service;
    TodayRefresh* m_refresh = nullptr;
    bool m_wide = true;

    LoadStateStack* m_body = nullptr;
    QGridLayout* m_counters = nullptr;
    QLabel* m_counterValues[4] = {};
    QWidget* m_counterCards[4] = {};
    QScrollArea* m_boardScroll = nullptr;
    QWidget* m_board = nullptr;
    QVBoxLayout* m_columnLists[3] = {};
    FloatingButton* m_walkIn = nullptr;
};

} // namespace kelvora
