/*
 * Holds the two pages that create an account: one collects the pharmacy's data and sends it, the
 * other checks the one-time code. They don't know each other; what they share is the notifier.
 * SignupForm reports success with a signal that carries no data, and OtpVerificationForm takes the
 * address it shows from the notifier's state. In both, a submit validates first, clears old
 * messages, waits for the notifier and then emits only if the form still exists. A verified code
 * yields the same kind of reply as a login, read from the notifier's state.
 */
#include "screens/auth/signup_form.h"
#include "core/guarded.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "screens/auth/auth_form_parts.h"
#include "screens/auth/auth_validators.h"
#include "widgets/custom_auth_text_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvora {

namespace {

using KT = CustomAuthTextField::KeyboardType;

// Two fields side by side, half the width each, 16 apart, aligned at their tops.
void addRow(QVBoxLayout* column, QWidget* left, QWidget* right)
{
    // The row has no owner until addLayout() below hands it to the column.
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // Equal stretch shares out what the gap leaves: in a row 616 wide, each field gets (616 - 16)
    // / 2 = 300, as long as its minimum width allows. AlignTop acts only vertically, so a field
    // still fills its width, but it isn't stretched or centred when its neighbour is taller.
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    column->addLayout(row);
}

} // namespace

SignupForm::SignupForm(AuthNotifier& auth, QWidget* parent) : AuthPage(auth, QStringLiteral("signupForm"), parent)
{
    QVBoxLayout* col = column();
    col->addWidget(makeAuthTitle(QStringLiteral("Create Account"), QStringLiteral("signupTitle"), this));
    col->addSpacing(8);
    col->addWidget(makeAuthExplanation(QStringLiteral("Register your pharmacy to get started"),
                                       QStringLiteral("signupExplanation"), this));
    addErrorBanner(QStringLiteral("signupError"));
    col->addSpacing(20);

    m_pharmacyName = new CustomAuthTextField(
        QStringLiteral("signupPharmacyName"),
        {QStringLiteral("Pharmacy Name"), QStringLiteral("City Pharmacy"), QStringLiteral("pharmacy"), false, KT::Text,
         authRules::required},
        this);
    m_domain = new CustomAuthTextField(QStringLiteral("signupDomain"),
                                       {QStringLiteral("Domain (Required)"), QStringLiteral("citypharmacy"),
                                        QStringLiteral("domain"), false, KT::Text, authRules::domain},
                                       this);
    addRow(col, m_pharmacyName, m_domain);
    col->addSpacing(14);
    m_ownerName = new CustomAuthTextField(QStringLiteral("signupOwnerName"),
                                          {QStringLiteral("Owner Name"), QStringLiteral("Ravi Kumar"),
                                           QStringLiteral("person"), false, KT::Text, authRules::required},
                                          this);
    col->addWidget(m_ownerName);
    col->addSpacing(14);
    m_email = new CustomAuthTextField(QStringLiteral("signupEmail"),
                                      {QStringLiteral("Email"), QStringLiteral("owner@citypharmacy.com"),
                                       QStringLiteral("email"), false, KT::Email, authRules::signupEmail},
                                      this);
    m_phone = new CustomAuthTextField(QStringLiteral("signupPhone"),
                                      {QStringLiteral("Phone"), QStringLiteral("1234567890"), QStringLiteral("phone"),
                                       false, KT::Phone, authRules::phone},
                                      this);
    addRow(col, m_email, m_phone);
    col->addSpacing(14);
    m_password = new CustomAuthTextField(QStringLiteral("signupPassword"),
                                         {QStringLiteral("Password"), QStringLiteral("••••••••"),
                                          QStringLiteral("lock"), true, KT::Text, authRules::newPassword},
                                         this);
    // The rule reads the password field each time it runs instead of keeping a copy, so the
    // comparison is with the password as it stands at that moment. It relies on m_password, which
    // is therefore created first.
    m_confirm = new CustomAuthTextField(
        QStringLiteral("signupConfirmPassword"),
        {QStringLiteral("Confirm Password"), QStringLiteral("••••••••"), QStringLiteral("lock"), true, KT::Text,
         [this](const QString& text) { return authRules::confirmPassword(text, m_password->text()); }},
        this);
    addRow(col, m_password, m_confirm);
    col->addSpacing(22);

    BusyButton* create = addMainButton(QStringLiteral("Create Account"), QStringLiteral("createAccountButton"));
    col->addSpacing(16);

    auto* loginRow = new QHBoxLayout;
    loginRow->addStretch(1);
    auto* prompt = new QLabel(QStringLiteral("Already have an account?"), this);
    AppTypography::regular().withSize(13).withColor(AppColors::textGrey).applyTo(prompt);
    loginRow->addWidget(prompt);
    QPushButton* login = makeAuthLink(QStringLiteral("Log in"), AppColors::primary, QStringLiteral("loginLink"), this);
    loginRow->addWidget(login);
    loginRow->addStretch(1);
    col->addLayout(loginRow);

    connect(create, &QPushButton::clicked, this, [this] { submit(); });
    // Of the seven fields, only the last submits on Enter. A disabled button ignores clicks by
    // itself, but Enter goes past it, so the same condition is tested here.
    connect(m_confirm, &CustomAuthTextField::submitted, this, [this] {
        if (mainButton()->isEnabled())
            submit();
    });
    connect(login, &QPushButton::clicked, this, &SignupForm::switchToLogin);
    setFocusProxy(m_pharmacyName->lineEdit());
    // Comes last, when the banner and the main button have been added to the page.
    refresh();
}

