#pragma once

#include "screens/auth/auth_page.h"

#include <QCoro/QCoroTask>

class QLabel;
class QStackedLayout;

namespace kelvora {

class CustomAuthTextField;

// Page 3 of the sign-in screen: a reset code by e-mail (first step), then a new password with that
// code (second step).
class ForgotPasswordForm : public AuthPage {
    Q_OBJECT
public:
    explicit ForgotPasswordForm(AuthNotifier& auth, QWidget* parent = nullptr);

    bool codeSent() const { return m_codeSent; }

Q_SIGNALS:
    void backToLogin();
    void resetCodeSent();
    void resetDone();

private:
    QCoro::Task<void> sendCode();
    QCoro::Task<void> resetPassword();
    void showStep();

    bool m_codeSent = false;
    QLabel* m_title = nullptr;
    QLabel* m_explanation = nullptr;
    QWidget* m_firstStep = nullptr;
    QWidget* m_secondStep = nullptr;
    CustomAuthTextField* m_email = nullptr;
    CustomAuthTextField* m_domain = nullptr;
    CustomAuthTextField* m_code = nullptr;
    CustomAuthTextField* m_newPassword = nullptr;
};

} // namespace kelvora
