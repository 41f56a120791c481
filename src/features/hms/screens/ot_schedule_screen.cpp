/*
 * Draws one operation theatre's surgeries as a three-column board and runs the dialogs that add a
 * surgery or change its status. The board keeps its state in m_surgeries, m_error and m_loading:
 * loadSurgeries() and updateStatus() change these before and after their wait on the service, and
 * showBoard() redraws everything from them. The schedule dialog first loads its patients and
 * surgeons, then checks the input, sends it and accepts itself only on success, which makes the
 * board load again. Both classes do their waiting in coroutines, so each one tests a guard after
 * the wait before it touches a member.
 */
#include "features/hms/screens/ot_schedule_screen.h"

#include "widgets/rebuild_later.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/hms/widgets/patient_doctor_choices.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/floating_button.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <functional>

namespace kelvora {

namespace {

const QColor kTeal = AppColors::primary;
const QColor kOrange = AppColors::orange600;
const QColor kGreen = AppColors::green600;

// The theatre id is the part of the label before the first space: "OT-1 (Main General)" gives
// "OT-1". A label must therefore begin with the id, and the id can hold no space.
QString theatreOfChip(const QString& label) { return label.section(QLatin1Char(' '), 0, 0); }

// A small dialog with a time field: the hour and minute of the surgery. It is opened over the schedule
// dialog, never run in a loop of its own (the schedule dialog may go meanwhile, and the picker with it);
// `picked` runs on OK.
void openTimePicker(QTime start, QWidget* parent, std::function<void(QTime)> picked)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("otTimePicker"));
    dialog->setWindowTitle(QStringLiteral("Pick Time"));
    // The dialog frees itself once closed, so nobody may keep the pointer. Deletion waits for the
    // event loop, which is why the accepted handler below can still read the time field.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* edit = new QTimeEdit(start, dialog);
    edit->setObjectName(QStringLiteral("otTimeEdit"));
    edit->setDisplayFormat(QStringLiteral("hh:mm AP"));
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // The parent is the context of this connection: if it is destroyed first, the connection goes
    // with it and `picked` can't run on a dead object. Cancel emits rejected, so it never gets
    // here.
    QObject::connect(dialog, &QDialog::accepted, parent, [edit, picked = std::move(picked)] { picked(edit->time()); });
    dialog->open();
}

} // namespace

// --- The schedule dialog ---

