/*
 * One widget class serves both the e-invoice and the e-way bill account; m_kind decides which
 * fields exist and which service calls are made. For an administrator build() stacks a loading, an
 * error and a settings page, and refresh() derives the visible page and the enabled controls from
 * the flags for loading, loaded, saving and testing. loadSettings(), save() and testConnection()
 * follow one pattern: set the flag, refresh, await the service, check that the widget still
 * exists, clear the flag and refresh again. For other viewers none of this is built, and the null
 * m_pages tells the methods to stay idle.
 */
#include "features/settings/widgets/compliance_settings_section.h"
#include "core/guarded.h"

#include "core/container/provider_container.h"
#include "features/gst_compliance/services/gst_compliance_service_provider.h"
#include "features/settings/models/invoice_number_preview.h"
#include "widgets/settings_ui.h"
#include "core/widgets/app_notification.h"
#include "providers/session_service_provider.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// These texts are both shown in the box and sent to the server as the transport mode, so rewording
// one changes the stored value too.
const QStringList kTransportModes{QStringLiteral("Road"), QStringLiteral("Rail"), QStringLiteral("Air"),
                                  QStringLiteral("Ship")};

// Answers false when the session cannot be read because of a logic_error; exceptions of other
// kinds pass through to the constructor.
bool viewerIsAdministrator(ProviderContainer& scope)
{
    try {
        return scope.read(sessionServiceProvider).isAdministrator();
    } catch (const std::logic_error&) {
        return false;  // no preferences store: nobody signed in
    }
}

} // namespace

// The viewer is checked once, here, so a change of user shows only in a newly made section. The
// order at the end matters: refresh() and loadSettings() both touch widgets that build() creates.
ComplianceSettingsSection::ComplianceSettingsSection(Kind kind, ProviderContainer& scope, QWidget* parent)
    : QFrame(parent), m_kind(kind), m_scope(scope)
{
    setObjectName(kind == Kind::EInvoice ? QStringLiteral("einvoiceSection") : QStringLiteral("ewaybillSection"));
    // The accounts are the administrator's: anyone else is told so, and nothing is read from the server.
    if (!viewerIsAdministrator(scope)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* refused = new QLabel(QStringLiteral("Administrators only"), this);
        refused->setObjectName(QStringLiteral("complianceAdministratorsOnly"));
        refused->setTextFormat(Qt::PlainText);
        refused->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 13px;"));
        column->addWidget(refused);
        // No load will follow, so the section must not go on counting as loading.
        m_loading = false;
        return;
    }
    build();
    refresh();
    loadSettings();
}

