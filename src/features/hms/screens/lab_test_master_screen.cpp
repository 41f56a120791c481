/*
 * Shows the lab catalogue as two tabs, single tests (table or cards) and panels, with counters, a
 * search and category chips above them. Control runs one way: an event changes a member such as
 * m_search, m_category or m_grid, and then either redraw() paints from the lists in hand or
 * loadData() fetches new ones and calls redraw() itself. The dialogs and the delete coroutines
 * change nothing in the lists; after a success they start loadData(). Work that outlives a call
 * tests a guard before it touches the screen, and a load ticket lets a newer load displace an
 * older one.
 */
#include "features/hms/screens/lab_test_master_screen.h"

#include "core/container/provider_container.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/plain_text_labels.h"
#include "features/hms/screens/lab_test_dialogs.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_empty_view.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "features/hms/widgets/lab_test_cards.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"
#include "core/theme/css_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

using namespace hms;

const QColor kPurple = AppColors::violet600;

QLabel* styled(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}

// The button shows only an icon, so the tip also serves as its accessible name; without it a
// screen reader would have no text to read.
QPushButton* iconButton(const QString& icon, const QColor& colour, const QString& tip, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIcon(shellIcon(icon, colour, 18));
    b->setFlat(true);
    b->setFixedSize(32, 32);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A missing text and an empty one both give the fallback: a unit of "" is shown as "-", just as an
// absent one is.
QString orDefault(const std::optional<QString>& text, const QString& fallback)
{
    return text && !text->isEmpty() ? *text : fallback;
}

} // namespace

LabTestMasterScreen::LabTestMasterScreen(ProviderContainer& scope, QWidget* parent)
    : LabTestMasterScreen(scope.read(hmsServiceProvider), parent)
{
}

// Nothing is fetched here. The lists start empty, and the first showEvent starts the load, so a
// screen that is built but not shown sends no request.
LabTestMasterScreen::LabTestMasterScreen(HmsService& service, QWidget* parent) : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("labTestMasterScreen"));
    build();
    redraw();
}

// This runs in the destructor's body, so it comes before the members are destroyed and before
// QWidget deletes the child widgets. The coroutines and the dialog callbacks test their guards on
// this screen before they use it.
LabTestMasterScreen::~LabTestMasterScreen() { endGuards(this); }