ScheduleSurgeryDialog::ScheduleSurgeryDialog(HmsService& service, const QString& theatre, QWidget* parent)
    : QDialog(parent), m_service(service)
{
    setObjectName(QStringLiteral("scheduleSurgeryDialog"));
    setWindowTitle(QStringLiteral("Schedule Surgery"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    auto* title = hmsText(QStringLiteral("Schedule Surgery"), QStringLiteral("font-size: 17px; font-weight: 700;"), this);
    column->addWidget(title);
    // Builds one labelled text field and keeps it in m_fields[i]. The index matters later:
    // request() reads the theatre from slot 0 and the surgery name from slot 2.
    const auto lineField = [&](int i, const char* label, const char* name, const QString& text) {
        m_fields[i] = new QLineEdit(text, this);
        m_fields[i]->setObjectName(QString::fromLatin1(name));
        m_fields[i]->setStyleSheet(hmsFieldStyle());
        column->addWidget(new LabelledField(QString::fromLatin1(label), m_fields[i], this));
    };
    lineField(0, "Theatre ID", "otTheatreId", theatre);
    // The patient by name or MRN: typing narrows the matches, which pop up to be chosen.
    m_patient = new QComboBox(this);
    fitNamesToBox(m_patient); // names from data
    m_patient->setObjectName(QStringLiteral("otPatient"));
    // This must come before the lines below, since a combo box has a line edit and a completer
    // only once it is editable.
    m_patient->setEditable(true);
    // Without this, pressing Enter on unknown text would add it as a new item. The items would
    // then no longer match m_patients position for position, which chosenPatient() relies on.
    m_patient->setInsertPolicy(QComboBox::NoInsert);
    m_patient->lineEdit()->setPlaceholderText(QStringLiteral("Type the patient's name or MRN"));
    // Finds the typed text anywhere in an item, not just at its start. Inline completion can't
    // work with this filter, hence the popup mode set below.
    m_patient->completer()->setFilterMode(Qt::MatchContains);
    m_patient->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    m_patient->completer()->setCompletionMode(QCompleter::PopupCompletion);
    column->addWidget(new LabelledField(QStringLiteral("Patient"), m_patient, this));
    lineField(2, "Surgery Name", "otSurgeryName", QString());
    m_surgeon = new QComboBox(this);
    fitNamesToBox(m_surgeon); // names from data
    m_surgeon->setObjectName(QStringLiteral("otSurgeon"));
    m_surgeon->setPlaceholderText(QStringLiteral("Choose the surgeon"));
    column->addWidget(new LabelledField(QStringLiteral("Surgeon"), m_surgeon, this));
    auto* dateRow = new QHBoxLayout;
    m_dateText = hmsText(QStringLiteral("No Date"), QString(), this, QStringLiteral("otDateText"));
    QPushButton* pickDate = hmsSecondaryButton(QStringLiteral("Pick Date"), QStringLiteral("otPickDate"), this);
    connect(pickDate, &QPushButton::clicked, this, [this] {
        const QDate today = Clock::today();
        // The picker opens on the date already chosen, or on today, and is given a range from
        // today to 365 days ahead. The limit lies here alone: setDate() takes whatever day it is
        // handed.
        DatePickerDialog::launch(m_date.value_or(today), {today, today.addDays(365)}, [this](QDate day) { setDate(day); }, this);
    });
    dateRow->addWidget(m_dateText, 1);
    dateRow->addWidget(pickDate);
    column->addLayout(dateRow);
    auto* timeRow = new QHBoxLayout;
    m_timeText = hmsText(QStringLiteral("No Time"), QString(), this, QStringLiteral("otTimeText"));
    QPushButton* pick = hmsSecondaryButton(QStringLiteral("Pick Time"), QStringLiteral("otPickTime"), this);
    connect(pick, &QPushButton::clicked, this, [this] {
        // Reopening starts from the time already chosen; the first time it starts from the current
        // time, seconds included, which setTime() then drops.
        openTimePicker(m_time.value_or(Clock::now().time()), this, [this](QTime t) { setTime(t); });
    });
    timeRow->addWidget(m_timeText, 1);
    timeRow->addWidget(pick);
    column->addLayout(timeRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("otCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_send = hmsPrimaryButton(QStringLiteral("Schedule"), QStringLiteral("otSchedule"), this);
    connect(m_send, &QPushButton::clicked, this, [this] { schedule(); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_send);
    column->addLayout(buttons);
    // Stays off until loadChoices() has filled both boxes, as nothing could be chosen before that.
    m_send->setEnabled(false);
    // Comes last because it fills widgets made above. The coroutine runs at once up to its first
    // wait, and the constructor returns while the lists are still on their way.
    loadChoices();
}

ScheduleSurgeryDialog::~ScheduleSurgeryDialog() { endGuards(this); }

QCoro::Task<void> ScheduleSurgeryDialog::loadChoices()
{
    const hms::StillShown<ScheduleSurgeryDialog> self(this);
    // The loader is handed a way to ask whether the dialog is still there. The guard it refers to
    // lives in this coroutine's frame, so it outlasts the call.
    PatientDoctorChoices choices = co_await loadPatientDoctorChoices(m_service, [&self] { return bool(self); });
    if (choices.abandoned || !self)
        co_return;
    // A failure doesn't end the method: whatever lists came back are still put in the boxes and
    // the button is enabled, and the notice follows at the end.
    const std::optional<QString> failure = choices.failure;
    m_patients = std::move(choices.patients);
    m_surgeons = std::move(choices.doctors);
    m_loadingChoices = false;
    // Items are added in the order of m_patients, so an item's index is also the patient's index.
    // Sorting or filtering one without the other would schedule the wrong patient.
    for (const HmsPatientDto& p : m_patients)
        m_patient->addItem(patientChoiceText(p));
    // Filling an empty combo box can select its first item. Clearing the index and the text makes
    // sure that no patient counts as chosen until the user picks one; text typed during the load
    // is cleared too.
    m_patient->setCurrentIndex(-1);
    m_patient->clearEditText();
    // The same pairing as for the patients: request() uses the box's index to look up m_surgeons.
    for (const HmsDoctorDto& d : m_surgeons)
        m_surgeon->addItem(doctorChoiceText(d));
    // No surgeon is preselected, so schedule() can tell by the index -1 that none was chosen.
    m_surgeon->setCurrentIndex(-1);
    m_send->setEnabled(true);
    if (failure)
        AppNotification::show(this, hms::shownError(*failure), AppNotificationType::Error, {.title = QStringLiteral("Failed to load options")});
}

std::optional<HmsPatientDto> ScheduleSurgeryDialog::chosenPatient() const
{
    // Works from the text rather than the current index, since in an editable box the text can be
    // changed after an item was picked and the index may lag behind it.
    const QString typed = m_patient->currentText().trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    // First tries the text as a whole item, letter case aside, which is what choosing from the
    // popup leaves in the field. The item's position then gives the patient.
    const int index = m_patient->findText(typed, Qt::MatchFixedString);
    if (index >= 0 && index < int(m_patients.size()))
        return m_patients[size_t(index)];
    // Otherwise the text may be a bare MRN or full name. The whole list is searched even after a
    // hit, because a second one makes the answer ambiguous: with two patients called "Ali Khan",
    // typing that name gives none, while the MRN of either still gives that one.
    std::optional<HmsPatientDto> found;
    for (const HmsPatientDto& p : m_patients)
        if (p.mrn.compare(typed, Qt::CaseInsensitive) == 0 || p.fullName.compare(typed, Qt::CaseInsensitive) == 0) {
            if (found)
                return std::nullopt; // two patients of that name: the match must be chosen
            found = p;
        }
    return found;
}

void ScheduleSurgeryDialog::setDate(QDate day)
{
    // The value is kept apart from the label, so request() never has to parse the shown text.
    m_date = day;
    m_dateText->setText(day.toString(QStringLiteral("yyyy-MM-dd")));
}

void ScheduleSurgeryDialog::setTime(QTime time)
{
    // Cuts seconds and milliseconds, which the picker doesn't show: 14:35:42 is kept as 14:35:00,
    // so the request starts on the minute the user saw.
    m_time = QTime(time.hour(), time.minute());
    // The short time form of the user's locale.
    m_timeText->setText(QLocale().toString(*m_time, QLocale::ShortFormat));
}

std::optional<ScheduleSurgeryRequest> ScheduleSurgeryDialog::request() const
{
    // Gives a request only when date, time, patient and surgeon are all there, and nothing
    // otherwise. It doesn't say which one is lacking; schedule() works that out by the order of
    // its checks. The surgery name and theatre are passed on without a check.
    if (!m_date || !m_time)
        return std::nullopt;
    const std::optional<HmsPatientDto> patient = chosenPatient();
    const int surgeon = m_surgeon->currentIndex();
    if (!patient || surgeon < 0 || surgeon >= int(m_surgeons.size()))
        return std::nullopt;
    ScheduleSurgeryRequest r;
    r.operationTheatreId = m_fields[0]->text();
    r.patientId = patient->id;
    r.encounterId = QStringLiteral("DUMMY-ENC");
    r.primarySurgeonId = m_surgeons[size_t(surgeon)].id;
    r.surgeryName = m_fields[2]->text();
    // The hospital's wall clock: the request carries it as UTC.
    r.scheduledStartTime = QDateTime(*m_date, *m_time, Qt::LocalTime);
    return r;
}

QCoro::Task<void> ScheduleSurgeryDialog::schedule()
{
    // The button is disabled in both states, but this method is public and can be called without
    // it. A second call during a send would otherwise schedule the surgery twice.
    if (m_sending || m_loadingChoices)
        co_return;
    // Checked before request() is asked, so that the user is told exactly what is missing.
    if (!chosenPatient() || m_surgeon->currentIndex() < 0) {
        AppNotification::show(this, QStringLiteral("Please choose the patient (by name or MRN) and the surgeon."), AppNotificationType::Warning,
                              {.title = QStringLiteral("Patient & Surgeon Required")});
        co_return;
    }
    // Patient and surgeon have just been found, so an empty result here can only mean that the
    // date or the time has not been picked.
    const std::optional<ScheduleSurgeryRequest> r = request();
    if (!r) {
        AppNotification::show(this, QStringLiteral("Please select surgery date and start time."), AppNotificationType::Warning,
                              {.title = QStringLiteral("Date & Time Required")});
        co_return;
    }
    const hms::StillShown<ScheduleSurgeryDialog> self(this);
    // Set before the wait, because the event loop keeps running during it and the button could be
    // pressed again.
    m_sending = true;
    m_send->setEnabled(false);
    // The request is a local of the coroutine and so stays alive for the whole wait.
    const Result<SurgeryDto> scheduled = co_await m_service.scheduleSurgery(*r);
    if (!self)
        co_return;
    // Reset before the result is looked at, so that a failed attempt can be repeated.
    m_sending = false;
    m_send->setEnabled(true);
    if (scheduled.isFailure()) {
        // The dialog stays with what was typed, so it can be put right and sent again.
        AppNotification::show(this, hms::shownError(scheduled.failure().message), AppNotificationType::Error,
                              {.title = QStringLiteral("Scheduling Failed")});
        co_return;
    }
    // Emits accepted, on which the screen shows its success notice and reloads the board. Since
    // this is reached only after the service reported success, a cancelled or failed attempt never
    // triggers either.
    accept();
}

// --- The board ---

int OTScheduleScreen::columnOf(const QString& status)
{
    // The result indexes m_columns, m_headings and the looks in build(), so all of them must keep
    // this order. A "Cancelled" surgery gives -1: it stays in m_surgeries but is neither drawn nor
    // counted.
    if (status == QLatin1String("Scheduled"))
        return 0;
    if (status == QLatin1String("InProgress"))
        return 1;
    if (status == QLatin1String("Completed"))
        return 2;
    return -1;
}

OTScheduleScreen::OTScheduleScreen(ProviderContainer& scope, QWidget* parent) : OTScheduleScreen(scope.read(hmsServiceProvider), parent) {}

OTScheduleScreen::OTScheduleScreen(HmsService& service, QWidget* parent) : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("otScheduleScreen"));
    build();
    // Draws the empty board before anything is loaded, with headings such as "Scheduled (0)". It
    // needs the widgets that build() makes, so the order can't be swapped.
    showBoard();
}

OTScheduleScreen::~OTScheduleScreen() { endGuards(this); }

void OTScheduleScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading waits for the first show, so a screen that is built but never opened asks the
    // service for nothing. Later shows keep the board as it is.
    if (m_firstShown)
        return;
    m_firstShown = true;
    loadSurgeries();
}

void OTScheduleScreen::build()
{
    // hmsTitledPage() hands back the title bar's layout through this pointer, so that the busy
    // mark can be added to it.
    QHBoxLayout* bar = nullptr;
    auto* column = hmsTitledPage(this, QStringLiteral("Operation Theatre Schedule"), &bar);
    m_busy = new BusyMark(this);
    m_busy->setFixedSize(20, 20);
    m_busy->hide();
    bar->addWidget(m_busy);

    auto* body = new QWidget(this);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(20, 14, 20, 14);
    inner->setSpacing(10);
    auto* line = new QHBoxLayout;
    m_field = new QLineEdit(m_theatre, body);
    m_field->setObjectName(QStringLiteral("otTheatreField"));
    m_field->setPlaceholderText(QStringLiteral("Operation Theatre ID (e.g. OT-1)"));
    m_field->setStyleSheet(hmsFieldStyle());
    QPushButton* load = hmsPrimaryButton(QStringLiteral("Load Schedule"), QStringLiteral("otLoad"), body);
    load->setIcon(shellIcon(QStringLiteral("sync"), Qt::white, 16));
    // Shared by the button and the Enter key. Unlike chooseTheatre() it loads even when the
    // theatre hasn't changed, so it also serves as a refresh. Blanks around the id are cut, and a
    // blank field means OT-1.
    const auto loadTyped = [this] {
        const QString typed = m_field->text().trimmed();
        m_theatre = typed.isEmpty() ? QStringLiteral("OT-1") : typed;
        loadSurgeries();
    };
    connect(load, &QPushButton::clicked, this, loadTyped);
    connect(m_field, &QLineEdit::returnPressed, this, loadTyped);
    line->addWidget(new LabelledField(QStringLiteral("Operation Theatre ID (e.g. OT-1)"), m_field, body), 1);
    line->addWidget(load, 0, Qt::AlignBottom);
    inner->addLayout(line);
    // The theatres' chips take a second line where the window is narrow, rather than scrolling out of sight.
    auto* chipsLine = new QHBoxLayout;
    chipsLine->setContentsMargins(0, 0, 0, 0);
    QLabel* quick = hmsText(QStringLiteral("Quick Switch: "), QStringLiteral("font-weight: 700;"), body);
    m_chips = new FilterChips(quickSwitch, quickSwitch.front(), QStringLiteral("otChip"), body, FilterChips::Lines::wrap);
    // Level with the first line of chips.
    quick->setMinimumHeight(m_chips->chip(quickSwitch.front())->sizeHint().height());
    chipsLine->addWidget(quick, 0, Qt::AlignTop);
    connect(m_chips, &FilterChips::chosen, this, [this](const QString& label) { chooseTheatre(theatreOfChip(label)); });
    chipsLine->addWidget(m_chips, 1);
    inner->addLayout(chipsLine);

    m_board = new LoadStateStack(QStringLiteral("otBoard"), body);
    // The retry loads whatever theatre is selected when it is pressed, not necessarily the one
    // that failed.
    m_board->setRetry([this] { loadSurgeries(); });
    auto* columns = new QWidget(m_board);
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Position 0, 1 and 2 here are the numbers columnOf() returns. The heading's text is only for
    // show: "In-Progress" stands over surgeries whose status is "InProgress".
    const std::pair<const char*, QColor> looks[3] = {{"Scheduled", kTeal}, {"In-Progress", kOrange}, {"Completed", kGreen}};
    for (int c = 0; c < 3; ++c) {
        QFrame* frame = hmsCard(columns, QStringLiteral("otColumn%1").arg(c));
        auto* frameColumn = new QVBoxLayout(frame);
        frameColumn->setContentsMargins(10, 10, 10, 10);
        m_headings[c] = hmsText(QString(), QStringLiteral("font-size: 16px; font-weight: 700; color: %1;").arg(looks[c].second.name()), frame,
                              QStringLiteral("otHeading%1").arg(c));
        // The bare title is kept on the label because showBoard() rewrites the text with a new
        // count each time; reading it back from the text would mean cutting the old count off.
        m_headings[c]->setProperty("title", QString::fromLatin1(looks[c].first));
        frameColumn->addWidget(m_headings[c]);
        auto* scroll = new QScrollArea(frame);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        clearScrollBackground(scroll);
        auto* list = new QWidget(scroll);
        m_columns[c] = new QVBoxLayout(list);
        m_columns[c]->setContentsMargins(0, 0, 0, 0);
        m_columns[c]->setSpacing(10);
        // The stretch takes the free height, so that few cards sit at the top rather than
        // spreading out. It must stay the last item: showBoard() inserts cards in front of it.
        m_columns[c]->addStretch(1);
        scroll->setWidget(list);
        frameColumn->addWidget(scroll, 1);
        row->addWidget(frame, 1);
    }
    m_board->setContent(columns);
    inner->addWidget(m_board, 1);
    column->addWidget(body, 1);

    m_add = FloatingButton::round(QStringLiteral("add"), QStringLiteral("Schedule Surgery"), this);
    m_add->setObjectName(QStringLiteral("otAdd"));
    m_add->setMargins(24, 24);
    // The rightmost column runs under the button: its last card can be scrolled out from under it.
    m_columns[2]->setContentsMargins(0, 0, 0, m_add->clearance());
    connect(m_add, &QPushButton::clicked, this, [this] { showScheduleDialog(); });
}

void OTScheduleScreen::chooseTheatre(const QString& id)
{
    // Choosing the theatre already selected does nothing, which spares a needless request.
    if (id == m_theatre)
        return;
    // Must be set before the load starts, since loadSurgeries() takes the theatre from this
    // member.
    m_theatre = id;
    m_field->setText(id);
    loadSurgeries();
}

QCoro::Task<void> OTScheduleScreen::loadSurgeries()
{
    if (m_theatre.isEmpty())
        co_return;
    const hms::StillShown<OTScheduleScreen> self(this);
    // Each load takes a new ticket, and only the holder of the newest may change the board after
    // its wait.
    const quint64 ticket = m_loads.next();
    // A copy, because m_theatre may move on to another theatre while this load waits.
    const QString theatre = m_theatre;
    m_loading = true;
    m_error.reset();
    // Shows the waiting state at once: the busy mark over the cards still there, or the loading
    // page if there are none.
    showBoard();
    const Result<std::vector<SurgeryDto>> reply = co_await m_service.getTheatreSchedule(theatre);
    // An overtaken load leaves without clearing m_loading, as that now belongs to the newer one.
    // If OT-1 is still loading when OT-2 is chosen, a late OT-1 reply is dropped and the busy mark
    // stays until OT-2 answers.
    if (!self || !m_loads.isCurrent(ticket))
        co_return;
    if (reply.isFailure()) {
        m_error = reply.failure().message;
        // After a failed refresh of the same theatre its last known surgeries stay. With OT-1
        // listed and a failed load of OT-2, the list is emptied and the error page shows.
        if (m_listTheatre != theatre)
            m_surgeries.clear();
    } else {
        m_surgeries = reply.data();
    }
    // Set on failure too: by now the list is either this theatre's own or empty.
    m_listTheatre = theatre;
    m_loading = false;
    showBoard();
}

void OTScheduleScreen::showBoard()
{
    // A theatre typed by hand, such as OT-9, matches no label, so no chip's label is passed on.
    QString chip;
    for (const QString& label : quickSwitch)
        if (theatreOfChip(label) == m_theatre)
            chip = label;
    m_chips->setCurrent(chip);
    m_busy->setVisible(m_loading);
    // Cards already there win over both the loading and the error page: these show only when the
    // list is empty. Loading is asked first, and the early return leaves the columns untouched.
    if (m_loading && m_surgeries.empty()) {
        m_board->showLoading();
        return;
    }
    if (m_error && m_surgeries.empty()) {
        m_board->showError(QStringLiteral("Error: ") + *m_error);
        return;
    }
    m_board->showContent();
    int counts[3] = {0, 0, 0};
    // The old cards go later: a card's own button may have asked for this.
    for (QVBoxLayout* list : m_columns) {
        clearLater(list);
        list->addStretch(1);
    }
    // A status without a column is skipped. Cards go in before the closing stretch: a column with
    // only its stretch has a count of 1, so the first card goes to index 0 and the next to index
    // 1, which keeps the order of m_surgeries.
    for (const SurgeryDto& s : m_surgeries)
        if (const int c = columnOf(s.status); c >= 0) {
            m_columns[c]->insertWidget(m_columns[c]->count() - 1, card(s));
            ++counts[c];
        }
    // Runs for empty columns too, so that an old count falls back to 0. Two cards in the middle
    // column give "In-Progress (2)".
    for (int c = 0; c < 3; ++c)
        m_headings[c]->setText(QStringLiteral("%1 (%2)").arg(m_headings[c]->property("title").toString()).arg(counts[c]));
}

QWidget* OTScheduleScreen::card(const SurgeryDto& s)
{
    // Made without a parent: the column's layout takes it over when showBoard() inserts it, so a
    // caller must always put the card in a layout.
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("otCard_") + s.id);
    // The selector carries the frame's own name, so the border and background don't spread to the
    // labels and the button inside.
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 10px; }").arg(frame->objectName(), AppColors::border.name()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    // Names wrap anywhere onto a second line in a narrow column, then are cut, rather than widening it.
    column->addWidget(hmsName(s.patient ? s.patient->fullName : QStringLiteral("Unknown Patient"),
                              QStringLiteral("font-size: 16px; font-weight: 700; color: %1;").arg(AppColors::text.name()), frame, {}, 2));
    column->addWidget(hmsName(s.surgeryName, QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()), frame, {}, 2));
    const QString grey = QStringLiteral("color: %1;").arg(AppColors::textGrey.name());
    const auto iconLine = [&](const char* icon, const QString& text, const QString& name) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* picture = new QLabel(frame);
        picture->setPixmap(shellIconPixmap(QString::fromLatin1(icon), AppColors::textGrey, 14));
        line->addWidget(picture, 0, Qt::AlignTop);
        line->addWidget(hmsName(text, grey, frame, name, 2), 1);
        column->addLayout(line);
    };
    iconLine("people", s.primarySurgeon ? s.primarySurgeon->fullName : QStringLiteral("Unknown Surgeon"), {});
    // The reply's moment on the hospital's clock (a UTC time is not shown as UTC clock time).
    iconLine("clock", hms::localText(s.scheduledStartTime, QStringLiteral("hh:mm AP")), QStringLiteral("otTime_") + s.id);
    iconLine("hospital", s.operationTheatre ? s.operationTheatre->name : QStringLiteral("Unknown Theatre"), {});
    QPushButton* update = hmsSecondaryButton(QStringLiteral("Update Status"), QStringLiteral("otUpdate_") + s.id, frame);
    update->setIcon(shellIcon(QStringLiteral("edit"), AppColors::primary, 14));
    // The surgery is captured by value. A reference would point into m_surgeries, which a later
    // load replaces while the card may still be there.
    connect(update, &QPushButton::clicked, this, [this, s] { showStatusDialog(s); });
    column->addWidget(update, 0, Qt::AlignRight);
    return frame;
}

