/*
 * Builds the modal dialogs that admit, transfer and discharge a patient, on one shared frame that
 * lays out the title, an empty body and the buttons. A dialog's constructor fills the body; its
 * own coroutine checks the choices, prepares the request and the texts, and hands the pending
 * service task to send(). There m_sending marks the exchange as running, the wards are reloaded
 * through the notifier, and the dialog either closes or becomes usable again. Admission loads its
 * choices once, while transfer takes its beds from the notifier's ward state and refills them on
 * each change. Notifier and service are held by reference and must outlive the dialogs.
 */
#include "features/hms/screens/bed_dialogs.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/hms/logic/bed_map_view.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "widgets/elided_label.h"
#include "features/hms/widgets/patient_doctor_choices.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/icons/shell_icons.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

using namespace hms;

QString rentText(double rent) { return formatRupeesWhole(rent); }

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(AppColors::textSecondary.name()));
    return label;
}

// A notice in a tinted box.
QLabel* notice(const QString& text, const QString& name, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // The background is the same colour at alpha 22 of 255, about 9%, and the text a darker shade
    // of it, so one colour argument sets the whole notice.
    QColor tint = colour;
    tint.setAlpha(22);
    label->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); color: %5; border-radius: 8px; padding: 10px 12px; font-size: 13px;")
                             .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alpha()).arg(colour.darker(130).name()));
    return label;
}

// The hint is placeholder text, which the combo box shows only while its current index is -1.
// Callers that want it seen must clear the selection after filling the list.
QComboBox* choiceList(const QString& hint, const QString& name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setPlaceholderText(hint);
    combo->setMinimumHeight(38);
    combo->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 8px; padding: 6px 10px; background: white; }")
                             .arg(AppColors::border.name())
                         + kComboArrowRules);
    // Patients, doctors and wards are names from data: the longest never widens the dialog.
    fitNamesToBox(combo);
    return combo;
}

// An absent text and a present but empty one both give the fallback, so callers need no separate
// check before building a sentence.
QString orText(const std::optional<QString>& text, const QString& fallback)
{
    return text && !text->isEmpty() ? *text : fallback;
}

} // namespace

// --- frame ---

BedDialogFrame::BedDialogFrame(const QString& title, const QString& subtitle, const QString& confirm, const QString& name,
                               int maxWidth, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    setMaximumWidth(maxWidth);
    // The minimum never exceeds the maximum: a maxWidth of 520 gives 440 to 520, while one of 400
    // would give a fixed 400.
    setMinimumWidth(std::min(maxWidth, 440));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* titleLabel = new QLabel(title, this);
    // Child object names are the dialog's name plus a suffix: "admitDialog" gives
    // "admitDialogTitle", "admitDialogClose" and "admitDialogConfirm".
    titleLabel->setObjectName(name + QStringLiteral("Title"));
    titleLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(AppColors::text.name()));
    // The subtitle names the patient: it wraps anywhere and is cut after three lines, never widening the dialog.
    QLabel* subtitleLabel = hmsName(subtitle, QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::textGrey.name()), this,
                                    name + QStringLiteral("Subtitle"), 3);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitleLabel);
    header->addLayout(titles, 1);
    auto* close = new QPushButton(this);
    close->setObjectName(name + QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 18));
    close->setFlat(true);
    close->setFixedSize(32, 32);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press this
    // one and dismiss the dialog. Cancel is set the same way below.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // Added empty between the header and the button row, so whatever a derived constructor appends
    // later still lands above the buttons.
    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    column->addLayout(m_body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), name + QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_confirm = new SendButton(confirm, name + QStringLiteral("Confirm"), this);
    m_confirm->setMinimumWidth(170);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
}

// Each derived dialog makes the same call in its own destructor. That one runs first, while the
// derived members still exist; by the time this one runs they are already destroyed.
BedDialogFrame::~BedDialogFrame() { endGuards(this); }

// Asks both conditions again on every call, so a list refilled during a send cannot enable the
// button early: m_sending still holds it off. canConfirm() is virtual; called from a derived
// constructor's body, it already resolves to that class's version.
void BedDialogFrame::updateButton() { m_confirm->setEnabled(!m_sending && canConfirm()); }

