/*
 * Builds the customer and supplier form and gives access to its values, errors and checks by field
 * name. addField and addDate register their editors in m_fields and m_dates, and the accessors
 * look names up there, so a name the form was built without reads as empty and ignores writes.
 * m_order keeps the order in which text fields were created, for finding the first failed one. The
 * GST button hands its text to a GstinCheck, whose results come back through setText. Error labels
 * carry the validation state: a label that is not hidden marks a failed field.
 */
#include "widgets/party_form/party_form.h"
#include "core/clock.h"

#include "core/number_text.h"
#include "core/typed_number.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/party_icons.h"
#include "widgets/party_form/gstin_check.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <functional>

namespace kelvora {

namespace {

const QString kFieldStyle = QStringLiteral(
    "QFrame#partyFieldBox { background: " CSS_WHITE "; border: 1px solid " CSS_GREY_300 "; border-radius: 8px; }"
    "QFrame#partyFieldBox:focus-within { border-color: " CSS_PRIMARY "; }"
    "QLabel#partyFieldLabel { color: " CSS_TEXT_GREY "; font-size: 11px; border: none; background: transparent; }"
    "QLineEdit, QPlainTextEdit { border: none; background: transparent; font-size: 13px; color: " CSS_TEXT "; }");

QLabel* icon(const char* name, QWidget* parent, const QColor& color = AppColors::textGrey)
{
    auto* label = new QLabel(parent);
    label->setPixmap(partyIcon(QString::fromLatin1(name), color, 18));
    label->setFixedSize(18, 18);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    return label;
}

// The outlined box of one field: the icon, then the label over the editor.
QFrame* fieldBox(const char* iconName, const QString& label, QWidget* editor, QWidget* parent, QWidget* trailing = nullptr)
{
    // The style sheet selects the box and its caption by object name, so these names must match
    // kFieldStyle. The editor may be a line edit, a text edit or, for dates, a plain label.
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("partyFieldBox"));
    box->setMinimumHeight(44);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(icon(iconName, box), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* caption = new QLabel(label, box);
    caption->setObjectName(QStringLiteral("partyFieldLabel"));
    column->addWidget(caption);
    // The editor was created under another parent and moves into the box, which owns it from here
    // on.
    editor->setParent(box);
    column->addWidget(editor);
    row->addLayout(column, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    return box;
}

// A calendar for one date, from the first to the last date a field takes. It is opened, not run in a loop
// of its own: the form's dialog may close (its save answered, a sign-out) while the calendar is up, and
// the calendar then goes with it. `picked` runs once OK, Enter or a double click confirmed a day.
void openDatePicker(QWidget* parent, QDate initial, std::function<void(QDate)> picked)
{
    auto* picker = new QDialog(parent);
    picker->setObjectName(QStringLiteral("partyDatePicker"));
    picker->setWindowTitle(QStringLiteral("Select date"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(picker);
    auto* calendar = new QCalendarWidget(picker);
    calendar->setObjectName(QStringLiteral("partyDateCalendar"));
    calendar->setDateRange(PartyDateField::firstDate, PartyDateField::lastDate);
    // A stored date outside the range opens at the nearest end of it.
    calendar->setSelectedDate(std::clamp(initial, PartyDateField::firstDate, PartyDateField::lastDate));
    calendar->setGridVisible(true);
    layout->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), picker);
    auto* ok = new QPushButton(QStringLiteral("OK"), picker);
    ok->setObjectName(QStringLiteral("partyDatePickerOk"));
    // Enter presses OK when the calendar itself does not take the key.
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, picker, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, picker, &QDialog::accept);
    QObject::connect(calendar, &QCalendarWidget::activated, picker, &QDialog::accept);
    // The day is read while the calendar still exists; `picked` acts on the field, which outlives it.
    QObject::connect(picker, &QDialog::accepted, parent, [calendar, picked = std::move(picked)] {
        picked(calendar->selectedDate());
    });
    picker->open();
}

} // namespace

QString creditLimitText(double limit)
{
    return formatReal(limit);
}

// --- the date field

PartyDateField::PartyDateField(const QString& label, QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("partyDateValue"));
    m_value->setMinimumHeight(20);
    m_value->setStyleSheet(QStringLiteral("border: none; background: transparent; font-size: 13px; color: " CSS_TEXT ";"));
    m_clear = new QPushButton(this);
    m_clear->setIcon(QIcon(partyIcon(QStringLiteral("close"), AppColors::textGrey, 16)));
    m_clear->setFlat(true);
    m_clear->setFixedSize(24, 24);
    m_clear->setToolTip(QStringLiteral("Clear"));
    // The clear button stays out of the tab order. From the keyboard, Delete or Backspace on the
    // field does the same.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setStyleSheet(QStringLiteral("border: none;"));
    auto* trailing = new QWidget(this);
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_clear);
    row->addWidget(icon("calendar", trailing, AppColors::primary));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fieldBox("calendar", label, m_value, this, trailing));
    // The button consumes its own click, so clearing does not also open the calendar through
    // mousePressEvent.
    connect(m_clear, &QPushButton::clicked, this, [this] { setDate(std::nullopt); });
    // Brings the label and the clear button into the empty state. Both must exist by now, since
    // setDate uses them.
    setDate(std::nullopt);
}

