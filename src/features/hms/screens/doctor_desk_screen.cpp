/*
 * Builds the desk, loads one encounter into it and holds the rules for when it may save, end or be
 * left. The constructor builds the widgets first and then starts two separate loads, one for the
 * encounter with its prescriptions and one for the lab tests. A finished load fills the tabs and
 * keeps a copy of what they hold; later comparisons with that copy tell which tabs have unsaved
 * changes. The loading, saving and closed flags decide which actions may start, and the buttons
 * are set again from them after each change. Requests run as coroutines, so the desk checks that
 * it is still shown before it touches itself after a wait.
 */
#include "features/hms/screens/doctor_desk_screen.h"

#include "core/date_text.h"
#include "widgets/rebuild_later.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/theme/app_theme.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/key_catcher.h"
#include "widgets/load_state_stack.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor kGreen = AppColors::green600;

void toast(QWidget* on, AppNotificationType type, const QString& title, const QString& message)
{
    AppNotification::show(on, message, type, {.title = title});
}

} // namespace

DoctorDeskScreen::DoctorDeskScreen(HmsService& service, QString encounterId, QWidget* parent)
    : QWidget(parent), m_service(service), m_encounterId(std::move(encounterId))
{
    setObjectName(QStringLiteral("doctorDeskScreen"));
    setProperty("encounterId", m_encounterId);
    build();
    // Ctrl+S is claimed even when it starts nothing. The page check adds to the flags: with the
    // error view up there are no loaded fields to save, although loading has ended.
    catchKeys(this, [this](const QKeyEvent& key, QWidget*, bool act) {
        if (!isChord(key, Qt::ControlModifier, Qt::Key_S))
            return false;
        // While loading or saving the shortcut starts nothing, as the buttons are disabled then.
        if (act && !m_loading && !m_saving && !m_closed && m_body->page() == LoadStateStack::Page::Content)
            saveEncounter();
        return true;
    });
    // Both loads need the widgets that build() makes. Neither waits for the other, so the
    // encounter can appear before or after the lab tests.
    loadEncounter();
    loadLabTests();
}

DoctorDeskScreen::~DoctorDeskScreen() { endGuards(this); }

void DoctorDeskScreen::build()
{
    setAutoFillBackground(true);
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout* bar = nullptr;
    QFrame* title = hmsTitleBar(QStringLiteral("Doctor Desk - EMR"), this, &bar);
    auto* back = new QPushButton(shellIcon(QStringLiteral("back"), AppColors::text, 18), QString(), title);
    back->setObjectName(QStringLiteral("deskBack"));
    back->setToolTip(QStringLiteral("Back"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    // Back leaves at once: nothing is saved or closed; the encounter can be resumed from the hub.
    connect(back, &QPushButton::clicked, this, [this] {
        // Set before close(), because mayLeave() lets a leaving desk go without asking about
        // unsaved changes.
        m_leaving = true;
        close();
    });
    bar->insertWidget(0, back);
    m_saveDraft = new SendButton(QStringLiteral("Save Draft"), QStringLiteral("deskSaveDraft"), title);
    m_saveDraft->setIcon(shellIcon(QStringLiteral("save"), AppColors::primary, 16));
    m_saveDraft->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 8px;"
                                              " padding: 7px 14px; font-weight: 600; }")
                                   .arg(AppColors::primary.name())
                               + AppTheme::disabledUnfilledButtonRules());
    connect(m_saveDraft, &QPushButton::clicked, this, [this] { saveEncounter(); });
    m_end = hmsPrimaryButton(QStringLiteral("End Encounter"), QStringLiteral("deskEnd"), title, kGreen);
    m_end->setIcon(shellIcon(QStringLiteral("checkCircle"), Qt::white, 16));
    connect(m_end, &QPushButton::clicked, this, [this] { endEncounter(); });
    bar->addWidget(m_saveDraft);
    bar->addWidget(m_end);
    column->addWidget(title);

    m_body = new LoadStateStack(QStringLiteral("desk"), this);
    // Retry repeats only the encounter load; the lab tests are not requested again here.
    m_body->setRetry([this] { loadEncounter(); });
    column->addWidget(m_body, 1);

    auto* content = new QWidget(m_body);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(buildHistoryPanel(content), 1);
    QFrame* panel = hmsCard(content, QStringLiteral("deskEncounterPanel"));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(8, 8, 8, 8);
    m_closedNotice = hmsText(QStringLiteral("This encounter is closed: its record can be read but not changed."),
                             QStringLiteral("color: %1; font-weight: 600; padding: 6px 4px;").arg(AppColors::warning.name()), panel,
                             QStringLiteral("deskClosedNotice"));
    m_closedNotice->hide();
    panelColumn->addWidget(m_closedNotice);
    m_tabs = new QTabWidget(panel);
    m_tabs->setObjectName(QStringLiteral("deskTabs"));
    m_tabs->setFocusPolicy(Qt::StrongFocus);
    // The tabs must be added in the order of the Tab enum, since saveEncounter() compares the
    // current index with it: Vitals is 0, Clinical Notes 1, E-Prescriptions 2 and Lab Orders 3.
    m_tabs->addTab(buildVitalsTab(), QStringLiteral("Vitals"));
    m_tabs->addTab(buildNotesTab(), QStringLiteral("Clinical Notes"));
    m_tabs->addTab(buildPrescriptionTab(), QStringLiteral("E-Prescriptions"));
    m_tabs->addTab(buildLabTab(), QStringLiteral("Lab Orders"));
    panelColumn->addWidget(m_tabs);
    row->addWidget(panel, 3);
    m_body->setContent(content);
    m_body->showLoading();
    // Must come last: it uses the notice, the tabs and the buttons inside them without null
    // checks. As loading starts out true, Save Draft and End Encounter begin disabled.
    refreshButtons();
}

