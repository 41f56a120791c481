/*
 * Shows a doctor today's appointments by stage and opens the consultation desk or a patient's
 * profile from them. The notifier's state drives the page: on each change showState sorts the
 * appointments into m_groups and refills the figures, the banner and two of the tabs. The third
 * tab is independent; it searches patients through the service and keeps the replies in m_results.
 * Table rows stand in the same order as these lists, because the button handlers find their entry
 * by row number. Starting or resuming a consultation ends in openDesk, which reloads today's
 * appointments after the desk is closed.
 */
#include "features/hms/screens/doctor_desk_hub_screen.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/screens/hms_pages.h"
#include "features/hms/screens/patient_profile_screen.h"
#include "features/hms/logic/today_queue.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "features/hms/widgets/today_refresh.h"
#include "core/widgets/plain_text_labels.h"
#include "widgets/flow_layout.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace kelvora {

namespace {

const QColor kTeal = AppColors::primary;
const QColor kAmber = AppColors::amber600;
const QColor kGreen = AppColors::green600;
const QString kBullet = QStringLiteral(" \u2022 ");

QString nameOf(const HmsAppointmentDto& a) { return a.patient ? a.patient->fullName : QStringLiteral("Unknown Patient"); }
// Two gaps lead to the same "N/A": an appointment without a patient, and a patient whose number is
// empty.
QString orNa(const QString& text) { return text.isEmpty() ? QStringLiteral("N/A") : text; }
QString mrnOf(const HmsAppointmentDto& a) { return a.patient ? orNa(a.patient->mrn) : QStringLiteral("N/A"); }

// Sets up the look shared by the three lists. The header is hidden but still governs the widths:
// column 0 fits its contents, column 1 takes the remaining space, and column 2 keeps 150 pixels
// for the button.
TextTableView* listTable(TextTableModel* model, const QString& name, QWidget* parent)
{
    auto* view = new TextTableView(parent);
    view->setObjectName(name);
    // The model has to be set first. The calls for columns 1 and 2 address sections that exist
    // only once the model has supplied its columns.
    view->setModel(model);
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Room for two lines, as the middle cell carries a name with a detail line.
    view->verticalHeader()->setDefaultSectionSize(52);
    view->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    view->setColumnWidth(2, 150);
    return view;
}

QLabel* emptyText(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = hmsText(text, QStringLiteral("color: %1; padding: 32px;").arg(AppColors::textGrey.name()), parent, name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Sorts copies of the appointments into the three stages and keeps their order within each, so
// front() is the earliest in the given list, not necessarily by token or time. An appointment
// whose status belongs to no stage is left out and is not counted anywhere on the page.
DoctorDeskHubScreen::Groups DoctorDeskHubScreen::group(const std::vector<HmsAppointmentDto>& appointments)
{
    Groups g;
    for (const HmsAppointmentDto& a : appointments) {
        switch (hms::queueStage(a.status)) {
        case hms::QueueStage::waiting: g.waiting.push_back(a); break;
        case hms::QueueStage::consulting: g.consulting.push_back(a); break;
        case hms::QueueStage::completed: g.completed.push_back(a); break;
        case hms::QueueStage::none: break;
        }
    }
    return g;
}

// Takes the notifier and the service out of the container and uses the default interval. The other
// constructor receives all three directly.
DoctorDeskHubScreen::DoctorDeskHubScreen(ProviderContainer& scope, QWidget* parent)
    : DoctorDeskHubScreen(scope.read(hmsProvider), scope.read(hmsServiceProvider), defaultRefresh, parent)
{
}

// The widgets must exist before the first showState, so build() comes first. The call at the end
// draws what the notifier already holds, since changed reports only later changes.
DoctorDeskHubScreen::DoctorDeskHubScreen(HmsNotifier& hms, HmsService& service, std::chrono::milliseconds refresh, QWidget* parent)
    : QWidget(parent), m_hms(hms), m_service(service)
{
    setObjectName(QStringLiteral("doctorDeskHubScreen"));
    build();
    m_refresh = new TodayRefresh(m_hms, refresh, this);
    connect(&m_hms, &StateNotifierBase::changed, this, &DoctorDeskHubScreen::showState);
    showState();
}

// Belongs to the handles that the coroutines below take before they wait and test when they
// continue.
DoctorDeskHubScreen::~DoctorDeskHubScreen() { endGuards(this); }

// Creates the widgets once, without patient data. The labels of the first two tabs and the body of
// the banner stay empty until showState fills them.
void DoctorDeskHubScreen::build()
{
    QHBoxLayout* bar = nullptr;
    auto* column = hmsTitledPage(this, QStringLiteral("Doctor Consultation Desk"), &bar);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("hubRefresh"));
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::primary, 20));
    refresh->setToolTip(QStringLiteral("Refresh Queue"));
    refresh->setAutoRaise(true);
    // The reply is not awaited here; the new appointments reach the page through the notifier's
    // changed signal.
    connect(refresh, &QToolButton::clicked, this, [this] { m_hms.loadTodayAppointments(); });
    bar->addWidget(refresh);

