/*
 * Shows one of three stacked pages (a busy ring, a load error with Retry, or the settings form),
 * chosen anew by refresh() whenever the settings notifier reports a change. The form is built
 * late, on the first refresh that needs it, and filled from the loaded settings just once, so
 * later state changes do not overwrite what the user is typing. Saving runs the other way: save()
 * checks the required fields, turns the widgets into a request with buildRequest(), hands it to
 * the notifier and waits for the outcome. The text fields are shared through m_fields, whose keys
 * come from kFields, so a key spelled out in any method here must also stand in that table.
 */
#include "features/settings/screens/store_settings_tab.h"
#include "core/guarded.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "providers/gst_rates_provider.h"
#include "features/settings/models/invoice_number_preview.h"
#include "features/settings/providers/printer_list_provider.h"
#include "features/settings/providers/settings_provider.h"
#include "features/settings/widgets/compliance_settings_section.h"
#include "features/settings/widgets/gst_rates_settings_section.h"
#include "features/settings/widgets/invoice_preview_box.h"
#include "features/settings/widgets/printer_settings_section.h"
#include "widgets/settings_ui.h"
#include "core/widgets/app_notification.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// One row of the text-field table. buildForm() makes a widget from each row and save() walks the
// same rows for validation, so a rule set here reaches both.
struct FieldSpec {
    // Key in m_fields and object name of the inner editor. The lookups use at(), which throws when
    // a key spelled there has no row here.
    const char* member;
    const char* label;
    int lines;
    // Sets an input-method hint and nothing more. Other text can still be typed, so buildRequest()
    // has to cope with a value that does not parse.
    bool numeric;
    // save() refuses while such a field is blank after trimming. The star in the label is plain
    // text and must be kept in step by hand.
    bool required;
};

// The text fields, in the order they appear in their sections.
constexpr FieldSpec kFields[] = {
    {"name", "Pharmacy Name *", 1, false, true},
    {"email", "Email *", 1, false, true},
    {"phone", "Phone *", 1, false, true},
    {"address", "Address", 2, false, false},
    {"gstNumber", "GST Number", 1, false, false},
    {"licenseNumber", "Drug License No.", 1, false, false},
    {"foodLicenceNumber", "Food Licence / FSSAI No.", 1, false, false},
    {"state", "State", 1, false, false},
    {"stateCode", "State Code", 1, false, false},
    {"invoicePrefix", "Invoice Prefix (e.g., INV/2627/)", 1, false, false},
    {"invoiceSequenceStart", "Next Sequence No.", 1, true, false},
    {"defaultDiscountPercent", "Default Discount %", 1, true, false},
    {"termsAndConditions", "Invoice Terms & Conditions", 3, false, false},
};

// A discount of zero or less shows as an empty field. buildRequest() falls back to 0.0 for text
// that is no number, so 12.5 comes back as 12.5 and a zero shown as blank goes out as 0.0 again.
QString discountText(double percent)
{
    return percent > 0 ? decimalText(percent) : QString();
}

} // namespace

// Makes the loading and error pages at once but leaves the form to refresh(), since its sections
// read further providers that are of no use before the settings are there.
StoreSettingsTab::StoreSettingsTab(ProviderContainer& scope, QWidget* parent, StoreSettingsTabOptions options)
    : QWidget(parent), m_scope(scope), m_options(std::move(options))
{
    setObjectName(QStringLiteral("storeSettingsTab"));
    m_pages = new QStackedLayout(this);

    m_loadingPage = new QWidget(this);
    auto* loading = new QVBoxLayout(m_loadingPage);
    loading->addStretch(1);
    loading->addWidget(new BusyRing(32, AppColors::primary, m_loadingPage), 0, Qt::AlignCenter);
    loading->addStretch(1);
    m_pages->addWidget(m_loadingPage);

    m_errorPage = new QWidget(this);
    auto* error = new QVBoxLayout(m_errorPage);
    error->addStretch(1);
    error->addWidget(iconLabel(QStringLiteral("error"), AppColors::error, 48, m_errorPage), 0, Qt::AlignCenter);
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setObjectName(QStringLiteral("storeLoadError"));
    m_errorText->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 14px;"));
    error->addWidget(m_errorText, 0, Qt::AlignCenter);
    auto* retry = makeButton(QStringLiteral("Retry"), ButtonKind::Filled, AppColors::primary, m_errorPage);
    retry->setObjectName(QStringLiteral("storeRetry"));
    error->addWidget(retry, 0, Qt::AlignCenter);
    error->addStretch(1);
    m_pages->addWidget(m_errorPage);
    // m_store is a QPointer and turns null when the notifier is destroyed; a click after that does
    // nothing.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_store)
            m_store->load();
    });

    m_store = &scope.read(storeSettingsProvider);
    connect(m_store, &StateNotifierBase::changed, this, &StoreSettingsTab::refresh);
    // The signal reports only later changes. Settings that were already loaded when the tab opened
    // would not appear without this first call.
    refresh();
}