QWidget* DoctorDeskScreen::buildHistoryPanel(QWidget* parent)
{
    QFrame* panel = hmsCard(parent, QStringLiteral("deskHistory"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    auto* heading = new QLabel(QStringLiteral("Patient History"), panel);
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: %1;").arg(AppColors::text.name()));
    column->addWidget(heading);
    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearScrollBackground(scroll);
    auto* list = new QWidget(scroll);
    m_historyList = new QVBoxLayout(list);
    m_historyList->setContentsMargins(0, 4, 0, 4);
    m_historyList->setSpacing(8);
    // The stretch takes the spare height below the notes, so that they stay at the top of the
    // panel.
    m_historyList->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return panel;
}

void DoctorDeskScreen::showHistory()
{
    clearLater(m_historyList); // a note's own button may have asked for this
    m_historyList->addStretch(1);
    // Inserts just before the trailing stretch, which keeps the notes in list order. With only the
    // stretch in the layout the count is 1 and the first note goes to index 0; the count is then 2
    // and the next note goes to index 1. The layout also gives the widget its parent, which is why
    // the boxes are created without one.
    const auto add = [this](QWidget* w) { m_historyList->insertWidget(m_historyList->count() - 1, w); };
    if (!m_encounter || m_encounter->notes.empty()) {
        auto* none = new QLabel(QStringLiteral("No patient history found."));
        none->setObjectName(QStringLiteral("deskHistoryEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1; padding: 24px 0;").arg(AppColors::textGrey.name()));
        add(none);
        return;
    }
    int n = 0;
    for (const ClinicalNoteDto& note : m_encounter->notes) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("deskNote%1").arg(n++));
        // The rule selects by object name so that the border is not drawn around the labels inside
        // the box as well. The name therefore has to be unique and set before this line reads it.
        box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 8px; background: white; }")
                               .arg(box->objectName(), AppColors::border.name()));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(10, 8, 10, 8);
        inner->setSpacing(4);
        auto* top = new QHBoxLayout;
        auto* date = new QLabel(localText(note.createdAt, QStringLiteral("yyyy-MM-dd")), box);
        date->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::textGrey.name()));
        auto* doctor = new QLabel(note.doctor ? note.doctor->fullName : QStringLiteral("Doctor"), box);
        doctor->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::primaryDark.name()));
        top->addWidget(date);
        top->addStretch(1);
        top->addWidget(doctor);
        inner->addLayout(top);
        const auto line = [&](const QString& text, bool bold) {
            auto* label = new QLabel(text, box);
            // Notes are free text: without this, a label could take something that looks like
            // markup as rich text and not show it as typed.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setStyleSheet(bold ? QStringLiteral("font-weight: 700;") : QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
            inner->addWidget(label);
        };
        line(note.assessment.isEmpty() ? QStringLiteral("No Assessment") : note.assessment, true);
        line(note.plan.isEmpty() ? QStringLiteral("No Plan") : note.plan, false);
        add(box);
    }
}