    m_body = new LoadStateStack(QStringLiteral("hub"), this);
    column->addWidget(m_body, 1);
    auto* content = new QWidget(m_body);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(20, 16, 20, 16);
    inner->setSpacing(14);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // The order is fixed by showState, which writes the consulting count to card 0, the waiting
    // count to card 1 and the completed count to card 2.
    const std::tuple<const char*, QColor, const char*, const char*> looks[3] = {
        {"In Consultation", kTeal, "medical", "hubInConsultation"},
        {"Waiting in Hall", kAmber, "queue", "hubWaiting"},
        {"Seen Today", kGreen, "checkCircle", "hubSeen"}};
    for (int i = 0; i < 3; ++i) {
        const auto& [caption, colour, icon, name] = looks[i];
        m_cards[i] = new KpiCard(QString::fromLatin1(caption), colour, QString::fromLatin1(icon), QString::fromLatin1(name), content);
        // These cards just show numbers here and no click is connected, so they take no focus and
        // keep the plain arrow.
        m_cards[i]->setFocusPolicy(Qt::NoFocus);
        m_cards[i]->setCursor(Qt::ArrowCursor);
        cards->addWidget(m_cards[i], 1);
    }
    inner->addLayout(cards);
    m_banner = new QFrame(content);
    m_banner->setObjectName(QStringLiteral("hubBanner"));
    // An empty layout without margins. showBanner puts a new body into it each time, and the
    // coloured frame then fits tightly around that body.
    new QVBoxLayout(m_banner);
    m_banner->layout()->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_banner);

    QFrame* tabsCard = hmsCard(content, QStringLiteral("hubTabsCard"));
    auto* tabsColumn = new QVBoxLayout(tabsCard);
    tabsColumn->setContentsMargins(8, 8, 8, 8);
    m_tabs = new QTabWidget(tabsCard);
    m_tabs->setObjectName(QStringLiteral("hubTabs"));

    // Created without a parent; addTab below hands the page over to the tab widget.
    auto* waiting = new QWidget;
    auto* waitingColumn = new QVBoxLayout(waiting);
    m_waitingModel = new TextTableModel({QStringLiteral("Token"), QStringLiteral("Patient"), QString()}, this);
    m_waitingTable = listTable(m_waitingModel, QStringLiteral("hubWaitingList"), waiting);
    m_waitingEmpty = emptyText(QStringLiteral("No patients currently waiting in the OPD queue."), QStringLiteral("hubWaitingEmpty"), waiting);
    waitingColumn->addWidget(m_waitingEmpty);
    waitingColumn->addWidget(m_waitingTable, 1);
    // The row is looked up in m_groups at the time of the click, and checked because the list may
    // have changed since it was drawn. startEncounter receives a copy, as the next state replaces
    // m_groups while it waits.
    connect(m_waitingTable, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) {
        if (index.row() >= 0 && index.row() < int(m_groups.waiting.size()))
            startEncounter(m_groups.waiting[size_t(index.row())]);
    });

    auto* completed = new QWidget;
    auto* completedColumn = new QVBoxLayout(completed);
    m_completedModel = new TextTableModel({QString(), QStringLiteral("Patient"), QString()}, this);
    m_completedTable = listTable(m_completedModel, QStringLiteral("hubCompletedList"), completed);
    m_completedEmpty = emptyText(QStringLiteral("No completed consultations yet today."), QStringLiteral("hubCompletedEmpty"), completed);
    completedColumn->addWidget(m_completedEmpty);
    completedColumn->addWidget(m_completedTable, 1);
    // The same lookup by row, but in the completed group; from there just the patient's id is
    // needed.
    connect(m_completedTable, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) {
        if (index.row() >= 0 && index.row() < int(m_groups.completed.size()))
            openProfile(m_groups.completed[size_t(index.row())].patientId);
    });

    // The order has to agree with waitingTab and completedTab, the numbers under which showState
    // sets the two labels. These start empty because they contain counts; the lookup label stays
    // as it is.
    m_tabs->addTab(waiting, QString());
    m_tabs->addTab(completed, QString());
    m_tabs->addTab(buildLookupTab(), QStringLiteral("Patient Medical Lookup"));
    // The tabs are chosen in a row of their own: their labels are too long for one line in a small
    // window, where a tab bar hides the last tabs behind its arrows; this row takes a second line.
    m_tabs->tabBar()->hide();
    auto* tabRow = new QWidget(tabsCard);
    tabRow->setObjectName(QStringLiteral("hubTabRow"));
    auto* flow = new FlowLayout(tabRow, 0);
    auto* choices = new QButtonGroup(tabRow);
    // One checkable button for each tab, with the tab's number as its id in the group. That lets
    // idClicked go straight to setCurrentIndex. The group is exclusive by default, so checking one
    // button releases the previous one.
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        auto* choice = new QPushButton(literalText(m_tabs->tabText(tab)), tabRow);
        choice->setObjectName(QStringLiteral("hubTab%1").arg(tab));
        choice->setCheckable(true);
        choice->setAutoDefault(false);
        choice->setCursor(Qt::PointingHandCursor);
        choice->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 0;"
                                             " border-bottom: 2px solid transparent; padding: 8px 16px; font-weight: 600; }"
                                             " QPushButton:checked { color: %2; border-bottom: 2px solid %2; }"
                                             " QPushButton:focus { background: %3; }")
                                  .arg(AppColors::textGrey.name(), AppColors::primary.name(), AppColors::primaryTint.name()));
        choices->addButton(choice, tab);
        flow->addWidget(choice);
        m_tabChoices.push_back(choice);
    }
    // The first page added became the current one, so its button is checked by hand before the
    // signals are connected.
    m_tabChoices[size_t(m_tabs->currentIndex())]->setChecked(true);
    connect(choices, &QButtonGroup::idClicked, m_tabs, &QTabWidget::setCurrentIndex);
    // The way back, for a tab changed by something other than these buttons. There is no loop:
    // setChecked does not emit idClicked, which comes from clicks.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab >= 0 && tab < int(m_tabChoices.size()))
            m_tabChoices[size_t(tab)]->setChecked(true);
    });
    tabsColumn->addWidget(tabRow);
    tabsColumn->addWidget(m_tabs);
    inner->addWidget(tabsCard, 1);
    // The figures, the banner and the lists are taller than a small window: the page scrolls there.
    auto* page = new QScrollArea(m_body);
    page->setObjectName(QStringLiteral("hubPage"));
    // Lets the content grow with the window; when the content needs more height than there is, the
    // area scrolls vertically.
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setWidget(content);
    clearScrollBackground(page);
    m_body->setContent(page);
}

