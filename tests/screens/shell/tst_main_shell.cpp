// The signed-in window as a user drives it: sidebar, tab strip, workspace, and what survives a rebuilt
// view or a restart.

#include "providers/dashboard_provider.h"
#include "core/clock.h"
#include "features/customers/providers/customer_provider.h"
#include "features/billing/providers/billing_provider.h"
#include "features/challans/providers/challan_form_provider.h"
#include "features/challans/providers/challan_list_provider.h"
#include "features/inventory/providers/inventory_provider.h"
#include "features/inventory/providers/stock_adjustment_provider.h"
#include "features/master_data/providers/master_list_provider.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/price_history/providers/price_history_provider.h"
#include "features/purchase/providers/purchase_form_provider.h"
#include "features/returns/providers/note_list_provider.h"
#include "features/settings/providers/settings_provider.h"
#include "features/suppliers/providers/supplier_provider.h"
#include "features/sync/services/sync_service.h"
#include "providers/purchase_dashboard_provider.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "providers/api_config_provider.h"
#include "providers/navigation_provider.h"
#include "providers/tab_scopes.h"
#include "providers/tabs_provider.h"
#include "support/settle.h"
#include "features/hms/screens/reception_dashboard_screen.h"
#include "features/inventory/screens/inventory_screen.h"
#include "screens/main_shell_screen.h"
#include "screens/shell/main_screens.h"
#include "widgets/placeholder_page.h"
#include "screens/shell/tab_strip.h"
#include "screens/shell/title_bar.h"
#include "screens/shell/workspace.h"
#include "support/mock_clock.h"
#include "support/test_server.h"
#include "services/database_service.h"
#include "widgets/app_sidebar.h"
#include "widgets/offline_banner.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace kelvora;

// Drives the real main window against a provider container and checks that the sidebar, tab strip,
// workspace page and stored navigation agree. A click or a change of the navigation index goes
// through the container's holders, and the checks then read both the holders and the widgets. Work
// in a tab is followed through a small form that lives in that tab's scope, so its address and
// text show whether the scope survived. The container is made before the window, which works on a
// reference to it, and is destroyed after it. The metatype declared here lets a data table carry
// provider pointers.
Q_DECLARE_METATYPE(const kelvora::ProviderBase*)

namespace {

// Stands for the unsaved work of one tab. The text shows what was kept, and comparing addresses
// shows whether it is still the same object and not a new one with equal contents.
struct DraftForm {
    QString text;
};
// With the perTab lifetime each tab's scope builds its own form. A new form has an empty text,
// which is how the restart test recognises one that was built afresh.
const Provider<DraftForm> draftFormProvider{"draftForm", [](Ref&) { return std::make_unique<DraftForm>(); },
                                            Lifetime::perTab};

// Stand-ins for application-wide holders: one that the restart renews, one that it keeps.
struct Holder {};
// Carries the restart lifetime, so a restart must drop it once it has been built.
const Provider<Holder> customerListStandIn{"customerList", [](Ref&) { return std::make_unique<Holder>(); },
                                           Lifetime::restart};
// Names no lifetime, so it gets the default one, which a restart must leave alone.
const Provider<Holder> keptStandIn{"gstRates", [](Ref&) { return std::make_unique<Holder>(); }};

// Builds the container a test runs on. The caller's overrides come first and the server address is
// appended to them, so a test can replace further providers without repeating the address.
std::unique_ptr<ProviderContainer> makeRoot(std::vector<Override> overrides = {})
{
    // A server that refuses connections: the reachability probe gets its answer at once.
    ApiConfig config;
    config.baseUrl = QStringLiteral("http://127.0.0.1:9");
    // The configuration is captured by value because the builder can run after this function has
    // returned and its local is gone.
    overrides.push_back(
        overrideProvider(apiConfigProvider, [config](Ref&) { return std::make_unique<ApiConfigNotifier>(config); }));
    return std::make_unique<ProviderContainer>(std::move(overrides));
}

// Returns null when the window does not get exposed in time. QVERIFY cannot be used here, since it
// returns without a value, so each caller checks the pointer itself before going on.
std::unique_ptr<MainShellScreen> showShell(ProviderContainer& root)
{
    auto shell = std::make_unique<MainShellScreen>(root);
    shell->resize(1280, 800);
    shell->show();
    if (!QTest::qWaitForWindowExposed(shell.get()))
        return nullptr;
    return shell;
}

// Recognises the page on show by its contents: a dashboard screen somewhere inside it gives
// "Dashboard", a placeholder gives its own title. A page with neither, or no page at all, gives an
// empty string, so screens of other kinds must be looked for by their type.
QString shownTitle(MainShellScreen& shell)
{
    auto* page = shell.workspace()->currentWidget();
    if (page && page->findChild<dashboard::DashboardScreen*>())
        return QStringLiteral("Dashboard");
    auto* placeholder = page ? page->findChild<PlaceholderPage*>() : nullptr;
    return placeholder ? placeholder->title() : QString();
}

// Clicks 8 pixels in from the left edge at half the entry's height, where mouseClick without a
// position would take the centre. The QVERIFY returns from this helper alone; the failure is
// recorded and the calling test runs on.
void clickTab(MainShellScreen& shell, int place)
{
    QWidget* entry = shell.tabStrip()->tabEntry(place);
    QVERIFY(entry);
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(8, entry->height() / 2));
}