void PartyDateField::setDate(std::optional<QDate> date)
{
    // An invalid QDate is stored as no date, so whenever m_date has a value it is a valid day.
    m_date = date && date->isValid() ? date : std::nullopt;
    m_value->setText(shownText());
    m_clear->setVisible(m_date.has_value());
    // Emitted on each call, even when the date stays the same or is set by code.
    Q_EMIT dateChanged();
}

QString PartyDateField::shownText() const
{
    // 5 March 2025 is shown as 05/03/2025, and no date as an empty text.
    return m_date ? m_date->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void PartyDateField::openPicker()
{
    // An empty field opens the calendar at today without storing it: the date changes when a day
    // is confirmed.
    openDatePicker(this, m_date.value_or(Clock::today()), [this](QDate day) { setDate(day); });
}

void PartyDateField::mousePressEvent(QMouseEvent* event)
{
    // The labels inside the field do not handle presses, so a click on them arrives here as well
    // and the whole box acts as a button.
    QFrame::mousePressEvent(event);
    openPicker();
}

void PartyDateField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        openPicker();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        setDate(std::nullopt);
        return;
    // Other keys go to the base class, so those this field has no use for can travel on to the
    // dialog.
    default:
        QFrame::keyPressEvent(event);
    }
}

// --- the form

