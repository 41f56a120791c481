// The workspace tabs and the navigation index, and the per-tab state scopes that hang off them.

#include "providers/navigation_provider.h"
#include "providers/tab_scopes.h"
#include "providers/tabs_provider.h"

#include <QSignalSpy>
#include <QTest>

using namespace kelvora;

// Lets the lists of screens travel through QVariant in the data table, where addColumn and QFETCH
// need a known type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QVector<int>)

namespace {

// Stored in the table as an int and cast back in rules(). The row's arg is a tab's place for Close
// and Switch, a screen index for Navigate, and unused for Open.
enum class Op { Close, Switch, Open, Navigate };

// A form holder that lives once per tab in the real application (a cart, a purchase form).
struct DraftForm {
    // Counts the live forms of the whole program, not of one container. Tests therefore note the
    // count first and check the difference from it.
    static inline int alive = 0;
    DraftForm() { ++alive; }
    ~DraftForm() { --alive; }
    QString text;
};
const Provider<DraftForm> draftFormProvider{"draftForm", [](Ref&) { return std::make_unique<DraftForm>(); },
                                            Lifetime::perTab};

// An application-wide list that every tab shares.
struct SharedList {
    QStringList items;
};
// Given no per-tab lifetime, so a read from any tab's scope reaches the one instance they share.
const Provider<SharedList> sharedListProvider{"sharedList", [](Ref&) { return std::make_unique<SharedList>(); }};

// Builds tabs on the given screens, then activates the tab at `active`.
void buildTabs(ProviderContainer& root, const QVector<int>& screens, int active)
{
    auto& tabs = root.read(tabsProvider);
    auto& navigation = root.read(navigationIndexProvider);
    // setState writes to the active tab, and a newly opened tab is the active one. The first tab
    // already exists, so only later rounds open one. For screens {0, 1, 2} the first tab gets 0, a
    // second opens and gets 1, and a third opens and gets 2.
    for (int i = 0; i < screens.size(); ++i) {
        if (i > 0)
            tabs.openNewTab();
        navigation.setState(screens.at(i));
    }
    // After the loop the last tab is active, so the wanted one is chosen by its place; `active`
    // must be below the number of screens.
    tabs.switchTab(tabs.state().tabs.at(active).id);
}

QVector<int> screensOf(const TabsState& state)
{
    QVector<int> out;
    for (const auto& tab : state.tabs)
        out << tab.navIndex;
    return out;
}

} // namespace

