/*
 * Shows the laboratory's orders as a filtered queue beside an inspector for the one picked, with
 * count cards, stage tabs and a search above them. The orders live in the shared HMS state: its
 * change signal runs showState, which refreshes cards and queue but leaves the inspector alone.
 * Picking a row copies the order into m_selected and rebuilds the inspector, whose buttons start
 * the collecting, saving and verifying actions. Those actions read m_selected and m_inputs, reload
 * the queue and select again. Each selection or clearing advances m_picks, by which a running
 * action notices that the user has moved on. The widgets must be built before showState or
 * showInspector first runs.
 */
#include "features/hms/screens/lab_dashboard_screen.h"

#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/logic/lab_rules.h"
#include "features/hms/screens/lab_report_screen.h"
#include "features/hms/widgets/hms_empty_view.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/widgets/hms_status_pill.h"
#include "features/hms/logic/hms_texts.h"
#include "features/hms/widgets/lab_queue.h"
#include "providers/session_service_provider.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <tuple>

namespace kelvora {

namespace {

// Colours carry the stage across the screen: amber marks both the pending card and the Collect
// Specimen button, green both the completed card and everything about authorization.
const QColor kTeal = AppColors::primary;
const QColor kAmber = AppColors::amber600;
const QColor kCyan = AppColors::secondary;
const QColor kGreen = AppColors::green600;
// The narrowest a column of names or ranges gets, wrapping within it: "Routine", "70-100" whole.
constexpr int kTextColumn = 56;

// A missing text and an empty one are treated alike.
QString orNa(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : QStringLiteral("N/A"); }

} // namespace

// The scope, the notifier and the service are kept as references, so they must outlive the screen.
// The user's name is read once, here, and later pre-fills the collector in the specimen dialog.
LabDashboardScreen::LabDashboardScreen(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_hms(scope.read(hmsProvider)), m_service(scope.read(hmsServiceProvider)),
      m_userName(scope.read(sessionServiceProvider).userFullName())
{
    setObjectName(QStringLiteral("labDashboardScreen"));
    build();
    connect(&m_hms, &StateNotifierBase::changed, this, &LabDashboardScreen::showState);
    // Run once by hand, since orders already in the shared state would otherwise not show until
    // its next change.
    showState();
    showInspector();
}

// The destructor's body runs before the members and the child widgets go, so the guards are ended
// while the screen is still whole.
LabDashboardScreen::~LabDashboardScreen() { endGuards(this); }

void LabDashboardScreen::resizeEvent(QResizeEvent* event)
{
    // The title on two lines beside the buttons where the screen is narrow (the smallest window), else one.
    constexpr int oneLineTitle = 760;
    // A width of 759 lets the title wrap, 760 puts it back on one line.
    m_title->setWordWrap(width() < oneLineTitle);
    QWidget::resizeEvent(event);
}

void LabDashboardScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The queue is loaded on the first showing only. Coming back to the screen shows what the
    // shared state holds; after that, Refresh and the actions load it again.
    if (m_firstShown)
        return;
    m_firstShown = true;
    // Not awaited: the result arrives through the notifier's change signal, which runs showState.
    m_hms.loadPendingLabOrders();
}

// Creates the fixed parts once: header, count cards, filter bar and the two-page body. Later
// changes only fill these widgets; the inspector's content is the one part that is built anew.
void LabDashboardScreen::build()
{
    setAutoFillBackground(true);
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("science"), kTeal, 32));
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    // Kept as a member because resizeEvent switches its wrapping.
    m_title = hmsText(QStringLiteral("Laboratory & Diagnostics Hub"),
                      QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(AppColors::text.name()), this);
    titleRow->addWidget(m_title);
    titleRow->addWidget(new StatusPill(QStringLiteral("LIS Portal"), kTeal, this));
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    QLabel* subtitle = hmsText(QStringLiteral("Real-time specimen tracking, pathology test result validation & reporting"),
                               QStringLiteral("color: %1;").arg(AppColors::textGrey.name()), this);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    QPushButton* refresh = hmsSecondaryButton(QStringLiteral("Refresh"), QStringLiteral("labRefresh"), this);
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::primary, 16));
    connect(refresh, &QPushButton::clicked, this, [this] { m_hms.loadPendingLabOrders(); });
    QPushButton* walkIn = hmsPrimaryButton(QStringLiteral("New Walk-in Order"), QStringLiteral("labNewWalkIn"), this);
    walkIn->setIcon(shellIcon(QStringLiteral("add"), Qt::white, 16));
    connect(walkIn, &QPushButton::clicked, this, [this] { showNewOrderDialog(); });
    header->addWidget(refresh);
    header->addWidget(walkIn);
    column->addLayout(header);

    // Figures.
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // The position in this array is also the tab number a card opens. It has to agree with the
    // order of the tab labels, with the counts showState writes into the cards and with the stage
    // numbers the queue's filter takes; moving one entry means moving it in all of them.
    const std::tuple<const char*, const char*, QColor, const char*> looks[4] = {
        {"Total Active Orders", "All diagnostic requests", kTeal, "labKpiTotal"},
        {"Sample Pending", "Awaiting phlebotomy", kAmber, "labKpiPending"},
        {"In-Testing / Processing", "Analytical run active", kCyan, "labKpiProcessing"},
        {"Verified & Completed", "Pathologist authorized", kGreen, "labKpiDone"}};
    const char* icons[4] = {"science", "clock", "biotech", "checkCircle"};
    for (int i = 0; i < 4; ++i) {
        const auto& [caption, sub, colour, name] = looks[i];
        m_cards[i] = new KpiCard(QString::fromLatin1(caption), colour, QString::fromLatin1(icons[i]), QString::fromLatin1(name), this);
        m_cards[i]->setSubCaption(QString::fromLatin1(sub));
        // The index is captured by value, as the loop variable is gone by the time a card is
        // pressed.
        connect(m_cards[i], &KpiCard::pressed, this, [this, i] { setTab(i); });
        cards->addWidget(m_cards[i], 1);
    }
    column->addLayout(cards);

    // Filter bar.
    auto* filters = new QHBoxLayout;
    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("labTabs"));
    m_tabBar->setDrawBase(false);
    for (const char* label : {"All Orders", "Sample Pending", "In Processing", "Verified / Done"})
        m_tabBar->addTab(QString::fromLatin1(label));
    // Connected after the tabs are added: a QTabBar reports a change of current tab when it gets
    // its first one, and setTab would then run before the queue exists.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int tab) { setTab(tab); });
    // The four tabs whole (the search gives way), never scrolled behind arrows.
    m_tabBar->setUsesScrollButtons(false);
    // Keeps the bar at the size its labels ask for, so a lack of width is taken from the search
    // field.
    m_tabBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    filters->addWidget(m_tabBar);
    filters->addStretch(1);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("labSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by patient, MRN, doctor, or test..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey, 16), QLineEdit::LeadingPosition);
    m_search->setMinimumWidth(120); // beside the four whole tabs in the smallest window
    m_search->setStyleSheet(hmsFieldStyle());
    // Each keystroke filters the orders already held, without a request. The selected order stays
    // in the inspector even when the search hides its row.
    connect(m_search, &QLineEdit::textChanged, this, [this] { showState(); });
    filters->addWidget(m_search);
    column->addLayout(filters);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::border.name()));
    column->addWidget(rule);

    // Body: a spinner alone while the first list loads, else the queue beside the inspector.
    m_bodyStack = new QStackedWidget(this);
    auto* spinnerPage = new QWidget(m_bodyStack);
    auto* spinnerColumn = new QVBoxLayout(spinnerPage);
    auto* spinner = hmsText(QStringLiteral("Loading…"), QStringLiteral("color: %1;").arg(AppColors::textGrey.name()), spinnerPage,
                               QStringLiteral("labLoading"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    // The loading page must be added first: showState switches by number, 0 for this page and 1
    // for the queue with the inspector.
    m_bodyStack->addWidget(spinnerPage);
    auto* panels = new QWidget(m_bodyStack);
    auto* row = new QHBoxLayout(panels);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    QFrame* queueCard = hmsCard(panels, QStringLiteral("labQueueCard"));
    auto* queueColumn = new QVBoxLayout(queueCard);
    queueColumn->setContentsMargins(0, 10, 0, 0);
    auto* queueTop = new QHBoxLayout;
    queueTop->setContentsMargins(14, 0, 14, 6);
    m_queueHeading = hmsText(QString(), QStringLiteral("font-weight: 700; color: %1;").arg(AppColors::textSecondary.name()), queueCard,
                                QStringLiteral("labQueueHeading"));
    queueTop->addWidget(m_queueHeading);
    queueTop->addStretch(1);
    queueTop->addWidget(hmsText(QStringLiteral("Select to Inspect"), QStringLiteral("color: %1;").arg(AppColors::hint.name()), queueCard));
    queueColumn->addLayout(queueTop);
    m_queue = new LabQueueModel(this);
    m_queueView = new QListView(queueCard);
    m_queueView->setObjectName(QStringLiteral("labQueue"));
    m_queueView->setModel(m_queue);
    m_queueView->setItemDelegate(new LabQueueDelegate(m_queueView));
    // The view measures one row and uses its size for all, which keeps long queues quick; it holds
    // only while the delegate gives each row the same height.
    m_queueView->setUniformItemSizes(true);
    // The rows are as wide as the list: laid out again when its scroll bar comes and takes width.
    m_queueView->setResizeMode(QListView::Adjust);
    m_queueView->setFrameShape(QFrame::NoFrame);
    m_queueView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row numbers count within the filtered queue, so the order is asked of the model and not
    // looked up in the shared list, where the same number may be another order.
    const auto pick = [this](const QModelIndex& index) {
        if (index.isValid())
            selectOrder(m_queue->orderAt(index.row()));
    };
    connect(m_queueView, &QListView::clicked, this, pick);
    // Covers the keyboard, where Enter on a row activates it without a click.
    connect(m_queueView, &QListView::activated, this, pick);
    // Shares the column with the list; showState makes one of the two visible at a time, so the
    // visible one has the whole height.
    m_queueEmpty = new EmptyView(QStringLiteral("inventory"), QStringLiteral("No Laboratory Orders Found"), QString(),
                                 QStringLiteral("labQueueEmpty"), queueCard);
    queueColumn->addWidget(m_queueView, 1);
    queueColumn->addWidget(m_queueEmpty, 1);
    // The queue takes five parts of the width and the inspector seven; long texts wrap within them.
    row->addWidget(queueCard, 5);
    row->addWidget(buildInspector(panels), 7);
    m_bodyStack->addWidget(panels);
    column->addWidget(m_bodyStack, 1);
}

// Creates the card and its empty page. That page has to stay at index 0, which showInspector uses
// for "nothing selected"; the page for a picked order is added behind it and removed again.
QWidget* LabDashboardScreen::buildInspector(QWidget* parent)
{
    QFrame* card = hmsCard(parent, QStringLiteral("labInspectorCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    m_inspectorStack = new QStackedWidget(card);
    auto* none = new EmptyView(QStringLiteral("science"), QStringLiteral("Diagnostic Order Inspector"),
                               QStringLiteral("Select any laboratory requisition order on the left to enter pathology findings, collect "
                                              "phlebotomy specimen, or authorize diagnostic reports."),
                               QStringLiteral("labInspectorEmpty"), m_inspectorStack);
    m_inspectorStack->addWidget(none);
    column->addWidget(m_inspectorStack);
    return card;
}

// Reached from the tab bar and from the count cards, and keeps the two in step. Choosing the tab
// already open returns at once, so it does not drop the selection or the values typed.
void LabDashboardScreen::setTab(int tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    {
        // When a card was pressed the bar has to follow; blocking its signals keeps that move from
        // calling this method again.
        const QSignalBlocker quiet(m_tabBar);
        m_tabBar->setCurrentIndex(tab);
    }
    // Another stage: the inspector starts empty again.
    clearSelection();
    showState();
}

// Brings the cards, queue and heading in line with the shared state, the tab and the search text.
// It does not rebuild the inspector, so a reload in the background leaves half-typed results in
// their fields. That also means new data for the selected order shows only once the order is
// selected again.
void LabDashboardScreen::showState()
{
    const HmsState& s = m_hms.state();
    const auto& orders = s.pendingLabOrders;
    // The loading page stands in only while there is nothing to show: a reload with 12 orders held
    // keeps them on screen, and a finished load without orders goes to the second page with its
    // empty message.
    m_bodyStack->setCurrentIndex(s.isLoading && orders.empty() ? 0 : 1);
    // The cards count all loaded orders, whatever the tab and the search; the heading further down
    // counts only the rows left by both.
    const hms::LabCounts counts = hms::countOrders(orders);
    m_cards[0]->setValue(counts.total);
    m_cards[1]->setValue(counts.pending);
    m_cards[2]->setValue(counts.processing);
    m_cards[3]->setValue(counts.done);
    m_queue->setFilter(m_tab, m_search->text());
    m_queue->setOrders(orders);
    m_queue->setSelectedId(m_selected ? m_selected->id : QString());
    // Read after the filter and the orders have been set, since it decides between the list and
    // the empty view.
    const int shown = m_queue->rowCount();
    m_queueHeading->setText(QStringLiteral("ORDER QUEUE (%1)").arg(shown));
    m_queueView->setVisible(shown > 0);
    m_queueEmpty->setVisible(shown == 0);
    // The second text appears only with a search: typing "xyz" without a match gives No orders
    // matched "xyz". An empty stage without a search gets the first.
    m_queueEmpty->setMessage(m_search->text().isEmpty()
                                 ? QStringLiteral("All sample orders have been completed or none registered.")
                                 : QStringLiteral("No orders matched \"%1\"").arg(m_search->text()));
}

void LabDashboardScreen::clearSelection()
{
    // Advancing the number tells an action still waiting that its order is no longer the selected
    // one, so it will not bring that order back.
    m_picks.next();
    m_selected.reset();
    m_inputs.clear();
    m_queue->setSelectedId({});
    showInspector();
}

// Used for the user's picks and for the new selection after a reload. The inspector is rebuilt in
// both cases, even for the same order, so its fields then hold the saved values and not what was
// typed.
void LabDashboardScreen::selectOrder(const LabOrderDto& order)
{
    m_picks.next();
    // A copy, so the inspector and the actions keep a whole order when the shared list is replaced
    // by the next load.
    m_selected = order;
    m_queue->setSelectedId(order.id);
    showInspector();
}

// Throws away the inspector's content and builds it from m_selected, or shows the empty page. It
// never changes the selection itself, so callers set or reset m_selected first.
void LabDashboardScreen::showInspector()
{
    if (m_inspector) {
        // Out of the screen at once (its fields are found by name), deleted once its own events are done.
        m_inspectorStack->removeWidget(m_inspector);
        m_inspector->hide();
        m_inspector->setParent(nullptr);
        m_inspector->deleteLater();
        m_inspector = nullptr;
        // The button goes with the old inspector. Null tells submitResults, which may be resuming
        // from a request, that there is no button to reset.
        m_saveResults = nullptr;
    }
    // These pointers lead to fields of the inspector just discarded; left in place, the next save
    // would read deleted widgets.
    m_inputs.clear();
    if (!m_selected) {
        m_inspectorStack->setCurrentIndex(0);
        return;
    }
    const LabOrderDto& o = *m_selected;
    m_inspector = new QWidget(m_inspectorStack);
    m_inspector->setObjectName(QStringLiteral("labInspector"));
    auto* column = new QVBoxLayout(m_inspector);
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    auto* facts = new QVBoxLayout;
    auto* badgeRow = new QHBoxLayout;
    auto* badge = new StatusPill(QStringLiteral("ORDER #") + hms::shortOrderId(o.id), kTeal, m_inspector);
    badge->setObjectName(QStringLiteral("labOrderBadge"));
    badgeRow->addWidget(badge);
    badgeRow->addWidget(hmsText(hms::localText(o.orderedAt, QStringLiteral("dd MMM yyyy, hh:mm AP")),
                                   QStringLiteral("color: %1;").arg(AppColors::textGrey.name()), m_inspector));
    badgeRow->addStretch(1);
    facts->addLayout(badgeRow);
    // Names from data wrap anywhere and are cut: they never widen the inspector.
    facts->addWidget(hmsName(hms::patientName(o), QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(AppColors::text.name()),
                             m_inspector, QStringLiteral("labPatientName"), 2));
    // An order without a patient and a patient without an MRN both read "N/A".
    const QString mrn = o.patient && !o.patient->mrn.isEmpty() ? o.patient->mrn : QStringLiteral("N/A");
    const QString gender = o.patient ? o.patient->gender : QStringLiteral("N/A");
    facts->addWidget(hmsName(QStringLiteral("MRN: ") + mrn + QStringLiteral(" \u2022 Gender: ") + gender + QStringLiteral(" \u2022 Phone: ")
                                 + (o.patient ? orNa(o.patient->phoneNumber) : QStringLiteral("N/A")),
                             QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()), m_inspector, QStringLiteral("labPatientLine"), 2));
    const QString specialty = o.orderingDoctor ? o.orderingDoctor->specialty : QStringLiteral("General");
    facts->addWidget(hmsName(QStringLiteral("Ordered By: ") + hms::orderingDoctor(o) + QStringLiteral(" (") + specialty + QLatin1Char(')'),
                             QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()), m_inspector, QStringLiteral("labOrderedBy"), 2));
    top->addLayout(facts, 1);
    auto* actions = new QVBoxLayout;
    // Offered for exactly this status, compared with its capital letter. Once the reloaded order
    // carries another status, the rebuilt inspector has no such button.
    if (o.status == QLatin1String("Pending")) {
        QPushButton* collect = hmsPrimaryButton(QStringLiteral("Collect Specimen"), QStringLiteral("labCollect"), m_inspector, kAmber);
        connect(collect, &QPushButton::clicked, this, [this] { collectSample(); });
        actions->addWidget(collect);
    }
    // The condition lives with the lab rules, while verifyAllResults picks the single results to
    // send by its own test.
    if (hms::canAuthorizeAll(o)) {
        QPushButton* all = hmsPrimaryButton(QStringLiteral("Authorize All"), QStringLiteral("labAuthorizeAll"), m_inspector, kGreen);
        connect(all, &QPushButton::clicked, this, [this] { verifyAllResults(); });
        actions->addWidget(all);
    }
    // Offered at each stage, whether or not the results are verified.
    QPushButton* report = hmsSecondaryButton(QStringLiteral("Lab Report PDF"), QStringLiteral("labReport"), m_inspector);
    report->setIcon(shellIcon(QStringLiteral("print"), AppColors::primary, 16));
    connect(report, &QPushButton::clicked, this, [this] { openReport(); });
    actions->addWidget(report);
    actions->addStretch(1);
    top->addLayout(actions);
    column->addLayout(top);

    // Depends on the recorded time alone, not on the status. An order without a recorded sample
    // type reads "Blood", and the collector's name is added only where there is one.
    if (o.sampleCollectedAt) {
        auto* strip = new QFrame(m_inspector);
        strip->setObjectName(QStringLiteral("labCollectedStrip"));
        // The name in the selector keeps background and rounding on the strip itself; a bare rule
        // would also reach the labels inside it.
        strip->setStyleSheet(QStringLiteral("#labCollectedStrip { background: " CSS_EMERALD_50 "; border-radius: 8px; }"));
        auto* line = new QHBoxLayout(strip);
        line->setContentsMargins(10, 6, 10, 6);
        auto* tick = new QLabel(strip);
        tick->setPixmap(shellIconPixmap(QStringLiteral("checkCircle"), kGreen, 16));
        line->addWidget(tick);
        // The specimen and the collector are data: they wrap and are cut rather than widen the inspector.
        line->addWidget(hmsName(QStringLiteral("Specimen Collected: ") + o.sampleType.value_or(QStringLiteral("Blood")) + QStringLiteral(" \u2022 ")
                                    + hms::localText(*o.sampleCollectedAt, QStringLiteral("MMM d, hh:mm AP")),
                                QStringLiteral("color: " CSS_EMERALD_800 ";"), strip, QStringLiteral("labCollectedText"), 2),
                        1);
        if (o.sampleCollectedBy)
            line->addWidget(hmsName(QStringLiteral("By: ") + *o.sampleCollectedBy, QStringLiteral("color: " CSS_EMERALD_800 ";"), strip,
                                    QStringLiteral("labCollectedBy")));
        column->addWidget(strip);
    }

    column->addWidget(hmsText(QStringLiteral("DIAGNOSTIC TEST FINDINGS"),
                                 QStringLiteral("font-weight: 700; color: %1; margin-top: 6px;").arg(AppColors::textGrey.name()), m_inspector));
    auto* scroll = new QScrollArea(m_inspector);
    scroll->setObjectName(QStringLiteral("labFindings"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the table take the width of the scroll area, so the columns are squeezed and wrapped
    // before any sideways scrolling is needed.
    scroll->setWidgetResizable(true);
    auto* tableWidget = new QWidget(scroll);
    auto* grid = new QGridLayout(tableWidget);
    // Edge to edge, with narrow gaps: the five columns fit the inspector beside the queue at 1280 wide.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(8);
    const char* headings[5] = {"Test Name / Code", "Category", "Normal Reference", "Recorded Result", "Authorization"};
    // Headings, names and ranges wrap anywhere (and are cut, the whole text in the tooltip) where the
    // inspector is narrow, so that the 140 px result field and the verification stay in sight beside them.
    for (int c = 0; c < 5; ++c) {
        QLabel* heading = hmsName(QString::fromLatin1(headings[c]),
                                  QStringLiteral("font-weight: 700; color: %1; background: %2; padding: 6px 4px;")
                                      .arg(AppColors::textSecondary.name(), AppColors::greyBar.name()),
                                  tableWidget, {}, 3);
        grid->addWidget(heading, 0, c);
    }
    // Row 0 holds the headings, so the results start at 1.
    int row = 1;
    QLineEdit* previous = nullptr;
    for (const LabResultDto& r : o.results) {
        // The test's master data may be missing from a result. Each use below then falls back to a
        // general text, and the row can still be filled in and verified.
        const auto& test = r.labTestMaster;
        auto* name = new QWidget(tableWidget);
        auto* nameLines = new QVBoxLayout(name);
        nameLines->setContentsMargins(0, 0, 0, 0);
        nameLines->setSpacing(0);
        nameLines->addWidget(hmsName(test ? test->testName : QStringLiteral("Diagnostic Test"), QString(), name, {}, 3));
        nameLines->addWidget(hmsName(test ? test->testCode : QStringLiteral("N/A"), QString(), name, {}, 2));
        name->setMinimumWidth(kTextColumn);
        grid->addWidget(name, row, 0);
        // A long category gives way (its end in "…") before the names and ranges do.
        auto* category = new StatusPill(test ? test->category : QStringLiteral("General"), kTeal, tableWidget);
        category->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // The pill never asks for more than it needs: one whose text takes 40 px keeps a minimum
        // of 40, one of 150 px may shrink to 56.
        category->setMinimumWidth(std::min(category->sizeHint().width(), kTextColumn));
        grid->addWidget(category, row, 1, Qt::AlignLeft);
        // A missing test, a missing range and an empty range all give "N/A". The unit follows
        // after a space where there is one, as in "70-100 mg/dL".
        const QString range = test && test->normalRange && !test->normalRange->isEmpty() ? *test->normalRange : QStringLiteral("N/A");
        QLabel* rangeText = hmsName(range + QLatin1Char(' ') + (test ? test->unit.value_or(QString()) : QString()), QString(),
                                    tableWidget, {}, 3);
        rangeText->setMinimumWidth(kTextColumn);
        grid->addWidget(rangeText, row, 2);
        auto* input = new QLineEdit(r.resultValue, tableWidget);
        // The result's id in the name makes each field findable by itself.
        input->setObjectName(QStringLiteral("labResult_") + r.id);
        input->setPlaceholderText(QStringLiteral("Value..."));
        input->setFixedWidth(140);
        // A verified result is locked. Its field is still entered in m_inputs with the saved text,
        // so submitResults reads it along with the others.
        input->setEnabled(!r.verifiedBy);
        input->setStyleSheet(hmsFieldStyle() + QStringLiteral("QLineEdit:disabled { background: %1; }").arg(AppColors::greyBar.name()));
        // Enter in a result saves the results, as the save button does.
        connect(input, &QLineEdit::returnPressed, this, [this] { submitResults(); });
        // Puts each field straight after the one before it, so Tab runs down the values; in order
        // of creation it would stop at the Verify button between two rows.
        if (previous)
            QWidget::setTabOrder(previous, input);
        previous = input;
        // submitResults collects the typed values from this map, by result id. A field left out
        // here would be shown but not saved.
        m_inputs[r.id] = input;
        grid->addWidget(input, row, 3);
        // Three cases: verified, saved but not verified, and without a value. The test looks at
        // the saved value, not at the field, so typing alone does not bring up the Verify button;
        // it comes with the inspector rebuilt after saving. A result offers it under the same
        // condition by which verifyAllResults sends it.
        if (r.verifiedBy) {
            auto* authorized = new QWidget(tableWidget);
            authorized->setObjectName(QStringLiteral("labAuthorized_") + r.id);
            auto* authorizedLine = new QHBoxLayout(authorized);
            authorizedLine->setContentsMargins(0, 0, 0, 0);
            authorizedLine->setSpacing(4);
            auto* tick = new QLabel(authorized);
            tick->setPixmap(shellIconPixmap(QStringLiteral("check"), kGreen, 16));
            authorizedLine->addWidget(tick);
            authorizedLine->addWidget(hmsText(QStringLiteral("Authorized"), QStringLiteral("color: %1; font-weight: 600;").arg(kGreen.name()), authorized));
            authorizedLine->addStretch(1);
            grid->addWidget(authorized, row, 4);
        } else if (!r.resultValue.isEmpty()) {
            QPushButton* verify = hmsSecondaryButton(QStringLiteral("Verify"), QStringLiteral("labVerify_") + r.id, tableWidget);
            // The id is copied into the handler, because `r` refers into m_selected, which can be
            // replaced before the click.
            connect(verify, &QPushButton::clicked, this, [this, id = r.id] { verifyResult(id); });
            grid->addWidget(verify, row, 4);
        } else {
            grid->addWidget(hmsText(QStringLiteral("Enter Value"), QStringLiteral("color: %1;").arg(AppColors::hint.name()), tableWidget), row, 4);
        }
        ++row;
    }
    // `row` is now one past the last result. With three results, row 4 takes the spare height and
    // the rows above stay together at the top.
    grid->setRowStretch(row, 1);
    scroll->setWidget(tableWidget);
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    QLabel* note = hmsText(QStringLiteral("Make sure all observations are verified before printing reports."),
                           QStringLiteral("color: %1;").arg(AppColors::textGrey.name()), m_inspector);
    note->setWordWrap(true);
    footer->addWidget(note, 1);
    // Text and state follow m_saving, since another order can be picked while a save is still
    // running. submitResults finds this new button through the member and enables it when it ends.
    m_saveResults = hmsPrimaryButton(m_saving ? QStringLiteral("Saving Results...") : QStringLiteral("Save & Update Results"),
                                     QStringLiteral("labSaveResults"), m_inspector);
    m_saveResults->setIcon(shellIcon(QStringLiteral("save"), Qt::white, 16));
    m_saveResults->setEnabled(!m_saving);
    connect(m_saveResults, &QPushButton::clicked, this, [this] { submitResults(); });
    footer->addWidget(m_saveResults);
    column->addLayout(footer);

    m_inspectorStack->addWidget(m_inspector);
    // Adding a page to a stack that already has one does not switch to it.
    m_inspectorStack->setCurrentWidget(m_inspector);
}

// Hands over only the order's id, so values typed but not yet saved do not travel to the report.
void LabDashboardScreen::openReport()
{
    if (!m_selected)
        return;
    PageWindow::open(new LabReportScreen(m_scope, m_selected->id), QStringLiteral("Lab Report"), this);
}

} // namespace kelvora