PartyForm::PartyForm(const PartyFormOptions& options, ApiClient& api, QWidget* parent) : QWidget(parent)
{
    // Set on the form, the style reaches the fields created below it.
    setStyleSheet(kFieldStyle);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);

    QVBoxLayout* basic = addSection(QStringLiteral("Basic Information"));
    // Without a label the row is not built, and isWholesale and setWholesale test m_wholesale for
    // that case.
    if (!options.wholesaleLabel.isEmpty())
        addRow(basic, wholesaleRow(options.wholesaleLabel));
    {
        // The two fields are made in separate statements because C++ does not fix the order in
        // which arguments are evaluated. Creating them inside the addRow call could swap them in
        // m_order, and firstFailedField would then pick the right one before the left.
        QWidget* left = addField({"name", QStringLiteral("Name *"), "person"});
        QWidget* right = addField({"businessName", QStringLiteral("Business Name"), "business"});
        addRow(basic, left, right);
    }
    {
        QWidget* left = addField({"phoneNumber", QStringLiteral("Phone"), "phone"});
        QWidget* right = addField({"phone2", QStringLiteral("Phone 2"), "phone"});
        addRow(basic, left, right);
    }
    {
        QWidget* left = addField({"email", QStringLiteral("Email"), "email"});
        QWidget* right = addField({"city", QStringLiteral("City"), "city"});
        addRow(basic, left, right);
    }
    // When the option is off, text("contactPerson") returns an empty string, so callers can read
    // the field without knowing the options.
    if (options.contactPerson)
        addRow(basic, addField({"contactPerson", QStringLiteral("Contact Person"), "person"}));
    // The last value asks for two lines, which makes addField build a QPlainTextEdit in place of a
    // QLineEdit.
    addRow(basic, addField({"address", QStringLiteral("Address"), "home", 0, false, false, 2}));

    QVBoxLayout* gst = addSection(QStringLiteral("GST & Tax"));
    // Fifteen characters is the length GstinCheck::verify insists on, and upper case is what the
    // pattern in validate() accepts.
    QWidget* gstField = addField({"gstNumber", QStringLiteral("GST Number"), "receipt", 15, true});
    m_verify = new QPushButton(QStringLiteral("Verify"), this);
    m_verify->setObjectName(QStringLiteral("verifyGstin"));
    m_verify->setIcon(QIcon(partyIcon(QStringLiteral("verified"), AppColors::white, 16)));
    m_verify->setFixedWidth(96);
    m_verify->setMinimumHeight(44);
    m_verify->setStyleSheet(QStringLiteral(
        "QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px; font-weight: 600; }")
        + AppTheme::disabledButtonRules());
    auto* gstRow = new QWidget(this);
    auto* gstLayout = new QHBoxLayout(gstRow);
    gstLayout->setContentsMargins(0, 0, 0, 0);
    gstLayout->addWidget(gstField, 1);
    // Aligned to the top so that the button stays level with the box when an error line appears
    // under the field.
    gstLayout->addWidget(m_verify, 0, Qt::AlignTop);
    auto* stateRow = new QWidget(this);
    auto* stateLayout = new QHBoxLayout(stateRow);
    stateLayout->setContentsMargins(0, 0, 0, 0);
    stateLayout->addWidget(addField({"state", QStringLiteral("State"), "map"}), 1);
    QWidget* code = addField({"stateCode", QStringLiteral("Code"), "tag"});
    code->setFixedWidth(110);
    stateLayout->addWidget(code, 0, Qt::AlignTop);
    addRow(gst, gstRow, stateRow);
    {
        QWidget* left = addField({"aadharNumber", QStringLiteral("Aadhaar No"), "badge", 12, false, true});
        QWidget* right = addField({"panNumber", QStringLiteral("PAN No"), "card", 10, options.panUpperCase});
        addRow(gst, left, right);
    }

    QVBoxLayout* licences = addSection(QStringLiteral("Licences"));
    {
        QWidget* left = addField({"drugLicenceNumber", QStringLiteral("Drug Licence #1"), "licence"});
        // Dates are kept in m_dates and have no error label, so setError, validate and
        // firstFailedField pass them by.
        QWidget* right = addDate("drugLicenceExpiry1", QStringLiteral("DL #1 Expiry"));
        addRow(licences, left, right);
    }
    {
        QWidget* left = addField({"drugLicenceNumber2", QStringLiteral("Drug Licence #2"), "licence"});
        QWidget* right = addDate("drugLicenceExpiry2", QStringLiteral("DL #2 Expiry"));
        addRow(licences, left, right);
    }
    {
        QWidget* left = addField({"foodLicenceNumber", QStringLiteral("FSSAI No"), "licence"});
        QWidget* right = addDate("foodLicenceExpiry", QStringLiteral("FSSAI Expiry"));
        addRow(licences, left, right);
    }
    addRow(licences, addField({"msmeNumber", QStringLiteral("MSME / Udyam Number"), "factory"}));

    QVBoxLayout* credit = addSection(QStringLiteral("Credit Terms"));
    {
        QWidget* left = addField({"creditDays", QStringLiteral("Credit Days"), "days", 0, false, true});
        QWidget* right = addField({"creditLimit", QStringLiteral("Credit Limit (₹)"), "rupee", 0, false, true});
        addRow(credit, left, right);
    }

    QVBoxLayout* bank = addSection(QStringLiteral("Bank Details"));
    {
        QWidget* left = addField({"bankName", QStringLiteral("Bank Name"), "bank"});
        QWidget* right = addField({"bankBranchName", QStringLiteral("Branch"), "city"});
        addRow(bank, left, right);
    }
    {
        QWidget* left = addField({"bankAccountHolderName", QStringLiteral("Account Holder"), "person"});
        QWidget* right = addField({"bankAccountNumber", QStringLiteral("Account Number"), "account", 0, false, true});
        addRow(bank, left, right);
    }
    addRow(bank, addField({"bankIfscCode", QStringLiteral("IFSC Code"), "tag", 11}));
    m_column->addStretch(1);

    GstinCheck::Targets targets;
    // The inner lambda keeps the bare pointer to the field name. That works for string literals,
    // which live as long as the program, but not for a temporary buffer.
    const auto into = [this](const char* field) {
        return [this, field](const QString& value) { setText(QString::fromLatin1(field), value); };
    };
    targets.businessName = into("businessName");
    targets.address = into("address");
    targets.state = into("state");
    targets.stateCode = into("stateCode");
    targets.city = into("city");
    // The form is the check's parent, so the callbacks that capture this do not outlive it.
    m_gstin = new GstinCheck(api, std::move(targets), this);
    // The button follows the check's state through this signal and is disabled while a request
    // runs.
    connect(m_gstin, &GstinCheck::verifyingChanged, this, [this](bool verifying) {
        m_verify->setEnabled(!verifying);
        m_verify->setText(verifying ? QStringLiteral("…") : QStringLiteral("Verify"));
    });
    // The returned task is not kept: a QCoro task starts at once and runs on after its handle is
    // dropped. The number is read at the moment of the click.
    connect(m_verify, &QPushButton::clicked, this, [this] { m_gstin->verify(text(QStringLiteral("gstNumber"))); });
}