// The texts are taken by value because they are used after the waits, when the caller's arguments
// could no longer be relied on. `hms` stays a reference and is used after the first wait even if
// the dialog has gone, so it must outlive the whole exchange.
QCoro::Task<void> BedDialogFrame::send(QCoro::Task<Result<std::optional<AdmissionDto>>> move, HmsNotifier& hms, QString failedTitle,
                                       QString doneTitle, QString done)
{
    const StillShown<BedDialogFrame> self(this);
    // Set before the first wait, so a second click finds it true and returns at the top of
    // admit(), transfer() or discharge() without sending another request.
    m_sending = true;
    m_confirm->setBusy(true);
    const Result<std::optional<AdmissionDto>> result = co_await std::move(move);
    if (result.isFailure()) {
        // A refusal may still have changed the beds (another desk took the bed): show them as they are.
        hms.loadWards();
        // The reload above is started but not awaited, so the dialog becomes usable again without
        // waiting for the wards. It also comes before this check on purpose of order: the wards
        // are refreshed even if the dialog has gone, whereas everything below touches its members.
        if (!self)
            co_return;
        m_sending = false;
        m_confirm->setBusy(false);
        updateButton();
        AppNotification::show(this, shownError(result.failure().message), AppNotificationType::Error, {.title = failedTitle});
        co_return;
    }
    // Here the reload is awaited, so the dialog closes only once it has finished. This second wait
    // needs its own check of `self`. m_sending is left true, which keeps the button off until the
    // dialog closes.
    co_await hms.loadWards();
    if (!self)
        co_return;
    // The message belongs over the parent, since the dialog itself is about to be hidden. Without
    // a parent the dialog is the only widget left to pass.
    QWidget* over = parentWidget();
    accept();
    AppNotification::show(over ? over : this, done, AppNotificationType::Success, {.title = doneTitle});
}

// --- admission ---

AdmitPatientDialog::AdmitPatientDialog(BedDto bed, WardDto ward, HmsNotifier& hms, HmsService& service, QWidget* parent)
    : BedDialogFrame(QStringLiteral("Admit Inpatient"),
                     QStringLiteral("Bed %1 • %2 (%3/day)").arg(bed.bedNumber, ward.name, rentText(bed.dailyRent)),
                     QStringLiteral("Confirm Admission"), QStringLiteral("admitDialog"), 520, parent),
      m_bed(std::move(bed)), m_ward(std::move(ward)), m_hms(hms), m_service(service)
{
    // From here on `bed` and `ward` have been moved from. The base class is constructed before the
    // members, so the subtitle could still read them; the body must use m_bed and m_ward.
    m_spinner = new BusyMark(this);
    m_spinner->setFixedSize(28, 28);
    m_body->addWidget(m_spinner, 0, Qt::AlignHCenter);

    m_choices = new QWidget(this);
    auto* column = new QVBoxLayout(m_choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption(QStringLiteral("Select Registered Patient *"), m_choices));
    m_noPatients = notice(QStringLiteral("No registered patients found. Please register patient at Reception desk first."),
                          QStringLiteral("admitNoPatients"), AppColors::warning, m_choices);
    m_patients = choiceList(QStringLiteral("Search / Select Patient"), QStringLiteral("admitPatient"), m_choices);
    column->addWidget(m_noPatients);
    column->addWidget(m_patients);
    column->addSpacing(6);
    column->addWidget(caption(QStringLiteral("Attending Physician *"), m_choices));
    m_noDoctors = notice(QStringLiteral("No doctors registered. Please add staff in Admin settings."),
                         QStringLiteral("admitNoDoctors"), AppColors::warning, m_choices);
    m_doctors = choiceList(QStringLiteral("Select Attending Doctor"), QStringLiteral("admitDoctor"), m_choices);
    column->addWidget(m_noDoctors);
    column->addWidget(m_doctors);
    m_body->addWidget(m_choices);
    // The choices stay hidden and the button disabled until showChoices() runs, so only the
    // spinner is seen while the lists load.
    m_choices->hide();
    m_confirm->setEnabled(false);
    connect(m_confirm, &QPushButton::clicked, this, [this] { admit(); });
    // Must come last: a QCoro coroutine runs at once up to its first suspension, and showChoices()
    // needs every widget created above.
    loadChoices();
}

AdmitPatientDialog::~AdmitPatientDialog() { endGuards(this); }

