#pragma once

// One patient's record, opened as a page: the header with the demographic data, the allergies (added and
// removed here) and four tabs of encounters, lab orders, prescriptions and invoices. The patient, the
// allergies and the timeline are loaded together and shown only when all three came; each of the other
// tabs asks for its own list every time the page is rebuilt after a load.

#include "core/json_readers.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvora {

class HmsService;
class LoadStateStack;
class SendButton;

class PatientProfileScreen : public QWidget {
    Q_OBJECT
public:
    static const QStringList& severities(); // "Mild", "Moderate", "Severe", "Life-Threatening"
    // "Life-Threatening" red, "Severe" orange, "Moderate" amber, anything else green.
    static QColor severityColour(const QString& severity);

    PatientProfileScreen(HmsService& service, QString patientId, QWidget* parent = nullptr);
    ~PatientProfileScreen() override;

    QCoro::Task<void> load();
    QCoro::Task<void> deleteAllergy(QString allergyId);
    QDialog* openAddAllergy();

    const std::optional<json>& patient() const { return m_patient; }
    const std::vector<json>& allergies() const { return m_allergies; }

private:
    QWidget* buildPage();
    QWidget* headerCard(QWidget* parent);
    QWidget* allergiesCard(QWidget* parent);
    QWidget* tabs(QWidget* parent);

    HmsService& m_service;
    QString m_patientId;
    std::optional<json> m_patient;
    std::vector<json> m_allergies;
    std::vector<json> m_timeline;
    LoadStateStack* m_body = nullptr;
};

// "Add Allergy": type, allergen, severity and reaction, sent as typed (no checks).
class AddAllergyDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddAllergyDialog(QWidget* parent = nullptr);
    // The body to send, with `reportedDate` the given local moment.
    json body(const QDateTime& now) const;
    void setBusy(bool busy);

Q_SIGNALS:
    void submitted();

private:
    QLineEdit* m_type = nullptr;
    QLineEdit* m_allergen = nullptr;
    QComboBox* m_severity = nullptr;
    QLineEdit* m_reaction = nullptr;
    SendButton* m_add = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace kelvora
