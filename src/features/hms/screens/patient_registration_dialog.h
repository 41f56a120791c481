#pragma once

// The form in which the front desk registers a new patient: names, date of birth (typed as YYYY-MM-DD or
// picked), gender, phone, e-mail, emergency contact and blood group. "Register" checks the fields, sends
// them through the hospital holder and closes with the registered patient; a failure keeps the entries.
// Enter registers, Escape cancels; neither does anything while the request runs.

#include "features/hms/providers/hms_provider.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvora {

class LabelledField;
class SendButton;

class PatientRegistrationDialog : public QDialog {
    Q_OBJECT
public:
    explicit PatientRegistrationDialog(HmsNotifier& hms, QWidget* parent = nullptr);
    ~PatientRegistrationDialog() override;

    // The patient the server registered, once the dialog has closed with one.
    const std::optional<HmsPatientDto>& registered() const { return m_registered; }

    void reject() override;
    // Opens the calendar: 1 January 1900 to today, showing 1 January 25 years back.
    void openDatePicker();

private:
    QCoro::Task<void> registerPatient();
    void setSubmitting(bool submitting);

    HmsNotifier& m_hms;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    QLineEdit* m_birth = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_contact = nullptr;
    QComboBox* m_gender = nullptr;
    QComboBox* m_blood = nullptr;
    QPushButton* m_calendar = nullptr;
    QPushButton* m_cancel = nullptr;
    SendButton* m_register = nullptr;
    LabelledField* m_firstField = nullptr;
    LabelledField* m_lastField = nullptr;
    LabelledField* m_birthField = nullptr;
    LabelledField* m_phoneField = nullptr;
    LabelledField* m_contactField = nullptr;
    bool m_submitting = false;
    std::optional<HmsPatientDto> m_registered;
};

} // namespace kelvora
