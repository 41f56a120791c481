#pragma once

// The "Staff" tab: the tenant's accounts for everyone; adding, changing, resetting and deleting for the
// administrator ("TenantAdmin") only. Administrator accounts have no actions here.

#include "features/settings/models/settings_models.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class FormField;
class ProviderContainer;
class StaffListNotifier;
class SwitchRow;

// "?" for no name; otherwise the first letters of the first two words, upper-cased.
QString staffInitials(const QString& fullName);
QColor roleColor(const QString& role);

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

class StaffManagementTab : public QWidget {
    Q_OBJECT
public:
    StaffManagementTab(ProviderContainer& scope, QWidget* parent);

    bool viewerIsAdmin() const;

    AddStaffDialog* showAddStaffDialog();
    EditStaffDialog* showEditStaffDialog(const StaffResponse& member);
    ResetPasswordDialog* showResetPasswordDialog(const StaffResponse& member);
    // Asks first; `confirm` replaces the question (tests).
    QCoro::Task<void> confirmDeleteStaff(StaffResponse member, std::function<bool()> confirm = {});

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* staffCard(const StaffResponse& member, bool admin, QWidget* parent);

    ProviderContainer& m_scope;
    QPointer<StaffListNotifier> m_staff;
    QWidget* m_content = nullptr;
};

} // namespace kelvora