void OTScheduleScreen::showStatusDialog(const SurgeryDto& surgery)
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("otStatusDialog"));
    dialog->setWindowTitle(QStringLiteral("Update Status"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(hmsText(QStringLiteral("Update Status"), QStringLiteral("font-size: 16px; font-weight: 700;"), dialog));
    // A surgery that has been done stays done: it is not put back on the schedule or in progress.
    const bool done = surgery.status == QLatin1String("Completed");
    if (done)
        column->addWidget(hmsText(QStringLiteral("A completed surgery keeps its status."), QStringLiteral("color: %1;").arg(AppColors::textGrey.name()),
                                  dialog, QStringLiteral("otStatusDone")));
    // Pairs of button text and the status that is sent. The second must match the spelling
    // columnOf() tests, or the card would vanish from the board after the update.
    const std::pair<const char*, const char*> entries[4] = {
        {"Scheduled", "Scheduled"}, {"In Progress", "InProgress"}, {"Completed", "Completed"}, {"Cancelled", "Cancelled"}};
    for (const auto& [label, status] : entries) {
        auto* button = new QPushButton(QString::fromLatin1(label), dialog);
        button->setObjectName(QStringLiteral("otStatus") + QString::fromLatin1(status));
        button->setFlat(true);
        button->setEnabled(!done);
        connect(button, &QPushButton::clicked, this, [this, dialog, surgery, value = QString::fromLatin1(status)] {
            // Closes the dialog before the update starts, so the wait shows on the board. The
            // dialog is deleted only later by the event loop, so the captured values can still be
            // used on the next line.
            dialog->accept();
            updateStatus(surgery, value);
        });
        column->addWidget(button);
    }
    dialog->open();
}

QCoro::Task<void> OTScheduleScreen::updateStatus(SurgeryDto surgery, QString status)
{
    // Repeats the rule of the dialog's disabled buttons for callers that come here directly. It
    // goes by the status in the copy passed in; "Completed" to "Completed" is let through.
    if (surgery.status == QLatin1String("Completed") && status != surgery.status) {
        AppNotification::show(this, QStringLiteral("A completed surgery keeps its status."), AppNotificationType::Warning,
                              {.title = QStringLiteral("Update Failed")});
        co_return;
    }
    const hms::StillShown<OTScheduleScreen> self(this);
    m_loading = true;
    m_error.reset();
    showBoard();
    const Result<SurgeryDto> moved = co_await m_service.updateSurgeryStatus(surgery.id, status);
    if (!self)
        co_return;
    if (moved.isFailure()) {
        AppNotification::show(this, hms::shownError(moved.failure().message), AppNotificationType::Error, {.title = QStringLiteral("Update Failed")});
    } else {
        // The surgery is looked up by id after the wait, because a load may have replaced the list
        // meanwhile. If it is no longer there, nothing is changed.
        for (SurgeryDto& s : m_surgeries)
            if (s.id == surgery.id) {
                // The service's reply replaces the whole entry, so the redraw below puts the card
                // in its new column, or drops it if it was cancelled.
                s = moved.data();
                break;
            }
    }
    m_loading = false;
    showBoard();
}

ScheduleSurgeryDialog* OTScheduleScreen::showScheduleDialog()
{
    // The dialog starts with the selected theatre filled in, which the user can still edit.
    auto* dialog = new ScheduleSurgeryDialog(m_service, m_theatre, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        AppNotification::show(this, QStringLiteral("Surgical procedure successfully scheduled."), AppNotificationType::Success,
                              {.title = QStringLiteral("Surgery Scheduled")});
        loadSurgeries();
    });
    dialog->open();
    // The pointer is good only until the dialog closes, since it then deletes itself.
    return dialog;
}

} // namespace kelvora