// Appends a header and an empty layout to m_column, so sections appear in the order of these
// calls. The caller fills the returned layout through addRow.
QVBoxLayout* PartyForm::addSection(const QString& title)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 12, 0, 2);
    row->setSpacing(8);
    auto* accent = new QFrame(header);
    accent->setFixedSize(4, 18);
    accent->setStyleSheet(QStringLiteral("background: " CSS_PRIMARY "; border-radius: 2px;"));
    auto* label = new QLabel(title, header);
    label->setObjectName(QStringLiteral("partySectionTitle"));
    label->setFont(interFont(14, QFont::Bold));
    label->setStyleSheet(QStringLiteral("color: " CSS_TEXT ";"));
    row->addWidget(accent);
    row->addWidget(label);
    row->addStretch(1);
    m_column->addWidget(header);
    auto* section = new QVBoxLayout;
    section->setSpacing(10);
    m_column->addLayout(section);
    return section;
}

// Two fields share the width equally, and a single one takes all of it. Top alignment keeps both
// boxes level when one of them shows an error line below.
void PartyForm::addRow(QVBoxLayout* section, QWidget* left, QWidget* right)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, 1, Qt::AlignTop);
    if (right)
        row->addWidget(right, 1, Qt::AlignTop);
    section->addLayout(row);
}

