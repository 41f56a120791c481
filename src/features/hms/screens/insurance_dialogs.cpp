/*
 * Builds the insurance desk's forms and turns their entries into JSON bodies; nothing here talks
 * to a server. DeskDialog lays out the shared frame, and the company, pre-authorization, decision
 * and claim dialogs add their fields to its form in their constructors. A press on the confirm
 * button becomes submitted(), and the listener then asks the dialog for its body. Forms with
 * choice boxes keep their own copy of the list behind each box, because the chosen row number is
 * looked up in that copy. The TPA export stands apart: it renders one claim as text, and again
 * whenever the hospital id is edited.
 */
#include "features/hms/screens/insurance_dialogs.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "widgets/elided_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// A default-constructed json is null, so a field holding nothing but spaces is sent as null rather
// than as an empty string; "  AB " is sent as "AB".
json trimmedOrNull(const QLineEdit* edit)
{
    const QString t = edit->text().trimmed();
    return t.isEmpty() ? json() : json(t.toStdString());
}

} // namespace

// The name is also the stem of the child object names: "claimDialog" gives "claimDialogTitle",
// "claimDialogSecond" and "claimDialogConfirm". Renaming a dialog therefore renames its heading
// and both buttons for anything that finds them by name.
DeskDialog::DeskDialog(const QString& name, const QString& title, const QString& confirm, QWidget* parent, const QString& second)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    setMinimumWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(name + QStringLiteral("Title"));
    AppTypography::h2().applyTo(heading);
    column->addWidget(heading);
    // The form layout takes its place between heading and buttons now, while still empty, so rows
    // that subclasses add later land above the buttons.
    m_form = new QVBoxLayout;
    m_form->setSpacing(10);
    column->addLayout(m_form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_second = hmsSecondaryButton(second, name + QStringLiteral("Second"), this);
    m_confirm = new SendButton(confirm, name + QStringLiteral("Confirm"), this);
    // As the default button it is also pressed by Enter in a line edit, so that route passes the
    // same busy check below.
    m_confirm->setDefault(true);
    buttons->addWidget(m_second);
    buttons->addWidget(m_confirm);
    column->addSpacing(6);
    column->addLayout(buttons);
    // A press that arrives while a request is running is dropped here, so one entry is not
    // submitted twice.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!m_confirm->isBusy())
            Q_EMIT submitted();
    });
    // The caption decides what the button does: exactly "Cancel" closes the dialog, while any
    // other text emits secondPressed() and leaves the dialog open for the listener to handle.
    // Rewording the default caption in the header means changing this comparison too.
    connect(m_second, &QPushButton::clicked, this, [this, second] {
        if (second == QLatin1String("Cancel"))
            reject();
        else
            Q_EMIT secondPressed();
    });
}

// Locks both buttons for the length of a request and must be undone after a failure, or the user
// could not try again. The entry fields stay editable.
void DeskDialog::setBusy(bool busy)
{
    m_confirm->setBusy(busy);
    m_second->setEnabled(!busy);
}

// Without a layout in into, the field gets a row of its own in the form; passing a horizontal
// layout puts several fields side by side. The text is set before any caller can connect to the
// edit, so prefilling triggers no handler.
QLineEdit* DeskDialog::addLine(const QString& caption, const QString& name, const QString& text, QLayout* into)
{
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    edit->setStyleSheet(hmsFieldStyle());
    auto* field = new LabelledField(caption, edit, this);
    (into ? into : m_form)->addWidget(field);
    return edit;
}

QComboBox* DeskDialog::addChoice(const QString& caption, const QString& name, const QStringList& choices)
{
    auto* box = new QComboBox(this);
    fitNamesToBox(box); // names from data
    box->setObjectName(name);
    box->setAccessibleName(caption);
    // Adding items to an empty box selects the first one, so index 0 is chosen from the start.
    // With no choices the index stays -1, which the body() methods that read a box check for.
    box->addItems(choices);
    box->setStyleSheet(hmsFieldStyle());
    m_form->addWidget(new LabelledField(caption, box, this));
    return box;
}