// Creates each widget once; later changes go through redraw(), showChips() and showPanels(). The
// order matters where a signal or a call could reach redraw(), since that reads nearly all the
// widget members made here.
void LabTestMasterScreen::build()
{
    // In a small window the header, the counters and the filters leave the table no height: the page
    // scrolls up and down there, and the table keeps room for a few rows.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* pageScroll = new QScrollArea(this);
    pageScroll->setObjectName(QStringLiteral("labMasterPage"));
    pageScroll->setWidgetResizable(true);
    pageScroll->setFrameShape(QFrame::NoFrame);
    pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(pageScroll);
    const auto [column, header] = hmsPageFrame(page);

    // Header.
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("science"), AppColors::primary, 30));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    QLabel* title = styled(QStringLiteral("Diagnostic Test Catalog & Panels"),
                           QStringLiteral("color: %1; font-size: 22px; font-weight: 700;").arg(AppColors::text.name()), this);
    title->setWordWrap(true); // on two lines beside the buttons where the page is narrow
    titleRow->addWidget(title, 1);
    titleRow->addWidget(styled(QStringLiteral("Master Catalog"),
                               QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 10px; font-size: 11px; font-weight: 600;")
                                   .arg(AppColors::primaryTint.name(), AppColors::primaryDark.name()),
                               this),
                        0, Qt::AlignVCenter);
    titles->addLayout(titleRow);
    auto* line = styled(QStringLiteral("Configure laboratory diagnostic parameters, reference ranges, and bundle health packages"),
                        QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::textGrey.name()), this);
    line->setWordWrap(true);
    titles->addWidget(line);
    header->addLayout(titles, 1);
    auto* refresh = hmsSecondaryButton(QStringLiteral("Refresh"), QStringLiteral("labMasterRefresh"), this);
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::text, 16));
    connect(refresh, &QPushButton::clicked, this, [this] { loadData(); });
    m_add = hmsPrimaryButton(QStringLiteral("Add Diagnostic Test"), QStringLiteral("labMasterAdd"), this);
    m_add->setIcon(shellIcon(QStringLiteral("add"), AppColors::white, 16));
    // One button serves both tabs and decides at the click, by the tab then in front. Called
    // without an argument, either dialog opens for a new entry; redraw() keeps the button's text
    // in step with the tab.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_tabs->currentIndex() == 0)
            showTestDialog();
        else
            showPanelDialog();
    });
    header->addWidget(refresh, 0, Qt::AlignTop);
    header->addWidget(m_add, 0, Qt::AlignTop);

    // Counters.
    auto* kpis = new QHBoxLayout;
    kpis->setSpacing(12);
    // The position in this array is the counter's index in m_kpis, and redraw() fills the values
    // by that index: 0 tests, 1 categories, 2 panels, 3 mean price. Reordering the rows here means
    // reordering the setValue calls there.
    const struct {
        const char* title;
        const char* caption;
        QColor colour;
        const char* icon;
        const char* name;
    } looks[4] = {{"Total Tests Master", "Registered diagnostics", AppColors::primary, "science", "labKpiTests"},
                  {"Specialty Categories", "Departments covered", kPurple, "category", "labKpiCategories"},
                  {"Diagnostic Panels", "Health check bundles", AppColors::amber600, "layers", "labKpiPanels"},
                  {"Avg. Test Price", "Per diagnostic test", AppColors::success, "payments", "labKpiPrice"}};
    for (int i = 0; i < 4; ++i) {
        m_kpis[i] = new KpiCard(QString::fromLatin1(looks[i].title), looks[i].colour, QString::fromLatin1(looks[i].icon),
                                QString::fromLatin1(looks[i].name), this);
        m_kpis[i]->setSubCaption(QString::fromLatin1(looks[i].caption));
        // The counters have no click handler here, so they are kept out of the keyboard's tab
        // order and show the plain arrow instead of a hand.
        m_kpis[i]->setFocusPolicy(Qt::NoFocus);
        m_kpis[i]->setCursor(Qt::ArrowCursor);
        kpis->addWidget(m_kpis[i], 1);
    }
    column->addLayout(kpis);

    // Tabs and the view buttons.
    auto* controls = new QHBoxLayout;
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("labMasterTabs"));
    // Both tabs start without a text; redraw() writes their titles with the counts.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // Connected after both tabs are in. QTabBar emits currentChanged when its first tab is added,
    // and an earlier connection would run setTab() and then redraw() while the view buttons and
    // the pages are still null.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { setTab(tab); });
    controls->addWidget(m_tabs);
    controls->addStretch(1);
    m_tableButton = viewSwitchButton(QStringLiteral("menu"), QStringLiteral("Table View"), QStringLiteral("labMasterTableView"), this);
    m_gridButton = viewSwitchButton(QStringLiteral("dashboard"), QStringLiteral("Card Grid View"), QStringLiteral("labMasterGridView"), this);
    connect(m_tableButton, &QToolButton::clicked, this, [this] { setGrid(false); });
    connect(m_gridButton, &QToolButton::clicked, this, [this] { setGrid(true); });
    controls->addWidget(m_tableButton);
    controls->addWidget(m_gridButton);
    column->addLayout(controls);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::border.name()));
    column->addWidget(divider);

    // The tab area.
    m_body = new LoadStateStack(QStringLiteral("labMaster"), this);
    m_tabPages = new QStackedWidget(m_body);

    auto* testsPage = new QWidget(m_tabPages);
    auto* testsColumn = new QVBoxLayout(testsPage);
    testsColumn->setContentsMargins(0, 0, 0, 0);
    testsColumn->setSpacing(10);
    auto* searchRow = new QHBoxLayout;
    m_searchField = new QLineEdit(testsPage);
    m_searchField->setObjectName(QStringLiteral("labMasterSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Search by test name, code or keyword..."));
    m_searchField->addAction(shellIcon(QStringLiteral("search"), AppColors::hint, 16), QLineEdit::LeadingPosition);
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setStyleSheet(hmsFieldStyle());
    // Typing only records the text; Enter or Apply Search sends it. Any other load, such as
    // Refresh or a chip, also reads m_search, so text typed but not yet applied takes effect then
    // too. textEdited, unlike textChanged, stays silent when redraw() calls setText, so that call
    // cannot start a load.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_search = text;
        // The field's clear button empties it: load all again.
        if (text.isEmpty())
            loadData();
    });
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { loadData(); });
    auto* apply = hmsSecondaryButton(QStringLiteral("Apply Search"), QStringLiteral("labMasterApply"), testsPage);
    apply->setIcon(shellIcon(QStringLiteral("tune"), AppColors::text, 16));
    connect(apply, &QPushButton::clicked, this, [this] { loadData(); });
    searchRow->addWidget(m_searchField, 1);
    searchRow->addWidget(apply);
    testsColumn->addLayout(searchRow);
    m_chipArea = new QWidget(testsPage);
    m_chipHolder = new QVBoxLayout(m_chipArea);
    m_chipHolder->setContentsMargins(0, 0, 0, 0);
    testsColumn->addWidget(m_chipArea);
    m_testViews = new QStackedWidget(testsPage);
    m_noTests = new EmptyView(QStringLiteral("science"), QStringLiteral("No Diagnostic Tests Found"),
                              QStringLiteral("No tests match your search criteria."), QStringLiteral("labMasterNoTests"), m_testViews);
    // The seven headings fix the column order, and redraw() must build each row's cells in the
    // same order. fitColumns below counts from 0, so its 1 to 4 are the name, the department, the
    // reference and the unit, while code, price and actions stay outside it.
    m_table = new TextTableModel({QStringLiteral("Test Code"), QStringLiteral("Diagnostic Test Name"), QStringLiteral("Department / Category"),
                                  QStringLiteral("Normal Reference"), QStringLiteral("Unit"), QStringLiteral("Price"), QStringLiteral("Actions")},
                                 this);
    m_tableView = new TextTableView(m_testViews);
    m_tableView->setObjectName(QStringLiteral("labMasterTable"));
    m_tableView->setModel(m_table);
    m_tableView->verticalHeader()->setDefaultSectionSize(54);
    // The name, the department, the reference range and the unit take what the others leave; they keep
    // to what their texts need.
    m_tableView->fitColumns({1, 2, 3, 4});
    // The table's rows are built in the order of m_tests, so the row number is also the index into
    // it. The range check covers a row number that no longer fits the list. Action 0 is the first
    // button, Edit, as redraw() lists them; every other number deletes, so a third button would
    // need a branch of its own.
    connect(m_tableView, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int action) {
        if (index.row() < 0 || index.row() >= int(m_tests.size()))
            return;
        if (action == 0)
            showTestDialog(m_tests[size_t(index.row())]);
        else
            deleteTest(m_tests[size_t(index.row())]);
    });
    m_cards = new LabTestCardView(m_testViews);
    // The cards are filled from the same m_tests, so their row number gets the same range check
    // and leads to the same two methods as the table's buttons.
    connect(m_cards, &LabTestCardView::actionChosen, this, [this](int row, LabCardAction action) {
        if (row < 0 || row >= int(m_tests.size()))
            return;
        if (action == LabCardAction::Edit)
            showTestDialog(m_tests[size_t(row)]);
        else
            deleteTest(m_tests[size_t(row)]);
    });
    m_testViews->addWidget(m_noTests);
    m_testViews->addWidget(m_tableView);
    m_testViews->addWidget(m_cards);
    testsColumn->addWidget(m_testViews, 1);
    // Added first, so the tests are page 0 and the panels, added below, page 1. redraw() picks the
    // page by these numbers, and they match the tab indexes.
    m_tabPages->addWidget(testsPage);

    m_panelViews = new QStackedWidget(m_tabPages);
    // The empty view is page 0 and the scrolled list page 1; showPanels() chooses between them by
    // number.
    m_panelViews->addWidget(new EmptyView(QStringLiteral("layers"), QStringLiteral("No Diagnostic Panels Configured"),
                                          QStringLiteral("Group individual diagnostic tests into comprehensive health check packages with package discounts."),
                                          QStringLiteral("labMasterNoPanels"), m_panelViews));
    auto* scroll = new QScrollArea(m_panelViews);
    scroll->setObjectName(QStringLiteral("labMasterPanels"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    m_panelList = new QWidget;
    m_panelRows = new QVBoxLayout(m_panelList);
    m_panelRows->setContentsMargins(0, 0, 6, 0);
    m_panelRows->setSpacing(14);
    // This stretch stays the last item in the layout and pushes the cards to the top. showPanels()
    // relies on it: it clears until one item is left and inserts the cards in front.
    m_panelRows->addStretch(1);
    scroll->setWidget(m_panelList);
    m_panelViews->addWidget(scroll);
    m_tabPages->addWidget(m_panelViews);
    m_body->setContent(m_tabPages);
    m_body->setMinimumHeight(minimumListHeight);
    column->addWidget(m_body, 1);
    pageScroll->setWidget(page);
    clearScrollBackground(pageScroll);
    outer->addWidget(pageScroll);
    // Has to stay at the end: setGrid() calls redraw(), which uses the tabs, the counters, the
    // table, the cards and the panel list, so all of them must exist by now.
    setGrid(false);
}

// Qt sends a show event each time the screen comes back into view. Only the first one loads; later
// ones keep the lists, the search and the filter as they were, and Refresh fetches anew.
void LabTestMasterScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    loadData();
}

