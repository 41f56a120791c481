// The sign-in screen driven from the keyboard and mouse against the stand-in server, inside the root
// view: sign-in, sign-up with the e-mailed code, and the password reset end where they should.

#include "services/client_fixture.h"

#include "app/web_update_wrapper.h"
#include "core/theme/app_theme.h"
#include "providers/auth_provider.h"
#include "screens/auth/auth_screen.h"
#include "screens/auth/auth_validators.h"
#include "services/session_service.h"
#include "widgets/custom_auth_text_field.h"
#include "support/await.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using kelvora::testing::TestServer;
using kelvora::testing::await;

namespace {

// With KELVORA_GRAB_DIR set, saves what the user sees.
void grab(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Lets pending layout and paint events run first, so the picture shows the state the test has
    // just reached.
    QCoreApplication::processEvents();
    window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The pixels of a widget as drawn in its window (its parents' backgrounds under it) that match.
int pixelsOf(QWidget* widget, const std::function<bool(const QColor&)>& match)
{
    // The grab is taken from the window, cut to the widget's rectangle, because grabbing the
    // widget alone would leave out what its parents paint behind it.
    QWidget* window = widget->window();
    QCoreApplication::processEvents();
    const QImage image = window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
    int count = 0;
    // Walks the image's own size, which on a scaled display is larger than the widget's. Counts
    // therefore vary with the display, and the tests ask for a minimum or for zero, not for an
    // exact number.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Looks at the brightest channel, so dark but coloured pixels stay out: (60, 60, 60) matches, (0,
// 80, 75) does not.
bool nearBlack(const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) < 70; }
// Looks at the darkest channel: (230, 240, 250) matches, while a tinted (255, 255, 200) does not.
bool white(const QColor& c) { return std::min({c.red(), c.green(), c.blue()}) > 225; }
// Strong red with little green and blue: (200, 40, 40) matches, and a pale edge pixel such as
// (240, 180, 180) does not.
bool red(const QColor& c) { return c.red() > 170 && c.green() < 110 && c.blue() < 110; }
// Green and blue must both stand well above red: (0, 120, 110) matches. White and grey fail
// because their channels are equal.
bool teal(const QColor& c) { return c.green() > c.red() + 60 && c.blue() > c.red() + 50 && c.green() < 200; }

} // namespace

// Each test gets its own server, container and window from init(). The helpers find widgets by
// object name, most of them built from a stem such as "loginEmail" plus "Input", "Field" or
// "Error", so renaming a widget in the screens breaks the lookup here.
class AuthScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ClientFixture> f;
    // Built on the fixture's container, so it must go before the fixture does.
    std::unique_ptr<WebUpdateWrapper> root;

    // Looked up on each call and not stored, because the root view replaces its screen at sign-in
    // and sign-out. Null while no sign-in screen is there.
    AuthScreen* screen() const { return root->findChild<AuthScreen*>(QStringLiteral("authScreen")); }
    template <class T = QWidget>
    T* find(const QString& name) const
    {
        // Names the missing widget in the log before returning null, since callers mostly use the
        // result unchecked and a crash would otherwise not tell which name was wrong.
        T* w = root->findChild<T*>(name);
        if (!w)
            qWarning() << "no widget" << name;
        return w;
    }
    QLineEdit* input(const QString& stem) const { return find<QLineEdit>(stem + QStringLiteral("Input")); }
    QString fieldError(const QString& stem) const
    {
        // No message comes back as an empty string, so a test cannot tell it from an empty
        // message.
        auto* field = find<CustomAuthTextField>(stem + QStringLiteral("Field"));
        return field->errorMessage().value_or(QString());
    }
    // Replaces the field's text by real key events, so validators and change signals run as they
    // do for a user. The old text is cleared first, which lets a test correct a field it has
    // already filled.
    void type(const QString& stem, const QString& text)
    {
        QLineEdit* edit = input(stem);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QString banner(const QString& name) const
    {
        auto* w = find<QWidget>(name);
        // isHidden() asks whether the banner itself was hidden, not whether it can be seen now. A
        // shown banner on a pager page that is out of view therefore still gives its text.
        return w->isHidden() ? QString() : find<QLabel>(name + QStringLiteral("Text"))->text();
    }
    int page() const { return screen()->pager()->currentPage(); }
    // The pager has come to rest on the page.
    bool settledOn(int index) const
    {
        QWidget* p = screen()->pager()->page(index);
        // The current page number alone is not enough: page and position are both checked, so
        // input is not sent while the page is still away from its place.
        return page() == index && p->isVisible() && p->x() == 0;
    }
    // The signed-in shell is on show (inside the keyboard handler, or alone).
    bool onShell() const
    {
        // Null is possible while the root view has no child, hence the check before the name is
        // read. The shell may be the child itself or lie somewhere below it.
        QWidget* child = root->currentChild();
        return child
               && (child->objectName() == QStringLiteral("mainShell")
                   || child->findChild<QWidget*>(QStringLiteral("mainShell")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fonts and style are set once for the whole run, before the first window is built. The
        // colour checks depend on this style sheet.
        AppTheme::registerFonts();
        AppTheme::apply(*qApp); // as the application runs
    }

    // Starts a new server and container for each test, so accounts, codes and stored sessions do
    // not carry over from one test to the next. If the server does not start, its log becomes the
    // failure message.
    void init()
    {
        f = std::make_unique<ClientFixture>();
        QVERIFY2(f->start(), qPrintable(f->server.log()));
        root = std::make_unique<WebUpdateWrapper>(*f->container);
        root->resize(1280, 800);
        root->show();
        // Focus, visibility and grabs are only meaningful once the window is on show.
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
        QVERIFY(screen());
    }
    void cleanup()
    {
        // The window goes first, since its widgets still use the container that the fixture owns.
        root.reset();
        f.reset();
    }

    void signsInThroughTheLoginForm()
    {
        grab(root.get(), QStringLiteral("login"));
        // Only the sign-in form is built for the first window; the others come with their first use.
        QVERIFY(find<QWidget>(QStringLiteral("loginForm")));
        // Asks the root directly instead of through find(), which would log a warning for each
        // form that is rightly absent.
        for (const char* form : {"signupForm", "otpVerificationForm", "forgotPasswordForm"})
            QVERIFY2(!root->findChild<QWidget*>(QLatin1String(form)), form);
        // Nothing typed: the rules speak, nothing is sent.
        QVERIFY(f->server.clearRequestCounts());
        QTest::mouseClick(find<QPushButton>(QStringLiteral("loginButton")), Qt::LeftButton);
        QCOMPARE(fieldError(QStringLiteral("loginEmail")), QStringLiteral("Email is required"));
        QCOMPARE(fieldError(QStringLiteral("loginPassword")), QStringLiteral("Password is required"));
        // Has an at sign but no dot, so the message changes from the missing to the malformed one.
        type(QStringLiteral("loginEmail"), QStringLiteral("admin@greenlife"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("loginButton")), Qt::LeftButton);
        QCOMPARE(fieldError(QStringLiteral("loginEmail")), QStringLiteral("Enter a valid email"));
        // Two clicks have been made by now, and neither got past the field rules to the server.
        QCOMPARE(f->server.requestCount(QStringLiteral("/api/auth/login")), 0);

        // A wrong password: the server's message in the banner, which stays on the sign-up page.
        type(QStringLiteral("loginEmail"), QStringLiteral("  Admin@GreenLife.test "));
        type(QStringLiteral("loginPassword"), QStringLiteral("nope"));
        QTest::keyClick(input(QStringLiteral("loginPassword")), Qt::Key_Return);
        // The reply comes in through the event loop, so the check is repeated until the banner
        // appears. The field checks above need no waiting, as the rules run within the click.
        QTRY_COMPARE(banner(QStringLiteral("loginError")), QStringLiteral("Invalid email or password"));
        grab(root.get(), QStringLiteral("login-error"));
        // The sign-up form, built now, shows the error that came before it existed.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("signupLink")), Qt::LeftButton);
        // page() gives the new page right after the click; settledOn() is for tests that need the
        // movement to be over.
        QCOMPARE(page(), int(AuthScreen::SignupPage));
        QCOMPARE(banner(QStringLiteral("signupError")), QStringLiteral("Invalid email or password"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("loginLink")), Qt::LeftButton);
        QCOMPARE(page(), int(AuthScreen::LoginPage));

        // The eye shows the typed text and hides it again.
        auto* eye = find<QToolButton>(QStringLiteral("loginPasswordEye"));
        QCOMPARE(input(QStringLiteral("loginPassword"))->echoMode(), QLineEdit::Password);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(input(QStringLiteral("loginPassword"))->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(input(QStringLiteral("loginPassword"))->echoMode(), QLineEdit::Password);

        // From the keyboard: Enter in the e-mail moves on, Enter in the password signs in.
        input(QStringLiteral("loginEmail"))->setFocus();
        QTest::keyClick(input(QStringLiteral("loginEmail")), Qt::Key_Return);
        // Asks the window which child holds its focus. Unlike hasFocus(), this does not need the
        // window to be the active one on the desktop.
        QVERIFY(root->focusWidget() == input(QStringLiteral("loginPassword")));
        // Only the password is typed again. The e-mail still holds the text with capitals and
        // outer blanks from the refused attempt.
        type(QStringLiteral("loginPassword"), TestServer::kDemoPassword);
        QTest::keyClick(input(QStringLiteral("loginPassword")), Qt::Key_Return);
        QTRY_VERIFY(onShell());

        // The sign-in is stored: tokens in the secret store, the other keys in the preferences file.
        const auto token = f->apiConfig().state().token;
        // The pointer-like value is checked before its content, so a missing token fails here and
        // is not read.
        QVERIFY(token && !token->isEmpty());
        QCOMPARE(f->prefs->secrets()->read(QString::fromLatin1(SessionService::kAccessToken)), token);
        QVERIFY(f->prefs->secrets()->read(QString::fromLatin1(SessionService::kRefreshToken)));
        // The access token must be in the secret store only; a copy in the plain preferences file
        // would fail this.
        QVERIFY(!f->fileValue(QString::fromLatin1(SessionService::kAccessToken)).isValid());
        QCOMPARE(f->fileValue(QString::fromLatin1(SessionService::kEmail)).toString(), TestServer::kAdminEmail);
        QCOMPARE(f->fileValue(QString::fromLatin1(SessionService::kRole)).toString(), QStringLiteral("TenantAdmin"));
        QCOMPARE(f->fileValue(QString::fromLatin1(SessionService::kBaseUrl)).toString(), f->server.baseUrlText());

        // Sign-out brings back a fresh sign-in screen on its first page.
        await(f->container->read(authProvider).logout());
        // The root view swaps its child after the logout, so the lookup is repeated until a
        // sign-in screen exists again.
        QTRY_VERIFY(screen());
        QCOMPARE(page(), int(AuthScreen::LoginPage));
        // The refused attempt from earlier in this test has left no message behind.
        QCOMPARE(banner(QStringLiteral("loginError")), QString());
    }

    // Text colours as the screen draws them under the application's style sheet: the headline white on
    // the dark teal panel, the brand name teal, a refused sign-in's banner and the field messages red.
    void textIsDrawnInItsOwnColours()
    {
        QWidget* headline = find(QStringLiteral("brandHeadlinePharmacy"));
        // Each text is checked twice: enough pixels of its own colour show that it is drawn, and
        // no near-black ones show that the style sheet has not fallen back to dark text.
        QVERIFY(pixelsOf(headline, white) > 40);
        QCOMPARE(pixelsOf(headline, nearBlack), 0);
        QWidget* brand = find(QStringLiteral("authTitleName"));
        QVERIFY(pixelsOf(brand, teal) > 15);
        QCOMPARE(pixelsOf(brand, nearBlack), 0);

        // Sent with both fields empty, which is the quickest way to get a field message on screen.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("loginButton")), Qt::LeftButton);
        QWidget* fieldMessage = find<QLabel>(QStringLiteral("loginEmailError"));
        // Must hold before the pixels are counted: a label that is missing cannot be grabbed, and
        // a hidden one would give a count that says nothing about its colour.
        QVERIFY(fieldMessage && fieldMessage->isVisible());
        QVERIFY(pixelsOf(fieldMessage, red) > 20);
        QCOMPARE(pixelsOf(fieldMessage, nearBlack), 0);

        type(QStringLiteral("loginEmail"), TestServer::kAdminEmail);
        type(QStringLiteral("loginPassword"), QStringLiteral("wrong-password"));
        QTest::keyClick(input(QStringLiteral("loginPassword")), Qt::Key_Return);
        // The banner is drawn only after the server has refused, so the pixel checks have to
        // follow this wait.
        QTRY_COMPARE(banner(QStringLiteral("loginError")), QStringLiteral("Invalid email or password"));
        QWidget* bannerText = find(QStringLiteral("loginErrorText"));
        QVERIFY(pixelsOf(bannerText, red) > 40);
        QCOMPARE(pixelsOf(bannerText, nearBlack), 0);
        grab(root.get(), QStringLiteral("sign-in-error"));
    }

    void signsUpWithTheCodeFromTheServer()
    {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("signupLink")), Qt::LeftButton);
        QCOMPARE(page(), int(AuthScreen::SignupPage));
        // The focus arrives later than the page change, so it is waited for. Typing sooner could
        // lose the focus to the first field halfway through.
        QTRY_VERIFY(root->focusWidget() == input(QStringLiteral("signupPharmacyName")));
        type(QStringLiteral("signupPharmacyName"), QStringLiteral("  Lotus Medicals "));
        type(QStringLiteral("signupDomain"), QStringLiteral("Lotus-Med"));
        type(QStringLiteral("signupOwnerName"), QStringLiteral("Asha Rao"));
        type(QStringLiteral("signupEmail"), QStringLiteral(" Asha@Lotus.TEST"));
        // Brackets, blanks and the hyphen are left in on purpose: the rule counts the 11 digits,
        // which lie within 10 to 15.
        type(QStringLiteral("signupPhone"), QStringLiteral("(984) 501-2345 6"));
        type(QStringLiteral("signupPassword"), QStringLiteral("secret1"));
        // The trailing blank makes this differ from "secret1". Passwords are compared as typed,
        // while the names and the e-mail lose their outer blanks.
        type(QStringLiteral("signupConfirmPassword"), QStringLiteral("secret1 "));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("createAccountButton")), Qt::LeftButton);
        QCOMPARE(fieldError(QStringLiteral("signupConfirmPassword")), QStringLiteral("Does not match"));
        // A field that fails its rule keeps the user on the form.
        QCOMPARE(page(), int(AuthScreen::SignupPage));
        grab(root.get(), QStringLiteral("signup"));

        type(QStringLiteral("signupConfirmPassword"), QStringLiteral("secret1"));
        QTest::keyClick(input(QStringLiteral("signupConfirmPassword")), Qt::Key_Return);
        QTRY_VERIFY(settledOn(AuthScreen::OtpPage));
        QCOMPARE(find<QLabel>(QStringLiteral("otpExplanation"))->text(),
                 QStringLiteral("We sent a verification code to asha@lotus.test"));
        const QString firstCode = f->server.lastCode(QStringLiteral("asha@lotus.test"));
        QCOMPARE(firstCode.size(), 6);

        // A wrong code: the server's message; a new code: the green banner.
        type(QStringLiteral("otpCode"), firstCode == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
        // The code typed just before is sure to be wrong: it is 000000, unless the server happened
        // to issue that one, and then 111111.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("verifyOtpButton")), Qt::LeftButton);
        QTRY_VERIFY(!banner(QStringLiteral("otpError")).isEmpty());
        QTest::mouseClick(find<QPushButton>(QStringLiteral("resendCodeLink")), Qt::LeftButton);
        QTRY_COMPARE(banner(QStringLiteral("otpSuccess")), QStringLiteral("OTP sent successfully."));
        // The success banner takes the place of the error: both are never left showing together at
        // this point.
        QCOMPARE(banner(QStringLiteral("otpError")), QString());
        grab(root.get(), QStringLiteral("otp"));
        // Read again after the resend, because the first code may no longer be the latest one.
        const QString code = f->server.lastCode(QStringLiteral("asha@lotus.test"));

        // Blanks around a pasted code must not count against its six digits.
        type(QStringLiteral("otpCode"), QStringLiteral(" ") + code + QStringLiteral(" "));
        QTest::keyClick(input(QStringLiteral("otpCode")), Qt::Key_Return);
        QTRY_VERIFY(onShell());
        QCOMPARE(f->session->role(), QStringLiteral("TenantAdmin"));
        // Typed as "Lotus-Med": the subdomain is kept in lower case, and the pharmacy name below
        // without its outer blanks.
        QCOMPARE(f->session->subdomain(), QStringLiteral("lotus-med"));
        QCOMPARE(f->session->email(), QStringLiteral("asha@lotus.test"));
        QCOMPARE(f->session->pharmacyName(), QStringLiteral("Lotus Medicals"));
    }

    void resetsAForgottenPassword()
    {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("forgotPasswordLink")), Qt::LeftButton);
        QTRY_VERIFY(settledOn(AuthScreen::ForgotPasswordPage));
        QTRY_VERIFY(root->focusWidget() == input(QStringLiteral("forgotEmail"))); // given once the page has settled
        QCOMPARE(find<QLabel>(QStringLiteral("forgotTitle"))->text(), QStringLiteral("Forgot Password"));
        type(QStringLiteral("forgotEmail"), QStringLiteral("Pharmacist@GreenLife.test"));
        // One button serves both steps: here it asks for the code, and after the title has changed
        // it sends the new password.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("forgotMainButton")), Qt::LeftButton);
        QTRY_COMPARE(find<QLabel>(QStringLiteral("forgotTitle"))->text(), QStringLiteral("Reset Password"));
        // The steps share one page, so the pager does not move; the form shows one part and hides
        // the other.
        QVERIFY(find<QWidget>(QStringLiteral("forgotSecondStep"))->isVisible());
        QVERIFY(!find<QWidget>(QStringLiteral("forgotFirstStep"))->isVisible());
        // Asked for under the account's own spelling, although the form was given capitals.
        const QString code = f->server.lastCode(TestServer::kPharmacistEmail);
        QCOMPARE(code.size(), 6);
        grab(root.get(), QStringLiteral("reset"));

        // One digit short while the new password is valid, so the only message to expect is the
        // one on the code.
        type(QStringLiteral("resetCode"), code.left(5));
        type(QStringLiteral("newPassword"), QStringLiteral("fresh1"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("forgotMainButton")), Qt::LeftButton);
        QCOMPARE(fieldError(QStringLiteral("resetCode")), QStringLiteral("Must be 6 digits"));

        type(QStringLiteral("resetCode"), QStringLiteral(" ") + code + QStringLiteral(" "));
        QTest::keyClick(input(QStringLiteral("newPassword")), Qt::Key_Return);
        QTRY_VERIFY(settledOn(AuthScreen::LoginPage));
        // The sign-in page comes back without an error; the good news is held in the provider's
        // state, checked next.
        QCOMPARE(banner(QStringLiteral("loginError")), QString());
        QCOMPARE(*f->container->read(authProvider).state().successMessage, QStringLiteral("Password reset successfully."));

        // The new password signs in; the old one no longer does.
        QVERIFY(f->server.signIn(TestServer::kPharmacistEmail).is_null());
        type(QStringLiteral("loginEmail"), TestServer::kPharmacistEmail);
        // Signing in through the form as well proves that the reset reached the account, not just
        // the screen.
        type(QStringLiteral("loginPassword"), QStringLiteral("fresh1"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("loginButton")), Qt::LeftButton);
        QTRY_VERIFY(onShell());
        QCOMPARE(f->session->role(), QStringLiteral("Pharmacist"));
    }

