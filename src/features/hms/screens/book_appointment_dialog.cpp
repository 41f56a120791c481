/*
 * Lays out the booking form and sends one appointment once a patient, a doctor and a time are
 * held. Patients come from the holder's state and are refreshed on its changed signal, while
 * doctors are fetched once from the service. A choice in the search popup ends in m_patient and
 * the two pickers end in m_scheduled; book() checks these, not the visible texts. Code that goes
 * on after a wait or in a picker's callback checks a guard first, because the dialog may be gone
 * by then.
 */
#include "features/hms/screens/book_appointment_dialog.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "core/widgets/app_notification.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_pickers.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringListModel>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The completer hands back only this text, so choosePatient() builds it again for each patient to
// find the match. The MRN keeps two patients of the same name apart.
QString choiceText(const HmsPatientDto& p) { return p.fullName + QStringLiteral(" (") + p.mrn + QStringLiteral(")"); }

} // namespace

BookAppointmentDialog::BookAppointmentDialog(HmsNotifier& hms, HmsService& service, QWidget* parent)
    : QDialog(parent), m_hms(hms), m_service(service)
{
    setObjectName(QStringLiteral("bookAppointmentDialog"));
    setWindowTitle(QStringLiteral("Book Appointment"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* heading = new QLabel(QStringLiteral("Book Appointment"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(AppColors::text.name()));
    column->addWidget(heading);

    m_patientEdit = new QLineEdit(this);
    m_patientEdit->setObjectName(QStringLiteral("bookingPatient"));
    m_patientEdit->setPlaceholderText(QStringLiteral("Type a name or MRN"));
    m_patientEdit->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey, 16), QLineEdit::LeadingPosition);
    m_patientEdit->setStyleSheet(hmsFieldStyle());
    m_choices = new QStringListModel(this);
    m_completer = new QCompleter(m_choices, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The MRN stands at the end of each choice, so matching from the start, which is Qt's default,
    // would never find a patient by number.
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_patientEdit->setCompleter(m_completer);
    m_patientField = new LabelledField(QStringLiteral("Search Patient (Name or MRN)"), m_patientEdit, this);
    column->addWidget(m_patientField);
    // activated is overloaded for a text and a model index; the text form is wanted here. Typing
    // alone does not fill m_patient, a choice from the popup does.
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, &BookAppointmentDialog::choosePatient);

    m_doctorsLoading = new QProgressBar(this);
    m_doctorsLoading->setObjectName(QStringLiteral("bookingDoctorsLoading"));
    // An empty range makes Qt show a moving busy bar instead of a percentage.
    m_doctorsLoading->setRange(0, 0);
    m_doctorsLoading->setMaximumHeight(4);
    m_doctorsLoading->setTextVisible(false);
    column->addWidget(m_doctorsLoading);
    m_doctorBox = new QComboBox(this);
    fitNamesToBox(m_doctorBox); // names from data
    m_doctorBox->setObjectName(QStringLiteral("bookingDoctor"));
    m_doctorBox->setStyleSheet(hmsFieldStyle());
    m_doctorField = new LabelledField(QStringLiteral("Consulting Doctor"), m_doctorBox, this);
    // The doctor field and the label below both start hidden; loadDoctors() shows one of the two
    // when the answer is in.
    m_doctorField->hide();
    column->addWidget(m_doctorField);
    m_noDoctors = new QLabel(QStringLiteral("No doctors registered. Please add a doctor in Admin Settings > Staff Management."), this);
    m_noDoctors->setObjectName(QStringLiteral("bookingNoDoctors"));
    m_noDoctors->setWordWrap(true);
    m_noDoctors->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 10px;")
                                   .arg(AppColors::primaryTint.name(), AppColors::primaryDark.name()));
    m_noDoctors->hide();
    column->addWidget(m_noDoctors);

    m_when = hmsSecondaryButton(QStringLiteral("Select Date & Time"), QStringLiteral("bookingDateTime"), this);
    // Added to the style the button already has, since setStyleSheet() replaces the old sheet.
    m_when->setStyleSheet(m_when->styleSheet() + QStringLiteral("QPushButton { text-align: left; }"));
    column->addWidget(new LabelledField(QStringLiteral("Date & Time"), m_when, this));

    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("bookingReason"));
    // Tab would otherwise write a tab into the text and hold the keyboard in this box.
    m_reason->setTabChangesFocus(true);
    m_reason->setStyleSheet(hmsFieldStyle());
    // Room for two lines plus 24 pixels for padding and frame: a line spacing of 17 gives 58.
    m_reason->setFixedHeight(2 * m_reason->fontMetrics().lineSpacing() + 24);
    column->addWidget(new LabelledField(QStringLiteral("Reason for Visit (Optional)"), m_reason, this));

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("bookingCancel"), this);
    m_book = new SendButton(QStringLiteral("Book"), QStringLiteral("bookingBook"), this);
    m_book->setDefault(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_book);
    column->addLayout(actions);

    // Qt passes over hidden widgets, so the chain also works while the doctor box is not shown.
    setTabOrder(m_patientEdit, m_doctorBox);
    setTabOrder(m_doctorBox, m_when);
    setTabOrder(m_when, m_reason);
    setTabOrder(m_reason, m_cancel);
    setTabOrder(m_cancel, m_book);

    connect(m_cancel, &QPushButton::clicked, this, &BookAppointmentDialog::reject);
    connect(m_book, &QPushButton::clicked, this, [this] { book(); });
    connect(m_when, &QPushButton::clicked, this, &BookAppointmentDialog::pickDateTime);
    // Connected before loadPatients() below, so its answer is not missed. The direct call fills
    // the list with patients the holder already has.
    connect(&m_hms, &StateNotifierBase::changed, this, &BookAppointmentDialog::refreshPatientChoices);
    refreshPatientChoices();
    resize(480, sizeHint().height());

    m_hms.loadPatients();
    loadDoctors();
}

