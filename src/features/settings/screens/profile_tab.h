#pragma once

// The "Profile" tab: the signed-in user's account as stored at sign-in, and the change of their own
// password (which keeps them signed in).

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kelvora {

class FormField;
class ProviderContainer;

// "U" for no name; otherwise the first letters of the first two words, upper-cased.
QString profileInitials(const QString& fullName);

class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    ChangePasswordDialog(ProviderContainer& scope, QWidget* parent);

    // Validates and sends the change; closes the dialog when it worked.
    QCoro::Task<void> submit();

    FormField* currentField() const { return m_current; }
    FormField* newField() const { return m_new; }
    FormField* confirmField() const { return m_confirm; }
    QString errorText() const;
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void passwordChanged();

private:
    bool validate();
    void setBusy(bool busy);
    void setErrorText(const std::optional<QString>& text);

    ProviderContainer& m_scope;
    bool m_busy = false;
    QWidget* m_errorBox;
    QLabel* m_error;
    FormField* m_current;
    FormField* m_new;
    FormField* m_confirm;
    QPushButton* m_cancel;
    QPushButton* m_submit;
};

class ProfileTab : public QWidget {
    Q_OBJECT
public:
    ProfileTab(ProviderContainer& scope, QWidget* parent);

    // Opens the "Change Password" dialog (returned for tests; it deletes itself when closed).
    ChangePasswordDialog* showChangePasswordDialog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    ProviderContainer& m_scope;
    QWidget* m_content = nullptr;
};

} // namespace kelvora