// Builds the patient search: a field, a button and a stack that shows either the loading state or
// the results. Pressing Enter and clicking the button lead to the same performSearch.
QWidget* DoctorDeskHubScreen::buildLookupTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    auto* row = new QHBoxLayout;
    m_search = new QLineEdit(tab);
    m_search->setObjectName(QStringLiteral("hubSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search patient by Name, MRN, or Phone Number..."));
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey, 16), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(hmsFieldStyle());
    QPushButton* go = hmsPrimaryButton(QStringLiteral("Search"), QStringLiteral("hubSearchButton"), tab);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { performSearch(m_search->text()); });
    connect(go, &QPushButton::clicked, this, [this] { performSearch(m_search->text()); });
    row->addWidget(m_search, 1);
    row->addWidget(go);
    column->addLayout(row);
    m_resultsStack = new LoadStateStack(QStringLiteral("hubResults"), tab);
    auto* page = new QWidget(m_resultsStack);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    m_resultsEmpty = emptyText(QStringLiteral("Search patient records to review past history or start an OPD consult."),
                               QStringLiteral("hubResultsEmpty"), page);
    m_resultsModel = new TextTableModel({QString(), QStringLiteral("Patient"), QString()}, this);
    m_resultsTable = listTable(m_resultsModel, QStringLiteral("hubResultsList"), page);
    // The results are raw JSON objects, so the id is read from the object only when its button is
    // pressed.
    connect(m_resultsTable, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) {
        if (index.row() >= 0 && index.row() < int(m_results.size()))
            openProfile(readString(m_results[size_t(index.row())], "id"));
    });
    pageColumn->addWidget(m_resultsEmpty);
    pageColumn->addWidget(m_resultsTable, 1);
    m_resultsStack->setContent(page);
    column->addWidget(m_resultsStack, 1);
    // Needs the stack, the model, the table and the label from above. With no results yet, it
    // hides the table and leaves the hint visible.
    showResults();
    return tab;
}

