/*
 * Builds both steps of the password reset on one page and sends each to the notifier. The two
 * steps exist from the start; m_codeSent decides which of them is visible, what the title and the
 * button say and which request a press sends. A successful sendCode() sets the flag, a successful
 * resetPassword() clears it again, and after either change showStep() has to run for the page to
 * follow. Both requests are coroutines: they validate, wait for the notifier, and touch the form
 * afterwards only if it still exists.
 */
#include "screens/auth/forgot_password_form.h"
#include "core/guarded.h"

#include "core/theme/app_colors.h"
#include "screens/auth/auth_form_parts.h"
#include "screens/auth/auth_validators.h"
#include "widgets/custom_auth_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvora {

namespace {

using KT = CustomAuthTextField::KeyboardType;

// Groups the fields of one step in a widget of its own, so that showStep() hides or shows them
// with a single call. The fields arrive as children of the form and become children of the box,
// which then owns them; the box belongs to `parent`.
QWidget* stepBox(QWidget* parent, std::initializer_list<QWidget*> fields)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    for (QWidget* field : fields) {
        field->setParent(box);
        layout->addWidget(field);
    }
    return box;
}

} // namespace

ForgotPasswordForm::ForgotPasswordForm(AuthNotifier& auth, QWidget* parent)
    : AuthPage(auth, QStringLiteral("forgotPasswordForm"), parent)
{
    QVBoxLayout* col = column();
    m_title = makeAuthTitle(QString(), QStringLiteral("forgotTitle"), this);
    col->addWidget(m_title);
    col->addSpacing(8);
    m_explanation = makeAuthExplanation(QString(), QStringLiteral("forgotExplanation"), this);
    col->addWidget(m_explanation);
    addErrorBanner(QStringLiteral("forgotError"));
    col->addSpacing(28);

    m_email = new CustomAuthTextField(QStringLiteral("forgotEmail"),
                                      {QStringLiteral("Email Address"), QStringLiteral("name@pharmacy.com"),
                                       QStringLiteral("email"), false, KT::Email, authRules::loginEmail},
                                      this);
    m_domain = new CustomAuthTextField(QStringLiteral("forgotDomain"),
                                       {QStringLiteral("Domain (Optional)"), QStringLiteral("yourpharmacy"),
                                        QStringLiteral("domain"), false, KT::Text, {}},
                                       this);
    m_firstStep = stepBox(this, {m_email, m_domain});
    m_firstStep->setObjectName(QStringLiteral("forgotFirstStep"));
    col->addWidget(m_firstStep);

    m_code = new CustomAuthTextField(QStringLiteral("resetCode"),
                                     {QStringLiteral("6-Digit Reset Code"), QStringLiteral("123456"),
                                      QStringLiteral("pin"), false, KT::Number, authRules::resetCode},
                                     this);
    m_newPassword = new CustomAuthTextField(QStringLiteral("newPassword"),
                                            {QStringLiteral("New Password"), QStringLiteral("••••••••"),
                                             QStringLiteral("lock"), true, KT::Text, authRules::newPassword},
                                            this);
    m_secondStep = stepBox(this, {m_code, m_newPassword});
    m_secondStep->setObjectName(QStringLiteral("forgotSecondStep"));
    col->addWidget(m_secondStep);
    col->addSpacing(24);

    BusyButton* button = addMainButton(QString(), QStringLiteral("forgotMainButton"));
    col->addSpacing(16);
    auto* backRow = new QHBoxLayout;
    backRow->addStretch(1);
    QPushButton* back = makeAuthLink(QStringLiteral("Back to login"), AppColors::textGrey, QStringLiteral("backToLoginLink"), this);
    backRow->addWidget(back);
    backRow->addStretch(1);
    col->addLayout(backRow);

    // One handler for the button and for Enter in the four fields. Enter doesn't pass through the
    // button, so the button's enabled state is tested by hand; without that, Enter could send a
    // request while the button is disabled. m_codeSent is read at the press, not when the
    // connection is made.
    auto press = [this] {
        if (!mainButton()->isEnabled())
            return;
        if (m_codeSent)
            resetPassword();
        else
            sendCode();
    };
    connect(button, &QPushButton::clicked, this, press);
    for (CustomAuthTextField* field : {m_email, m_domain, m_code, m_newPassword})
        connect(field, &CustomAuthTextField::submitted, this, press);
    connect(back, &QPushButton::clicked, this, &ForgotPasswordForm::backToLogin);
    // The title, the explanation and the button were created with empty texts, which are filled in
    // here. The call needs the main button and both boxes, so it comes after they are built.
    showStep();
    refresh();
}

// Brings what depends on m_codeSent into line with it but never changes the flag, so callers set
// it first.
void ForgotPasswordForm::showStep()
{
    m_title->setText(m_codeSent ? QStringLiteral("Reset Password") : QStringLiteral("Forgot Password"));
    m_explanation->setText(m_codeSent ? QStringLiteral("Enter the 6-digit code sent to your email.")
                                      : QStringLiteral("Enter your email to receive a password reset code."));
    m_firstStep->setVisible(!m_codeSent);
    m_secondStep->setVisible(m_codeSent);
    mainButton()->setLabel(m_codeSent ? QStringLiteral("Reset Password") : QStringLiteral("Send Reset Code"));
    setFocusProxy(m_codeSent ? m_code->lineEdit() : m_email->lineEdit());
}

QCoro::Task<void> ForgotPasswordForm::sendCode()
{
    const bool emailOk = m_email->validate();
    if (!emailOk || !auth())
        co_return;
    Guarded<ForgotPasswordForm> self(this);
    Guarded<AuthNotifier> notifier(auth());
    notifier->clearMessages();
    ForgotPasswordRequestDto request{m_email->text().trimmed().toLower(), m_domain->text().trimmed().toLower()};
    const bool ok = co_await notifier->forgotPassword(std::move(request));
    // After a failure the page stays on the first step with the typed text in place. The form may
    // have been destroyed during the wait, so `self` is tested before any member is used.
    if (!ok || !self)
        co_return;
    m_codeSent = true;
    showStep();
    // The step is switched first because a hidden widget can't take the keyboard focus until it is
    // shown.
    m_code->lineEdit()->setFocus();
    Q_EMIT resetCodeSent();
}

QCoro::Task<void> ForgotPasswordForm::resetPassword()
{
    // Both results are taken before they are combined: a plain && of the two calls would skip the
    // password's check whenever the code is wrong.
    const bool codeOk = m_code->validate();
    const bool passwordOk = m_newPassword->validate();
    if (!codeOk || !passwordOk || !auth())
        co_return;
    Guarded<ForgotPasswordForm> self(this);
    Guarded<AuthNotifier> notifier(auth());
    notifier->clearMessages();
    // The code is trimmed, but the password goes out exactly as typed, since spaces may belong to
    // it.
    const bool ok = co_await notifier->resetPassword(m_code->text().trimmed(), m_newPassword->text());
    if (!ok || !self)
        co_return;
    // The reset used up the pending account: opened again, the page asks for a new code.
    m_codeSent = false;
    // Only the second step is emptied; the e-mail and the domain keep their text for another
    // request.
    for (CustomAuthTextField* field : {m_code, m_newPassword})
        field->setText(QString());
    showStep();
    Q_EMIT resetDone();
}

} // namespace kelvora
