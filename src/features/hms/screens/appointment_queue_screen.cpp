/*
 * Shows today's appointments as four counters over three columns of cards and moves patients
 * through consultation. The widgets are built once; after that, each change of the shared notifier
 * leads to showState(), which rewrites the counters and rebuilds the cards. Buttons do not move
 * cards themselves: they ask the notifier for a new status, and the changed state redraws the
 * board. Starting or resuming a consultation runs as a coroutine that finds the encounter, opens
 * the doctor's desk and reloads the list once the desk closes. Those coroutines can outlast the
 * screen, so they check a guard after waiting.
 */
#include "features/hms/screens/appointment_queue_screen.h"

#include "widgets/rebuild_later.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/hms/screens/book_appointment_dialog.h"
#include "features/hms/screens/hms_pages.h"
#include "features/hms/logic/today_queue.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "features/hms/widgets/today_refresh.h"
#include "widgets/floating_button.h"
#include "widgets/elided_label.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor kAmber = AppColors::amber600;
const QColor kTeal = AppColors::primary;
const QColor kGreen = AppColors::green600;

struct ColumnLook {
    const char* title;
    QColor colour;
};
// Indexed by the number columnOf() returns, so the order here must follow the stages.
const ColumnLook kColumns[3] = {{"Waiting", kAmber}, {"In Consultation", kTeal}, {"Completed", AppColors::textGrey}};

} // namespace

// An appointment whose status has no column adds to the total alone, so the total can exceed the
// other three together: five appointments, one of them without a stage, give a total of 5 and 4
// spread over the columns.
AppointmentQueueScreen::Counts AppointmentQueueScreen::count(const std::vector<HmsAppointmentDto>& appointments)
{
    Counts c;
    c.total = int(appointments.size());
    for (const HmsAppointmentDto& a : appointments) {
        switch (columnOf(a.status)) {
        case 0: ++c.waiting; break;
        case 1: ++c.inConsultation; break;
        case 2: ++c.completed; break;
        default: break;
        }
    }
    return c;
}

// The stage's enumerator value is used directly as the column index, so waiting, in consultation
// and completed must keep the values 0, 1 and 2. The stage "none" is mapped to -1 by name,
// whatever its own value is.
int AppointmentQueueScreen::columnOf(const QString& status)
{
    const hms::QueueStage stage = hms::queueStage(status);
    return stage == hms::QueueStage::none ? -1 : int(stage);
}

AppointmentQueueScreen::AppointmentQueueScreen(ProviderContainer& scope, QWidget* parent)
    : AppointmentQueueScreen(scope.read(hmsProvider), scope.read(hmsServiceProvider), defaultRefresh, parent)
{
}

// build() has to come first because showState() writes into the widgets it creates. The signal
// reports later changes alone, so the closing call draws what the notifier already holds.
AppointmentQueueScreen::AppointmentQueueScreen(HmsNotifier& hms, HmsService& service, std::chrono::milliseconds refresh,
                                               QWidget* parent)
    : QWidget(parent), m_hms(hms), m_service(service)
{
    setObjectName(QStringLiteral("appointmentQueueScreen"));
    build();
    m_refresh = new TodayRefresh(m_hms, refresh, this);
    connect(&m_hms, &StateNotifierBase::changed, this, &AppointmentQueueScreen::showState);
    showState();
}

// Makes the guards held by waiting coroutines test false, so that they return instead of using the
// destroyed screen.
AppointmentQueueScreen::~AppointmentQueueScreen() { endGuards(this); }