// A label lives in two places: in the hidden tab bar and on the button the user sees. Both are set
// here so that they do not drift apart. The buttons must already exist, so this cannot be called
// before build() has made them.
void DoctorDeskHubScreen::setTabLabel(int tab, const QString& label)
{
    m_tabs->setTabText(tab, label);
    m_tabChoices[size_t(tab)]->setText(literalText(label));
}

// Redraws everything that depends on today's appointments. It runs on each change of the notifier,
// so it has to give the same page when it is called twice with the same state.
void DoctorDeskHubScreen::showState()
{
    const HmsState& s = m_hms.state();
    // The loading view appears only while there is nothing to show. A reload with five
    // appointments on the page leaves those five visible until the new ones arrive.
    if (s.isLoading && s.todayAppointments.empty()) {
        m_body->showLoading();
        return;
    }
    m_body->showContent();
    // Replaced before the tables are refilled. The click handlers read m_groups, so rows and
    // groups must come from the same state.
    m_groups = group(s.todayAppointments);
    m_cards[0]->setValue(int(m_groups.consulting.size()));
    m_cards[1]->setValue(int(m_groups.waiting.size()));
    m_cards[2]->setValue(int(m_groups.completed.size()));
    setTabLabel(waitingTab, QStringLiteral("Today's Waiting Queue (%1)").arg(m_groups.waiting.size()));
    setTabLabel(completedTab, QStringLiteral("Completed Consultations (%1)").arg(m_groups.completed.size()));
    showBanner(m_groups);

    std::vector<TableRow> waiting;
    // One row for each waiting appointment, in the order of the group. The three cells match the
    // three columns set up in listTable: token, patient, button.
    for (const HmsAppointmentDto& a : m_groups.waiting) {
        TableCell who = TableCell::strong(nameOf(a));
        who.detail = QStringLiteral("MRN: ") + mrnOf(a) + kBullet + QStringLiteral("Time: ") + hms::timeOfDay(a.scheduledTime) + kBullet
                     + a.reasonForVisit.value_or(QStringLiteral("Consultation"));
        waiting.push_back({TableCell::tag(QStringLiteral("#%1").arg(a.tokenNumber), kAmber), who,
                           TableCell::buttons({QStringLiteral("Start Consult")})});
    }
    m_waitingModel->setRows(std::move(waiting));
    // Exactly one of the two is visible: the sentence for an empty queue or the table.
    m_waitingEmpty->setVisible(m_groups.waiting.empty());
    m_waitingTable->setVisible(!m_groups.waiting.empty());

    std::vector<TableRow> completed;
    // Rows in the order of m_groups.completed. The first cell is a tick, so the token moves into
    // the detail line.
    for (const HmsAppointmentDto& a : m_groups.completed) {
        TableCell who = TableCell::strong(nameOf(a));
        who.detail = QStringLiteral("Token #%1").arg(a.tokenNumber) + kBullet + QStringLiteral("MRN: ") + mrnOf(a) + kBullet
                     + QStringLiteral("Scheduled: ") + hms::timeOfDay(a.scheduledTime);
        completed.push_back({TableCell::tag(QStringLiteral("✓"), kGreen), who, TableCell::buttons({QStringLiteral("View Record")})});
    }
    m_completedModel->setRows(std::move(completed));
    m_completedEmpty->setVisible(m_groups.completed.empty());
    m_completedTable->setVisible(!m_groups.completed.empty());
}