QCoro::Task<void> AdmitPatientDialog::loadChoices()
{
    const StillShown<AdmitPatientDialog> self(this);
    // The callback lets the loader ask between its steps whether the dialog is still wanted.
    // `self` lives in this coroutine's frame, which stays alive throughout the wait, so capturing
    // it by reference holds.
    PatientDoctorChoices choices = co_await loadPatientDoctorChoices(m_service, [&self] { return bool(self); });
    if (choices.abandoned || !self)
        co_return;
    const std::optional<QString> failure = choices.failure;
    // Offered: the doctors on duty, and the patients not lying in a bed already.
    const QSet<QString> admitted = hms::admittedPatients(m_hms.state().wards);
    // Skipped patients leave no gap, so a position in m_patientList is also the row in the combo
    // box. With A, B and C loaded and B already in a bed, the list is A, C and row 1 means C.
    for (HmsPatientDto& p : choices.patients)
        if (!admitted.contains(p.id))
            m_patientList.push_back(std::move(p));
    m_doctorList = std::move(choices.doctors);
    // Cleared even when loading failed: whatever lists did arrive are shown first, and the error
    // message follows over them.
    m_loading = false;
    showChoices();
    if (failure)
        AppNotification::show(this, shownError(*failure), AppNotificationType::Error, {.title = QStringLiteral("Failed to load options")});
}

// Fills both combo boxes in the order of their vectors. admit() turns the current row straight
// back into a vector index, so sorting or filtering only one side would pick the wrong person.
void AdmitPatientDialog::showChoices()
{
    m_spinner->hide();
    m_choices->show();
    m_patients->clear();
    for (const HmsPatientDto& p : m_patientList)
        m_patients->addItem(patientChoiceText(p));
    // Filling a combo box may select a row by itself. Clearing it afterwards brings back the hint
    // and makes the desk choose the patient deliberately.
    m_patients->setCurrentIndex(-1);
    m_doctors->clear();
    for (const HmsDoctorDto& d : m_doctorList)
        m_doctors->addItem(doctorChoiceText(d));
    // Unlike the patient, the doctor is preselected: the first row if there is one, otherwise -1.
    m_doctors->setCurrentIndex(m_doctorList.empty() ? -1 : 0);
    m_patients->setVisible(!m_patientList.empty());
    m_noPatients->setVisible(m_patientList.empty());
    m_doctors->setVisible(!m_doctorList.empty());
    m_noDoctors->setVisible(m_doctorList.empty());
    // Only the patient list decides here. With patients but no doctors the button is enabled, and
    // admit() answers the click with the physician warning.
    updateButton();
    // The hidden choices took no room in the layout, so the dialog is sized again now that they
    // are visible.
    adjustSize();
}

QCoro::Task<void> AdmitPatientDialog::admit()
{
    // m_loading matters because admit() is public and can be called without the button, before the
    // lists are filled.
    if (m_sending || m_loading)
        co_return;
    const int patient = m_patients->currentIndex();
    const int doctor = m_doctors->currentIndex();
    // The row is -1 when nothing is chosen. It must be rejected before the cast to size_t below,
    // which would turn it into a huge index.
    if (patient < 0 || patient >= int(m_patientList.size())) {
        AppNotification::show(this, QStringLiteral("Please select a patient to admit."), AppNotificationType::Warning);
        co_return;
    }
    if (doctor < 0 || doctor >= int(m_doctorList.size())) {
        AppNotification::show(this, QStringLiteral("Please select an attending physician."), AppNotificationType::Warning);
        co_return;
    }
    // Everything the wait needs is named before it: no temporary lives across a co_await.
    const HmsPatientDto& chosen = m_patientList[size_t(patient)];
    const AdmitRequest request{chosen.id, m_bed.id, m_doctorList[size_t(doctor)].id};
    const QString failed = QStringLiteral("Admission Failed");
    const QString doneTitle = QStringLiteral("Patient Admitted");
    const QString done = chosen.fullName + QStringLiteral(" admitted to Bed ") + m_bed.bedNumber + QStringLiteral(" (") + m_ward.name
                         + QStringLiteral(").");
    auto move = m_service.admitPatient(request);
    co_await send(std::move(move), m_hms, failed, doneTitle, done);
}

// --- transfer ---

