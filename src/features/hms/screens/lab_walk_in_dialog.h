#pragma once

// "Create Walk-in Lab Order": a patient (the first loaded one to start with), the ordering doctor
// (the first of the roster; the all-zero id when the roster is empty), and tests picked from the
// catalogue by category chip and search, with the count and total of those ticked. "Create Order"
// sends the order and closes the dialog only when it was created; a failure keeps every choice.

#include "features/hms/services/hms_service.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelvora {

class FilterChips;

class WalkInOrderDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString noEncounter = QStringLiteral("00000000-0000-0000-0000-000000000000");

    WalkInOrderDialog(HmsService& service, std::vector<HmsPatientDto> patients, std::vector<HmsDoctorDto> doctors,
                      std::vector<LabTestMasterDto> tests, QWidget* parent = nullptr);
    ~WalkInOrderDialog() override;

    const std::vector<QString>& selectedTests() const { return m_selected; }
    void setTicked(const QString& testId, bool ticked);
    QStringList categories() const { return m_categories; }
    CreateLabOrderRequest request() const;
    QCoro::Task<void> create();

private:
    void showTests();
    void refresh();

    HmsService& m_service;
    std::vector<HmsPatientDto> m_patients;
    std::vector<HmsDoctorDto> m_doctors;
    std::vector<LabTestMasterDto> m_tests;
    std::vector<QString> m_selected;
    QStringList m_categories;
    QString m_category = QStringLiteral("All");
    bool m_creating = false;

    QComboBox* m_patient = nullptr;
    QComboBox* m_doctor = nullptr;
    QLabel* m_summary = nullptr;
    FilterChips* m_chips = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_none = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace kelvora