// Makes two requests in turn, the encounter and then its prescriptions, and changes the record
// held by the desk only when both have succeeded. After a failure the earlier encounter, lines and
// saved copies are still in place.
QCoro::Task<void> DoctorDeskScreen::loadEncounter()
{
    // A repeated load leaves the error view up until it ends.
    const hms::StillShown<DoctorDeskScreen> self(this);
    const Result<json> history = co_await m_service.getEncounterHistory(m_encounterId);
    // The desk may have gone during the wait, so this check has to come before any member is used;
    // the same holds after the second request.
    if (!self)
        co_return;
    // Holds the first problem found. Once it has text, the prescriptions are not requested and the
    // error view is shown.
    QString failure;
    std::optional<HmsEncounterDto> encounter;
    if (history.isFailure()) {
        failure = history.failure().message;
    } else {
        const json* e = jsonField(history.data(), "encounter");
        if (!e || !e->is_object()) {
            failure = QStringLiteral("type error: the reply has no encounter");
        } else {
            // Parsing can throw on a reply of the wrong shape; catching it here turns that into
            // the error view and its retry.
            try {
                encounter = HmsEncounterDto::fromJson(*e);
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            }
        }
    }
    Result<RawList> prescriptions = Success{RawList{}};
    if (failure.isEmpty()) {
        prescriptions = co_await m_service.getEncounterPrescriptions(m_encounterId);
        if (!self)
            co_return;
        if (prescriptions.isFailure())
            failure = prescriptions.failure().message;
    }
    m_loading = false;
    if (!failure.isEmpty()) {
        m_error = failure;
        m_body->showError(QStringLiteral("Error loading encounter: ") + failure);
        refreshButtons();
        co_return;
    }
    if (!prescriptions.data().empty()) {
        // Only the first prescription in the reply is edited on this desk. Items that are not
        // objects are left out, and an empty reply leaves the lines and the id as they were.
        const json& first = prescriptions.data().front();
        m_prescriptionId = readOptString(first, "id");
        m_lines.clear();
        if (const json* items = jsonField(first, "items"); items && items->is_array())
            for (const json& item : *items)
                if (item.is_object())
                    m_lines.push_back(item);
        m_savedLines = m_lines;
    }
    m_encounter = std::move(encounter);
    // Letter case is ignored, so "CLOSED" counts as closed too; an encounter without a status is
    // treated as open.
    m_closed = m_encounter->status && m_encounter->status->compare(QLatin1String("Closed"), Qt::CaseInsensitive) == 0;
    m_error.reset();
    // The fields start from the last vitals and the last note in their lists, or blank when there
    // are none, while the history panel shows every note.
    fillVitals(m_encounter->vitals.empty() ? hms::VitalsTexts{} : hms::vitalsTexts(m_encounter->vitals.back()));
    fillNotes(m_encounter->notes.empty() ? hms::NoteTexts{} : hms::noteTexts(m_encounter->notes.back()));
    // The saved copies are read back from the fields, not taken from the loaded texts, so a field
    // that alters its text does not count as an edit. This must follow both fills.
    m_savedVitals = typedVitals();
    m_savedNotes = typedNotes();
    showHistory();
    showLines();
    m_body->showContent();
    m_tabs->setFocus();
    refreshButtons();
}

QCoro::Task<void> DoctorDeskScreen::saveEncounter()
{
    if (m_loading || m_saving || m_closed)
        co_return;
    switch (m_tabs->currentIndex()) {
    case vitalsTab: co_await saveVitals(); break;
    case notesTab: co_await saveNotes(); break;
    default: co_await savePrescription(); break; // a lab order is sent only by its own button
    }
}