// An empty optional means registering, a filled one editing; title, button caption and prefilled
// fields all follow from that one test.
CompanyDialog::CompanyDialog(const std::optional<InsuranceCompanyDto>& c, QWidget* parent)
    : DeskDialog(QStringLiteral("companyDialog"), c ? QStringLiteral("Edit Company") : QStringLiteral("Add Insurance / TPA Company"),
                 c ? QStringLiteral("Save Changes") : QStringLiteral("Register"), parent)
{
    // An unset optional is shown as an empty field, and body() turns an empty field back into
    // null, so an untouched value makes the round trip unchanged.
    const auto opt = [](const std::optional<QString>& s) { return s.value_or(QString()); };
    m_name = addLine(QStringLiteral("Company Name *"), QStringLiteral("companyName"), c ? c->name : QString());
    // Payer code and TPA code share this row; it is handed to addLine as the target layout.
    auto* codes = new QHBoxLayout;
    form()->addLayout(codes);
    m_code = addLine(QStringLiteral("Payer Code *"), QStringLiteral("companyCode"), c ? c->code : QString(), codes);
    m_tpaCode = addLine(QStringLiteral("TPA Code"), QStringLiteral("companyTpaCode"), c ? opt(c->tpaCode) : QString(), codes);
    m_tpaName = addLine(QStringLiteral("TPA Partner (e.g. MediAssist, Vidal, Paramount)"), QStringLiteral("companyTpaName"),
                        c ? opt(c->tpaName) : QString());
    auto* contact = new QHBoxLayout;
    form()->addLayout(contact);
    m_phone = addLine(QStringLiteral("TPA Helpdesk Phone"), QStringLiteral("companyPhone"), c ? opt(c->phone) : QString(), contact);
    m_email = addLine(QStringLiteral("Claims Email"), QStringLiteral("companyEmail"), c ? opt(c->email) : QString(), contact);
    m_address = addLine(QStringLiteral("Office Address"), QStringLiteral("companyAddress"), c ? opt(c->address) : QString());
    m_active = new QCheckBox(QStringLiteral("Active Partner"), this);
    m_active->setObjectName(QStringLiteral("companyActive"));
    // A new company starts out active; an edited one shows its stored state.
    m_active->setChecked(c ? c->isActive : true);
    form()->addWidget(m_active);
}

// Name and code stay strings even when empty, unlike the optional fields. The screen reads both
// back with get<std::string>() to test for emptiness, and that call throws on a null value.
json CompanyDialog::body() const
{
    return json{{"name", m_name->text().trimmed().toStdString()}, {"code", m_code->text().trimmed().toStdString()},
                {"tpaName", trimmedOrNull(m_tpaName)},             {"tpaCode", trimmedOrNull(m_tpaCode)},
                {"phone", trimmedOrNull(m_phone)},                 {"email", trimmedOrNull(m_email)},
                {"address", trimmedOrNull(m_address)},             {"isActive", m_active->isChecked()}};
}