// The sandbox switch, the test button and the result box exist only for e-invoice, the distance
// and the transport mode only for e-way bill. Code elsewhere has to test m_kind or the pointer
// before using one of them.
void ComplianceSettingsSection::build()
{
    const bool einvoice = m_kind == Kind::EInvoice;
    m_pages = new QStackedLayout(this);

    m_loadingPage = new QWidget(this);
    auto* loadingRow = new QHBoxLayout(m_loadingPage);
    loadingRow->addWidget(new BusyRing(20, AppColors::primary, m_loadingPage));
    loadingRow->addStretch(1);
    m_pages->addWidget(m_loadingPage);

    m_errorPage = makeCard(this, QStringLiteral(CSS_RED_50), QStringLiteral(CSS_RED_200));
    m_errorPage->setObjectName(QStringLiteral("complianceLoadError"));
    auto* errorRow = new QHBoxLayout(m_errorPage);
    errorRow->setContentsMargins(14, 10, 14, 10);
    errorRow->addWidget(iconLabel(QStringLiteral("error"), AppColors::red600, 18, m_errorPage));
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setObjectName(QStringLiteral("complianceLoadErrorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(QStringLiteral("color: " CSS_RED_800 "; font-size: 13px; border: none;"));
    errorRow->addWidget(m_errorText, 1);
    auto* retry = makeButton(QStringLiteral("Retry"), ButtonKind::Outlined, AppColors::primary, m_errorPage,
                             QStringLiteral("restart"));
    retry->setObjectName(QStringLiteral("complianceRetry"));
    errorRow->addWidget(retry);
    connect(retry, &QPushButton::clicked, this, [this] { loadSettings(); });
    m_pages->addWidget(m_errorPage);

    m_panel = makeCard(this, QStringLiteral(CSS_GREY_50), QStringLiteral(CSS_BORDER));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(16, 12, 16, 12);
    m_enabled = einvoice ? new SwitchRow(QStringLiteral("Enable E-Invoice"),
                                         QStringLiteral("Auto-generate IRN when invoices are created"), m_panel)
                         : new SwitchRow(QStringLiteral("Enable E-Waybill"),
                                         QStringLiteral("Generate E-Waybill for invoices above ₹50,000"), m_panel);
    m_enabled->toggle()->setObjectName(einvoice ? QStringLiteral("einvoiceEnabled") : QStringLiteral("ewaybillEnabled"));
    column->addWidget(m_enabled);

    // Holds everything below the main switch, so that refresh() can hide it in one call. The Save
    // button is in here as well, so while the account is switched off the switch itself is what
    // triggers a save.
    m_details = new QWidget(m_panel);
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(m_details);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    details->addWidget(divider);
    if (einvoice) {
        m_sandbox = new SwitchRow(QStringLiteral("Sandbox Mode"),
                                  QStringLiteral("Use test environment (no real IRN generation)"), m_details);
        m_sandbox->toggle()->setObjectName(QStringLiteral("einvoiceSandbox"));
        details->addWidget(m_sandbox);
    }
    m_username = new FormField(einvoice ? QStringLiteral("E-Invoice Username") : QStringLiteral("E-Waybill Username"),
                               1, m_details);
    m_username->lineEdit()->setObjectName(einvoice ? QStringLiteral("einvoiceUsername")
                                                   : QStringLiteral("ewaybillUsername"));
    details->addWidget(m_username);
    m_password = new FormField(einvoice ? QStringLiteral("E-Invoice Password") : QStringLiteral("E-Waybill Password"),
                               1, m_details);
    m_password->setPassword(true);
    m_password->lineEdit()->setObjectName(einvoice ? QStringLiteral("einvoicePassword")
                                                   : QStringLiteral("ewaybillPassword"));
    details->addWidget(m_password);

    auto* buttons = new QHBoxLayout;
    if (einvoice) {
        m_test = makeButton(QStringLiteral("Test Connection"), ButtonKind::Outlined, AppColors::primary, m_details,
                            QStringLiteral("signal"));
        m_test->setObjectName(QStringLiteral("einvoiceTest"));
        buttons->addWidget(m_test);
        connect(m_test, &QPushButton::clicked, this, [this] { testConnection(); });
    } else {
        m_distance = new FormField(QStringLiteral("Default Distance (km)"), 1, m_details);
        m_distance->setFixedWidth(180);
        m_distance->lineEdit()->setObjectName(QStringLiteral("ewaybillDistance"));
        m_distance->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto* row = new QHBoxLayout;
        row->addWidget(m_distance);
        auto* modeColumn = new QVBoxLayout;
        modeColumn->setSpacing(3);
        auto* caption = new QLabel(QStringLiteral("Transport Mode"), m_details);
        caption->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
        modeColumn->addWidget(caption);
        m_mode = new QComboBox(m_details);
        m_mode->setObjectName(QStringLiteral("ewaybillMode"));
        m_mode->addItems(kTransportModes);
        modeColumn->addWidget(m_mode);
        modeColumn->addStretch(1);
        row->addLayout(modeColumn, 1);
        details->addLayout(row);
    }
    buttons->addStretch(1);
    m_save = makeButton(QStringLiteral("Save"), ButtonKind::Filled, AppColors::primary, m_details,
                        QStringLiteral("save"));
    m_save->setObjectName(einvoice ? QStringLiteral("einvoiceSave") : QStringLiteral("ewaybillSave"));
    buttons->addWidget(m_save);
    details->addLayout(buttons);

    if (einvoice) {
        m_result = new QFrame(m_details);
        m_result->setObjectName(QStringLiteral("einvoiceTestResult"));
        auto* resultRow = new QHBoxLayout(m_result);
        resultRow->setContentsMargins(10, 8, 10, 8);
        m_resultIcon = new QLabel(m_result);
        resultRow->addWidget(m_resultIcon);
        m_resultText = new QLabel(m_result);
        m_resultText->setObjectName(QStringLiteral("einvoiceTestResultText"));
        m_resultText->setWordWrap(true);
        resultRow->addWidget(m_resultText, 1);
        details->addWidget(m_result);
        // Stays hidden until showTestResult() has an outcome to show.
        m_result->hide();
    }
    column->addWidget(m_details);
    m_pages->addWidget(m_panel);

    // Flipping the switch stores at once, together with whatever the other fields hold. The
    // refresh comes first so that the details open or close without waiting for the server.
    connect(m_enabled, &SwitchRow::toggled, this, [this](bool) {
        refresh();
        save();
    });
    if (m_sandbox)
        connect(m_sandbox, &SwitchRow::toggled, this, [this](bool) { save(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

// Derives page, visibility and enabled state from the flags alone, so it has to run after each
// change to one of them. Loading takes precedence; the error page shows only while no settings
// have been loaded.
void ComplianceSettingsSection::refresh()
{
    if (m_loading)
        m_pages->setCurrentWidget(m_loadingPage);
    else if (!m_loaded)
        m_pages->setCurrentWidget(m_errorPage);
    else
        m_pages->setCurrentWidget(m_panel);
    m_errorText->setText(m_loadError.value_or(QString()));
    m_details->setVisible(m_enabled->isOn());
    // Nothing can be saved before the stored settings are on screen, nor while a save runs.
    const bool editable = m_loaded && !m_saving;
    m_enabled->toggle()->setEnabled(editable);
    if (m_sandbox)
        m_sandbox->toggle()->setEnabled(editable);
    setButtonBusy(m_save, m_saving, QStringLiteral("Save"));
    // Comes after setButtonBusy() so that this rule has the last word on whether the button can be
    // clicked.
    m_save->setEnabled(editable);
    if (m_test)
        setButtonBusy(m_test, m_testing, QStringLiteral("Test Connection"), QStringLiteral("Test Connection"));
    // Depends on the load but not on a running save, so a test can be started while one is in
    // progress.
    if (m_test)
        m_test->setEnabled(m_loaded && !m_testing);
}

// Used for the first load and for Retry. The old error is cleared before the request, so the
// loading page replaces the error page during the new attempt.
QCoro::Task<void> ComplianceSettingsSection::loadSettings()
{
    if (!m_pages)
        co_return;  // not the administrator's: nothing to read
    Guarded<ComplianceSettingsSection> self(this);
    m_loading = true;
    m_loadError.reset();
    refresh();
    auto& service = m_scope.read(gstComplianceServiceProvider);
    auto call = m_kind == Kind::EInvoice ? service.getEinvoiceSettings() : service.getEwaybillSettings();
    const auto result = co_await std::move(call);
    // The widget may have been destroyed during the wait; no member may be read or written before
    // this test.
    if (!self)
        co_return;
    m_loading = false;
    // m_loaded is left as it was, so after a failed first load refresh() shows the error page with
    // its Retry button.
    if (result.isFailure()) {
        m_loadError = result.failure().message;
        refresh();
        co_return;
    }
    const ComplianceSettings& settings = result.data();
    m_loaded = true;
    m_enabled->setOn(settings.enabled);
    m_username->setText(settings.username);
    // The stored password is never shown back: the field takes a new one, and an empty field keeps it.
    m_storedPassword = settings.password;
    // Only steers the placeholder text. What a save sends for an untouched password comes from
    // m_storedPassword.
    m_passwordSaved = settings.passwordSaved;
    m_password->setText(QString());
    showPasswordHint();
    if (m_kind == Kind::EInvoice) {
        m_sandbox->setOn(settings.sandbox);
    } else {
        m_distance->setText(settings.defaultDistanceKm);
        const QString& text = settings.defaultTransportMode;
        // A mode this client does not offer stays as the server has it.
        if (m_mode->findText(text) < 0)
            m_mode->addItem(text);
        // The entry has to be in the list by now: on a box that cannot be edited, setCurrentText()
        // ignores a text it does not find.
        m_mode->setCurrentText(text);
    }
    refresh();
}

// Sends the whole account each time, not just the changed field, and gathers the values before the
// wait. It is reached from the Save button and from the switches.
QCoro::Task<void> ComplianceSettingsSection::save()
{
    // Before the load the fields hold no stored values, and sending them would overwrite the
    // account with blanks. The second test stops a save from starting while another runs.
    if (!m_loaded || m_saving)
        co_return;
    Guarded<ComplianceSettingsSection> self(this);
    json settings = json::object();
    settings["enabled"] = m_enabled->isOn();
    if (m_kind == Kind::EInvoice)
        settings["sandbox"] = m_sandbox->isOn();
    settings["username"] = ss(m_username->text().trimmed());
    const QString typed = m_password->text().trimmed();
    // With "old" stored, a blank field sends "old" again, while " new " sends "new". A password of
    // spaces alone counts as blank.
    const QString password = typed.isEmpty() ? m_storedPassword : typed;
    settings["password"] = ss(password);
    if (m_kind == Kind::EWaybill) {
        // A distance that is no number goes out as 0.0; the key is not left out.
        settings["defaultDistanceKm"] = parseDecimal(m_distance->text()).value_or(0.0);
        settings["defaultTransportMode"] = ss(m_mode->currentText());
    }
    // Set before the first suspension, so a second signal that arrives during the wait is turned
    // away at the top.
    m_saving = true;
    refresh();
    auto& service = m_scope.read(gstComplianceServiceProvider);
    auto call = m_kind == Kind::EInvoice ? service.updateEinvoiceSettings(std::move(settings))
                                         : service.updateEwaybillSettings(std::move(settings));
    const auto result = co_await std::move(call);
    if (!self)
        co_return;
    m_saving = false;
    // The request can succeed and still be declined: result.data() holds the server's yes or no.
    // The new password is remembered only on a yes, so after a refusal a blank field still stands
    // for the earlier one.
    if (result.isSuccess() && result.data()) {
        m_storedPassword = password;
        // Once true it stays true; sending an empty password for an account that had none does not
        // set it.
        m_passwordSaved = m_passwordSaved || !password.isEmpty();
        // Clears the field only if it still holds what was sent. Text typed during the wait stays
        // there for the next save.
        if (m_password->text().trimmed() == typed)
            m_password->setText(QString());
        showPasswordHint();
    }
    refresh();
    const QString what = m_kind == Kind::EInvoice ? QStringLiteral("E-Invoice") : QStringLiteral("E-Waybill");
    if (result.isFailure())
        AppNotification::snackBar(this, QStringLiteral("Save failed: ") + result.failure().message, {.background = SnackColors::darkRed});
    else if (!result.data())
        AppNotification::snackBar(this, QStringLiteral("Save failed: the server did not accept the settings"), {.background = SnackColors::darkRed});
    else
        AppNotification::snackBar(this, what + QStringLiteral(" settings saved"), {.background = SnackColors::brightGreen});
}

// The field itself is left empty after loading, so this hint is how the user learns that a
// password is already stored.
void ComplianceSettingsSection::showPasswordHint()
{
    m_password->setPlaceholder(!m_passwordSaved ? QStringLiteral("Password")
                                                : QStringLiteral("Saved: type a new password to change it"));
}

// Passes nothing from the form to the service, so edits that have not been saved play no part in
// the test.
QCoro::Task<void> ComplianceSettingsSection::testConnection()
{
    if (m_testing || !m_pages)
        co_return;
    Guarded<ComplianceSettingsSection> self(this);
    m_testing = true;
    // Removes the previous verdict first, so that an old success is not on view while the new test
    // runs.
    showTestResult(std::nullopt);
    refresh();
    auto call = m_scope.read(gstComplianceServiceProvider).testEinvoiceConnection();
    const auto result = co_await std::move(call);
    if (!self)
        co_return;
    m_testing = false;
    showTestResult(result.isSuccess() ? QStringLiteral("success") : result.failure().message);
    refresh();
}

// Takes one text for both outcomes: the exact word "success" means it worked, any other text is
// shown as the error, and no value hides the box.
void ComplianceSettingsSection::showTestResult(const std::optional<QString>& result)
{
    m_testResult = result;
    // The e-way bill section has no result box; the value is then stored without being shown.
    if (!m_result)
        return;
    m_result->setVisible(result.has_value());
    if (!result)
        return;
    const bool ok = *result == QLatin1String("success");
    // The selector names the box by its object name because QLabel derives from QFrame: a plain
    // QFrame rule would also give the icon and the text inside their own background and rounded
    // corners.
    m_result->setStyleSheet(QStringLiteral("QFrame#einvoiceTestResult { background: %1; border-radius: 8px; }")
                                .arg(ok ? CSS_GREEN_50 : CSS_RED_50));
    m_resultIcon->setPixmap(settingsIconPixmap(ok ? QStringLiteral("check") : QStringLiteral("error"),
                                               ok ? AppColors::green600 : AppColors::red600, 18));
    m_resultText->setText(ok ? QStringLiteral("Connection successful!") : *result);
    m_resultText->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(ok ? CSS_GREEN_800 : CSS_RED_800));
}

} // namespace kelvora