// Picks the page from the notifier's state. Both early exits also require that no settings are
// held, so a reload or an error after the first load leaves the form, with the user's edits, on
// screen.
void StoreSettingsTab::refresh()
{
    if (!m_store)
        return;
    const auto& state = m_store->state();
    if (state.isLoading && !state.settings) {
        m_pages->setCurrentWidget(m_loadingPage);
        return;
    }
    if (state.errorMessage && !state.settings) {
        m_errorText->setText(*state.errorMessage);
        m_pages->setCurrentWidget(m_errorPage);
        return;
    }
    // This point is also reached when nothing is loading, failed or loaded. The form then appears
    // with blank fields, and populate() waits for a later change that brings settings.
    if (!m_formPage)
        buildForm();
    if (state.settings && !m_populated)
        populate(*state.settings);
    m_pages->setCurrentWidget(m_formPage);
    setButtonBusy(m_save, state.isSaving, QStringLiteral("Save Settings"), QStringLiteral("Saving..."));
}

// Runs once: both callers test m_formPage first. The fields are all created before any is placed,
// so a new row in kFields also needs an add() call below; without it the widget would be a child
// of the form that no layout positions.
void StoreSettingsTab::buildForm()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("storeSettingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("storeSettingsPage"));
    auto* centre = new QHBoxLayout(page);
    auto* form = new QWidget(page);
    form->setMaximumWidth(600);
    centre->addStretch(1);
    // The form gets 100 of 102 stretch parts until it reaches its 600 px limit; what is left over
    // goes to the two equal stretches, which centres it. In a row 1000 px wide that leaves about
    // 200 px on each side.
    centre->addWidget(form, 100);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(4);
    scroll->setWidget(page);

    for (const auto& spec : kFields) {
        auto* field = new FormField(QString::fromLatin1(spec.label), spec.lines, form);
        const QString member = QString::fromLatin1(spec.member);
        field->setObjectName(QStringLiteral("field_") + member);
        // A field without a line edit is taken to hold a text edit. The inner editor carries the
        // bare key as its object name, the FormField around it the key with a "field_" prefix.
        if (field->lineEdit()) {
            field->lineEdit()->setObjectName(member);
            if (spec.numeric)
                field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        } else {
            field->textEdit()->setObjectName(member);
        }
        m_fields[member] = field;
    }
    auto add = [&](const char* member) { column->addWidget(m_fields.at(QString::fromLatin1(member))); };

    column->addWidget(sectionHeader(QStringLiteral("Pharmacy Details"), form));
    add("name");
    add("email");
    add("phone");
    add("address");
    column->addWidget(sectionHeader(QStringLiteral("Tax & License"), form));
    add("gstNumber");
    add("licenseNumber");
    add("foodLicenceNumber");
    add("state");
    add("stateCode");

    column->addWidget(sectionHeader(QStringLiteral("GST Tax Slabs & Rates"), form));
    column->addWidget(new GstRatesSettingsSection(m_scope.read(gstRatesProvider), form));
    column->addWidget(sectionHeader(QStringLiteral("E-Invoice Settings"), form));
    column->addWidget(new ComplianceSettingsSection(ComplianceSettingsSection::Kind::EInvoice, m_scope, form));
    column->addWidget(sectionHeader(QStringLiteral("E-Waybill Settings"), form));
    column->addWidget(new ComplianceSettingsSection(ComplianceSettingsSection::Kind::EWaybill, m_scope, form));

    column->addWidget(sectionHeader(QStringLiteral("Invoice Sequence"), form));
    add("invoicePrefix");
    add("invoiceSequenceStart");
    m_preview = new InvoicePreviewBox(form);
    column->addWidget(m_preview);
    // The preview depends on both the prefix and the number, so an edit to either one redraws it.
    connect(m_fields.at(QStringLiteral("invoicePrefix")), &FormField::textChanged, this, &StoreSettingsTab::updatePreview);
    connect(m_fields.at(QStringLiteral("invoiceSequenceStart")), &FormField::textChanged, this,
            &StoreSettingsTab::updatePreview);

    column->addWidget(sectionHeader(QStringLiteral("Billing"), form));
    add("defaultDiscountPercent");
    column->addWidget(new PrinterSettingsSection(m_scope.read(printerTypeProvider),
                                                 m_scope.read(dotMatrixPrinterNameProvider),
                                                 m_scope.read(printerListServiceProvider), form));
    m_masterData = new SwitchRow(
        QStringLiteral("Show Master Data in Billing"),
        QStringLiteral("When enabled, master data medicines (cloud icon) appear in POS search alongside your inventory"),
        form);
    m_masterData->toggle()->setObjectName(QStringLiteral("showMasterData"));
    auto& masterData = m_scope.read(showMasterDataProvider);
    // Set before the toggled signal is connected, so bringing the switch to the stored state
    // cannot flip the notifier.
    m_masterData->setOn(masterData.state());
    Guarded<ShowMasterDataNotifier> masterDataHolder(&masterData);
    // The handler calls toggle() without passing on the switch's own value, so switch and notifier
    // have to agree beforehand. The connection to the notifier's changed signal below keeps them
    // aligned.
    connect(m_masterData, &SwitchRow::toggled, this, [masterDataHolder] {
        if (masterDataHolder)
            masterDataHolder->toggle();
    });
    connect(&masterData, &StateNotifierBase::changed, this,
            [this, masterDataHolder] { m_masterData->setOn(masterDataHolder->state()); });
    column->addWidget(m_masterData);
    add("termsAndConditions");

    column->addWidget(sectionHeader(QStringLiteral("Store Logo"), form));
    m_logo = new LogoCard(m_options.imagePicker, form);
    column->addWidget(m_logo);
    column->addWidget(sectionHeader(QStringLiteral("Digital Signature"), form));
    m_signature = new SignatureCard(m_options.imagePicker, form);
    column->addWidget(m_signature);

    column->addSpacing(16);
    m_save = makeButton(QStringLiteral("Save Settings"), ButtonKind::Filled, AppColors::primary, form,
                        QStringLiteral("save"));
    m_save->setObjectName(QStringLiteral("saveSettings"));
    m_save->setMinimumHeight(42);
    column->addWidget(m_save);
    column->addStretch(1);
    // The returned task is dropped on purpose of the signal's form: a QCoro task starts at once
    // and runs on without its handle, and the bool is of use only to callers that await save().
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });

    // Assigned last because save() takes a non-null m_formPage as the sign that the fields, cards
    // and button exist.
    m_formPage = scroll;
    m_pages->addWidget(m_formPage);
    updatePreview();
}