QStringList DoctorDeskScreen::unsavedTabs() const
{
    QStringList tabs;
    // Without a good load there is nothing to compare with, and a closed encounter cannot be
    // edited, so leaving then raises no question.
    if (m_loading || m_error || m_closed)
        return tabs;
    if (typedVitals() != m_savedVitals)
        tabs << QStringLiteral("Vitals");
    if (typedNotes() != m_savedNotes)
        tabs << QStringLiteral("Clinical Notes");
    if (m_lines != m_savedLines)
        tabs << QStringLiteral("E-Prescriptions");
    // Ticked tests have no saved copy to compare with: any selection counts as unsaved.
    if (!m_selection.empty())
        tabs << QStringLiteral("Lab Orders");
    return tabs;
}

// Returns true at once when nothing would be lost. For example, with Vitals and Lab Orders changed
// and the action "Leave", the text reads "Vitals, Lab Orders have changes that are not saved.
// Leave without saving them?"; a single tab takes "has".
QCoro::Task<bool> DoctorDeskScreen::confirmLosing(QString action)
{
    const QStringList tabs = unsavedTabs();
    if (tabs.isEmpty())
        co_return true;
    ConfirmText text;
    text.title = QStringLiteral("Unsaved Changes");
    text.message = QStringLiteral("%1 %2 changes that are not saved. %3 without saving them?")
                       .arg(tabs.join(QStringLiteral(", ")), tabs.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"), action);
    text.confirmLabel = action;
    text.objectName = QStringLiteral("deskUnsaved");
    co_return co_await ConfirmDialog::ask(text, this);
}

QCoro::Task<void> DoctorDeskScreen::endEncounter()
{
    if (m_loading || m_saving || m_closed)
        co_return;
    const hms::StillShown<DoctorDeskScreen> self(this);
    // Raised before the request is sent, so that a second click finds the guard above closed. A
    // failure lowers it again to allow another try.
    setSaving(true);
    const Result<void> closed = co_await m_service.closeEncounter(m_encounterId);
    if (!self)
        co_return;
    if (closed.isFailure()) {
        toast(this, AppNotificationType::Error, QStringLiteral("Error Closing Encounter"), closed.failure().message);
        setSaving(false);
        co_return;
    }
    // The toast stands over the window the desk returns to.
    QWidget* host = window()->parentWidget() ? window()->parentWidget() : window();
    // The saving flag stays up on this path, so no other request starts while the desk is closing.
    m_leaving = true;
    close();
    toast(host, AppNotificationType::Success, QStringLiteral("Encounter Closed"),
          QStringLiteral("Patient consultation encounter closed successfully."));
}

QCoro::Task<void> DoctorDeskScreen::askToLeave()
{
    const hms::StillShown<DoctorDeskScreen> self(this);
    const bool agreed = co_await confirmLosing(QStringLiteral("Leave"));
    // The desk can go while the question is open, so agreement alone is not enough to touch it.
    if (!agreed || !self)
        co_return;
    m_leaving = true;
    close();
}

bool DoctorDeskScreen::mayLeave()
{
    if (m_leaving || unsavedTabs().isEmpty())
        return true;
    // The question is only started here, not waited for, so the caller is refused now. If the user
    // agrees, askToLeave() sets the leaving flag and closes the desk, and a further call then
    // returns true at once.
    askToLeave();
    return false;
}

void DoctorDeskScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_saveDraft->setBusy(saving);
    refreshButtons();
}

// Derives every state from the flags, the prescription id and the selection, so it has to be
// called after any of them changes.
void DoctorDeskScreen::refreshButtons()
{
    const bool idle = !m_loading && !m_saving && !m_closed;
    m_saveDraft->setEnabled(idle);
    m_end->setEnabled(idle);
    // A closed encounter's tabs are shown, not edited: their fields and buttons are off together.
    m_closedNotice->setVisible(m_closed);
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setEnabled(!m_closed);
    // These ignore the closed flag because Qt keeps a child disabled while its parent is, so a
    // disabled tab page holds its buttons off whatever is set here.
    m_saveVitals->setEnabled(!m_saving);
    m_saveNotes->setEnabled(!m_saving);
    m_savePrescription->setEnabled(!m_saving);
    // There is nothing to finalize until a prescription id is known, from the load or a later
    // save.
    m_finalize->setVisible(m_prescriptionId.has_value());
    m_finalize->setEnabled(!m_saving);
    // An order needs at least one ticked test.
    m_submitLab->setEnabled(!m_saving && !m_selection.empty());
}

} // namespace kelvora
