#include "core/container/provider_container.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

using namespace kelvora;

namespace {

// Every instance writes "+name" when made and "-name" when destroyed into one journal.
QStringList journal;

struct Tracked {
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
const Provider<Tracked> failingProvider{"failing", [](Ref&) -> std::unique_ptr<Tracked> {
    throw std::runtime_error("Must be overridden in main");
}};
extern const Provider<Tracked> loopB;
const Provider<Tracked> loopA{"loopA", [](Ref& ref) {
    ref.read(loopB);
    return std::make_unique<Tracked>("loopA");
}};
const Provider<Tracked> loopB{"loopB", [](Ref& ref) {
    ref.read(loopA);
    return std::make_unique<Tracked>("loopB");
}};

} // namespace

class ContainerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        QTest::addColumn<QString>("invalidated");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("base takes middle and top, not the plain reader")
            << "base" << QStringList({"-top", "-middle", "-base"});
        QTest::newRow("middle leaves base") << "middle" << QStringList({"-top", "-middle"});
        QTest::newRow("top alone") << "top" << QStringList({"-top"});
        QTest::newRow("unknown name") << "nothing" << QStringList();
    }
    void invalidationTakesDependentsNewestFirst()
    {
        QFETCH(QString, invalidated);
        QFETCH(QStringList, expected);
        ProviderContainer container;
        container.read(topProvider);
        container.read(readerProvider);
        journal.clear();
        container.invalidate(invalidated);
        QCOMPARE(journal, expected);
        QVERIFY(container.exists(readerProvider));

        journal.clear();
        container.read(topProvider);
        QCOMPARE(journal.size(), expected.size()); // exactly what went is made again
    }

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
        counter.setState(5);
        container.invalidate(listener);
        counter.setState(6);
        QCOMPARE(seen, QList<int>({5, 5}));
        QVERIFY(container.exists(counterProvider)); // listening is not watching
    }

    void tabScopesAreIndependentAndShareTheRest()
    {
        ProviderContainer root;
        ProviderContainer tab1({overrideProvider(formProvider)}, &root);
        ProviderContainer tab2({overrideProvider(formProvider)}, &root);
        Tracked& form1 = tab1.read(formProvider);
        Tracked& form2 = tab2.read(formProvider);
        QVERIFY(&form1 != &form2);
        QCOMPARE(&tab1.read(baseProvider), &tab2.read(baseProvider));
        QCOMPARE(&tab1.read(baseProvider), &root.read(baseProvider));
        QVERIFY(!root.exists(formProvider));

        // Discarding the name in the root does not reach the tabs' own instances...
        journal.clear();
        root.invalidate(formProvider);
        root.invalidate(QStringLiteral("form"));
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
        QSignalSpy tabDisposed(&tab1, &ProviderContainer::disposed);
        journal.clear();
        root.invalidate(baseProvider);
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
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, root.read(failingProvider));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, root.read(loopA));
    }

    void familyMembersAreSeparateAndGoTogether()
    {
        ProviderContainer root;
        Tracked& one = root.read(ledgerFamily(1));
        QCOMPARE(&root.read(ledgerFamily(1)), &one);
        QCOMPARE(root.read(ledgerFamily(2)).name, QStringLiteral("ledger2"));
        QCOMPARE(ledgerFamily(2).name(), QStringLiteral("ledger(2)"));
        journal.clear();
        root.invalidate(QStringLiteral("ledger"));
        journal.sort();
        QCOMPARE(journal, QStringList({"-ledger1", "-ledger2"}));
    }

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