class TestWorkspaceTabs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void navigationTitles_data()
    {
        // The last three rows cover the edges: a hole inside the table, an index below it, and 21,
        // one past the last titled index in these rows, 20.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::newRow("dashboard") << 0 << "Dashboard";
        QTest::newRow("billing") << 1 << "POS Billing";
        QTest::newRow("stock adjustment") << 12 << "Stock Adjustment";
        QTest::newRow("catalog") << 15 << "Catalog";
        QTest::newRow("orders") << 16 << "Orders";
        QTest::newRow("audit logs") << 17 << "Audit Logs";
        QTest::newRow("price history") << 18 << "Price History";
        QTest::newRow("accounting") << 19 << "Accounting";
        QTest::newRow("hospital") << 20 << "Reception / HMS";
        QTest::newRow("gap at 10") << 10 << "New Tab";
        QTest::newRow("negative") << -1 << "New Tab";
        QTest::newRow("past the table") << 21 << "New Tab";
    }
    void navigationTitles()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QCOMPARE(navigationTitle(index), title);
    }

    void startsWithOneDashboardTab()
    {
        ProviderContainer root;
        const auto& state = root.read(tabsProvider).state();
        QCOMPARE(state.tabs.size(), 1);
        QCOMPARE(state.activeTab().title, QStringLiteral("Dashboard"));
        QCOMPARE(state.activeTabId, state.tabs.first().id);
        // A string that is no UUID parses to a null one, whose version is not Random, so this
        // checks the form of the id too.
        QCOMPARE(QUuid::fromString(state.activeTabId).version(), QUuid::Random);
    }

    void startFollowsAnIndexSetBeforeTheTabsExist()
    {
        // The inventory module chooses its start screen before the workspace is first drawn.
        ProviderContainer root;
        // Set before the first read of tabsProvider, which builds the tabs. The other order would
        // test an existing tab following the index instead.
        root.read(navigationIndexProvider).setState(NavigationIndex::inventory);
        const auto& state = root.read(tabsProvider).state();
        QCOMPARE(state.activeTab().navIndex, 5);
        QCOMPARE(state.activeTab().title, QStringLiteral("Inventory"));
    }

    // After every operation the navigation index is the active tab's screen.
    void rules_data()
    {
        QTest::addColumn<QVector<int>>("screens");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("arg");
        QTest::addColumn<QVector<int>>("expectedScreens");
        QTest::addColumn<int>("expectedActive");
        QTest::addColumn<QStringList>("expectedTitles");

        const auto close = int(Op::Close), sw = int(Op::Switch), open = int(Op::Open), nav = int(Op::Navigate);
        QTest::newRow("closing the only tab changes nothing")
            << QVector<int>{1} << 0 << close << 0 << QVector<int>{1} << 0 << QStringList{"POS Billing"};
        QTest::newRow("closing an inactive tab keeps the active one")
            << QVector<int>{0, 1, 2} << 1 << close << 2 << QVector<int>{0, 1} << 1
            << QStringList{"Dashboard", "POS Billing"};
        // Place 1 closes, {0, 2} remain, and the active place falls to 0, so the navigation index
        // must turn from 1 to 0 as well.
        QTest::newRow("closing the active middle tab activates its left neighbour")
            << QVector<int>{0, 1, 2} << 1 << close << 1 << QVector<int>{0, 2} << 0
            << QStringList{"Dashboard", "Invoices"};
        // There is no left neighbour at place 0, so the place stays 0 and now means the tab with
        // screen 1.
        QTest::newRow("closing the active first tab activates the next")
            << QVector<int>{3, 1, 2} << 0 << close << 0 << QVector<int>{1, 2} << 0
            << QStringList{"POS Billing", "Invoices"};
        QTest::newRow("closing the active last tab activates its left neighbour")
            << QVector<int>{3, 1, 2} << 2 << close << 2 << QVector<int>{3, 1} << 1
            << QStringList{"Purchases", "POS Billing"};
        QTest::newRow("a new tab opens on the dashboard and leaves billing alone")
            << QVector<int>{1} << 0 << open << 0 << QVector<int>{1, 0} << 1
            << QStringList{"POS Billing", "Dashboard"};
        QTest::newRow("choosing a screen retitles only the active tab")
            << QVector<int>{1, 2} << 0 << nav << 5 << QVector<int>{5, 2} << 0
            << QStringList{"Inventory", "Invoices"};
        QTest::newRow("two tabs may show the same screen")
            << QVector<int>{1, 2} << 1 << nav << 1 << QVector<int>{1, 1} << 1
            << QStringList{"POS Billing", "POS Billing"};
        // The index 10 is kept in the tab as given; only the title falls back.
        QTest::newRow("an index outside the table reads New Tab")
            << QVector<int>{0} << 0 << nav << 10 << QVector<int>{10} << 0 << QStringList{"New Tab"};
        QTest::newRow("switching changes no title")
            << QVector<int>{1, 14} << 1 << sw << 0 << QVector<int>{1, 14} << 0
            << QStringList{"POS Billing", "Settings"};
    }
    void rules()
    {
        QFETCH(QVector<int>, screens);
        QFETCH(int, active);
        QFETCH(int, op);
        QFETCH(int, arg);
        QFETCH(QVector<int>, expectedScreens);
        QFETCH(int, expectedActive);
        QFETCH(QStringList, expectedTitles);

        ProviderContainer root;
        buildTabs(root, screens, active);
        auto& tabs = root.read(tabsProvider);
        auto& navigation = root.read(navigationIndexProvider);
        // A copy, because the operation changes the live state while the ids and places from
        // before are still needed below.
        const TabsState before = tabs.state();
        // Checks the starting point, so that a fault in the setup is not taken for a fault in the
        // operation.
        QCOMPARE(screensOf(before), screens);

        switch (Op(op)) {
        case Op::Close: tabs.closeTab(before.tabs.at(arg).id); break;
        case Op::Switch: tabs.switchTab(before.tabs.at(arg).id); break;
        case Op::Open: tabs.openNewTab(); break;
        case Op::Navigate: navigation.setState(arg); break;
        }

        const TabsState& after = tabs.state();
        QCOMPARE(screensOf(after), expectedScreens);
        QCOMPARE(after.activeIndex(), expectedActive);
        // Closing and switching go through the tabs alone, so here this shows that they carry the
        // index along; for Navigate it shows the other direction.
        QCOMPARE(navigation.state(), after.activeTab().navIndex);
        QStringList titles;
        for (const auto& tab : after.tabs)
            titles << tab.title;
        QCOMPARE(titles, expectedTitles);
        // Ids never change: every surviving tab keeps the id it had.
        for (const auto& tab : after.tabs) {
            // Only the tab that Open has just added, the last one, may have an unknown id. From
            // {1}, opening gives two tabs: the first must be found in the old state and the second
            // is passed over.
            if (Op(op) != Op::Open || tab.id != after.tabs.last().id)
                QVERIFY(before.indexOf(tab.id) >= 0);
        }
    }

    void twoTabsHoldIndependentFormsAndShareTheRest()
    {
        ProviderContainer root;
        buildTabs(root, {1, 1}, 0);
        auto& scopes = root.read(tabScopesProvider);
        const auto& tabs = root.read(tabsProvider).state().tabs;

        auto& first = scopes.scopeFor(tabs.at(0).id);
        auto& second = scopes.scopeFor(tabs.at(1).id);
        first.read(draftFormProvider).text = QStringLiteral("Paracetamol x2");
        // Addresses are compared because two separate forms could hold equal text.
        QVERIFY(&first.read(draftFormProvider) != &second.read(draftFormProvider));
        QCOMPARE(second.read(draftFormProvider).text, QString());
        // Outside the tabs nobody sees either tab's form.
        QVERIFY(&root.read(draftFormProvider) != &first.read(draftFormProvider));

        first.read(sharedListProvider).items << QStringLiteral("Asha Traders");
        // The same address shows one shared object, where equal items alone could come from two
        // copies.
        QCOMPARE(&first.read(sharedListProvider), &second.read(sharedListProvider));
        QCOMPARE(second.read(sharedListProvider).items, QStringList{"Asha Traders"});

        // The same tab gets the same scope back (a redrawn workspace keeps the instances).
        QCOMPARE(&scopes.scopeFor(tabs.at(0).id), &first);
        QCOMPARE(first.read(draftFormProvider).text, QStringLiteral("Paracetamol x2"));
    }

    void closingTheMiddleTabKeepsTheOthersForms()
    {
        ProviderContainer root;
        const int aliveBefore = DraftForm::alive;
        buildTabs(root, {1, 3, 1}, 1);
        auto& scopes = root.read(tabScopesProvider);
        auto& tabs = root.read(tabsProvider);
        // A copy, so the closed tab's id can still be used after closeTab has taken it out of the
        // state.
        const auto list = tabs.state().tabs;
        QStringList texts{"first sale", "purchase draft", "third sale"};
        QVector<DraftForm*> forms;
        for (int i = 0; i < 3; ++i) {
            // The read builds the form in its tab's scope, and the pointer is kept to recognise it
            // later. After the middle tab closes, forms.at(1) points to a destroyed form and must
            // not be followed.
            forms << &scopes.scopeFor(list.at(i).id).read(draftFormProvider);
            forms.last()->text = texts.at(i);
        }
        QCOMPARE(DraftForm::alive, aliveBefore + 3);

        tabs.closeTab(list.at(1).id);

        // hasScope only looks, while scopeFor would make a scope for an id that has none. Nothing
        // runs between the close and this check, so the scope has to go within closeTab itself.
        QVERIFY(!scopes.hasScope(list.at(1).id));
        QCOMPARE(DraftForm::alive, aliveBefore + 2);
        // Checked by address before the texts are read through the kept pointers, so those reads
        // happen only if the forms are still the same objects.
        QCOMPARE(&scopes.scopeFor(list.at(0).id).read(draftFormProvider), forms.at(0));
        QCOMPARE(&scopes.scopeFor(list.at(2).id).read(draftFormProvider), forms.at(2));
        QCOMPARE(forms.at(0)->text, QStringLiteral("first sale"));
        QCOMPARE(forms.at(2)->text, QStringLiteral("third sale"));
    }

    void scopesGoWithTheirProvider()
    {
        ProviderContainer root;
        const int aliveBefore = DraftForm::alive;
        buildTabs(root, {1, 1}, 0);
        const auto list = root.read(tabsProvider).state().tabs;
        // Each form gets its tab's id as text, which is never empty, so the empty text at the end
        // can only come from a new form.
        for (const auto& tab : list)
            root.read(tabScopesProvider).scopeFor(tab.id).read(draftFormProvider).text = tab.id;

        // Both forms must be destroyed during this call: the count is back at its start before
        // anything reads the provider again.
        root.invalidate(tabScopesProvider);
        QCOMPARE(DraftForm::alive, aliveBefore);
        // The tabs themselves stay; their forms start afresh on next use.
        QCOMPARE(root.read(tabsProvider).state().tabs, list);
        QCOMPARE(root.read(tabScopesProvider).scopeFor(list.at(0).id).read(draftFormProvider).text, QString());
    }
};

// No widget is made here, so the test runs on a core application and needs no display.
QTEST_GUILESS_MAIN(TestWorkspaceTabs)
#include "tst_workspace_tabs.moc"