TransferPatientDialog::TransferPatientDialog(BedDto bed, WardDto ward, HmsNotifier& hms, HmsService& service, QWidget* parent)
    : BedDialogFrame(QStringLiteral("Transfer Inpatient"),
                     QStringLiteral("Move patient from Bed %1 (%2)").arg(bed.bedNumber, ward.name),
                     QStringLiteral("Confirm Transfer"), QStringLiteral("transferDialog"), 500, parent),
      m_bed(std::move(bed)), m_hms(hms), m_service(service)
{
    // The patient and the doctor in a tinted box; names wrap anywhere and are cut, never widening the dialog.
    auto* patient = new QFrame(this);
    // The style rule below selects by this name, so the two must change together. The selector
    // also keeps the background and rounding off the labels inside the frame.
    patient->setObjectName(QStringLiteral("transferPatient"));
    QColor tint = AppColors::primary;
    tint.setAlpha(22);
    patient->setStyleSheet(QStringLiteral("#transferPatient { background: rgba(%1,%2,%3,%4); border-radius: 8px; }")
                               .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alpha()));
    auto* who = new QVBoxLayout(patient);
    who->setContentsMargins(12, 10, 12, 10);
    who->setSpacing(2);
    const QString ink = QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::primary.darker(130).name());
    who->addWidget(hmsName(orText(m_bed.patientName, QStringLiteral("Inpatient")), ink + QStringLiteral(" font-weight: 700;"), patient,
                           QStringLiteral("transferPatientName"), 3));
    // Without a doctor's name the line is left out entirely, while a missing patient name is
    // replaced by "Inpatient" above.
    if (m_bed.doctorName && !m_bed.doctorName->isEmpty())
        who->addWidget(hmsName(QStringLiteral("Attending: Dr. ") + *m_bed.doctorName, ink, patient, QStringLiteral("transferDoctor"), 2));
    m_body->addWidget(patient);
    m_body->addWidget(caption(QStringLiteral("Select New Vacant Bed *"), this));
    m_beds = choiceList(QStringLiteral("Select destination bed"), QStringLiteral("transferBed"), this);
    m_none = notice(QStringLiteral("No other beds are currently available in the hospital for transfer."),
                    QStringLiteral("transferNoBeds"), AppColors::warning, this);
    m_body->addWidget(m_beds);
    m_body->addWidget(m_none);
    connect(m_confirm, &QPushButton::clicked, this, [this] { transfer(); });
    // The offered beds follow every reload of the wards while the dialog is open.
    connect(&m_hms, &StateNotifierBase::changed, this, &TransferPatientDialog::showCandidates);
    // The signal reports only later changes, so the list is filled once by hand. m_beds and m_none
    // must exist by now.
    showCandidates();
}

TransferPatientDialog::~TransferPatientDialog() { endGuards(this); }

QStringList TransferPatientDialog::candidateIds() const
{
    QStringList ids;
    for (const BedDto& b : m_candidates)
        ids << b.id;
    return ids;
}

// Rebuilds the offered beds from the current ward state and keeps the desk's choice if that bed is
// still offered. It runs from the constructor and on every change of the notifier, including the
// reloads that send() starts.
void TransferPatientDialog::showCandidates()
{
    const std::vector<WardDto>& wards = m_hms.state().wards;
    // The choice is remembered by bed id, read before m_candidates is cleared, because rows shift.
    // With A, B, C offered and C chosen at row 2, losing A gives B, C and `keep` becomes 1. If C
    // itself is gone, `keep` stays -1 and the hint returns.
    const QString chosen = m_beds->currentIndex() >= 0 && m_beds->currentIndex() < int(m_candidates.size())
                               ? m_candidates[size_t(m_beds->currentIndex())].id
                               : QString();
    m_candidates.clear();
    m_candidateWards.clear();
    // Clearing and refilling changes the current index several times. Blocking the signals until
    // the function ends hides these passing states from listeners.
    const QSignalBlocker quiet(m_beds);
    m_beds->clear();
    int keep = -1;
    // Each reference is a pair of positions, the ward in `wards` and the bed in that ward, so it
    // is valid only against this same vector.
    for (BedRef ref : transferCandidates(wards, m_bed.id)) {
        const WardDto& ward = wards[size_t(ref.ward)];
        const BedDto& b = ward.beds[size_t(ref.bed)];
        // The size before the push is the row this bed is about to take: with two beds already
        // listed, it becomes row 2.
        if (b.id == chosen)
            keep = int(m_candidates.size());
        // Stored as a copy, so the candidates do not depend on the notifier's ward vector after
        // this call.
        m_candidates.push_back(b);
        const QString wardName = ward.name.isEmpty() ? QStringLiteral("Ward") : ward.name;
        m_candidateWards.push_back(wardName);
        // All three texts go in with one arg() call, so a ward name that happens to contain "%3"
        // is not itself replaced.
        m_beds->addItem(QStringLiteral("Bed %1 — %2 (%3/day)").arg(b.bedNumber, wardName, rentText(b.dailyRent)));
    }
    m_beds->setCurrentIndex(keep);
    m_beds->setVisible(!m_candidates.empty());
    m_none->setVisible(m_candidates.empty());
    updateButton();
}

