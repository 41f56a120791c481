/*
 * Builds a modal form for a new patient and turns its entries into one create request. The
 * constructor lays out the fields and wires the buttons; after that the work lies in
 * registerPatient, a coroutine that checks the fields, waits for the shared notifier and then
 * either reports the failure or closes. One flag, m_submitting, ties the methods together: while
 * it is set, a second submission returns at once and reject does nothing. The registered patient
 * is stored before the dialog closes, so code listening for the close can read it.
 */
#include "features/hms/screens/patient_registration_dialog.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "core/widgets/app_notification.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_pickers.h"
#include "features/hms/logic/hms_texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>


namespace kelvora {

namespace {

// The object name is the handle by which a field can be found from outside. The parent owns the
// returned edit, so callers keep a plain pointer and do not delete it.
QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setStyleSheet(hmsFieldStyle());
    return edit;
}

} // namespace

// Keeps only a reference to the notifier, which must therefore outlive the dialog. The text fields
// that checkRequired tests get their LabelledField stored in a member; the other labels are passed
// to the grid and not kept.
PatientRegistrationDialog::PatientRegistrationDialog(HmsNotifier& hms, QWidget* parent) : QDialog(parent), m_hms(hms)
{
    setObjectName(QStringLiteral("patientRegistrationDialog"));
    setWindowTitle(QStringLiteral("Patient Registration"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* heading = new QLabel(QStringLiteral("Patient Registration"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(AppColors::text.name()));
    column->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    m_first = lineEdit(QStringLiteral("registrationFirstName"), this);
    m_last = lineEdit(QStringLiteral("registrationLastName"), this);
    m_firstField = new LabelledField(QStringLiteral("First Name"), m_first, this);
    m_lastField = new LabelledField(QStringLiteral("Last Name"), m_last, this);
    grid->addWidget(m_firstField, 0, 0);
    grid->addWidget(m_lastField, 0, 1);

    // Date of birth with its calendar button, and the gender beside it.
    auto* birthRow = new QWidget(this);
    auto* birthLayout = new QHBoxLayout(birthRow);
    birthLayout->setContentsMargins(0, 0, 0, 0);
    birthLayout->setSpacing(6);
    m_birth = lineEdit(QStringLiteral("registrationDateOfBirth"), birthRow);
    m_birth->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    m_calendar = hmsSecondaryButton(QString(), QStringLiteral("registrationCalendar"), birthRow);
    m_calendar->setIcon(shellIcon(QStringLiteral("calendar"), AppColors::primaryDark, 18));
    m_calendar->setToolTip(QStringLiteral("Pick the date of birth"));
    m_calendar->setAccessibleName(m_calendar->toolTip());
    birthLayout->addWidget(m_birth, 1);
    birthLayout->addWidget(m_calendar);
    m_birthField = new LabelledField(QStringLiteral("Date of Birth (YYYY-MM-DD)"), birthRow, this);
    m_gender = new QComboBox(this);
    m_gender->setObjectName(QStringLiteral("registrationGender"));
    // No index is set here, so the first entry is current from the start and the request carries
    // "Male" unless the user changes it.
    m_gender->addItems({QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Other")});
    m_gender->setStyleSheet(hmsFieldStyle());
    grid->addWidget(m_birthField, 1, 0);
    grid->addWidget(new LabelledField(QStringLiteral("Gender"), m_gender, this), 1, 1);

    m_phone = lineEdit(QStringLiteral("registrationPhone"), this);
    m_email = lineEdit(QStringLiteral("registrationEmail"), this);
    m_phoneField = new LabelledField(QStringLiteral("Phone"), m_phone, this);
    grid->addWidget(m_phoneField, 2, 0);
    grid->addWidget(new LabelledField(QStringLiteral("Email"), m_email, this), 2, 1);

    m_contact = lineEdit(QStringLiteral("registrationEmergencyContact"), this);
    m_contactField = new LabelledField(QStringLiteral("Emergency Contact Name"), m_contact, this);
    m_blood = new QComboBox(this);
    m_blood->setObjectName(QStringLiteral("registrationBloodGroup"));
    m_blood->setPlaceholderText(QStringLiteral("Select"));
    m_blood->addItems({QStringLiteral("A+"), QStringLiteral("A-"), QStringLiteral("B+"), QStringLiteral("B-"),
                       QStringLiteral("AB+"), QStringLiteral("AB-"), QStringLiteral("O+"), QStringLiteral("O-")});
    // Starts with nothing chosen, which shows the placeholder. registerPatient takes an index
    // below 0 to mean that the blood group was not given.
    m_blood->setCurrentIndex(-1);
    m_blood->setStyleSheet(hmsFieldStyle());
    grid->addWidget(m_contactField, 3, 0);
    grid->addWidget(new LabelledField(QStringLiteral("Blood Group"), m_blood, this), 3, 1);
    column->addLayout(grid);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("registrationCancel"), this);
    m_register = new SendButton(QStringLiteral("Register"), QStringLiteral("registrationRegister"), this);
    // The default button is the one Enter presses while the focus is in a line edit.
    m_register->setDefault(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_register);
    column->addLayout(actions);

    // Tab goes through the form as it is laid out, row by row.
    setTabOrder(m_first, m_last);
    // Each call places its second widget straight after its first, so the calls form one chain. A
    // new field has to be linked in on both sides, or Tab will visit it out of turn.
    setTabOrder(m_last, m_birth);
    setTabOrder(m_birth, m_calendar);
    setTabOrder(m_calendar, m_gender);
    setTabOrder(m_gender, m_phone);
    setTabOrder(m_phone, m_email);
    setTabOrder(m_email, m_contact);
    setTabOrder(m_contact, m_blood);
    setTabOrder(m_blood, m_cancel);
    setTabOrder(m_cancel, m_register);

    connect(m_cancel, &QPushButton::clicked, this, &PatientRegistrationDialog::reject);
    connect(m_register, &QPushButton::clicked, this, [this] { registerPatient(); });
    connect(m_calendar, &QPushButton::clicked, this, &PatientRegistrationDialog::openDatePicker);
    resize(560, sizeHint().height());
    m_first->setFocus();
}

// Ends the guards held on this dialog while its members still exist. A registerPatient that
// resumes later then finds its guard empty and leaves without touching the object.
PatientRegistrationDialog::~PatientRegistrationDialog() { endGuards(this); }

// Cancel, Escape and the window's close button all arrive here, since QDialog turns the last two
// into reject. Ignoring the call during a request keeps the dialog open until the answer can be
// shown.
void PatientRegistrationDialog::reject()
{
    if (!m_submitting)
        QDialog::reject();
}

void PatientRegistrationDialog::openDatePicker()
{
    // Read once, so the upper limit and the opening page come from the same day. On 14 March 2030
    // the calendar would end at that day and open at 1 January 2005.
    const QDate today = Clock::today();
    HmsDatePicker::open(this, QDate(1900, 1, 1), today, QDate(today.year() - 25, 1, 1), [this](QDate picked) {
        // Replaces whatever was typed, in the same year-month-day form the field asks for, so a
        // picked date passes through the same parsing as a typed one.
        m_birth->setText(picked.toString(QStringLiteral("yyyy-MM-dd")));
    });
}

// The single place where the flag and the two buttons change, which keeps them in step. Setting
// m_submitting elsewhere would leave the buttons showing the wrong state.
void PatientRegistrationDialog::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    m_register->setBusy(submitting);
    m_cancel->setEnabled(!submitting);
}

// Runs as a coroutine: everything up to the co_await happens within the click, the rest once the
// answer arrives. Each early return before the wait leaves the dialog editable, as the busy state
// is not yet set.
QCoro::Task<void> PatientRegistrationDialog::registerPatient()
{
    if (m_submitting)
        co_return;
    // Every check runs, so each field shows its own message.
    bool ok = checkRequired(m_firstField, m_first);
    // The check stands to the left of &&, so it runs even when ok is already false. With the
    // operands swapped, the first empty field would hide the messages of those after it.
    ok = checkRequired(m_lastField, m_last) && ok;
    ok = checkRequired(m_birthField, m_birth) && ok;
    ok = checkRequired(m_phoneField, m_phone) && ok;
    ok = checkRequired(m_contactField, m_contact) && ok;
    if (!ok)
        co_return;
    // Reached only with a filled field, so a failure here means text that is no date, not a
    // missing one.
    const std::optional<QDateTime> birth = hms::parseDate(m_birth->text().trimmed());
    if (!birth) {
        AppNotification::show(this, QStringLiteral("Please enter a valid Date of Birth (YYYY-MM-DD)"), AppNotificationType::Warning,
                              {.title = QStringLiteral("Invalid Date")});
        co_return;
    }

    CreatePatientRequest request;
    request.firstName = m_first->text().trimmed();
    request.lastName = m_last->text().trimmed();
    // The calendar date the user gave, at midnight UTC, so the server stores that day wherever the
    // desk's clock is.
    request.dateOfBirth = QDateTime(birth->date(), QTime(0, 0), Qt::UTC);
    request.gender = m_gender->currentText();
    // Left unset when nothing is chosen, so the request tells a missing group from a given one;
    // the e-mail below is treated likewise when blank.
    if (m_blood->currentIndex() >= 0)
        request.bloodGroup = m_blood->currentText();
    request.phoneNumber = m_phone->text().trimmed();
    if (const QString email = m_email->text().trimmed(); !email.isEmpty())
        request.email = email;
    request.emergencyContactName = m_contact->text().trimmed();

    // Set before the wait, because the event loop keeps running during it and another click would
    // otherwise send the patient twice.
    setSubmitting(true);
    const Guarded<PatientRegistrationDialog> self(this);
    const std::optional<HmsPatientDto> patient = co_await m_hms.registerPatient(std::move(request));
    // The guard is tested first, as isVisible may only be called on a living dialog. One that has
    // been hidden meanwhile gets neither a message nor a second close.
    if (!self || !isVisible())
        co_return;
    setSubmitting(false);
    // No patient means failure. The reason is read from the notifier's state, with a general
    // sentence when that holds none, and the dialog stays open for another try.
    if (!patient) {
        const QString text = m_hms.state().error.value_or(QString());
        AppNotification::show(this, text.isEmpty() ? QStringLiteral("Could not register patient on the server.") : text,
                              AppNotificationType::Error, {.title = QStringLiteral("Registration Failed")});
        co_return;
    }
    // Must come before accept, whose finished signal runs its handlers at once; they would find
    // registered() empty otherwise.
    m_registered = patient;
    // The dialog is hidden by accept, so the success message goes to the window it was opened
    // from. That window is looked up first; without a parent, the dialog itself is used.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    accept();
    AppNotification::show(window ? window : this,
                          patient->fullName + QStringLiteral(" successfully registered (MRN: ") + patient->mrn + QStringLiteral(")"),
                          AppNotificationType::Success, {.title = QStringLiteral("Patient Registered")});
}

} // namespace kelvora