// Shows one patient: the first in consultation, otherwise the first waiting. With token 4 in
// consultation and 5 and 6 waiting, the banner is green and shows 4. Once 4 is completed it turns
// teal and offers 5. Without either it is hidden.
void DoctorDeskHubScreen::showBanner(const Groups& g)
{
    // The banner's content is made again each time; the old one goes once its own events are done.
    if (QWidget* old = m_banner->findChild<QWidget*>(QStringLiteral("hubBannerBody"), Qt::FindDirectChildrenOnly)) {
        old->hide();
        // deleteLater keeps the old body as a child until the event loop deletes it. Without its
        // name, a second call before that finds the current body and not this one, and two
        // children never share the name.
        old->setObjectName(QString());
        old->deleteLater();
    }
    const bool inCabin = !g.consulting.empty();
    if (!inCabin && g.waiting.empty()) {
        m_banner->hide();
        return;
    }
    // A reference into the given groups, good for the length of this call. The button's handler
    // below needs a copy of its own.
    const HmsAppointmentDto& a = inCabin ? g.consulting.front() : g.waiting.front();
    const QColor colour = inCabin ? kGreen : kTeal;
    m_banner->setStyleSheet(QStringLiteral("#hubBanner { background: %1; border-radius: 12px; }").arg(colour.name()));
    auto* body = new QWidget(m_banner);
    body->setObjectName(QStringLiteral("hubBannerBody"));
    m_banner->layout()->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 14, 20, 14);
    const QString white = QStringLiteral("color: white;");
    auto* top = new QHBoxLayout;
    if (inCabin) {
        top->addWidget(hmsText(QStringLiteral("IN CABIN NOW \u2022 TOKEN #%1").arg(a.tokenNumber),
                                 QStringLiteral("color: white; font-weight: 700; background: rgba(255,255,255,40); border-radius: 8px; padding: 2px 8px;"),
                                 body, QStringLiteral("hubBannerBadge")));
        top->addWidget(hmsText(hms::timeOfDay(a.scheduledTime), white, body, QStringLiteral("hubBannerTime")));
    } else {
        top->addWidget(hmsText(QStringLiteral("Next In Queue: Token #%1").arg(a.tokenNumber),
                                 QStringLiteral("color: white; font-weight: 700;"), body, QStringLiteral("hubBannerBadge")));
    }
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(hmsName(nameOf(a), QStringLiteral("color: white; font-size: 22px; font-weight: 700;"), body,
                              QStringLiteral("hubBannerName")));
    QString line;
    if (inCabin) {
        // A missing patient and a missing number both become an empty text here, which orNa then
        // shows as "N/A".
        const auto phone = a.patient ? a.patient->phoneNumber.value_or(QString()) : QString();
        line = QStringLiteral("MRN: ") + mrnOf(a) + kBullet + QStringLiteral("Gender: ") + (a.patient ? orNa(a.patient->gender) : QStringLiteral("N/A"))
               + kBullet + QStringLiteral("Phone: ") + orNa(phone);
    } else {
        line = QStringLiteral("Scheduled: ") + hms::timeOfDay(a.scheduledTime) + kBullet + QStringLiteral("Reason: ")
               + a.reasonForVisit.value_or(QStringLiteral("General Consultation"));
    }
    column->addWidget(hmsName(line, white, body, QStringLiteral("hubBannerLine"), 2));
    // For a waiting patient the reason is already part of the line above, with a default text. In
    // consultation it gets its own line, and none at all if no reason was given.
    if (inCabin && a.reasonForVisit)
        column->addWidget(hmsName(QStringLiteral("Chief Complaint: ") + *a.reasonForVisit, white, body, QStringLiteral("hubBannerComplaint"), 2));
    // Qt reads a single ampersand in a button's text as the mark of a shortcut key, so the label
    // goes through literalText.
    auto* button = new QPushButton(literalText(inCabin ? QStringLiteral("Open EMR Desk") : QStringLiteral("Call Patient & Consult")), body);
    button->setObjectName(QStringLiteral("hubBannerAction"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border-radius: 8px; padding: 8px 16px; font-weight: 700; }"
                                         "QPushButton:focus { border: 2px solid %2; }")
                              .arg(colour.name(), AppColors::text.name()));
    // Captures the appointment and the stage by value. The click comes later, when m_groups may
    // have been replaced. It acts on the patient the banner showed, not on whoever is first by
    // then.
    connect(button, &QPushButton::clicked, this, [this, a, inCabin] {
        if (inCabin)
            resumeEncounter(a);
        else
            startEncounter(a);
    });
    column->addWidget(button, 0, Qt::AlignLeft);
    // Undoes the hide() of an earlier call that had nobody to show.
    m_banner->show();
}