    void fieldRules_data()
    {
        // One row per case: the rule's name, the text typed, and the message expected. An empty
        // message means the text is accepted.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The domain rows fix the limits from both sides: 2 characters fail and 3 pass, 31 pass
        // and 32 fail.
        QTest::newRow("domain of two") << "domain" << "ab" << "Invalid format";
        QTest::newRow("domain of three") << "domain" << "abc" << "";
        QTest::newRow("domain with leading hyphen") << "domain" << "-abc" << "Invalid format";
        // Outer blanks and capitals are accepted here, since the value is trimmed and put in lower
        // case.
        QTest::newRow("domain with capitals") << "domain" << " My-Shop " << "";
        QTest::newRow("domain of 31") << "domain" << QString(31, QLatin1Char('a')) << "";
        QTest::newRow("domain of 32") << "domain" << QString(32, QLatin1Char('a')) << "Invalid format";
        // Blanks alone count as nothing typed, so this gives the message for an empty field and
        // not the one for a bad format.
        QTest::newRow("domain blank") << "domain" << "   " << "Required";
        QTest::newRow("phone of 11 digits with marks") << "phone" << "(984) 501-2345 6" << "";
        // One digit over the upper limit of 15; the next row is one under the lower limit of 10.
        QTest::newRow("phone of 16 digits") << "phone" << "1234567890123456" << "10-15 digits";
        QTest::newRow("phone of 9 digits") << "phone" << "123456789" << "10-15 digits";
        QTest::newRow("password of 5") << "newPassword" << "abcde" << "Min 6 chars";
        QTest::newRow("password of 6") << "newPassword" << "abcdef" << "";
        // Six blanks pass: a new password is not trimmed, only its length is counted.
        QTest::newRow("password of blanks") << "newPassword" << "      " << "";
        QTest::newRow("sign-in email without dot") << "loginEmail" << "a@b" << "Enter a valid email";
        // The dot may stand before the at sign. The sign-in rule looks for both marks and not for
        // their order.
        QTest::newRow("sign-in email dot first") << "loginEmail" << "a.b@c" << "";
        // A single blank is a typed password here; what it is worth is left to the server.
        QTest::newRow("sign-in password one blank") << "loginPassword" << " " << "";
        QTest::newRow("sign-up email without at") << "signupEmail" << "a.b" << "Invalid email";
        QTest::newRow("code with blanks") << "otp" << " 123456 " << "";
        QTest::newRow("code of five") << "otp" << "12345" << "Enter exactly 6 digits";
        QTest::newRow("code with a letter") << "otp" << "12345a" << "";
        QTest::newRow("code blank") << "otp" << "  " << "OTP is required";
        // Same length rule as the sign-up code, but with its own wording, so the two rules are not
        // interchangeable.
        QTest::newRow("reset code of five") << "resetCode" << "12345" << "Must be 6 digits";
    }

    void fieldRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Maps the names in the data rows to the rule functions. A new row needs its rule listed
        // here: an unknown name gives an empty function, and calling that throws.
        const QHash<QString, std::function<authRules::Message(const QString&)>> rules{
            {QStringLiteral("domain"), authRules::domain},       {QStringLiteral("phone"), authRules::phone},
            {QStringLiteral("newPassword"), authRules::newPassword}, {QStringLiteral("loginEmail"), authRules::loginEmail},
            {QStringLiteral("loginPassword"), authRules::loginPassword}, {QStringLiteral("signupEmail"), authRules::signupEmail},
            {QStringLiteral("otp"), authRules::otp},             {QStringLiteral("resetCode"), authRules::resetCode},
        };
        // An accepted text returns no message, which is turned into an empty string to match the
        // empty column.
        QCOMPARE(rules.value(rule)(text).value_or(QString()), message);
    }
};

// Creates a QApplication, which the widgets need. The moc file is included below because the test
// class, with its Q_OBJECT, is defined in this source file and not in a header.
QTEST_MAIN(AuthScreenTest)
#include "tst_auth_screen.moc"