// Fetches tests, panels and categories one after the other. A QCoro task starts at once and runs
// on when the returned Task is dropped, so callers here may ignore it. Every co_await can resume
// after the screen has gone or after a newer load has begun, so each is followed by the same check
// before any member is touched.
QCoro::Task<void> LabTestMasterScreen::loadData()
{
    const StillShown<LabTestMasterScreen> self(this);
    // Two quick loads show why the ticket is needed: if the second starts while the first waits
    // for its tests, the first finds its ticket outdated and returns. It leaves m_loading set,
    // because the second load is still running and will clear it.
    const quint64 ticket = m_loads.next();
    m_loading = true;
    redraw();
    const QString query = m_search.trimmed();
    std::optional<QString> failure;
    // Each step replaces its list only while this load is the newest; a failure skips the later steps.
    const std::optional<QString> sentQuery = query.isEmpty() ? std::nullopt : std::optional(query);
    // A copy, since the user may choose another chip while the call is under way; the request
    // keeps the filter it was started with.
    const std::optional<QString> sentCategory = m_category;
    auto testsCall = m_service.getLabTests(sentQuery, sentCategory);
    const Result<json> tests = co_await std::move(testsCall);
    if (!self || !m_loads.isCurrent(ticket))
        co_return;
    if (tests.isFailure()) {
        failure = tests.failure().message;
    } else {
        // The tests are read into a local list first. If one entry throws halfway, m_tests keeps
        // its former content instead of half of the new one.
        std::vector<LabTestMasterDto> read;
        try {
            // A reply without "data", or with null there, counts as an empty list and so clears
            // m_tests. Anything else that is not a list throws, and the catch below turns that
            // into the same kind of failure as a failed call.
            const json& data = tests.data().contains("data") ? tests.data()["data"] : json::array();
            if (!data.is_array() && !data.is_null())
                throw std::runtime_error("the tests are not a list");
            if (data.is_array())
                for (const json& t : data)
                    read.push_back(LabTestMasterDto::fromJson(t));
            m_tests = std::move(read);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!failure) {
        // Not const, unlike the other two results, so that the vector can be moved into m_panels;
        // a move from a const value would quietly become a copy.
        Result<std::vector<LabPanelDto>> panels = co_await m_service.getLabPanels();
        if (!self || !m_loads.isCurrent(ticket))
            co_return;
        if (panels.isFailure())
            failure = panels.failure().message;
        else
            m_panels = std::move(panels.data());
    }
    if (!failure) {
        const Result<std::vector<QString>> categories = co_await m_service.getLabTestCategories();
        if (!self || !m_loads.isCurrent(ticket))
            co_return;
        if (categories.isFailure())
            failure = categories.failure().message;
        else
            m_categories = labCategories(categories.data());
    }
    // Only the newest load gets this far, whether it succeeded or failed. After a failure the
    // content comes back with the lists in hand: if the panels fail, the new tests are shown
    // beside the former panels and categories.
    m_loading = false;
    redraw();
    if (failure)
        AppNotification::show(this, shownError(*failure), AppNotificationType::Error, {.title = QStringLiteral("Error Loading Diagnostics")});
}

void LabTestMasterScreen::chooseCategory(const QString& chip)
{
    // "All Categories", or the chip in force, clears the filter; any other chip sets it.
    if (chip == allCategories || (m_category && *m_category == chip))
        m_category.reset();
    else
        m_category = chip;
    // Moves the mark at once. While a load runs, redraw() returns before it reaches its own
    // showChips() call, so the chips would otherwise keep the old choice until the load ends.
    showChips();
    loadData();
}

// Serves both a click on a tab and a call from code. From code the index still differs, so
// setCurrentIndex() emits currentChanged and this method runs a second time; the indexes are then
// equal and it redraws. The early return keeps that to one redraw.
void LabTestMasterScreen::setTab(int tab)
{
    if (m_tabs->currentIndex() != tab) {
        m_tabs->setCurrentIndex(tab); // comes back here through currentChanged
        return;
    }
    redraw();
}

void LabTestMasterScreen::setGrid(bool grid)
{
    m_grid = grid;
    redraw();
}

// Paints the whole screen from the members and fetches nothing, so it can be called after any
// change. During a load it updates the titles, the buttons and the counters, then stops at the
// loading view; the table, the cards and the panels are rebuilt by the redraw() that ends the
// load.
void LabTestMasterScreen::redraw()
{
    const bool testsTab = m_tabs->currentIndex() == 0;
    m_add->setText(testsTab ? QStringLiteral("Add Diagnostic Test") : QStringLiteral("Add Health Panel"));
    m_tabs->setTabText(0, QStringLiteral("Individual Tests (%1)").arg(m_tests.size()));
    // Qt reads a single "&" in a tab's text as the mark of a shortcut key, which is why this title
    // goes through literalText and the first one need not.
    m_tabs->setTabText(1, literalText(QStringLiteral("Panels & Packages (%1)").arg(m_panels.size())));
    m_tableButton->setVisible(testsTab);
    m_gridButton->setVisible(testsTab);
    // setChecked() does not emit clicked, the signal these buttons are connected to, so setting
    // them here does not lead back into setGrid().
    m_tableButton->setChecked(!m_grid);
    m_gridButton->setChecked(m_grid);
    m_kpis[0]->setValue(int(m_tests.size()));
    m_kpis[1]->setValue(int(m_categories.size()));
    m_kpis[2]->setValue(int(m_panels.size()));
    m_kpis[3]->setValue(formatRupeesWhole(meanPrice(m_tests)));
    // Set only when it differs: setText() moves the cursor to the end and drops the undo history,
    // which would disturb someone typing while a load ends.
    if (m_searchField->text() != m_search)
        m_searchField->setText(m_search);
    if (m_loading) {
        m_body->showLoading();
        return;
    }
    m_body->showContent();
    m_tabPages->setCurrentIndex(testsTab ? 0 : 1);
    showChips();

    std::vector<TableRow> rows;
    rows.reserve(m_tests.size());
    for (const LabTestMasterDto& t : m_tests) {
        TableCell price = TableCell::strong(formatRupeesWhole(t.price));
        price.alignRight = true;
        rows.push_back({TableCell::tag(t.testCode, AppColors::primary), TableCell::strong(t.testName), TableCell::tag(t.category, kPurple),
                        TableCell::plain(orDefault(t.normalRange, QStringLiteral("N/A"))), TableCell::plain(orDefault(t.unit, QStringLiteral("-"))),
                        price, TableCell::buttons({QStringLiteral("Edit"), QStringLiteral("Delete")}, QStringLiteral("Edit Test / Delete Test"))});
    }
    m_table->setRows(std::move(rows));
    m_cards->setTests(m_tests);
    m_testViews->setCurrentWidget(m_tests.empty() ? static_cast<QWidget*>(m_noTests)
                                  : m_grid        ? static_cast<QWidget*>(m_cards)
                                                  : static_cast<QWidget*>(m_tableView));
    showPanels();
}

// Rebuilds the chips only when the choices have changed. With categories A and B the choices are
// "All Categories", A, B; a load that brings the same ones back only moves the mark, so the row
// keeps its widgets and its scroll position.
void LabTestMasterScreen::showChips()
{
    QStringList choices{allCategories};
    choices << m_categories;
    const QString current = m_category.value_or(allCategories);
    if (m_chips && choices == m_shownChips) {
        m_chips->setCurrent(current);
        return;
    }
    m_shownChips = choices;
    while (QLayoutItem* item = m_chipHolder->takeAt(0)) {
        // deleteLater() and not delete, since a chip's own signal can lead here through
        // chooseCategory() and the sender must outlive its handler.
        item->widget()->deleteLater();
        delete item;
    }
    m_chips = new FilterChips(choices, current, QStringLiteral("labMasterChip"));
    connect(m_chips, &FilterChips::chosen, this, &LabTestMasterScreen::chooseCategory);
    // chosenAgain goes to the same slot as chosen, and chooseCategory() tells the two apart: with
    // A in force, A clears the filter while B replaces it.
    connect(m_chips, &FilterChips::chosenAgain, this, &LabTestMasterScreen::chooseCategory);
    m_chipHolder->addWidget(sidewaysScroll(m_chips, m_chipArea));
}

// Throws all cards away and builds them anew on each redraw, so an opened card is folded again
// after a tab switch or a load.
void LabTestMasterScreen::showPanels()
{
    while (m_panelRows->count() > 1) {
        QLayoutItem* item = m_panelRows->takeAt(0);
        // deleteLater() acts only once control is back in the event loop. Until then the old card
        // is still a child of m_panelList, and without hide() it would stay visible under the new
        // ones.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    m_panelViews->setCurrentIndex(m_panels.empty() ? 0 : 1);
    int at = 0;
    for (const LabPanelDto& panel : m_panels) {
        auto* card = new QFrame(m_panelList);
        card->setObjectName(QStringLiteral("labPanelCard"));
        card->setProperty("panelId", panel.id);
        // The rule names the card by its object name. QLabel is a QFrame too, and a sheet without
        // a selector would pass the border on to every label inside.
        card->setStyleSheet(QStringLiteral("#labPanelCard { background: white; border: 1px solid %1; border-radius: 12px; }").arg(AppColors::border.name()));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(16, 12, 12, 12);
        auto* top = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(styled(panel.panelName, QStringLiteral("font-size: 15px; font-weight: 700; color: %1;").arg(AppColors::text.name()), card));
        titleRow->addWidget(styled(panel.panelCode,
                                   QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 1px 8px; font-size: 11px; font-weight: 700;")
                                       .arg(AppColors::primaryTint.name(), AppColors::primaryDark.name()),
                                   card));
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        auto* subtitle = new QHBoxLayout;
        auto* price = styled(QStringLiteral("Package Price: ") + formatRupeesWhole(panel.price) + QStringLiteral("  (%1 tests included)").arg(panel.tests.size()),
                             QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::textSecondary.name()), card);
        price->setObjectName(QStringLiteral("labPanelPrice"));
        subtitle->addWidget(price);
        const double saving = panelSaving(panel);
        // The badge appears only for a real saving; at zero or below the card shows just the
        // package price.
        if (saving > 0) {
            auto* badge = styled(QStringLiteral("Save ") + formatRupeesWhole(saving),
                                 QStringLiteral("background: " CSS_EMERALD_100 "; color: " CSS_EMERALD_700 "; border-radius: 8px; padding: 1px 8px; font-size: 11px; font-weight: 700;"),
                                 card);
            badge->setObjectName(QStringLiteral("labPanelSaving"));
            subtitle->addWidget(badge);
        }
        subtitle->addStretch(1);
        texts->addLayout(subtitle);
        top->addLayout(texts, 1);
        auto* expand = new QToolButton(card);
        expand->setObjectName(QStringLiteral("labPanelExpand"));
        expand->setCheckable(true);
        expand->setAutoRaise(true);
        expand->setIcon(shellIcon(QStringLiteral("expandMore"), AppColors::textGrey, 18));
        auto* edit = iconButton(QStringLiteral("edit"), AppColors::primary, QStringLiteral("Edit Panel Bundle"), QStringLiteral("labPanelEdit"), card);
        auto* remove = iconButton(QStringLiteral("delete"), AppColors::error, QStringLiteral("Delete Panel"), QStringLiteral("labPanelDelete"), card);
        // Each button captures its own copy of the panel, so it stays valid when a load replaces
        // m_panels while the card is still there.
        connect(edit, &QPushButton::clicked, this, [this, panel] { showPanelDialog(panel); });
        connect(remove, &QPushButton::clicked, this, [this, panel] { deletePanel(panel); });
        top->addWidget(expand);
        top->addWidget(edit);
        top->addWidget(remove);
        cardColumn->addLayout(top);

        auto* included = new QWidget(card);
        auto* includedColumn = new QVBoxLayout(included);
        includedColumn->setContentsMargins(0, 6, 0, 0);
        includedColumn->addWidget(styled(QStringLiteral("INCLUDED DIAGNOSTIC TESTS"),
                                         QStringLiteral("color: %1; font-size: 11px; font-weight: 700;").arg(AppColors::textGrey.name()), included));
        auto* grid = new QGridLayout;
        grid->setSpacing(10);
        int i = 0;
        for (const LabTestMasterDto& t : panel.tests) {
            // The label is rich text, so the stored texts are escaped; a name such as "A<B" would
            // otherwise be read as markup. All four values go into one arg() call, which fills the
            // places in a single pass, so a "%2" inside a name is left alone.
            auto* box = styled(QStringLiteral("<b>%1</b>  <span style='color:" CSS_TEXT_SECONDARY "'>%2</span><br><span style='color:" CSS_TEXT_GREY "'>%3 • %4</span>")
                                   .arg(t.testName.toHtmlEscaped(), formatRupeesWhole(t.price), t.testCode.toHtmlEscaped(), t.category.toHtmlEscaped()),
                               QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px; padding: 6px 10px; font-size: 12px;")
                                   .arg(AppColors::greyBar.name(), AppColors::border.name()),
                               included);
            box->setTextFormat(Qt::RichText);
            // Three boxes to a row: the fifth test has i = 4 and lands in row 4 / 3 = 1, column 4
            // % 3 = 1.
            grid->addWidget(box, i / 3, i % 3);
            ++i;
        }
        includedColumn->addLayout(grid);
        // Hidden explicitly so that it stays folded when the card is shown. The expand button
        // starts unchecked, which matches, and its toggled signal then drives the visibility
        // directly.
        included->hide();
        connect(expand, &QToolButton::toggled, included, &QWidget::setVisible);
        cardColumn->addWidget(included);
        m_panelRows->insertWidget(at++, card);
    }
}

// With a test the dialog edits it, without one it adds a new one. open() returns at once, so the
// outcome arrives through the callback, whose guard is tested before the reload. The dialog takes
// the categories by value, so a load behind it does not alter its list, and it deletes itself on
// closing.
void LabTestMasterScreen::showTestDialog(std::optional<LabTestMasterDto> test)
{
    auto* dialog = new LabTestDialog(m_categories, std::move(test), m_service, [guard = Guarded<LabTestMasterScreen>(this)] {
        if (guard)
            guard->loadData();
    }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void LabTestMasterScreen::showPanelDialog(std::optional<LabPanelDto> panel)
{
    auto* dialog = new LabPanelDialog(m_tests, std::move(panel), m_service, [guard = Guarded<LabTestMasterScreen>(this)] {
        if (guard)
            guard->loadData();
    }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The test is taken by value and so lives in the coroutine's frame. A reference into m_tests could
// dangle, as a load may replace that list while the question or the request is pending.
QCoro::Task<void> LabTestMasterScreen::deleteTest(LabTestMasterDto test)
{
    const StillShown<LabTestMasterScreen> self(this);
    const ConfirmText question = deleteQuestion(QStringLiteral("Delete Diagnostic Test"),
                         QStringLiteral("Are you sure you want to deactivate \"%1\" (%2)?").arg(test.testName, test.testCode),
                         QStringLiteral("Delete Test"), QStringLiteral("deleteTestConfirm"));
    // The guard is tested after the answer has come, since the screen may go away while the
    // question is open. A refusal ends here with no request sent.
    if (!co_await ConfirmDialog::ask(question, this) || !self)
        co_return;
    const Result<void> done = co_await m_service.deleteLabTest(test.id);
    if (!self)
        co_return;
    if (done.isFailure()) {
        AppNotification::show(this, shownError(done.failure().message), AppNotificationType::Error, {.title = QStringLiteral("Delete Failed")});
        co_return;
    }
    AppNotification::show(this, QStringLiteral("Diagnostic test removed from active catalog."), AppNotificationType::Success,
                          {.title = QStringLiteral("Test Deactivated")});
    // The row is not taken out of m_tests by hand; the list is fetched again with the current
    // search and category. After a failed request the lists stay as they are.
    loadData();
}

// Follows the same steps as deleteTest(): ask, send, report, load again. The panel is held by
// value, which also matters because its card, with the copy captured there, may be deleted by a
// redraw during the wait.
QCoro::Task<void> LabTestMasterScreen::deletePanel(LabPanelDto panel)
{
    const StillShown<LabTestMasterScreen> self(this);
    const ConfirmText question = deleteQuestion(QStringLiteral("Delete Diagnostic Panel"),
                         QStringLiteral("Are you sure you want to delete panel package \"%1\"?").arg(panel.panelName), QStringLiteral("Delete Panel"), QStringLiteral("deletePanelConfirm"));
    if (!co_await ConfirmDialog::ask(question, this) || !self)
        co_return;
    const Result<void> done = co_await m_service.deleteLabPanel(panel.id);
    if (!self)
        co_return;
    if (done.isFailure()) {
        AppNotification::show(this, shownError(done.failure().message), AppNotificationType::Error, {.title = QStringLiteral("Delete Failed")});
        co_return;
    }
    AppNotification::show(this, QStringLiteral("Diagnostic panel package removed successfully."), AppNotificationType::Success,
                          {.title = QStringLiteral("Panel Package Deleted")});
    loadData();
}

} // namespace kelvora
