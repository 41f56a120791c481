#pragma once

// The staff tab's dialogs: adding a member, changing one (name, phone, role, active) and setting a new
// password. Each keeps itself open on a refusal and says why; a success closes it and says so over the tab.

#include "features/settings/models/settings_models.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvora {

class FormField;
class StaffListNotifier;
class SwitchRow;

class AddStaffDialog : public QDialog {
    Q_OBJECT
public:
    AddStaffDialog(StaffListNotifier& staff, QWidget* parent);
    QCoro::Task<void> submit();

    FormField* nameField() const { return m_name; }
    FormField* emailField() const { return m_email; }
    FormField* passwordField() const { return m_password; }
    FormField* phoneField() const { return m_phone; }
    QComboBox* roleChoice() const { return m_role; }

Q_SIGNALS:
    void created();

private:
    QPointer<StaffListNotifier> m_staff;
    bool m_saving = false;
    FormField* m_name;
    FormField* m_email;
    FormField* m_password;
    FormField* m_phone;
    QComboBox* m_role;
    QPushButton* m_create;
};

class EditStaffDialog : public QDialog {
    Q_OBJECT
public:
    EditStaffDialog(StaffListNotifier& staff, StaffResponse member, QWidget* parent);
    QCoro::Task<void> submit();

    FormField* nameField() const { return m_name; }
    FormField* phoneField() const { return m_phone; }
    QComboBox* roleChoice() const { return m_role; }
    SwitchRow* activeSwitch() const { return m_active; }

Q_SIGNALS:
    void updated();

private:
    QPointer<StaffListNotifier> m_staff;
    StaffResponse m_member;
    bool m_saving = false;
    FormField* m_name;
    FormField* m_phone;
    QComboBox* m_role;
    SwitchRow* m_active;
    QPushButton* m_update;
};

class ResetPasswordDialog : public QDialog {
    Q_OBJECT
public:
    ResetPasswordDialog(StaffListNotifier& staff, StaffResponse member, QWidget* parent);
    QCoro::Task<void> submit();
    QLineEdit* passwordEdit() const { return m_password; }

private:
    QPointer<StaffListNotifier> m_staff;
    StaffResponse m_member;
    QLineEdit* m_password;
};

} // namespace kelvora