// Builds the box and the hidden error label under it, and registers both under the field's name.
// Exactly one of field.line and field.lines is set, and text, setText and firstFailedField depend
// on that to choose the editor.
QWidget* PartyForm::addField(const FieldSpec& spec)
{
    const QString name = QString::fromLatin1(spec.name);
    auto* holder = new QWidget(this);
    // A fixed vertical policy keeps the field at its natural height instead of letting it take
    // spare room in the column.
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    Field field;
    QWidget* editor = nullptr;
    if (spec.lines > 1) {
        field.lines = new QPlainTextEdit(holder);
        // Tab leaves the address for the next field instead of typing a tab character.
        field.lines->setTabChangesFocus(true);
        // Two lines at a spacing of 16 give 16 * 2 + 10 = 42 pixels.
        field.lines->setFixedHeight(QFontMetrics(field.lines->font()).lineSpacing() * spec.lines + 10);
        editor = field.lines;
    } else {
        field.line = new QLineEdit(holder);
        if (spec.maxLength > 0)
            field.line->setMaxLength(spec.maxLength);
        // This is a hint for on-screen keyboards. Letters can still be typed, which is why
        // creditDays and creditLimit check what they read.
        if (spec.numeric)
            field.line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        if (spec.upperCase) {
            QLineEdit* line = field.line;
            // textEdited fires for the user's typing but not for setText, so the correction below
            // does not call itself. For the same reason text set by code, such as a loaded party,
            // keeps its case.
            connect(line, &QLineEdit::textEdited, line, [line](const QString& typed) {
                const QString upper = typed.toUpper();
                if (upper == typed)
                    return;
                // setText moves the caret to the end, so its place is remembered first. Otherwise
                // typing "b" between "A" and "C" would continue after the "C".
                const int caret = line->cursorPosition();
                line->setText(upper);
                line->setCursorPosition(caret);
            });
        }
        editor = field.line;
    }
    // The editor carries the plain field name and its error label the same name with "Error"
    // added, for instance gstNumber and gstNumberError.
    editor->setObjectName(name);
    column->addWidget(fieldBox(spec.icon, spec.label, editor, holder));
    field.error = new QLabel(holder);
    field.error->setObjectName(name + QStringLiteral("Error"));
    field.error->setStyleSheet(QStringLiteral("color: " CSS_RED_600 "; font-size: 11px; padding-left: 12px;"));
    // Hidden explicitly, because isHidden() on this label is what tells a field without an error
    // from a failed one.
    field.error->hide();
    column->addWidget(field.error);
    // The map holds copies of pointers, while the widgets belong to the holder. A second field of
    // the same name would replace the first here and stand twice in m_order.
    m_fields[name] = field;
    m_order.push_back(name);
    return holder;
}

QWidget* PartyForm::addDate(const char* name, const QString& label)
{
    auto* field = new PartyDateField(label, this);
    field->setObjectName(QString::fromLatin1(name));
    m_dates[QString::fromLatin1(name)] = field;
    return field;
}

QWidget* PartyForm::wholesaleRow(const QString& label)
{
    m_wholesaleRow = new QFrame(this);
    m_wholesaleRow->setObjectName(QStringLiteral("wholesaleRow"));
    auto* row = new QHBoxLayout(m_wholesaleRow);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(icon("wholesale", m_wholesaleRow, AppColors::violet600));
    auto* caption = new QLabel(label, m_wholesaleRow);
    caption->setStyleSheet(QStringLiteral("font-weight: 600; color: " CSS_TEXT "; border: none;"));
    row->addWidget(caption, 1);
    m_wholesale = new QCheckBox(m_wholesaleRow);
    m_wholesale->setObjectName(QStringLiteral("isWholesale"));
    m_wholesale->setAccessibleName(label);
    row->addWidget(m_wholesale);
    const auto paint = [this] {
        m_wholesaleRow->setStyleSheet(
            m_wholesale->isChecked()
                ? QStringLiteral("QFrame#wholesaleRow { background: " CSS_VIOLET_50 "; border: 1px solid " CSS_VIOLET_600 "; border-radius: 8px; }")
                : QStringLiteral("QFrame#wholesaleRow { background: " CSS_GREY_50 "; border: 1px solid " CSS_BORDER "; border-radius: 8px; }"));
    };
    connect(m_wholesale, &QCheckBox::toggled, this, paint);
    // toggled fires on a change only, so the unchecked look has to be painted once by hand.
    paint();
    return m_wholesaleRow;
}

QString PartyForm::text(const QString& field) const
{
    const auto it = m_fields.find(field);
    if (it == m_fields.end())
        return {};
    return it->second.line ? it->second.line->text() : it->second.lines->toPlainText();
}

