#pragma once

#include "screens/auth/auth_page.h"

#include <QCoro/QCoroTask>

class QGridLayout;
class QLabel;
class QPushButton;

namespace kelvora {

class CustomAuthTextField;

// Page 1 of the sign-in screen: registers a pharmacy; the server then e-mails a one-time code.
class SignupForm : public AuthPage {
    Q_OBJECT
public:
    explicit SignupForm(AuthNotifier& auth, QWidget* parent = nullptr);

Q_SIGNALS:
    void switchToLogin();
    void signupSucceeded();

private:
    QCoro::Task<void> submit();

    CustomAuthTextField* m_pharmacyName = nullptr;
    CustomAuthTextField* m_domain = nullptr;
    CustomAuthTextField* m_ownerName = nullptr;
    CustomAuthTextField* m_email = nullptr;
    CustomAuthTextField* m_phone = nullptr;
    CustomAuthTextField* m_password = nullptr;
    CustomAuthTextField* m_confirm = nullptr;
};

// Page 2: the code sent by e-mail; a correct one signs the new owner in.
class OtpVerificationForm : public AuthPage {
    Q_OBJECT
public:
    explicit OtpVerificationForm(AuthNotifier& auth, QWidget* parent = nullptr);

Q_SIGNALS:
    void verified(const kelvora::LoginResponseDto& reply);
    void cancelled();

protected:
    void refresh() override;

private:
    QCoro::Task<void> submit();
    QCoro::Task<void> resend();

    QLabel* m_explanation = nullptr;
    MessageBanner* m_success = nullptr;
    CustomAuthTextField* m_code = nullptr;
    QPushButton* m_resend = nullptr;
};

} // namespace kelvora