// Ends the guards before the members go, so a request or picker that finishes later leaves the
// dialog alone.
BookAppointmentDialog::~BookAppointmentDialog() { endGuards(this); }

// Escape, Cancel and the window's close button all arrive here, and Qt keeps the window open when
// reject() leaves it visible. The dialog therefore stays until the booking has its answer.
void BookAppointmentDialog::reject()
{
    if (!m_booking)
        QDialog::reject();
}

void BookAppointmentDialog::refreshPatientChoices()
{
    QStringList texts;
    texts.reserve(int(m_hms.state().patients.size()));
    for (const HmsPatientDto& p : m_hms.state().patients)
        texts << choiceText(p);
    // The holder signals changes that have nothing to do with patients. Setting an equal list
    // would still reset the model under the completer while the user is typing.
    if (texts != m_choices->stringList())
        m_choices->setStringList(texts);
}

// Keeps a copy of the patient, so a later reload of the list does not affect the choice. A text
// that matches nobody changes nothing.
void BookAppointmentDialog::choosePatient(const QString& choice)
{
    for (const HmsPatientDto& p : m_hms.state().patients) {
        if (choiceText(p) == choice) {
            m_patient = p;
            // The completer has already written this text when the user picks from the popup; a
            // direct caller has not.
            m_patientEdit->setText(choice);
            m_patientField->setMessage({});
            return;
        }
    }
}

QCoro::Task<void> BookAppointmentDialog::loadDoctors()
{
    const Guarded<BookAppointmentDialog> self(this);
    const Result<std::vector<HmsDoctorDto>> result = co_await m_service.getDoctors();
    if (!self)
        co_return;
    m_doctors.clear();
    // Inactive doctors are left out here, so the box and doctors() offer the same people in the
    // same order.
    if (result.isSuccess())
        for (const HmsDoctorDto& d : result.data())
            if (d.isActive)
                m_doctors.push_back(d);
    m_doctorsLoading->hide();
    // The id travels as the entry's data, which book() reads back. Adding the first entry to an
    // empty box also selects it, so a doctor is chosen from the start.
    for (const HmsDoctorDto& d : m_doctors)
        m_doctorBox->addItem(hms::doctorTitle(d.fullName) + QStringLiteral(" (") + d.specialty + QStringLiteral(")"), d.id);
    m_doctorField->setVisible(!m_doctors.empty());
    m_noDoctors->setVisible(m_doctors.empty());
    // Swapping the thin bar for a field or a label changes the height the form needs.
    adjustSize();
    // Sent last, when doctors() and the box are both ready for a listener.
    Q_EMIT doctorsLoaded();
}

