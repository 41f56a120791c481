#pragma once

// "Create Account": code, name and type. Save takes the account group from the first account of that
// type in the chart held by the books' holder, asks the server for the account, starts a reload of the
// chart and closes with the new account. A spinner stands in Save's place while it posts; a refusal keeps
// the dialog open with its fields and shows "API Error: " and the reply's body. Enter saves nothing.

#include "features/accounting/models/accounting_records.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvora {

class BusyMark;
class ProviderContainer;

class CreateAccountDialog : public QDialog {
    Q_OBJECT
public:
    CreateAccountDialog(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* codeField() const { return m_code; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* typeBox() const { return m_type; }
    QPushButton* saveButton() const { return m_save; }
    BusyMark* saveBusyMark() const { return m_busy; }
    bool isSaving() const { return m_saving; }

    void save();

Q_SIGNALS:
    void created(const kelvora::AccountDto& account);

private:
    void setSaving(bool saving);

    ProviderContainer& m_container;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QPushButton* m_save = nullptr;
    BusyMark* m_busy = nullptr;
    bool m_saving = false;
};

} // namespace kelvora
