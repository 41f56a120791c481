#pragma once

#include "screens/auth/auth_page.h"

#include <QCoro/QCoroTask>

namespace kelvora {

class CustomAuthTextField;

// Page 0 of the sign-in screen: e-mail and password of an existing account.
class LoginForm : public AuthPage {
    Q_OBJECT
public:
    explicit LoginForm(AuthNotifier& auth, QWidget* parent = nullptr);

Q_SIGNALS:
    void switchToSignup();
    void forgotPassword();
    void loginSucceeded(const kelvora::LoginResponseDto& reply);

private:
    QCoro::Task<void> submit();

    CustomAuthTextField* m_email = nullptr;
    CustomAuthTextField* m_password = nullptr;
};

} // namespace kelvora