// Both lists are copied because the boxes hold just display text. Row n of a box stands for
// element n of its vector, so the choices must be built in vector order with nothing skipped or
// sorted; otherwise body() would send the id of another patient or payer.
PreAuthDialog::PreAuthDialog(const std::vector<HmsPatientDto>& patients, const std::vector<InsuranceCompanyDto>& companies, QWidget* parent)
    : DeskDialog(QStringLiteral("preAuthDialog"), QStringLiteral("New Pre-Authorization Request"), QStringLiteral("Submit Pre-Auth"), parent),
      m_patients(patients), m_companies(companies)
{
    QStringList patientChoices;
    for (const HmsPatientDto& p : m_patients)
        patientChoices << p.fullName + QStringLiteral(" (") + p.mrn + QLatin1Char(')');
    QStringList companyChoices;
    for (const InsuranceCompanyDto& c : m_companies)
        companyChoices << hms::companyChoice(c);
    m_patient = addChoice(QStringLiteral("Patient *"), QStringLiteral("preAuthPatient"), patientChoices);
    m_company = addChoice(QStringLiteral("Insurance / TPA Payer *"), QStringLiteral("preAuthCompany"), companyChoices);
    m_policy = addLine(QStringLiteral("Policy / Member ID *"), QStringLiteral("preAuthPolicy"));
    m_amount = addLine(QStringLiteral("Requested Amount (₹) *"), QStringLiteral("preAuthAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_justification = new QPlainTextEdit(this);
    m_justification->setObjectName(QStringLiteral("preAuthJustification"));
    m_justification->setStyleSheet(hmsFieldStyle());
    // Tab moves on to the next field instead of typing a tab character into the text.
    m_justification->setTabChangesFocus(true);
    // Room for three lines plus 24 pixels: a line spacing of 16 gives 16 * 3 + 24 = 72.
    m_justification->setFixedHeight(m_justification->fontMetrics().lineSpacing() * 3 + 24);
    form()->addWidget(new LabelledField(QStringLiteral("Diagnosis & Admission Justification"), m_justification, this));
}

// An amount that cannot be read becomes 0.0 and so fails the same test as a typed 0. The test is
// written as !(amount > 0) so that NaN is refused as well, which amount <= 0 would let through.
std::optional<json> PreAuthDialog::body() const
{
    const double amount = hms::typedAmount(m_amount->text()).value_or(0.0);
    const int p = m_patient->currentIndex();
    const int c = m_company->currentIndex();
    // The sign is tested before the cast, since -1 as size_t would turn into the largest possible
    // value.
    if (p < 0 || c < 0 || size_t(p) >= m_patients.size() || size_t(c) >= m_companies.size() || !(amount > 0))
        return std::nullopt;
    // Policy number and justification travel together in the notes: policy "P12" and text "Fever"
    // give "Policy: P12 | Fever".
    return json{{"patientId", m_patients[size_t(p)].id.toStdString()},
                {"insuranceCompanyId", m_companies[size_t(c)].id.toStdString()},
                {"requestedAmount", amount},
                {"notes", (QStringLiteral("Policy: ") + m_policy->text().trimmed() + QStringLiteral(" | ")
                           + m_justification->toPlainText().trimmed())
                              .toStdString()}};
}

// The second caption is not "Cancel", so pressing it emits secondPressed() and the denial is left
// to the listener; the dialog does not close by itself.
PreAuthDecisionDialog::PreAuthDecisionDialog(const InsurancePreAuthDto& request, const QDateTime& now, QWidget* parent)
    : DeskDialog(QStringLiteral("decisionDialog"), QStringLiteral("Process TPA Pre-Auth Decision"), QStringLiteral("Approve Pre-Auth"), parent,
                 QStringLiteral("Deny / Reject")),
      m_requested(request.requestedAmount)
{
    // The colour rule is appended rather than set alone, because setStyleSheet replaces the whole
    // sheet and the button would lose its other styling.
    secondButton()->setStyleSheet(secondButton()->styleSheet() + QStringLiteral("QPushButton { color: %1; }").arg(AppColors::error.name()));
    auto* patient = new QLabel(QStringLiteral("Patient: ") + (request.patient ? request.patient->fullName : QStringLiteral("Patient")), this);
    patient->setObjectName(QStringLiteral("decisionPatient"));
    AppTypography::bold().applyTo(patient);
    auto* requested = new QLabel(QStringLiteral("Requested: ") + formatRupees(request.requestedAmount), this);
    requested->setObjectName(QStringLiteral("decisionRequested"));
    form()->addWidget(patient);
    form()->addWidget(requested);
    // A number the request already carries is kept. A fresh "AUTH-" reference is made just when it
    // is unset or empty, and the user can still overwrite it.
    const QString reference = request.authorizationNumber && !request.authorizationNumber->isEmpty()
                                  ? *request.authorizationNumber
                                  : hms::referenceNumber(QStringLiteral("AUTH-"), now);
    m_reference = addLine(QStringLiteral("TPA Approval / Authorization #"), QStringLiteral("decisionReference"), reference);
    // The field shows a formatted amount, while m_requested keeps the exact figure that approval()
    // falls back on.
    m_amount = addLine(QStringLiteral("Approved Coverage Amount (₹)"), QStringLiteral("decisionAmount"), hms::wholeAmount(request.requestedAmount));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

// Unlike the body() methods that return an optional, this one yields a body whatever was typed,
// because approvedAmount gets the requested figure along with the text.
std::optional<json> PreAuthDecisionDialog::approval()
{
    const double amount = hms::approvedAmount(m_amount->text(), m_requested);
    return json{{"approvedAmount", amount}, {"authorizationNumber", m_reference->text().trimmed().toStdString()}};
}

// Invoices and companies are copied for the same row-to-element lookup as in PreAuthDialog, so the
// labels must be added in vector order.
ClaimDialog::ClaimDialog(const std::vector<PatientInvoiceDto>& invoices, const std::vector<InsuranceCompanyDto>& companies, const QDateTime& now,
                         QWidget* parent)
    : DeskDialog(QStringLiteral("claimDialog"), QStringLiteral("File New TPA Insurance Claim"), QStringLiteral("Submit & Generate TPA Bundle"), parent),
      m_invoices(invoices), m_companies(companies)
{
    QStringList invoiceChoices;
    for (const PatientInvoiceDto& i : m_invoices)
        invoiceChoices << i.invoiceNumber + QStringLiteral(" • ") + (i.patient ? i.patient->fullName : QStringLiteral("Patient"))
                              + QStringLiteral(" • ") + formatRupees(i.totalAmount);
    QStringList companyChoices;
    for (const InsuranceCompanyDto& c : m_companies)
        companyChoices << hms::companyChoice(c);
    m_invoice = addChoice(QStringLiteral("Select Patient Invoice *"), QStringLiteral("claimInvoice"), invoiceChoices);
    m_company = addChoice(QStringLiteral("TPA / Insurance Company *"), QStringLiteral("claimCompany"), companyChoices);
    m_reference = addLine(QStringLiteral("Claim Tracking Reference # *"), QStringLiteral("claimReference"),
                          hms::referenceNumber(QStringLiteral("CLM-"), now));
    // The first invoice is already selected at this point and the handler below is not yet
    // connected, so its amount has to be filled in here. Without invoices the field stays empty.
    m_amount = addLine(QStringLiteral("Claim Amount (₹) *"), QStringLiteral("claimAmount"),
                       m_invoices.empty() ? QString() : hms::wholeClaimAmount(m_invoices.front()));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Choosing another invoice overwrites the amount, including one typed by hand. The range check
    // covers index -1, which the box reports when nothing is selected.
    connect(m_invoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_invoices.size())
            m_amount->setText(hms::wholeClaimAmount(m_invoices[size_t(index)]));
    });
}

// Missing choices and amounts that are unreadable, zero, negative or NaN all give no body. The
// amount need not match the invoice; what stands in the field is sent.
std::optional<json> ClaimDialog::body() const
{
    const double amount = hms::typedAmount(m_amount->text()).value_or(0.0);
    const int i = m_invoice->currentIndex();
    const int c = m_company->currentIndex();
    if (i < 0 || c < 0 || size_t(i) >= m_invoices.size() || size_t(c) >= m_companies.size() || !(amount > 0))
        return std::nullopt;
    return json{{"patientInvoiceId", m_invoices[size_t(i)].id.toStdString()},
                {"insuranceCompanyId", m_companies[size_t(c)].id.toStdString()},
                {"claimAmount", amount},
                {"claimNumber", m_reference->text().trimmed().toStdString()}};
}

// The arguments are moved into the members, so the body must read m_claim and not the emptied
// claim. The hospital id gets no member of its own: it lives in the line edit, where rebuild()
// reads it.
TpaExportDialog::TpaExportDialog(InsuranceClaimDto claim, std::vector<InsuranceCompanyDto> companies, QString hospitalName, QString hospitalId,
                                 QDateTime now, QWidget* parent)
    : QDialog(parent), m_claim(std::move(claim)), m_companies(std::move(companies)), m_hospitalName(std::move(hospitalName)), m_now(std::move(now))
{
    setObjectName(QStringLiteral("tpaExportDialog"));
    const QString number = m_claim.claimNumber && !m_claim.claimNumber->isEmpty() ? *m_claim.claimNumber : QStringLiteral("Claim");
    setWindowTitle(QStringLiteral("TPA Claim Export: ") + number);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    resize(640, 620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("upload"), AppColors::primary, 22));
    auto* title = new QLabel(QStringLiteral("TPA Claim Export: ") + number, this);
    title->setObjectName(QStringLiteral("tpaExportTitle"));
    AppTypography::h2().applyTo(title);
    head->addWidget(icon);
    head->addWidget(title, 1);
    column->addLayout(head);
    auto* note = new QLabel(QStringLiteral("Standard IRDAI/ClaimBook TPA submission payload generated. You can copy this payload or send it "
                                           "directly to the insurance portal:"),
                            this);
    note->setWordWrap(true);
    column->addWidget(note);
    m_hospitalId = new QLineEdit(hospitalId, this);
    m_hospitalId->setObjectName(QStringLiteral("tpaHospitalId"));
    m_hospitalId->setAccessibleName(QStringLiteral("TPA Hospital ID"));
    m_hospitalId->setStyleSheet(hmsFieldStyle());
    column->addWidget(new LabelledField(QStringLiteral("TPA Hospital ID"), m_hospitalId, this));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("tpaExportText"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The style hint makes Qt pick some fixed-width font where no family called "monospace"
    // exists.
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_text->setFont(mono);
    // The colours are joined to the text by the compiler, so the CSS_ names must be macros for
    // string literals; a QString or QColor would not compile here.
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: " CSS_SLATE_800 "; color: " CSS_SLATE_200 "; border-radius: 8px; padding: 8px; }"));
    column->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = hmsSecondaryButton(QStringLiteral("Close"), QStringLiteral("tpaExportClose"), this);
    QPushButton* copy = hmsPrimaryButton(QStringLiteral("Copy TPA JSON Payload"), QStringLiteral("tpaExportCopy"), this);
    copy->setIcon(shellIcon(QStringLiteral("copy"), Qt::white));
    buttons->addWidget(close);
    buttons->addWidget(copy);
    column->addLayout(buttons);
    // Needs both the id field and the text area, so it comes after their creation. It runs before
    // the connections, and opening the dialog does not emit hospitalIdChanged().
    rebuild();
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(document());
        AppNotification::show(this, QStringLiteral("TPA Payload copied to clipboard. Ready to paste into ClaimBook/Portal."),
                              AppNotificationType::Success, {.title = QStringLiteral("TPA Payload Copied")});
    });
    // textEdited fires for the user's typing and not for setText(), once per change. The text is
    // rebuilt before the signal goes out, so a listener that calls document() gets the new
    // version.
    connect(m_hospitalId, &QLineEdit::textEdited, this, [this](const QString& id) {
        rebuild();
        Q_EMIT hospitalIdChanged(id.trimmed());
    });
}

// The text area holds the sole copy of the export, so what is copied is what is shown.
QString TpaExportDialog::document() const { return m_text->toPlainText(); }

// m_now is the time given at construction, not the time of this call, so typing an id does not
// shift the time handed to the export.
void TpaExportDialog::rebuild()
{
    m_text->setPlainText(hms::tpaExport(m_claim, m_companies, {m_hospitalName, m_hospitalId->text().trimmed(), m_now}));
}

} // namespace kelvora