// Replaces the text without touching an error shown under the field, which stays until setError or
// validate clears it.
void PartyForm::setText(const QString& field, const QString& value)
{
    const auto it = m_fields.find(field);
    if (it == m_fields.end())
        return;
    if (it->second.line)
        it->second.line->setText(value);
    else
        it->second.lines->setPlainText(value);
}

std::optional<QDate> PartyForm::date(const QString& field) const
{
    const auto it = m_dates.find(field);
    // An unknown name and an empty date field both give no date.
    return it == m_dates.end() ? std::nullopt : it->second->date();
}

void PartyForm::setDate(const QString& field, std::optional<QDate> date)
{
    if (const auto it = m_dates.find(field); it != m_dates.end())
        it->second->setDate(date);
}

bool PartyForm::isWholesale() const
{
    return m_wholesale && m_wholesale->isChecked();
}

void PartyForm::setWholesale(bool on)
{
    // A real change fires toggled, which also recolours the row.
    if (m_wholesale)
        m_wholesale->setChecked(on);
}

std::optional<qint64> PartyForm::creditDays() const
{
    // A whole number, else none (the key is left out): "12.5" and "30 days" are not sent.
    bool ok = false;
    // " 30 " gives 30, and an empty field gives none. The sign is not checked, so "-5" comes back
    // as -5.
    const qint64 days = text(QStringLiteral("creditDays")).trimmed().toLongLong(&ok);
    return ok ? std::optional(days) : std::nullopt;
}

std::optional<double> PartyForm::creditLimit() const
{
    // A number, else none (the key is left out): "1,500" is not sent.
    return typedNumber(text(QStringLiteral("creditLimit")).trimmed());
}

// An empty message hides the label and so clears the field's failed state. Text and visibility
// change together here, and errorOf relies on that.
void PartyForm::setError(const QString& field, const QString& message)
{
    const auto it = m_fields.find(field);
    if (it == m_fields.end())
        return;
    it->second.error->setText(message);
    it->second.error->setVisible(!message.isEmpty());
}

QString PartyForm::errorOf(const QString& field) const
{
    const auto it = m_fields.find(field);
    // isHidden() asks whether the label itself was hidden. isVisible() would also be false while
    // the form is not on screen, and errors set at that time would seem to be missing.
    return it == m_fields.end() || it->second.error->isHidden() ? QString() : it->second.error->text();
}

// Goes through m_order so that the answer follows the form from top to bottom, whatever order the
// map keeps. It returns the editor itself, or null when no error is showing.
QWidget* PartyForm::firstFailedField() const
{
    for (const QString& name : m_order) {
        const Field& field = m_fields.at(name);
        if (!field.error->isHidden())
            return field.line ? static_cast<QWidget*>(field.line) : field.lines;
    }
    return nullptr;
}

bool PartyForm::validate()
{
    // Built once and reused. 27ABCDE1234F1Z5 matches as 27, ABCDE, 1234, F, 1, Z and 5. Lower-case
    // letters fail, and so does a 0 in the thirteenth place. This looks at the form of the number
    // and leaves the question of registration to GstinCheck.
    static const QRegularExpression gstin(
        QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}[Z]{1}[0-9A-Z]{1}$"));
    // Messages from an earlier run go first, including those set from outside through setError, so
    // afterwards the visible errors are the ones found below.
    for (auto& [name, field] : m_fields)
        setError(name, QString());
    bool passed = true;
    // Records a failure without stopping, so a missing name and a malformed GST number are both
    // reported in one run.
    const auto fail = [&](const char* field, const QString& message) {
        setError(QString::fromLatin1(field), message);
        passed = false;
    };
    // A name made of blanks counts as missing.
    if (text(QStringLiteral("name")).trimmed().isEmpty())
        fail("name", QStringLiteral("Name is required"));
    // The number is optional: blank passes, and blanks around a filled one are ignored for the
    // match but stay in the field.
    const QString gst = text(QStringLiteral("gstNumber")).trimmed();
    if (!gst.isEmpty() && !gstin.match(gst).hasMatch())
        fail("gstNumber", QStringLiteral("Invalid GST format"));
    return passed;
}

} // namespace kelvora