void BookAppointmentDialog::pickDateTime()
{
    const QDateTime now = Clock::now();
    // Counts 365 days and not a calendar year, so across a leap day the range ends one date
    // earlier: from 2024-01-10 it runs to 2025-01-09.
    const QDate last = now.addSecs(365LL * 24 * 3600).date();
    // The date picker's answer opens the time picker, and the day is carried along in the second
    // callback. Nothing is stored until both have answered, so giving up halfway keeps the earlier
    // choice.
    HmsDatePicker::open(this, now.date(), last, now.date(), [this, self = Guarded<BookAppointmentDialog>(this)](QDate day) {
        if (!self || !isVisible())
            return;
        // The clock is read again because time has passed while the date picker was open.
        HmsTimePicker::open(this, Clock::now().time(), [this, self, day](QTime time) {
            // Seconds are dropped: 14:05:37 is stored as 14:05:00, the same minute the button
            // shows.
            if (self)
                setScheduled(QDateTime(day, QTime(time.hour(), time.minute())));
        });
    });
}

void BookAppointmentDialog::setScheduled(const QDateTime& moment)
{
    m_scheduled = moment;
    m_when->setText(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

// The flag blocks reject() and a second book(), and the two buttons show the same state, so all
// three change together.
void BookAppointmentDialog::setBooking(bool booking)
{
    m_booking = booking;
    m_book->setBusy(booking);
    m_cancel->setEnabled(!booking);
}

QCoro::Task<void> BookAppointmentDialog::book()
{
    if (m_booking)
        co_return;
    const bool hasPatient = m_patient.has_value();
    // Both field messages are set before the first return, so a missing patient and a missing
    // doctor are marked at the same time, while the toast names just the first.
    m_patientField->setMessage(hasPatient ? QString() : QStringLiteral("Please select a patient"));
    const QString doctorId = m_doctors.empty() ? QString() : m_doctorBox->currentData().toString();
    if (!m_doctors.empty())
        m_doctorField->setMessage(doctorId.isEmpty() ? QStringLiteral("Please select a consulting doctor") : QString());
    if (!hasPatient) {
        AppNotification::show(this, QStringLiteral("Please select a patient for this appointment"), AppNotificationType::Warning,
                              {.title = QStringLiteral("Patient Required")});
        co_return;
    }
    if (doctorId.isEmpty()) {
        AppNotification::show(this, QStringLiteral("Please select a doctor for this appointment"), AppNotificationType::Warning,
                              {.title = QStringLiteral("Doctor Required")});
        co_return;
    }
    if (!m_scheduled) {
        AppNotification::show(this, QStringLiteral("Please select an appointment date and time"), AppNotificationType::Warning,
                              {.title = QStringLiteral("Date & Time Required")});
        co_return;
    }

    CreateAppointmentRequest request;
    request.patientId = m_patient->id;
    request.doctorId = doctorId;
    // The pickers give local time and the request carries UTC: 09:30 in a zone two hours ahead is
    // sent as 07:30.
    request.scheduledTime = m_scheduled->toUTC();
    // A reason of nothing but spaces counts as none and leaves the field unset.
    if (const QString reason = m_reason->toPlainText().trimmed(); !reason.isEmpty())
        request.reasonForVisit = reason;

    // Set before the wait, so a second click or Enter during the request returns at the top.
    setBooking(true);
    const Guarded<BookAppointmentDialog> self(this);
    const std::optional<HmsAppointmentDto> booked = co_await m_hms.createAppointment(std::move(request));
    if (!self || !isVisible())
        co_return;
    setBooking(false);
    if (!booked) {
        // The text is copied out before clearError() below empties it; clearing keeps this error
        // from being shown again for a later failure.
        const QString text = m_hms.state().error.value_or(QString());
        AppNotification::show(this, text.isEmpty() ? QStringLiteral("Failed to book appointment") : text, AppNotificationType::Error,
                              {.title = QStringLiteral("Booking Failed")});
        m_hms.clearError();
        co_return;
    }
    // Found before accept() closes the dialog, because the toast needs a window that stays on
    // screen.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    accept();
    AppNotification::show(window ? window : this,
                          QStringLiteral("Appointment booked successfully. Token Number: #%1").arg(booked->tokenNumber),
                          AppNotificationType::Success, {.title = QStringLiteral("Appointment Booked")});
}

} // namespace kelvora