// Opens an encounter for the appointment, then marks the appointment as in consultation, then
// opens the desk. The order matters: if no encounter can be opened, the status stays untouched and
// the patient remains in the queue. The appointment is taken by value because the coroutine
// outlives the click that started it.
QCoro::Task<void> DoctorDeskHubScreen::startEncounter(HmsAppointmentDto appointment)
{
    hms::WaitSpinner progress(QStringLiteral("Starting consultation"), this);
    // Taken before the first wait and tested right after it. If the test fails, the coroutine ends
    // without touching the screen again.
    const hms::StillShown<DoctorDeskHubScreen> self(this);
    const QString appointmentId = appointment.id;
    QCoro::Task<Result<QString>> opening = hms::openEncounter(m_service, appointmentId);
    const Result<QString> encounter = co_await std::move(opening);
    if (!self)
        co_return;
    // Closed by hand and not left to the end of the function, because the last step waits until
    // the desk is closed and the spinner would stay that long.
    progress.close();
    if (encounter.isFailure()) {
        AppNotification::show(this, hms::shownError(encounter.failure().message), AppNotificationType::Error,
                              {.title = QStringLiteral("Consultation Error")});
        co_return;
    }
    // Not awaited: the desk opens whatever the status reply; a failure stays in the holder's error.
    m_hms.updateAppointmentStatus(appointmentId, AppointmentStatus::inConsultation);
    co_await openDesk(encounter.data());
}

// Finds the encounter that already belongs to the appointment; it neither creates one nor changes
// the status. There are three endings: the request fails and an error is shown, an encounter is
// found and its desk opens, or the request succeeds without finding one and a warning is shown.
QCoro::Task<void> DoctorDeskHubScreen::resumeEncounter(HmsAppointmentDto appointment)
{
    hms::WaitSpinner progress(QStringLiteral("Finding the consultation"), this);
    const hms::StillShown<DoctorDeskHubScreen> self(this);
    QCoro::Task<Result<std::optional<QString>>> finding = hms::encounterOfAppointment(m_service, appointment.patientId, appointment.id);
    const Result<std::optional<QString>> found = co_await std::move(finding);
    if (!self)
        co_return;
    progress.close();
    if (found.isFailure()) {
        AppNotification::show(this, hms::shownError(found.failure().message), AppNotificationType::Error,
                              {.title = QStringLiteral("Resume Failed")});
        co_return;
    }
    // A successful reply can still hold no id, so success and presence are tested separately.
    if (const std::optional<QString>& id = found.data()) {
        co_await openDesk(*id);
        co_return;
    }
    AppNotification::show(this, QStringLiteral("No active clinical encounter found for this appointment."), AppNotificationType::Warning,
                          {.title = QStringLiteral("Not Found")});
}

