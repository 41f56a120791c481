#pragma once

// The lab catalogue's forms: a diagnostic test (code, category, name, price, unit, reference range) and a
// panel (code, package price, name, and the tests it bundles, checked from the screen's test list). Each
// is checked when saved, sends one request, and on success closes, says so and runs `saved` (the screen
// loads again); a failure keeps the form as typed. A price must be a number of 0 or more; an edit starts
// from the stored price exactly.

#include "features/hms/logic/lab_catalogue.h"
#include "features/hms/services/hms_service.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace kelvora {

class LabelledField;
class SendButton;

class LabTestDialog : public QDialog {
    Q_OBJECT
public:
    LabTestDialog(QStringList categories, std::optional<LabTestMasterDto> editing, HmsService& service,
                  std::function<void()> saved, QWidget* parent = nullptr);
    ~LabTestDialog() override;

    QLineEdit* code() const { return m_code; }
    QLineEdit* name() const { return m_name; }
    QLineEdit* price() const { return m_price; }
    QLineEdit* unit() const { return m_unit; }
    QLineEdit* range() const { return m_range; }
    QComboBox* category() const { return m_category; }
    SendButton* saveButton() const { return m_save; }
    QString chosenCategory() const { return m_chosenCategory; }
    QCoro::Task<void> save();

private:
    bool check();

    std::optional<LabTestMasterDto> m_editing;
    HmsService& m_service;
    std::function<void()> m_saved;
    QStringList m_categories;
    QString m_chosenCategory;
    bool m_saving = false;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_range = nullptr;
    QComboBox* m_category = nullptr;
    LabelledField* m_codeField = nullptr;
    LabelledField* m_nameField = nullptr;
    LabelledField* m_priceField = nullptr;
    SendButton* m_save = nullptr;
};

class LabPanelDialog : public QDialog {
    Q_OBJECT
public:
    LabPanelDialog(std::vector<LabTestMasterDto> tests, std::optional<LabPanelDto> editing, HmsService& service,
                   std::function<void()> saved, QWidget* parent = nullptr);
    ~LabPanelDialog() override;

    QLineEdit* code() const { return m_code; }
    QLineEdit* name() const { return m_name; }
    QLineEdit* price() const { return m_price; }
    QLineEdit* search() const { return m_search; }
    QListWidget* candidates() const { return m_list; }
    QLabel* summary() const { return m_summary; }
    SendButton* saveButton() const { return m_save; }
    const hms::PanelSelection& selection() const { return m_selection; }
    // Checks or unchecks a test as its row does.
    void setChecked(const QString& testId, bool checked);
    QCoro::Task<void> save();

private:
    void showCandidates();
    void showSummary();
    bool check();

    std::vector<LabTestMasterDto> m_tests;
    std::optional<LabPanelDto> m_editing;
    HmsService& m_service;
    std::function<void()> m_saved;
    hms::PanelSelection m_selection;
    bool m_saving = false;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_none = nullptr;
    QLabel* m_summary = nullptr;
    LabelledField* m_codeField = nullptr;
    LabelledField* m_nameField = nullptr;
    LabelledField* m_priceField = nullptr;
    SendButton* m_save = nullptr;
};

} // namespace kelvora
