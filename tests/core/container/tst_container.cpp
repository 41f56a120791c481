/*
 * Checks how the container makes, shares and destroys instances by reading what they write to one
 * journal. A creator runs when its provider is first read, and what it watches or merely reads
 * through its Ref decides whether its instance later falls with another. A typical test builds its
 * instances, clears the journal, performs one act such as an invalidation and compares the new
 * entries, which pins both the set and the order of destructions. Addresses tell a kept instance
 * from one made again. The journal is shared across the tests, so it must be emptied before each.
 */
#include "core/container/provider_container.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

using namespace kelvora;

namespace {

// Every instance writes "+name" when made and "-name" when destroyed into one journal.
QStringList journal;

// Tests handle instances by reference: a copy would write a second "-name" with no "+name" to
// match it.
struct Tracked {
    // Uses the member, because the parameter has already been moved from when the body runs.
    explicit Tracked(QString n) : name(std::move(n)) { journal << QLatin1Char('+') + name; }
    ~Tracked() { journal << QLatin1Char('-') + name; }
    QString name;
};

struct Counter : StateController<int> {
    Counter() : StateController<int>(0) { journal << QStringLiteral("+counter"); }
    ~Counter() override { journal << QStringLiteral("-counter"); }
};

struct Settings {
    int tenant = 1;
    int token = 1;
    bool operator==(const Settings&) const = default;
};

struct SettingsHolder : StateController<Settings> {
    SettingsHolder() { journal << QStringLiteral("+settings"); }
    ~SettingsHolder() override { journal << QStringLiteral("-settings"); }
};

const Provider<Counter> counterProvider{"counter", [](Ref&) { return std::make_unique<Counter>(); }};
const Provider<SettingsHolder> settingsProvider{"settings", [](Ref&) { return std::make_unique<SettingsHolder>(); }};

const Provider<Tracked> baseProvider{"base", [](Ref&) { return std::make_unique<Tracked>("base"); }};
const Provider<Tracked> middleProvider{"middle", [](Ref& ref) {
    ref.watch(baseProvider);
    return std::make_unique<Tracked>("middle");
}};
const Provider<Tracked> topProvider{"top", [](Ref& ref) {
    ref.watch(middleProvider);
    return std::make_unique<Tracked>("top");
}};
// Reads without watching: survives the base's disposal.
const Provider<Tracked> readerProvider{"reader", [](Ref& ref) {
    ref.read(baseProvider);
    return std::make_unique<Tracked>("reader");
}};
const Provider<Tracked> countWatcherProvider{"countWatcher", [](Ref& ref) {
    ref.watchState(counterProvider);
    return std::make_unique<Tracked>("countWatcher");
}};
// The selector cuts the state down to the tenant; only a different result from it drops this
// instance.
const Provider<Tracked> tenantWatcherProvider{"tenantWatcher", [](Ref& ref) {
    ref.watchSelect(settingsProvider, [](const Settings& s) { return s.tenant; });
    return std::make_unique<Tracked>("tenantWatcher");
}};
// The per-tab form holder: overridden in each tab's scope, watching a shared service.
const Provider<Tracked> formProvider{"form", [](Ref& ref) {
    ref.watch(baseProvider);
    return std::make_unique<Tracked>("form");
}};
const ProviderFamily<Tracked, int> ledgerFamily{"ledger", [](Ref&, const int& id) {
    return std::make_unique<Tracked>(QStringLiteral("ledger%1").arg(id));
}};
// The return type is spelled out because the body only throws, and would otherwise be deduced as
// void.
const Provider<Tracked> failingProvider{"failing", [](Ref&) -> std::unique_ptr<Tracked> {
    throw std::runtime_error("Must be overridden in main");
}};
// loopA needs the name before loopB is defined, and without extern this line would itself be a
// definition. Neither creator runs until a read, so the order in which the two are constructed
// does not matter.
extern const Provider<Tracked> loopB;
const Provider<Tracked> loopA{"loopA", [](Ref& ref) {
    ref.read(loopB);
    return std::make_unique<Tracked>("loopA");
}};
const Provider<Tracked> loopB{"loopB", [](Ref& ref) {
    ref.read(loopA);
    return std::make_unique<Tracked>("loopB");
}};

// Keeps what it read, as a state holder keeps a service it does not watch.
struct Keeper {
    // Takes a handle, not a Tracked&: a plain reference would dangle once base is invalidated,
    // while the handle finds the current instance on use.
    explicit Keeper(ProviderHandle<Tracked> b) : base(std::move(b)) {}
    ProviderHandle<Tracked> base;
};
const Provider<Keeper> keeperProvider{"keeper", [](Ref& ref) { return std::make_unique<Keeper>(ref.read(baseProvider)); }};

// Tagged holders: what sign-in, the restart and a sale discard.
const Provider<Tracked> userDataProvider{"userData", [](Ref&) { return std::make_unique<Tracked>("userData"); },
                                         Lifetime::signedIn};
const Provider<Tracked> viewDataProvider{"viewData", [](Ref&) { return std::make_unique<Tracked>("viewData"); },
                                         Lifetime::restart};
const Provider<Tracked> bothProvider{"both", [](Ref&) { return std::make_unique<Tracked>("both"); },
                                     Lifetime::signedIn | Lifetime::restart};
// Has no tag of its own; it goes at sign-in only because it watches userData.
const Provider<Tracked> userWatcherProvider{"userWatcher", [](Ref& ref) {
    ref.watch(userDataProvider);
    return std::make_unique<Tracked>("userWatcher");
}};
// perTab decides which scope holds the instance, signedIn decides when it is discarded. Carrying
// both lets a test show that a root discard spares the tabs even when the tag matches.
const Provider<Tracked> tabFormProvider{"tabForm", [](Ref& ref) {
    ref.watch(baseProvider);
    return std::make_unique<Tracked>("tabForm");
}, Lifetime::perTab | Lifetime::signedIn};

} // namespace