// Goes from the tab's place to its id and from the id to that tab's scope, where the form is read.
// The place must be that of an open tab, and it shifts when an earlier tab closes: with three
// tabs, closing place 1 makes the former place 2 the new place 1. The reference is good only as
// long as the scope keeps the form.
DraftForm& formOf(ProviderContainer& root, int place)
{
    const QString id = root.read(tabsProvider).state().tabs.at(place).id;
    return root.read(tabScopesProvider).scopeFor(id).read(draftFormProvider);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once for
// every row of it. The tests that show a window each build their own container, so no tabs or
// forms pass from one to the next.
class TestMainShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one choice through all its readers. Item 1 of the sidebar must set the index to 1,
    // mark that item, change the page and retitle the tab; a new tab then returns to index 0, and
    // a click on the first tab must bring its own 1 back.
    void sidebarTabsAndWorkspaceStayInStep()
    {
        auto root = makeRoot();
        auto shell = showShell(*root);
        QVERIFY(shell);
        auto& navigation = root->read(navigationIndexProvider);

        QCOMPARE(shownTitle(*shell), QStringLiteral("Dashboard"));
        // One tab: no close icon.
        QVERIFY(!shell->tabStrip()->findChild<QToolButton*>(QStringLiteral("workspaceTabClose_0")));

        QTest::mouseClick(shell->sidebar()->findChild<QWidget*>(QStringLiteral("sidebarItem_1")), Qt::LeftButton);
        QCOMPARE(navigation.state(), 1);
        QCOMPARE(shell->sidebar()->selectedIndex(), 1);
        QCOMPARE(shownTitle(*shell), QStringLiteral("POS Billing"));
        QCOMPARE(shell->tabStrip()->tabEntry(0)->findChild<QLabel*>(QStringLiteral("workspaceTabTitle"))->text(),
                 QStringLiteral("POS Billing"));

        // The new tab becomes the active one and opens on the dashboard, so the index falls from 1
        // to 0 while the first tab keeps its own.
        QTest::mouseClick(shell->tabStrip()->findChild<QToolButton*>(QStringLiteral("newTabButton")), Qt::LeftButton);
        QCOMPARE(root->read(tabsProvider).state().tabs.size(), 2);
        QCOMPARE(navigation.state(), 0);
        QCOMPARE(shell->sidebar()->selectedIndex(), 0);
        QCOMPARE(shownTitle(*shell), QStringLiteral("Dashboard"));
        // With a second tab there is something to close. The check is retried while events run, so
        // the strip may add the button a little later.
        QTRY_VERIFY(shell->tabStrip()->findChild<QToolButton*>(QStringLiteral("workspaceTabClose_1")));

        // Nothing sets the index here except the switch of tabs, so a 1 can only come from what
        // the first tab remembered.
        clickTab(*shell, 0);
        QCOMPARE(navigation.state(), 1);
        QCOMPARE(shownTitle(*shell), QStringLiteral("POS Billing"));
        QCOMPARE(shell->sidebar()->selectedIndex(), 1);

        // The hospital desk opens on its reception.
        QTest::mouseClick(shell->sidebar()->findChild<QWidget*>(QStringLiteral("sidebarItem_20")), Qt::LeftButton);
        QWidget* page = shell->workspace()->currentWidget();
        // findChild looks at descendants only, so the page itself is tested too: the reception may
        // be the page or sit inside it.
        QVERIFY(page && (qobject_cast<ReceptionDashboardScreen*>(page) || page->findChild<ReceptionDashboardScreen*>()));
        QCOMPARE(root->read(tabsProvider).state().activeTab().title, QStringLiteral("Reception / HMS"));
    }

    // Closes place 1 of three. The first tab must stay at place 0 and the third move to place 1,
    // both with the very same form objects, while the page and scope of the closed tab are gone.
    void closingTheMiddleTabKeepsTheOthersWork()
    {
        auto root = makeRoot();
        auto shell = showShell(*root);
        QVERIFY(shell);
        auto& tabs = root->read(tabsProvider);
        tabs.openNewTab();
        tabs.openNewTab();
        // Each read goes to another tab's scope, so the three texts are held apart even though
        // only one tab is active.
        formOf(*root, 0).text = QStringLiteral("sale one");
        formOf(*root, 1).text = QStringLiteral("purchase");
        formOf(*root, 2).text = QStringLiteral("sale three");
        DraftForm* first = &formOf(*root, 0);
        DraftForm* third = &formOf(*root, 2);
        // The id is taken before the closing, because afterwards place 1 belongs to the former
        // third tab and could no longer name the closed one.
        const QString middleId = tabs.state().tabs.at(1).id;
        QVERIFY(shell->workspace()->pageOf(middleId));

        QTRY_VERIFY(shell->tabStrip()->findChild<QToolButton*>(QStringLiteral("workspaceTabClose_1")));
        // The closing is complete when click() returns: the checks below do not wait for events.
        shell->tabStrip()->findChild<QToolButton*>(QStringLiteral("workspaceTabClose_1"))->click();

        QCOMPARE(tabs.state().tabs.size(), 2);
        QVERIFY(!shell->workspace()->pageOf(middleId));
        QVERIFY(!root->read(tabScopesProvider).hasScope(middleId));
        QCOMPARE(&formOf(*root, 0), first);
        // Place 1 is now the former third tab. The same address as before shows its form moved
        // along untouched and was not built again.
        QCOMPARE(&formOf(*root, 1), third);
        QCOMPARE(first->text, QStringLiteral("sale one"));
        QCOMPARE(third->text, QStringLiteral("sale three"));
    }

    // The container lives on while the window is destroyed and made again. The forms belong to the
    // tab scopes in the container, so both texts and the first form's address must come through.
    void aRebuiltViewKeepsEveryTabsWork()
    {
        // A new access token builds the signed-in view anew; the tabs' forms must not notice.
        auto root = makeRoot();
        auto shell = showShell(*root);
        QVERIFY(shell);
        root->read(tabsProvider).openNewTab();
        formOf(*root, 0).text = QStringLiteral("half-made sale");
        formOf(*root, 1).text = QStringLiteral("half-made purchase");
        DraftForm* first = &formOf(*root, 0);

        // The old window is destroyed first. Assigning the new one directly would build it while
        // the old one was still alive on the same container.
        shell.reset();
        shell = showShell(*root);
        QVERIFY(shell);
        QCOMPARE(&formOf(*root, 0), first);
        QCOMPARE(formOf(*root, 0).text, QStringLiteral("half-made sale"));
        QCOMPARE(formOf(*root, 1).text, QStringLiteral("half-made purchase"));
    }

    // Sets up two tabs on different screens with work in both, restarts through the title bar, and
    // checks three outcomes: holders marked for restart are gone, others stay, and the tabs keep
    // their screens but get empty forms.
    void restartGivesFreshFormsAndKeepsTheTabs()
    {
        // The restart delay runs on this clock, so the test moves through it in exact steps
        // without waiting. It is made before the window and so outlives it.
        kelvora::testing::MockClock clock;
        auto root = makeRoot();
        auto shell = showShell(*root);
        QVERIFY(shell);
        auto& tabs = root->read(tabsProvider);
        // Setting the index changes the screen of the active tab. The first tab gets billing and
        // the second, opened next, gets inventory, so the saved state has two different tabs to
        // compare.
        root->read(navigationIndexProvider).setState(NavigationIndex::billing);
        tabs.openNewTab();
        root->read(navigationIndexProvider).setState(NavigationIndex::inventory);
        formOf(*root, 0).text = QStringLiteral("sale");
        formOf(*root, 1).text = QStringLiteral("count");
        // A holder exists only once it has been read. Without these three reads the checks that
        // the restart dropped the first two would pass with nothing having been dropped.
        root->read(dashboard::dashboardProvider);
        root->read(customerListStandIn);
        root->read(keptStandIn);
        // A copy, not a reference, so that it still holds the state from before the restart when
        // the two are compared.
        const TabsState before = tabs.state();

        QSignalSpy restarted(shell->titleBar(), &ShellTitleBar::restartRequested);
        auto* button = shell->titleBar()->restartButton();
        button->click();
        button->click();  // a second click while the first restart runs is ignored
        QVERIFY(button->isRestarting());
        // The signal is due at exactly 400 ms: at 399 the count is still 0, and one more
        // millisecond makes it 1.
        clock.advance(std::chrono::milliseconds(399));  // the spinner turns a moment first
        QCOMPARE(restarted.count(), 0);
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(restarted.count(), 1);
        // A restart queued by the second click would have fired within this second, so a count
        // still at 1 shows that click had no effect.
        clock.advance(std::chrono::seconds(1));
        QCOMPARE(restarted.count(), 1);

        // exists() is asked because read() would build a missing holder anew and hide that it had
        // been dropped.
        QVERIFY(!root->exists(dashboard::dashboardProvider));
        QVERIFY(!root->exists(customerListStandIn));
        QVERIFY(root->exists(keptStandIn));
        QCOMPARE(tabs.state(), before);
        QCOMPARE(root->read(navigationIndexProvider).state(), NavigationIndex::inventory);
        QCOMPARE(formOf(*root, 0).text, QString());
        QCOMPARE(formOf(*root, 1).text, QString());
    }

    // The restart renews the inventory list, the dashboard, the customer list, the notifications, the
    // application-wide bill, the store's settings and the synchroniser; every other application-wide
    // holder stays as it is (the tabs' own forms go with their scopes).
    void restartRenewsItsSevenHolders_data()
    {
        QTest::addColumn<const ProviderBase*>("provider");
        QTest::addColumn<bool>("renewed");
        // Takes the provider by reference so that the row stores the address of the lasting
        // provider object and not of a copy. The row is named after the provider, so a failure
        // says which one it was.
        const auto row = [](const ProviderBase& p, bool renewed) {
            QTest::newRow(qPrintable(p.name())) << &p << renewed;
        };
        row(inventoryProvider, true);
        row(dashboard::dashboardProvider, true);
        row(customerListProvider, true);
        row(notificationProvider, true);
        row(billingProvider, true);
        row(storeSettingsProvider, true);
        row(syncServiceProvider, true);
        // The ten rows from here on guard the other side: marking one of these for restart would
        // throw away work or lists that a restart is meant to leave alone.
        row(customerFormProvider, false);
        row(supplierListProvider, false);
        row(purchaseDashboardProvider, false);
        row(purchaseFormProvider, false);
        row(challanListProvider, false);
        row(challanFormProvider, false);
        row(stockAdjustmentProvider, false);
        row(manufacturerListProvider, false);
        row(creditNoteListProvider, false);
        row(priceHistoryProvider, false);
    }
    // Looks at the declared lifetimes alone, with no container or window. What a restart does with
    // such a lifetime is checked in the test before this one.
    void restartRenewsItsSevenHolders()
    {
        QFETCH(const ProviderBase*, provider);
        QFETCH(bool, renewed);
        // One lifetime can cover several occasions: a renewed provider must overlap both restart
        // and signedIn, a kept one signedIn but not restart.
        QCOMPARE(overlaps(provider->lifetime(), Lifetime::restart), renewed);
        // Every one of them is the signed-in user's.
        QVERIFY(overlaps(provider->lifetime(), Lifetime::signedIn));
    }

    // Screen 5 is the inventory and 0 the dashboard. The name must match as a whole in any letter
    // case, so "InVentory" gives 5 while "inventory2", which merely begins with it, gives 0.
    void inventoryModuleOpensOnInventory_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("screen");
        QTest::newRow("inventory") << "inventory" << 5;
        QTest::newRow("any letter case") << "InVentory" << 5;
        QTest::newRow("purchase") << "purchase" << 0;
        QTest::newRow("other") << "inventory2" << 0;
    }
    // The module is part of the configuration before the window is built, and the first screen
    // must follow from it without any click. The index, the active tab's number and its title are
    // all compared, since the tab could otherwise lag behind the index.
    void inventoryModuleOpensOnInventory()
    {
        QFETCH(QString, module);
        QFETCH(int, screen);
        ApiConfig config;
        config.baseUrl = QStringLiteral("http://127.0.0.1:9");
        config.module = module;
        auto root = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideProvider(apiConfigProvider, [config](Ref&) { return std::make_unique<ApiConfigNotifier>(config); })});
        auto shell = showShell(*root);
        QVERIFY(shell);
        QCOMPARE(root->read(navigationIndexProvider).state(), screen);
        QCOMPARE(root->read(tabsProvider).state().activeTab().navIndex, screen);
        QCOMPARE(root->read(tabsProvider).state().activeTab().title, navigationTitle(screen));
        // The inventory has a screen of its own and no placeholder, for which shownTitle() would
        // give an empty string, so it is looked for by type.
        if (screen == NavigationIndex::inventory)
            QVERIFY(shell->workspace()->currentWidget()->findChild<InventoryScreen*>());
        else
            QCOMPARE(shownTitle(*shell), navigationTitle(screen));
    }

    // Choosing the dashboard or the customers in the sidebar fetches them again every time: when
    // coming from another screen, while on show, and while a fetch is still on its way.
    void choosingADestinationFetchesItAgain_data()
    {
        QTest::addColumn<int>("destination");
        QTest::newRow("dashboard") << int(NavigationIndex::dashboard);
        QTest::newRow("customers") << int(NavigationIndex::customers);
    }
    // Counts fetches around each way of reaching a screen. The dashboard row ends at before + 3
    // and the customers row at before + 2, because only the dashboard is also chosen during a
    // running fetch.
    void choosingADestinationFetchesItAgain()
    {
        QFETCH(int, destination);
        kelvora::testing::MockClock clock;
        // The fetchers hold these counters by reference, so they are declared before the container
        // and outlive it.
        int dashboardFetches = 0;
        int customerFetches = 0;
        // Each fetch answers 50 ms later on the test's clock.
        auto root = makeRoot({
            overrideProvider(dashboard::dashboardProvider, [&dashboardFetches](Ref&) {
                // The count goes up before the first wait, and the task starts as soon as it is
                // called. A fetch is therefore counted the moment it is asked for, and the checks
                // need not move the clock first.
                auto holder = std::make_unique<dashboard::DashboardNotifier>([&dashboardFetches]() -> QCoro::Task<Result<DashboardStats>> {
                    ++dashboardFetches;
                    co_await Clock::sleep(std::chrono::milliseconds(50));
                    co_return Failure(QStringLiteral("unreachable"));
                });
                // The holder is told to load while it is being built, so the first read of the
                // provider already starts a fetch.
                holder->load();
                return holder;
            }),
            overrideProvider(customerListProvider, [&customerFetches](Ref&) {
                return std::make_unique<CustomerListNotifier>([&customerFetches](int, QString) -> QCoro::Task<Result<CustomerListResponse>> {
                    ++customerFetches;
                    co_await Clock::sleep(std::chrono::milliseconds(50));
                    co_return Success{CustomerListResponse{}};
                });
            }),
        });
        auto shell = showShell(*root);
        QVERIFY(shell);
        // Both holders are made to exist now, so that fetches caused by building them fall before
        // the baseline and not among the counted ones.
        root->read(dashboard::dashboardProvider);
        root->read(customerListProvider);
        // 100 ms is twice the time an answer takes, so the fetches started so far are finished
        // before counting begins.
        clock.advance(std::chrono::milliseconds(100));
        // A reference, so that it follows the chosen counter as it grows, while the next line
        // copies the number it starts from.
        const int& fetches = destination == NavigationIndex::dashboard ? dashboardFetches : customerFetches;
        const int before = fetches;

        shell->onDestinationSelected(NavigationIndex::billing);
        QCOMPARE(fetches, before);
        shell->onDestinationSelected(destination);
        QCOMPARE(fetches, before + 1);
        clock.advance(std::chrono::milliseconds(100));
        // Chosen again while on show: fetched again.
        shell->onDestinationSelected(destination);
        QCOMPARE(fetches, before + 2);
        // The clock has not moved since the last choice, so that fetch is still waiting out its 50
        // ms. A third one must start all the same.
        if (destination == NavigationIndex::dashboard) {
            // And again while that fetch is on its way.
            QVERIFY(root->read(dashboard::dashboardProvider).state().isLoading);
            shell->onDestinationSelected(destination);
            QCOMPARE(fetches, before + 3);
        }
        clock.advance(std::chrono::milliseconds(100));
        // Reached another way (a shortcut sets the index): the sidebar's choice alone fetches.
        root->read(navigationIndexProvider).setState(NavigationIndex::billing);
        // This ends on the same screen without passing through onDestinationSelected(), so the
        // count must stay where the steps above left it: 3 more than the baseline for the
        // dashboard, 2 for the customers.
        root->read(navigationIndexProvider).setState(destination);
        QCOMPARE(fetches, before + (destination == NavigationIndex::dashboard ? 3 : 2));
        clock.advance(std::chrono::milliseconds(100));
    }

    // The shell fills an empty master drug list from the server once it has started; signed out in the
    // meantime (here before the local count has answered), it asks the server nothing.
    void theMasterListIsAskedForOnlyWhileSignedIn_data()
    {
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("signed in") << false;
        QTest::newRow("signed out while it counts") << true;
    }
    // Runs against a live test server and counts the requests that reach it: one export request
    // when still signed in, none when the sign-in was cleared as the window started.
    void theMasterListIsAskedForOnlyWhileSignedIn()
    {
        QFETCH(bool, signedOut);
        testing::TestServer server;
        QVERIFY2(server.start(), qPrintable(server.log()));
        // Declared before the container so that the folder is removed only after the database
        // service using it has been destroyed.
        QTemporaryDir folder;
        ApiConfig config;
        config.baseUrl = server.baseUrlText();
        config.token = server.accessToken(testing::TestServer::kAdminEmail);
        ProviderContainer root(std::vector<Override>{
            overrideProvider(apiConfigProvider, [config](Ref&) { return std::make_unique<ApiConfigNotifier>(config); }),
            // A local database of this test's own, whose master list is empty.
            overrideProvider(databaseServiceProvider, [&folder](Ref& ref) {
                return std::make_unique<DatabaseService>(QStringLiteral("greenlife"), folder.path(), &ref.watch(httpClientProvider));
            })});
        MainShellScreen shell(root);
        QSignalSpy started(&shell, &MainShellScreen::started);
        // Connected before the window is shown, so that the sign-in is cleared from within the
        // started signal itself, ahead of the work that follows it.
        if (signedOut)
            connect(&shell, &MainShellScreen::started, &shell, [&root] { root.read(apiConfigProvider).clearAuth(); });
        shell.resize(1280, 800);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        QTRY_COMPARE(started.count(), 1);
        // A count of 0 means something only when nothing is left to run. Handling the pending
        // events can send another request, so the network is settled once more after them.
        QVERIFY(testing::settleNetwork());
        testing::settleEvents();
        QVERIFY(testing::settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/master-drugs/export"), QStringLiteral("GET")), signedOut ? 0 : 1);
    }

    // Maximises and restores the window twice, by double clicks on the drag area and by the
    // button, then closes it. The window system may apply a new state later, hence the retried
    // checks.
    void windowButtons()
    {
        auto root = makeRoot();
        auto shell = showShell(*root);
        QVERIFY(shell);
        auto* drag = shell->titleBar()->findChild<QWidget*>(QStringLiteral("windowDragArea"));
        QVERIFY(drag);
        QTest::mouseDClick(drag, Qt::LeftButton, {}, QPoint(200, 10));
        QTRY_VERIFY(shell->isMaximized());
        QTest::mouseDClick(drag, Qt::LeftButton, {}, QPoint(200, 10));
        QTRY_VERIFY(!shell->isMaximized());

        shell->titleBar()->findChild<QToolButton*>(QStringLiteral("maximiseButton"))->click();
        QTRY_VERIFY(shell->isMaximized());
        shell->titleBar()->findChild<QToolButton*>(QStringLiteral("maximiseButton"))->click();
        QTRY_VERIFY(!shell->isMaximized());

        shell->titleBar()->findChild<QToolButton*>(QStringLiteral("closeButton"))->click();
        // Closing only hides the window: the test still owns the object and can go on asking it.
        QTRY_VERIFY(!shell->isVisible());
    }

    // Offline, the strip runs across the whole window between the title bar and the sidebar.
    void offlineStripSpansTheWindowUnderTheTitleBar()
    {
        auto root = makeRoot(); // a server that refuses connections: the first probe says offline
        auto shell = showShell(*root);
        QVERIFY(shell);
        auto* bar = shell->findChild<ShellTitleBar*>();
        auto* strip = shell->findChild<OfflineBanner*>();
        QVERIFY(bar && strip);
        // The strip is a direct child of the window, so its geometry is in window coordinates and
        // can be compared with the window's width.
        QCOMPARE(strip->parentWidget(), shell.get());
        QTRY_VERIFY(strip->showsOffline());
        // The strip grows to its full height over time, so the positions below are measured only
        // once it has got there.
        QTRY_COMPARE(strip->height(), strip->sizeHint().height());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar of 40 rows
        // from 0 has its bottom at 39, and the strip must start at 40.
        QCOMPARE(strip->geometry(), QRect(0, bar->geometry().bottom() + 1, shell->width(), strip->height()));
        QCOMPARE(shell->sidebar()->geometry().top(), strip->geometry().bottom() + 1);
    }

    // Arranges a window with as many states in view as possible: a user, a large unread count,
    // three tabs, a hovered sidebar item and the offline strip. It is skipped unless the variable
    // gives a path.
    void looksRight()
    {
        // KELVORA_SHELL_SHOT=/path/shot.png saves what the window looks like, for a person to look at.
        const QString path = qEnvironmentVariable("KELVORA_SHELL_SHOT");
        if (path.isEmpty())
            QSKIP("KELVORA_SHELL_SHOT not set");
        auto root = makeRoot();
        auto shell = showShell(*root);
        QVERIFY(shell);
        shell->sidebar()->setUser(QStringLiteral("Asha Kumari"), QStringLiteral("TenantAdmin"));
        shell->sidebar()->setUnreadCount(120);
        root->read(navigationIndexProvider).setState(NavigationIndex::billing);
        root->read(tabsProvider).openNewTab();
        root->read(navigationIndexProvider).setState(NavigationIndex::purchases);
        root->read(tabsProvider).openNewTab();
        // The tabs now stand on billing, purchases and the dashboard. Going back to the first puts
        // billing on show with two inactive tabs beside it.
        root->read(tabsProvider).switchTab(root->read(tabsProvider).state().tabs.at(0).id);
        auto* hovered = shell->sidebar()->findChild<QWidget*>(QStringLiteral("sidebarItem_5"));
        // The hover is sent as an event, so the picture does not depend on where the real pointer
        // is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(hovered, &enter);
        // The refused server's probe has answered and the banner has grown to its whole height.
        auto* strip = shell->findChild<OfflineBanner*>();
        QVERIFY(strip);
        QTRY_VERIFY(strip->showsOffline());
        QTRY_COMPARE(strip->height(), strip->sizeHint().height());
        // save() returns false when the file cannot be written or its ending names no known image
        // format, and the test then fails.
        QVERIFY(shell->grab().save(path));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainShell)
#include "tst_main_shell.moc"