// Opens the desk and waits for as long as its page is open. The appointments are loaded again
// afterwards, because work at the desk may have changed them. The handle is tested first, as this
// screen may be gone by the time the page closes.
QCoro::Task<void> DoctorDeskHubScreen::openDesk(QString encounterId)
{
    const Guarded<DoctorDeskHubScreen> self(this);
    PageWindow* page = openDoctorDesk(m_service, encounterId, this);
    co_await PageWindow::waitClosed(page);
    if (self)
        m_hms.loadTodayAppointments();
}

// Unlike the desk, this page is not waited for, and closing it does not reload the queue.
void DoctorDeskHubScreen::openProfile(const QString& patientId)
{
    PageWindow::open(new PatientProfileScreen(m_service, patientId), QStringLiteral("Patient Profile"), this);
}

// Looks patients up by the trimmed text. Several searches may be under way at once, and only the
// latest may write to the page: with "ann" on ticket 1 and "anna" on ticket 2, a late reply to
// "ann" is dropped. The text is taken by value because it has to last across the wait.
QCoro::Task<void> DoctorDeskHubScreen::performSearch(QString query)
{
    const QString trimmed = query.trimmed();
    // Drawn before the test for an empty text, so that clearing the field also makes a reply still
    // on its way outdated.
    const quint64 ticket = m_searches.next();
    // An empty search sends no request; it clears the results and ends the loading view of a
    // search it replaced.
    if (trimmed.isEmpty()) {
        m_results.clear();
        m_searching = false;
        showResults();
        co_return;
    }
    m_searching = true;
    showResults();
    const hms::StillShown<DoctorDeskHubScreen> self(this);
    const Result<RawList> reply = co_await m_service.searchPatients(trimmed);
    // Leaves m_searching alone on purpose: if a newer search is running, the flag belongs to that
    // one and the loading view has to stay.
    if (!self || !m_searches.isCurrent(ticket))
        co_return;
    m_searching = false;
    // After a failure m_results is not touched, so the results of the previous search appear again
    // below the error message.
    if (reply.isFailure())
        AppNotification::show(this, hms::shownError(reply.failure().message), AppNotificationType::Error, {.title = QStringLiteral("Search Error")});
    else
        m_results = reply.data();
    showResults();
}

// Draws the lookup tab from m_searching and m_results alone. Whoever changes one of them calls
// this afterwards.
void DoctorDeskHubScreen::showResults()
{
    if (m_searching) {
        m_resultsStack->showLoading();
        return;
    }
    m_resultsStack->showContent();
    std::vector<TableRow> rows;
    // A field that is absent and a field that is empty both read as "N/A".
    const auto value = [](const json& o, const char* key) {
        const std::optional<QString> v = readOptString(o, key);
        return v && !v->isEmpty() ? *v : QStringLiteral("N/A");
    };
    // One row for each result, none skipped, since the button handler uses the row number as the
    // position in m_results.
    for (const json& p : m_results) {
        const std::optional<QString> name = readOptString(p, "fullName");
        TableCell who = TableCell::strong(name.value_or(QStringLiteral("Unknown")));
        who.detail = QStringLiteral("MRN: ") + value(p, "mrn") + kBullet + QStringLiteral("Phone: ") + value(p, "phoneNumber") + kBullet
                     + QStringLiteral("Gender: ") + value(p, "gender");
        // The tag is the first letter of the name in capitals: "anna" gives "A". Without a name it
        // is "?", while the row itself says "Unknown".
        rows.push_back({TableCell::tag(name.value_or(QStringLiteral("?")).left(1).toUpper(), kTeal), who, TableCell::buttons({QStringLiteral("Patient File")})});
    }
    m_resultsModel->setRows(std::move(rows));
    m_resultsEmpty->setVisible(m_results.empty());
    m_resultsTable->setVisible(!m_results.empty());
}

} // namespace kelvora