// Q_OBJECT in a .cpp file needs the .moc include at the end, which supplies the meta-object code
// for the test slots.
class ContainerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so entries written while
    // earlier containers were destroyed do not leak in.
    void init() { journal.clear(); }

    void createsOnFirstReadAndKeepsTheInstance()
    {
        ProviderContainer container;
        QVERIFY(journal.isEmpty());
        QVERIFY(!container.exists(topProvider));
        Tracked& first = container.read(topProvider);
        QCOMPARE(&container.read(topProvider), &first);
        QCOMPARE(journal, QStringList({"+base", "+middle", "+top"}));
        QVERIFY(container.exists(baseProvider));
    }

    // Which instances go when one is invalidated, and in which order.
    void invalidationTakesDependentsNewestFirst_data()
    {
        // The column type is the base pointer, and Qt Test insists that a streamed value has
        // exactly that type, hence the casts in the rows.
        QTest::addColumn<const ProviderBase*>("invalidated");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("base takes middle and top, not the plain reader")
            << static_cast<const ProviderBase*>(&baseProvider) << QStringList({"-top", "-middle", "-base"});
        QTest::newRow("middle leaves base") << static_cast<const ProviderBase*>(&middleProvider)
                                            << QStringList({"-top", "-middle"});
        QTest::newRow("top alone") << static_cast<const ProviderBase*>(&topProvider) << QStringList({"-top"});
        QTest::newRow("never read") << static_cast<const ProviderBase*>(&counterProvider) << QStringList();
    }
    // Both reads share one base: top reaches it through middle, reader only reads it. Invalidating
    // base therefore journals three entries and reading top afterwards makes three, while the row
    // for middle gives two and the never-read counter none.
    void invalidationTakesDependentsNewestFirst()
    {
        QFETCH(const ProviderBase*, invalidated);
        QFETCH(QStringList, expected);
        ProviderContainer container;
        container.read(topProvider);
        container.read(readerProvider);
        journal.clear();
        container.invalidate(*invalidated);
        QCOMPARE(journal, expected);
        QVERIFY(container.exists(readerProvider));

        journal.clear();
        container.read(topProvider);
        QCOMPARE(journal.size(), expected.size()); // exactly what went is made again
    }

    // A change destroys the watcher at once but does not rebuild it: the journal gets
    // "-countWatcher" and no "+countWatcher" until the next read.
    void stateWatchRecreatesOnEveryChange()
    {
        ProviderContainer container;
        container.read(countWatcherProvider);
        Counter& counter = container.read(counterProvider);
        journal.clear();
        counter.setState(1);
        QCOMPARE(journal, QStringList({"-countWatcher"}));
        counter.setState(2); // nothing watches any more until it is read again
        QCOMPARE(journal, QStringList({"-countWatcher"}));
        container.read(countWatcherProvider);
        QCOMPARE(&container.read(counterProvider), &counter);
    }

    // The selected tenant runs 1, 1, 1, 2 over the initial state and the three calls, so only the
    // last one drops the watcher.
    void selectedWatchIgnoresOtherFields()
    {
        ProviderContainer container;
        container.read(tenantWatcherProvider);
        SettingsHolder& settings = container.read(settingsProvider);
        journal.clear();
        settings.setState({1, 2}); // a new token for the same tenant
        settings.setState({1, 3});
        QVERIFY(journal.isEmpty());
        settings.setState({2, 3});
        QCOMPARE(journal, QStringList({"-tenantWatcher"}));
    }

    void listenSeesEveryStateUntilDisposed()
    {
        // Static so that the captureless callback can name it; cleared because a static keeps its
        // contents between runs.
        static QList<int> seen;
        seen.clear();
        static const Provider<Tracked> listener{"listener", [](Ref& ref) {
            ref.listen(counterProvider, [](int value) { seen << value; });
            return std::make_unique<Tracked>("listener");
        }};
        ProviderContainer container;
        container.read(listener);
        Counter& counter = container.read(counterProvider);
        counter.setState(5);
        // Setting an equal value still reaches the listener, which is why seen holds 5 twice.
        counter.setState(5);
        container.invalidate(listener);
        counter.setState(6);
        QCOMPARE(seen, QList<int>({5, 5}));
        QVERIFY(container.exists(counterProvider)); // listening is not watching
    }

    void tabScopesAreIndependentAndShareTheRest()
    {
        ProviderContainer root;
        // An override without a creator keeps the provider's own creator but gives this scope an
        // instance of its own.
        ProviderContainer tab1({overrideProvider(formProvider)}, &root);
        ProviderContainer tab2({overrideProvider(formProvider)}, &root);
        Tracked& form1 = tab1.read(formProvider);
        Tracked& form2 = tab2.read(formProvider);
        QVERIFY(&form1 != &form2);
        QCOMPARE(&tab1.read(baseProvider), &tab2.read(baseProvider));
        QCOMPARE(&tab1.read(baseProvider), &root.read(baseProvider));
        QVERIFY(!root.exists(formProvider));

        // Discarding it in the root does not reach the tabs' own instances...
        journal.clear();
        root.invalidate(formProvider);
        QVERIFY(journal.isEmpty());
        QCOMPARE(&tab1.read(formProvider), &form1);

        // ...but discarding in one tab leaves the other alone.
        tab1.invalidate(formProvider);
        QCOMPARE(journal, QStringList({"-form"}));
        QCOMPARE(&tab2.read(formProvider), &form2);
    }

    void sharedDependencyTakesEveryTabsInstance()
    {
        ProviderContainer root;
        ProviderContainer tab1({overrideProvider(formProvider)}, &root);
        ProviderContainer tab2({overrideProvider(formProvider)}, &root);
        tab1.read(formProvider);
        tab2.read(formProvider);
        // Spies on one tab only; the count of 1 shows that the form destroyed in tab2 is not
        // reported through tab1.
        QSignalSpy tabDisposed(&tab1, &ProviderContainer::disposed);
        journal.clear();
        root.invalidate(baseProvider);
        // Dependents fall before what they watch, even across scopes. Both forms log the same
        // name, so the order between them is not checked.
        QCOMPARE(journal, QStringList({"-form", "-form", "-base"}));
        QCOMPARE(tabDisposed.count(), 1);
        QCOMPARE(tabDisposed.first().first().toString(), QStringLiteral("form"));
    }

    void closingATabKeepsTheOthers()
    {
        ProviderContainer root;
        auto tab1 = std::make_unique<ProviderContainer>(std::vector<Override>{overrideProvider(formProvider)}, &root);
        auto tab2 = std::make_unique<ProviderContainer>(std::vector<Override>{overrideProvider(formProvider)}, &root);
        auto tab3 = std::make_unique<ProviderContainer>(std::vector<Override>{overrideProvider(formProvider)}, &root);
        Tracked& form1 = tab1->read(formProvider);
        Tracked& form3 = tab3->read(formProvider);
        tab2->read(formProvider);
        journal.clear();
        tab2.reset();
        QCOMPARE(journal, QStringList({"-form"}));
        QCOMPARE(&tab1->read(formProvider), &form1);
        QCOMPARE(&tab3->read(formProvider), &form3);
        QVERIFY(root.exists(baseProvider));
    }

    // The expected order is creation reversed: base came first because reader's creator read it,
    // then reader, middle, top and last the tab's form.
    void destructionRunsNewestFirstAndChildrenBeforeParent()
    {
        auto root = std::make_unique<ProviderContainer>();
        ProviderContainer tab({overrideProvider(formProvider)}, root.get());
        root->read(readerProvider);
        root->read(topProvider);
        tab.read(formProvider);
        journal.clear();
        root.reset(); // a scope that outlives its root is emptied first and stays harmless
        QCOMPARE(journal, QStringList({"-form", "-top", "-middle", "-reader", "-base"}));
    }

    // A holder that read a provider it does not watch outlives that provider's instance, and reaches
    // the instance made after it (never the destroyed one).
    void aKeptReadReachesTheLiveInstance()
    {
        ProviderContainer root;
        Keeper& keeper = root.read(keeperProvider);
        Tracked* first = &keeper.base.get();
        QCOMPARE(first, &root.read(baseProvider));
        journal.clear();
        root.invalidate(baseProvider);
        QCOMPARE(journal, QStringList({"-base"})); // the keeper stays
        // Using the handle after the invalidation makes base again, which the "+base" in the next
        // check records.
        QCOMPARE(keeper.base->name, QStringLiteral("base"));
        QCOMPARE(journal, QStringList({"-base", "+base"}));
        QCOMPARE(&*keeper.base, &root.read(baseProvider));

        // From a tab scope the handle finds the instance where the provider resolves from there.
        ProviderContainer tab({overrideProvider(baseProvider, [](Ref&) { return std::make_unique<Tracked>("tabBase"); })},
                              &root);
        QCOMPARE(tab.read(keeperProvider).base->name, QStringLiteral("base")); // the keeper is the root's

        // Kept past its container, a handle refuses instead of reaching freed memory.
        std::optional<ProviderHandle<Tracked>> kept;
        {
            ProviderContainer gone;
            kept = gone.read(keeperProvider).base;
        }
        QVERIFY_THROWS_EXCEPTION(std::logic_error, kept->get());
    }

    // Which instances a discard by tag takes, and in which order (newest first, dependents first).
    void discardByTag_data()
    {
        QTest::addColumn<Lifetime>("tags");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("sign-in") << Lifetime::signedIn << QStringList({"-both", "-userWatcher", "-userData"});
        QTest::newRow("restart") << Lifetime::restart << QStringList({"-both", "-viewData"});
        QTest::newRow("either") << (Lifetime::signedIn | Lifetime::restart)
                                << QStringList({"-both", "-userWatcher", "-viewData", "-userData"});
        QTest::newRow("a tag nobody carries") << Lifetime::sale << QStringList();
    }
    // The instances are made in the order userData, viewData, base, userWatcher, both. The sign-in
    // discard walks this backwards and skips viewData and base, which gives both, userWatcher,
    // userData.
    void discardByTag()
    {
        QFETCH(Lifetime, tags);
        QFETCH(QStringList, expected);
        ProviderContainer root;
        root.read(userDataProvider);
        root.read(viewDataProvider);
        root.read(baseProvider);
        root.read(userWatcherProvider);
        root.read(bothProvider);
        // None of the tagged instances read above is perTab, so this scope holds none of them and
        // the discard has to reach its parent.
        ProviderContainer tab({}, &root, Lifetime::perTab);
        journal.clear();
        tab.discard(tags); // from a tab scope as from the root: the application-wide instances go
        QCOMPARE(journal, expected);
        QVERIFY(root.exists(baseProvider));

        journal.clear();
        root.read(userWatcherProvider);
        root.read(viewDataProvider);
        root.read(bothProvider);
        QCOMPARE(journal.size(), expected.size()); // exactly what went is made again
    }

    // A tab scope holds its own instance of every provider tagged per tab; the root holds the
    // application-wide one; discarding by tag leaves the tabs' own instances to their scopes.
    void perTabProvidersLiveInTheirTab()
    {
        ProviderContainer root;
        auto tab1 = std::make_unique<ProviderContainer>(std::vector<Override>{}, &root, Lifetime::perTab);
        ProviderContainer tab2({}, &root, Lifetime::perTab);
        Tracked& form1 = tab1->read(tabFormProvider);
        Tracked& form2 = tab2.read(tabFormProvider);
        Tracked& shared = root.read(tabFormProvider);
        // Three reads give three instances: one in each perTab scope and one in the root, which
        // was not given the tag.
        QVERIFY(&form1 != &form2 && &form1 != &shared && &form2 != &shared);
        QCOMPARE(&tab1->read(baseProvider), &root.read(baseProvider));

        journal.clear();
        root.discard(Lifetime::signedIn);
        // Only the root's instance goes, though the tabs' instances come from the same signedIn
        // provider.
        QCOMPARE(journal, QStringList({"-tabForm"}));
        QCOMPARE(&tab1->read(tabFormProvider), &form1);

        journal.clear();
        tab1.reset();
        QCOMPARE(journal, QStringList({"-tabForm"}));
        QCOMPARE(&tab2.read(tabFormProvider), &form2);
        QVERIFY(!root.exists(tabFormProvider));
    }

    void overridesReplaceTheCreator()
    {
        ProviderContainer root({overrideProvider(failingProvider, [](Ref&) { return std::make_unique<Tracked>("given"); })});
        QCOMPARE(root.read(failingProvider).name, QStringLiteral("given"));
        root.invalidate(failingProvider);
        QCOMPARE(root.read(failingProvider).name, QStringLiteral("given")); // made again by the override
    }

    void failingCreatorLeavesNothingBehind()
    {
        ProviderContainer root;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, root.read(failingProvider));
        QVERIFY(!root.exists(failingProvider));
        // The second read must throw the creator's own runtime_error again; a leftover mark of the
        // first attempt could turn it into the logic_error that a cycle gives.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, root.read(failingProvider));
        // loopA reads loopB, whose creator reads loopA while that is still being made; the
        // container answers with logic_error instead of recursing without end.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, root.read(loopA));
    }

    // Two separate calls of ledgerFamily(1) lead to one instance, so the argument is part of a
    // member's identity.
    void familyMembersAreSeparateAndGoTogether()
    {
        ProviderContainer root;
        Tracked& one = root.read(ledgerFamily(1));
        QCOMPARE(&root.read(ledgerFamily(1)), &one);
        QCOMPARE(root.read(ledgerFamily(2)).name, QStringLiteral("ledger2"));
        QCOMPARE(ledgerFamily(2).name(), QStringLiteral("ledger(2)"));
        journal.clear();
        root.invalidate(ledgerFamily);
        // Sorted because the test fixes which members go, not in which order.
        journal.sort();
        QCOMPARE(journal, QStringList({"-ledger1", "-ledger2"}));
    }

    // Callbacks registered as first, second run as second, first, and the instance's destructor
    // comes after both.
    void disposalCallbacksRunBeforeDestructionNewestFirst()
    {
        static const Provider<Tracked> withCallbacks{"withCallbacks", [](Ref& ref) {
            ref.onDispose([] { journal << QStringLiteral("first"); });
            ref.onDispose([] { journal << QStringLiteral("second"); });
            return std::make_unique<Tracked>("withCallbacks");
        }};
        ProviderContainer root;
        root.read(withCallbacks);
        journal.clear();
        root.invalidate(withCallbacks);
        QCOMPARE(journal, QStringList({"second", "first", "-withCallbacks"}));
    }
};

QTEST_GUILESS_MAIN(ContainerTest)
#include "tst_container.moc"