QCoro::Task<void> SignupForm::submit()
{
    bool ok = true;
    // validate() stands on the left of && so that it runs for each field even after one has
    // failed. With an empty pharmacy name and a bad phone number, `ok` turns false at the first
    // field, yet the phone is still checked. The other way round, the loop would stop validating
    // at the first error.
    for (CustomAuthTextField* field : {m_pharmacyName, m_domain, m_ownerName, m_email, m_phone, m_password, m_confirm})
        ok = field->validate() && ok;
    if (!ok || !auth())
        co_return;
    Guarded<SignupForm> self(this);
    Guarded<AuthNotifier> notifier(auth());
    notifier->clearMessages();
    SignupRequestDto request;
    // Text fields lose the spaces at their ends; the domain and the e-mail are also put in lower
    // case, so " CityPharmacy " is sent as "citypharmacy". The password is the exception and stays
    // as typed. The confirmation isn't sent: it has done its work in the validation.
    request.pharmacyName = m_pharmacyName->text().trimmed();
    request.subdomain = m_domain->text().trimmed().toLower();
    request.ownerName = m_ownerName->text().trimmed();
    request.email = m_email->text().trimmed().toLower();
    request.phone = m_phone->text().trimmed();
    request.password = m_password->text();
    const bool done = co_await notifier->signup(std::move(request));
    // `self` is tested because the form may have been destroyed during the wait, and emitting from
    // it would then touch freed memory.
    if (done && self)
        Q_EMIT signupSucceeded();
}

OtpVerificationForm::OtpVerificationForm(AuthNotifier& auth, QWidget* parent)
    : AuthPage(auth, QStringLiteral("otpVerificationForm"), parent)
{
    QVBoxLayout* col = column();
    col->addWidget(makeAuthTitle(QStringLiteral("Verify Email"), QStringLiteral("otpTitle"), this));
    col->addSpacing(8);
    m_explanation = makeAuthExplanation(QString(), QStringLiteral("otpExplanation"), this);
    col->addWidget(m_explanation);
    addErrorBanner(QStringLiteral("otpError"));
    // A second banner beside the error one, for good news. Its text is set in refresh() from the
    // notifier's state.
    m_success = new MessageBanner(MessageBanner::Kind::Success, QStringLiteral("otpSuccess"), this);
    col->addWidget(m_success);
    col->addSpacing(28);

    m_code = new CustomAuthTextField(QStringLiteral("otpCode"),
                                     {QStringLiteral("6-Digit OTP"), QStringLiteral("123456"), QStringLiteral("pin"),
                                      false, KT::Number, authRules::otp},
                                     this);
    col->addWidget(m_code);
    col->addSpacing(24);
    BusyButton* verify = addMainButton(QStringLiteral("Verify & Log In"), QStringLiteral("verifyOtpButton"));
    col->addSpacing(18);

    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    links->addStretch(1);
    // Kept as a member, unlike the cancel link, because refresh() switches it on and off.
    m_resend = makeAuthLink(QStringLiteral("Resend Code"), AppColors::primary, QStringLiteral("resendCodeLink"), this);
    links->addWidget(m_resend);
    QPushButton* cancel = makeAuthLink(QStringLiteral("Cancel"), AppColors::textGrey, QStringLiteral("cancelOtpLink"), this);
    links->addWidget(cancel);
    links->addStretch(1);
    col->addLayout(links);

    connect(verify, &QPushButton::clicked, this, [this] { submit(); });
    // Enter obeys the same condition as a click: nothing is sent while the main button is
    // disabled.
    connect(m_code, &CustomAuthTextField::submitted, this, [this] {
        if (mainButton()->isEnabled())
            submit();
    });
    connect(m_resend, &QPushButton::clicked, this, [this] { resend(); });
    connect(cancel, &QPushButton::clicked, this, &OtpVerificationForm::cancelled);
    setFocusProxy(m_code->lineEdit());
    // Runs this class's own refresh(), which uses the explanation, the success banner and the
    // resend link, so all three have to exist by now. A call from the base constructor would reach
    // only AuthPage's version.
    refresh();
}

// Extends the base refresh with the parts only this page has, and copies them afresh from the
// notifier's state on each call. Nothing is remembered here, so it can be called at any time after
// construction.
void OtpVerificationForm::refresh()
{
    AuthPage::refresh();
    if (!auth())
        return;
    const AuthState& state = auth()->state();
    m_explanation->setText(QStringLiteral("We sent a verification code to ")
                           + state.pendingEmail.value_or(QStringLiteral("your email")));
    m_success->setMessage(state.successMessage);
    // While a request is running, no further code can be asked for through the link.
    m_resend->setEnabled(!state.isLoading);
}

QCoro::Task<void> OtpVerificationForm::submit()
{
    if (!m_code->validate() || !auth())
        co_return;
    Guarded<OtpVerificationForm> self(this);
    Guarded<AuthNotifier> notifier(auth());
    notifier->clearMessages();
    const bool ok = co_await notifier->verifyOtp(m_code->text().trimmed());
    // The reply is in the notifier's state, so the notifier has to have outlived the wait as well
    // as the form. Without authData nothing is emitted, even if the code was accepted.
    if (ok && self && notifier && notifier->state().authData) {
        // Copied before the signal goes out: a slot may change the notifier's state while others
        // still read the reply.
        const LoginResponseDto reply = *notifier->state().authData;
        Q_EMIT verified(reply);
    }
}

// Needs no guard for the form, because nothing of it is used after the wait. The result isn't
// looked at either: what the page shows comes from the notifier's state through refresh().
QCoro::Task<void> OtpVerificationForm::resend()
{
    if (!auth())
        co_return;
    Guarded<AuthNotifier> notifier(auth());
    notifier->clearMessages();
    co_await notifier->resendOtp();
}

} // namespace kelvora
