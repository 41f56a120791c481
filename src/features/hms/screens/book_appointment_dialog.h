#pragma once

// Books one outpatient appointment: a registered patient (searched by name or record number), one of the
// active doctors (the first chosen at first), a date within the coming year and a time, and an optional
// reason. The server gives the token number, which the toast after a booking announces. Enter books,
// Escape cancels; neither does anything while the request runs.

#include "features/hms/providers/hms_provider.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStringListModel;

namespace kelvora {

class LabelledField;
class SendButton;

class BookAppointmentDialog : public QDialog {
    Q_OBJECT
public:
    BookAppointmentDialog(HmsNotifier& hms, HmsService& service, QWidget* parent = nullptr);
    ~BookAppointmentDialog() override;

    void reject() override;

    // The patient taken from the search's choices, as "name (MRN)".
    void choosePatient(const QString& choice);
    // Opens the date picker (today to 365 days on), then the time picker.
    void pickDateTime();
    const std::optional<QDateTime>& scheduledTime() const { return m_scheduled; }
    const std::optional<HmsPatientDto>& selectedPatient() const { return m_patient; }
    // The doctors offered (the active ones, in the server's order), once loaded.
    const std::vector<HmsDoctorDto>& doctors() const { return m_doctors; }

Q_SIGNALS:
    void doctorsLoaded();

private:
    QCoro::Task<void> loadDoctors();
    QCoro::Task<void> book();
    void refreshPatientChoices();
    void setScheduled(const QDateTime& moment);
    void setBooking(bool booking);

    HmsNotifier& m_hms;
    HmsService& m_service;
    QLineEdit* m_patientEdit = nullptr;
    QStringListModel* m_choices = nullptr;
    QCompleter* m_completer = nullptr;
    LabelledField* m_patientField = nullptr;
    QProgressBar* m_doctorsLoading = nullptr;
    QComboBox* m_doctorBox = nullptr;
    LabelledField* m_doctorField = nullptr;
    QLabel* m_noDoctors = nullptr;
    QPushButton* m_when = nullptr;
    QPlainTextEdit* m_reason = nullptr;
    QPushButton* m_cancel = nullptr;
    SendButton* m_book = nullptr;

    std::optional<HmsPatientDto> m_patient;
    std::vector<HmsDoctorDto> m_doctors;
    std::optional<QDateTime> m_scheduled;
    bool m_booking = false;
};

} // namespace kelvora