void AppointmentQueueScreen::build()
{
    auto* column = hmsTitledPage(this, QStringLiteral("Appointment Queue"));
    // The header's buttons move under the heading on a narrow screen rather than widening it.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    m_body = new LoadStateStack(QStringLiteral("queue"), this);
    column->addWidget(m_body, 1);

    auto* boardPage = new QWidget(m_body);
    auto* boardColumn = new QVBoxLayout(boardPage);
    boardColumn->setContentsMargins(20, 16, 20, 16);
    boardColumn->setSpacing(14);
    m_counters = new QGridLayout;
    m_counters->setSpacing(12);
    // The order must match the values array in showState(), which fills these labels by index.
    const std::pair<const char*, QColor> counters[4] = {
        {"Total Appointments", AppColors::text}, {"Waiting", kAmber}, {"In Consultation", kTeal}, {"Completed", kGreen}};
    for (int i = 0; i < 4; ++i) {
        auto* cardWidget = new QFrame(boardPage);
        cardWidget->setObjectName(QStringLiteral("queueCounter%1").arg(i));
        // The selector names the card's own object, so the border and background do not spread to
        // the labels inside it.
        cardWidget->setStyleSheet(QStringLiteral("#queueCounter%1 { background: white; border: 1px solid %2; border-radius: 12px; }")
                                      .arg(i).arg(AppColors::border.name()));
        auto* inner = new QVBoxLayout(cardWidget);
        auto* caption = new QLabel(QString::fromLatin1(counters[i].first), cardWidget);
        caption->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::textGrey.name()));
        m_counterValues[i] = new QLabel(QStringLiteral("0"), cardWidget);
        m_counterValues[i]->setObjectName(QStringLiteral("queueCount%1").arg(i));
        m_counterValues[i]->setStyleSheet(QStringLiteral("color: %1; font-size: 28px; font-weight: 700;").arg(counters[i].second.name()));
        inner->addWidget(caption);
        inner->addWidget(m_counterValues[i]);
        // The cards are kept here and not yet put in the grid: layOutBoard() places them, as their
        // cells depend on the width.
        m_counterCards[i] = cardWidget;
    }
    boardColumn->addLayout(m_counters);

    m_boardScroll = new QScrollArea(boardPage);
    m_boardScroll->setFrameShape(QFrame::NoFrame);
    m_boardScroll->setWidgetResizable(true);
    // Vertical scrolling belongs to the single columns, so that their headers stay in view; this
    // outer area moves sideways only.
    m_boardScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_board = new QWidget;
    auto* columns = new QHBoxLayout(m_board);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);
    for (int c = 0; c < 3; ++c) {
        auto* frame = new QFrame(m_board);
        frame->setObjectName(QStringLiteral("queueColumn%1").arg(c));
        frame->setStyleSheet(QStringLiteral("#queueColumn%1 { background: %2; border-radius: 12px; }").arg(c).arg(AppColors::greyBar.name()));
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 8);
        auto* header = new QLabel(QString::fromLatin1(kColumns[c].title), frame);
        header->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: 700; padding: 10px 14px;"
                                             " border-top-left-radius: 12px; border-top-right-radius: 12px;")
                                  .arg(kColumns[c].colour.name()));
        inner->addWidget(header);
        auto* scroll = new QScrollArea(frame);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        // Without this the scroll area's own background would cover the grey of the column frame.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* list = new QWidget;
        m_columnLists[c] = new QVBoxLayout(list);
        m_columnLists[c]->setContentsMargins(10, 6, 10, 6);
        m_columnLists[c]->setSpacing(10);
        // The stretch at the end pushes the cards to the top. showState() counts on it being the
        // last item.
        m_columnLists[c]->addStretch(1);
        scroll->setWidget(list);
        inner->addWidget(scroll, 1);
        columns->addWidget(frame, 1);
    }
    m_boardScroll->setWidget(m_board);
    boardColumn->addWidget(m_boardScroll, 1);
    m_body->setContent(boardPage);

    m_walkIn = new FloatingButton(QStringLiteral("add"), QStringLiteral("Book Walk-in"), this);
    m_walkIn->setObjectName(QStringLiteral("queueWalkIn"));
    m_walkIn->setFixedWidth(180);
    m_walkIn->setMargins(24, 24);
    // The rightmost column runs under the button: its last card can be scrolled out from under it.
    m_columnLists[2]->setContentsMargins(10, 6, 10, m_walkIn->clearance());
    connect(m_walkIn, &QPushButton::clicked, this, [this] {
        // The holder puts the booking first in today's list: nothing to load afterwards.
        auto* dialog = new BookAppointmentDialog(m_hms, m_service, this);
        // The dialog's parent is the screen, so without this closed dialogs would pile up until
        // the screen itself goes. open() returns at once and does not block the board.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    // Comes last because it needs the counter cards and the board to exist.
    layOutBoard();
}

void AppointmentQueueScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutBoard();
}

void AppointmentQueueScreen::layOutBoard()
{
    // At exactly wideBoard the counters still stand two by two, while the board has already given
    // up its minimum width.
    m_wide = width() > wideBoard;
    for (int i = 0; i < 4; ++i)
        m_counters->removeWidget(m_counterCards[i]);
    // Wide puts the four cards in row 0. Narrow makes two rows: card 2 goes to row 2 / 2 = 1,
    // column 2 % 2 = 0, and card 3 to row 1, column 1.
    for (int i = 0; i < 4; ++i)
        m_counters->addWidget(m_counterCards[i], m_wide ? 0 : i / 2, m_wide ? i : i % 2);
    // Narrow: the columns keep their width and the board scrolls sideways.
    m_board->setMinimumWidth(width() >= wideBoard ? 0 : 850);
}