QCoro::Task<void> TransferPatientDialog::transfer()
{
    if (m_sending)
        co_return;
    const int index = m_beds->currentIndex();
    if (index < 0 || index >= int(m_candidates.size())) {
        AppNotification::show(this, QStringLiteral("Please choose a target vacant bed."), AppNotificationType::Warning);
        co_return;
    }
    // The transfer is addressed by admission id, not by patient or bed. Both an absent and an
    // empty id stop here, before the optional is dereferenced for the request.
    if (!m_bed.admissionId || m_bed.admissionId->isEmpty()) {
        AppNotification::show(this, QStringLiteral("Active admission record not found for this bed."), AppNotificationType::Error);
        co_return;
    }
    // This reference points into m_candidates, which showCandidates() clears when the wards
    // change, as they can during send(). Request and message are therefore built from it now, and
    // it must not be used after the wait.
    const BedDto& target = m_candidates[size_t(index)];
    const TransferRequest request{*m_bed.admissionId, target.id};
    const QString failed = QStringLiteral("Transfer Failed");
    const QString doneTitle = QStringLiteral("Transfer Completed");
    const QString done = orText(m_bed.patientName, QStringLiteral("Patient")) + QStringLiteral(" transferred to Bed ") + target.bedNumber
                         + QLatin1Char('.');
    auto move = m_service.transferPatient(request);
    co_await send(std::move(move), m_hms, failed, doneTitle, done);
}

// --- discharge ---

DischargePatientDialog::DischargePatientDialog(BedDto bed, WardDto ward, HmsNotifier& hms, HmsService& service, QWidget* parent)
    : BedDialogFrame(QStringLiteral("Discharge Patient"),
                     QStringLiteral("Confirm discharge for %1 from Bed %2 (%3)?")
                         .arg(orText(bed.patientName, QStringLiteral("patient")), bed.bedNumber, ward.name),
                     QStringLiteral("Confirm Discharge"), QStringLiteral("dischargeDialog"), 500, parent),
      m_bed(std::move(bed)), m_hms(hms), m_service(service)
{
    m_body->addWidget(notice(QStringLiteral("Upon discharge, this bed will automatically be switched to \"Cleaning\" status for "
                                            "housekeeping turnaround."),
                             QStringLiteral("dischargeNotice"), AppColors::amber600, this));
    // There is nothing to choose, so the button is not disabled first and the inherited
    // canConfirm() keeps answering true.
    connect(m_confirm, &QPushButton::clicked, this, [this] { discharge(); });
}

DischargePatientDialog::~DischargePatientDialog() { endGuards(this); }

// Works from the bed as it was when the dialog opened: m_bed is a copy that later ward reloads do
// not update.
QCoro::Task<void> DischargePatientDialog::discharge()
{
    if (m_sending)
        co_return;
    if (!m_bed.admissionId || m_bed.admissionId->isEmpty()) {
        AppNotification::show(this, QStringLiteral("Active admission record not found for this bed."), AppNotificationType::Error);
        co_return;
    }
    // Only the admission id is put into the request. The bed's switch to cleaning is not asked for
    // here; the message below just announces it.
    const DischargeRequest request{*m_bed.admissionId};
    const QString failed = QStringLiteral("Discharge Failed");
    const QString doneTitle = QStringLiteral("Patient Discharged");
    const QString done = orText(m_bed.patientName, QStringLiteral("Patient")) + QStringLiteral(" has been discharged. Bed ") + m_bed.bedNumber
                         + QStringLiteral(" is marked for cleaning.");
    auto move = m_service.dischargePatient(request);
    co_await send(std::move(move), m_hms, failed, doneTitle, done);
}

} // namespace kelvora