// Covers the eleven fields that are written both on the first fill and after a save. The invoice
// prefix and the sequence number are not among them: populate() sets those two, and a refill after
// a save leaves them as they stand.
void StoreSettingsTab::fillTextFields(const StoreSettingsResponse& s)
{
    m_fields.at(QStringLiteral("name"))->setText(s.name);
    m_fields.at(QStringLiteral("email"))->setText(s.email);
    m_fields.at(QStringLiteral("phone"))->setText(s.phone);
    m_fields.at(QStringLiteral("address"))->setText(s.address);
    m_fields.at(QStringLiteral("gstNumber"))->setText(s.gstNumber);
    m_fields.at(QStringLiteral("licenseNumber"))->setText(s.licenseNumber);
    m_fields.at(QStringLiteral("foodLicenceNumber"))->setText(s.foodLicenceNumber);
    m_fields.at(QStringLiteral("termsAndConditions"))->setText(s.termsAndConditions);
    m_fields.at(QStringLiteral("state"))->setText(s.state);
    m_fields.at(QStringLiteral("stateCode"))->setText(s.stateCode);
    m_fields.at(QStringLiteral("defaultDiscountPercent"))->setText(discountText(s.defaultDiscountPercent));
}

void StoreSettingsTab::populate(const StoreSettingsResponse& s)
{
    if (m_populated)
        return;
    // Raised before any widget is touched, so a nested call finds the work already claimed.
    m_populated = true;
    // populate() is public and may come before refresh() has built the form. It does not switch
    // pages; that stays with refresh().
    if (!m_formPage)
        buildForm();
    fillTextFields(s);
    m_fields.at(QStringLiteral("invoicePrefix"))->setText(s.invoicePrefix.value_or(QString()));
    // A missing number gives a blank field, while a stored 0 is shown as "0".
    m_fields.at(QStringLiteral("invoiceSequenceStart"))
        ->setText(s.invoiceSequenceStart ? QString::number(*s.invoiceSequenceStart) : QString());
    m_logo->setLogo(s.storeLogo);
    // Settings without a signature type are treated as an uploaded signature.
    m_signature->populate(s.storeSignature, s.storeSignatureType.value_or(QStringLiteral("upload")),
                          s.storeSignatureText.value_or(QString()));
}