// Loading and error pages appear only while there are no appointments to show. With a list at
// hand, a refresh or a failed change leaves the board in place, so the periodic refresh does not
// make it flicker.
void AppointmentQueueScreen::showState()
{
    const HmsState& s = m_hms.state();
    const auto& today = s.todayAppointments;
    if (s.isLoading && today.empty()) {
        m_body->showLoading();
        return;
    }
    if (s.error && today.empty()) {
        m_body->showError(QStringLiteral("Error: ") + *s.error);
        return;
    }
    m_body->showContent();
    const Counts c = count(today);
    const int values[4] = {c.total, c.waiting, c.inConsultation, c.completed};
    for (int i = 0; i < 4; ++i)
        m_counterValues[i]->setText(QString::number(values[i]));
    // The old cards go later: a card's own button may have asked for this (a change refused at once).
    for (QVBoxLayout* list : m_columnLists) {
        // The stretch is put back after clearing, since the insertion below needs a last item to
        // stand in front of.
        clearLater(list);
        list->addStretch(1);
    }
    // Inserting at count() - 1 lands just before the stretch and keeps the order of the list: with
    // two cards and the stretch the count is 3, so the next card goes to index 2. Appointments
    // without a column get no card.
    for (const HmsAppointmentDto& a : today)
        if (const int column = columnOf(a.status); column >= 0)
            m_columnLists[column]->insertWidget(m_columnLists[column]->count() - 1, card(a, column));
}

// The frame is made without a parent; inserting it into a column's layout gives it one. The column
// decides the look and the buttons: 0 offers the start, 1 resume and complete, both with cancel,
// and 2 has none.
QWidget* AppointmentQueueScreen::card(const HmsAppointmentDto& a, int column)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("queueCard_") + a.id);
    const bool consulting = column == 1;
    // The three texts go in through one arg() call, which substitutes them together, so a percent
    // sign in the id is not taken for a placeholder.
    frame->setStyleSheet(QStringLiteral("#queueCard_%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                             .arg(a.id, consulting ? AppColors::queueConsultingCard.name() : QStringLiteral("white"),
                                  consulting ? kTeal.name() : AppColors::border.name()));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(12, 10, 12, 10);
    inner->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* token = new QLabel(QStringLiteral("Token #%1").arg(a.tokenNumber), frame);
    token->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px; color: %1;").arg(AppColors::text.name()));
    auto* time = new QLabel(hms::timeOfDay(a.scheduledTime), frame);
    time->setObjectName(QStringLiteral("queueCardTime"));
    time->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textGrey.name()));
    top->addWidget(token);
    top->addStretch(1);
    top->addWidget(time);
    inner->addLayout(top);
    auto* rule = new QFrame(frame);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::border.name()));
    inner->addWidget(rule);
    // Names from data wrap anywhere and are cut after two lines: one long word never widens the card
    // (and with it the column's every card) past the column.
    const auto line = [&](const QString& text) {
        ElidedLabel* label = nameLabel(text, frame, 2);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
        inner->addWidget(label);
    };
    line(QStringLiteral("Patient: ") + (a.patient ? a.patient->fullName : QStringLiteral("Unknown")));
    line(QStringLiteral("Doctor: ") + (a.doctor ? a.doctor->fullName : QStringLiteral("Unknown")));
    if (a.reasonForVisit)
        line(QStringLiteral("Reason: ") + *a.reasonForVisit);

    if (column == 2) {
        // The effect fades the frame with everything in it, and the frame takes ownership of it.
        // Returning here is what leaves a completed card without buttons.
        auto* faded = new QGraphicsOpacityEffect(frame);
        faded->setOpacity(0.5);
        frame->setGraphicsEffect(faded);
        return frame;
    }
    // The main actions on one line, "Cancel" under them, so a card fits a narrow column.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    if (column == 0) {
        QPushButton* start = hmsPrimaryButton(QStringLiteral("Call Next & Start"), QStringLiteral("queueStart_") + a.id, frame);
        // The appointment is captured by value: the parameter refers to an entry of the notifier's
        // list, which may have been replaced by the time of the click.
        connect(start, &QPushButton::clicked, this, [this, a] { startConsultation(a); });
        buttons->addWidget(start);
    } else {
        QPushButton* resume = hmsSecondaryButton(QStringLiteral("Resume Consult"), QStringLiteral("queueResume_") + a.id, frame);
        QPushButton* complete = hmsPrimaryButton(QStringLiteral("Complete"), QStringLiteral("queueComplete_") + a.id, frame, kGreen);
        connect(resume, &QPushButton::clicked, this, [this, a] { resumeConsultation(a); });
        connect(complete, &QPushButton::clicked, this, [this, id = a.id] { setStatus(id, AppointmentStatus::completed); });
        // setStyleSheet() replaces the whole sheet, so the padding is appended to the helper's own
        // style to keep its colours.
        for (QPushButton* b : {resume, complete})
            b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { padding: 8px 10px; }"));
        buttons->addWidget(resume);
        buttons->addWidget(complete);
    }
    inner->addLayout(buttons);
    QPushButton* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("queueCancel_") + a.id, frame);
    cancel->setStyleSheet(cancel->styleSheet() + QStringLiteral("QPushButton { color: %1; }").arg(AppColors::error.name()));
    connect(cancel, &QPushButton::clicked, this, [this, id = a.id] { setStatus(id, AppointmentStatus::cancelled); });
    inner->addWidget(cancel, 0, Qt::AlignRight);
    return frame;
}

