/*
 * Lays out the login page from top to bottom and turns its two fields into a login request. The
 * button and Enter in the password field both lead to submit(), which validates, hands the
 * credentials to the notifier and waits. The reply is read from the notifier's state, not from the
 * awaited result, and is passed on in loginSucceeded. The two links only emit signals, so changing
 * the page is left to whoever listens.
 */
#include "screens/auth/login_form.h"
#include "core/guarded.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "screens/auth/auth_form_parts.h"
#include "screens/auth/auth_validators.h"
#include "widgets/custom_auth_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvora {

LoginForm::LoginForm(AuthNotifier& auth, QWidget* parent) : AuthPage(auth, QStringLiteral("loginForm"), parent)
{
    QVBoxLayout* col = column();
    col->addWidget(makeAuthTitle(QStringLiteral("Welcome Back"), QStringLiteral("loginTitle"), this));
    col->addSpacing(8);
    col->addWidget(makeAuthExplanation(QStringLiteral("Enter your credentials to access your account"),
                                       QStringLiteral("loginExplanation"), this));
    addErrorBanner(QStringLiteral("loginError"));
    col->addSpacing(28);

    m_email = new CustomAuthTextField(
        QStringLiteral("loginEmail"),
        {QStringLiteral("Email Address"), QStringLiteral("name@pharmacy.com"), QStringLiteral("email"), false,
         CustomAuthTextField::KeyboardType::Email, authRules::loginEmail},
        this);
    col->addWidget(m_email);
    col->addSpacing(18);
    m_password = new CustomAuthTextField(
        QStringLiteral("loginPassword"),
        {QStringLiteral("Password"), QStringLiteral("••••••••"), QStringLiteral("lock"), true,
         CustomAuthTextField::KeyboardType::Text, authRules::loginPassword},
        this);
    col->addWidget(m_password);
    col->addSpacing(6);

    auto* forgotRow = new QHBoxLayout;
    forgotRow->addStretch(1);
    QPushButton* forgot = makeAuthLink(QStringLiteral("Forgot Password?"), AppColors::primary,
                                       QStringLiteral("forgotPasswordLink"), this);
    forgotRow->addWidget(forgot);
    col->addLayout(forgotRow);
    col->addSpacing(18);

    BusyButton* logIn = addMainButton(QStringLiteral("Log In"), QStringLiteral("loginButton"));
    col->addSpacing(20);

    auto* signupRow = new QHBoxLayout;
    signupRow->addStretch(1);
    auto* prompt = new QLabel(QStringLiteral("Don't have an account?"), this);
    AppTypography::regular().withSize(13).withColor(AppColors::textGrey).applyTo(prompt);
    signupRow->addWidget(prompt);
    QPushButton* signup = makeAuthLink(QStringLiteral("Sign up"), AppColors::primary, QStringLiteral("signupLink"), this);
    signupRow->addWidget(signup);
    signupRow->addStretch(1);
    col->addLayout(signupRow);

    // Enter in the e-mail moves on; Enter in the password submits, at any moment.
    connect(m_email, &CustomAuthTextField::submitted, this, [this] { m_password->lineEdit()->setFocus(); });
    // The lambda drops the task that submit() returns. A QCoro task starts at once and runs on
    // without its handle, so dropping it cancels nothing.
    connect(m_password, &CustomAuthTextField::submitted, this, [this] { submit(); });
    connect(logIn, &QPushButton::clicked, this, [this] { submit(); });
    connect(forgot, &QPushButton::clicked, this, &LoginForm::forgotPassword);
    connect(signup, &QPushButton::clicked, this, &LoginForm::switchToSignup);
    // Focus given to the page as a whole lands in the e-mail field.
    setFocusProxy(m_email->lineEdit());
    refresh();
}

QCoro::Task<void> LoginForm::submit()
{
    // Each field is validated in a statement of its own, so that with both of them wrong the
    // password is still checked after the e-mail has failed.
    const bool emailOk = m_email->validate();
    const bool passwordOk = m_password->validate();
    if (!emailOk || !passwordOk || !auth())
        co_return;
    Guarded<LoginForm> self(this);
    Guarded<AuthNotifier> notifier(auth());
    notifier->clearMessages();
    LoginRequestDto request{m_email->text().trimmed().toLower(), m_password->text(), QString()};
    try {
        const bool ok = co_await notifier->login(std::move(request));
        // Form and notifier may both be gone after the wait, so each is tested before use. A
        // successful login without authData emits nothing.
        if (ok && self && notifier && notifier->state().authData) {
            // A copy, so that a slot that changes the notifier's state can't alter the reply while
            // the signal is still being delivered.
            const LoginResponseDto reply = *notifier->state().authData;
            Q_EMIT loginSucceeded(reply);
        }
    } catch (const std::exception& error) {
        // A std::exception ends here as the notifier's error message instead of leaving the
        // coroutine, whose task no caller awaits.
        if (self && notifier)
            notifier->setError(errorText(error));
    }
}

} // namespace kelvora