// Works on what the fields hold now, not on the saved settings, so the effect of an edit is
// visible before saving. The box is null until buildForm() has made it.
void StoreSettingsTab::updatePreview()
{
    if (!m_preview)
        return;
    m_preview->showPreview(previewInvoiceNumbers(m_fields.at(QStringLiteral("invoicePrefix"))->text(),
                                                 m_fields.at(QStringLiteral("invoiceSequenceStart"))->text(),
                                                 Clock::today()));
}

// Answers null for an unknown key instead of throwing as the at() lookups do. Before the form is
// built the map is empty, so every key gives null.
FormField* StoreSettingsTab::field(const QString& member) const
{
    const auto it = m_fields.find(member);
    return it == m_fields.end() ? nullptr : it->second;
}

// Needs the built form: without it at() throws and the two cards are null. The signature is read
// as it stands, so a caller that wants the latest one must call bringUpToDate() first, as save()
// does.
UpdateStoreSettingsRequest StoreSettingsTab::buildRequest() const
{
    auto text = [this](const char* member) { return m_fields.at(QString::fromLatin1(member))->text().trimmed(); };
    UpdateStoreSettingsRequest r;
    r.name = text("name");
    r.email = text("email");
    r.phone = text("phone");
    r.address = text("address");
    r.gstNumber = text("gstNumber");
    r.licenseNumber = text("licenseNumber");
    r.foodLicenceNumber = text("foodLicenceNumber");
    r.termsAndConditions = text("termsAndConditions");
    r.state = text("state");
    r.stateCode = text("stateCode");
    r.defaultDiscountPercent = parseDecimal(text("defaultDiscountPercent")).value_or(0.0);
    r.storeLogo = m_logo->logo();
    r.storeSignature = m_signature->signature();
    r.storeSignatureType = m_signature->mode();
    // The typed name goes along only in "typed" mode; in other modes the member keeps its initial
    // value.
    if (m_signature->mode() == QLatin1String("typed"))
        r.storeSignatureText = m_signature->typedText().trimmed();
    // A blank prefix is not set on the request at all, rather than being set to an empty text.
    const QString prefix = text("invoicePrefix");
    if (!prefix.isEmpty())
        r.invoicePrefix = prefix;
    r.invoiceSequenceStart = parseWholeNumber(text("invoiceSequenceStart"));
    return r;
}

// Runs without a pause up to the co_await, so the request is a snapshot: edits made during the
// wait are not part of it. False covers a missing form or notifier, a save under way, a blank
// required field, a tab destroyed meanwhile and a refused save.
QCoro::Task<bool> StoreSettingsTab::save()
{
    if (!m_formPage || !m_store || m_store->state().isSaving)
        co_return false;
    bool valid = true;
    // The loop does not stop at the first blank field. Every required field has its error set or
    // cleared, so all gaps are marked in one go and a field filled since the last attempt loses
    // its mark.
    for (const auto& spec : kFields) {
        if (!spec.required)
            continue;
        auto* field = m_fields.at(QString::fromLatin1(spec.member));
        const bool empty = field->text().trimmed().isEmpty();
        field->setError(empty ? std::optional(QStringLiteral("Required")) : std::nullopt);
        valid = valid && !empty;
    }
    if (!valid)
        co_return false;

    // Must come before buildRequest(), which only reads the card's current signature.
    m_signature->bringUpToDate();
    UpdateStoreSettingsRequest request = buildRequest();
    // The tab or the notifier can be destroyed during the wait. These holders tell afterwards, so
    // self has to be tested before any member is touched again.
    Guarded<StoreSettingsTab> self(this);
    Guarded<StoreSettingsNotifier> store(m_store.data());
    auto saving = store->save(std::move(request));
    const StoreSettingsSaveOutcome outcome = co_await std::move(saving);
    if (!self || !outcome.saved)
        co_return false;
    // Refill from the server's view only when the reload brought it: otherwise the fields would go back
    // to the values from before the save (and the next save would send those).
    if (outcome.reloaded && store && store->state().settings)
        fillTextFields(*store->state().settings);
    // Reached whether or not the reload worked: the settings are stored either way, so the user is
    // told so and the result is true.
    AppNotification::snackBar(this, QStringLiteral("Settings saved"), {.background = SnackColors::green});
    co_return true;
}

} // namespace kelvora