// The notifier's coroutine takes both texts by value, so it stays valid after the card whose
// button passed them has been deleted.
void AppointmentQueueScreen::setStatus(const QString& id, const QString& status)
{
    // Not awaited and silent: the card moves when the reply lands; a failure stays in the holder's error.
    m_hms.updateAppointmentStatus(id, status);
}

// Takes the appointment by value because the coroutine outlives the click: the status change
// rebuilds the cards, and the button's handler goes with its captured copy.
QCoro::Task<void> AppointmentQueueScreen::startConsultation(HmsAppointmentDto appointment)
{
    hms::WaitSpinner progress(QStringLiteral("Starting consultation"), this);
    const Guarded<AppointmentQueueScreen> self(this);
    QCoro::Task<Result<QString>> opening = hms::openEncounter(m_service, appointment.id);
    const Result<QString> encounter = co_await std::move(opening);
    // Closed before the guard is tested, so the spinner ends on all three paths: screen gone,
    // failure and success.
    progress.close();
    if (!self)
        co_return;
    if (encounter.isFailure()) {
        AppNotification::show(this, hms::shownError(encounter.failure().message), AppNotificationType::Error,
                              {.title = QStringLiteral("Consultation Error")});
        co_return;
    }
    // The status changes only once an encounter is open, so a failed opening leaves the patient in
    // the waiting column. The desk then opens without waiting for the status reply.
    setStatus(appointment.id, AppointmentStatus::inConsultation);
    co_await openDesk(encounter.data());
}

QCoro::Task<void> AppointmentQueueScreen::openDesk(QString encounterId)
{
    // Once the desk has gone the board is asked for again: an encounter ended there has completed its
    // appointment, whose card must not offer to resume it any longer.
    const Guarded<AppointmentQueueScreen> self(this);
    PageWindow* page = openDoctorDesk(m_service, encounterId, this);
    co_await PageWindow::waitClosed(page);
    // The screen may have been closed while the desk was open, hence the check. The reload is not
    // awaited; its result arrives through the changed signal.
    if (self)
        m_hms.loadTodayAppointments();
}

// Looks the encounter up by patient and appointment and opens the desk on it. No status is sent,
// since the card offering this already stands in the consultation column.
QCoro::Task<void> AppointmentQueueScreen::resumeConsultation(HmsAppointmentDto appointment)
{
    hms::WaitSpinner progress(QStringLiteral("Finding the consultation"), this);
    const Guarded<AppointmentQueueScreen> self(this);
    QCoro::Task<Result<std::optional<QString>>> finding = hms::encounterOfAppointment(m_service, appointment.patientId, appointment.id);
    const Result<std::optional<QString>> found = co_await std::move(finding);
    progress.close();
    if (!self)
        co_return;
    // A failure means the lookup itself did not work and shows as an error. A lookup that worked
    // but found nothing has an empty optional and ends in the warning at the bottom.
    if (found.isFailure()) {
        AppNotification::show(this, hms::shownError(found.failure().message), AppNotificationType::Error,
                              {.title = QStringLiteral("Error")});
        co_return;
    }
    if (const std::optional<QString>& id = found.data()) {
        co_await openDesk(*id);
        co_return;
    }
    AppNotification::show(this, QStringLiteral("Active encounter not found for this appointment."), AppNotificationType::Warning,
                          {.title = QStringLiteral("Not Found")});
}

} // namespace kelvora
