#pragma once

// The board of one operation theatre: its surgeries in "Scheduled", "In-Progress" and "Completed"
// columns, a quick switch between the four theatres, a dialog that schedules a surgery (kept open, with
// what was typed, until the server has taken it) and one that moves a surgery to another status. The
// picked date and time are the hospital's local time, sent in UTC. The newest load wins; a failed load
// for another theatre empties the board rather than leaving the last theatre's surgeries under the new
// name.

#include "core/container/request_generation.h"
#include "features/hms/services/hms_service.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>
#include <QTime>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class BusyMark;
class FilterChips;
class FloatingButton;
class LoadStateStack;
class ProviderContainer;

// The schedule dialog: theatre, patient, surgery name, surgeon, and a picked date and time. The patient
// is found by typing part of the name or the record number (MRN) and chosen from the matches; the
// surgeon is chosen from the hospital's active doctors. Both lists are loaded as the dialog opens, and
// "Schedule" waits for them.
class ScheduleSurgeryDialog : public QDialog {
    Q_OBJECT
public:
    ScheduleSurgeryDialog(HmsService& service, const QString& theatre, QWidget* parent = nullptr);
    ~ScheduleSurgeryDialog() override;

    void setDate(QDate day);
    void setTime(QTime time);
    std::optional<ScheduleSurgeryRequest> request() const;
    QCoro::Task<void> schedule();

    QComboBox* patientBox() const { return m_patient; }
    QComboBox* surgeonBox() const { return m_surgeon; }
    bool isLoading() const { return m_loadingChoices; }
    // The patient the field names: the chosen match, or the one patient whose MRN or whole name is
    // typed (letter case aside); none otherwise.
    std::optional<HmsPatientDto> chosenPatient() const;

private:
    QCoro::Task<void> loadChoices();

    HmsService& m_service;
    QLineEdit* m_fields[4] = {}; // theatre and surgery name (1 and 3 unused)
    QComboBox* m_patient = nullptr;
    QComboBox* m_surgeon = nullptr;
    std::vector<HmsPatientDto> m_patients;
    std::vector<HmsDoctorDto> m_surgeons;
    bool m_loadingChoices = true;
    std::optional<QDate> m_date;
    std::optional<QTime> m_time;
    QLabel* m_dateText = nullptr;
    QLabel* m_timeText = nullptr;
    QPushButton* m_send = nullptr;
    bool m_sending = false;
};

class OTScheduleScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QStringList quickSwitch{QStringLiteral("OT-1 (Main General)"), QStringLiteral("OT-2 (Cardio & Neuro)"),
                                                QStringLiteral("OT-3 (Orthopedics)"), QStringLiteral("OT-4 (Emergency / Day Care)")};

    explicit OTScheduleScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    OTScheduleScreen(HmsService& service, QWidget* parent = nullptr);
    ~OTScheduleScreen() override;

    // The column of a status: 0 "Scheduled", 1 "InProgress", 2 "Completed", -1 none (exact letters).
    static int columnOf(const QString& status);

    QString selectedTheatre() const { return m_theatre; }
    const std::vector<SurgeryDto>& surgeries() const { return m_surgeries; }
    QCoro::Task<void> loadSurgeries();
    QCoro::Task<void> updateStatus(SurgeryDto surgery, QString status);
    void chooseTheatre(const QString& id);
    ScheduleSurgeryDialog* showScheduleDialog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showBoard();
    QWidget* card(const SurgeryDto& surgery);
    void showStatusDialog(const SurgeryDto& surgery);

    HmsService& m_service;
    QString m_theatre = QStringLiteral("OT-1");
    QString m_listTheatre;
    std::vector<SurgeryDto> m_surgeries;
    std::optional<QString> m_error;
    bool m_loading = false;
    bool m_firstShown = false;
    RequestGeneration m_loads;

    QLineEdit* m_field = nullptr;
    FilterChips* m_chips = nullptr;
    LoadStateStack* m_board = nullptr;
    QVBoxLayout* m_columns[3] = {};
    QLabel* m_headings[3] = {};
    BusyMark* m_busy = nullptr;
    FloatingButton* m_add = nullptr;
};

} // namespace kelvora
