// The table of destinations that the navigation titles, the sidebar, the command palette, the Alt keys and
// their hints all read: one row per index, one owner per key, and each reader showing every row it should.

#include "features/keyboard_module/models/shortcut_definition.h"
#include "features/keyboard_module/providers/command_palette_provider.h"
#include "features/keyboard_module/widgets/shortcut_hints_overlay.h"
#include "providers/destinations.h"
#include "providers/navigation_provider.h"
#include "screens/shell/main_screens.h"
#include "widgets/app_sidebar.h"

#include <QSet>
#include <QTest>

using namespace kelvora;

class TestDestinations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyIndexHasOneCompleteRow()
    {
        QVERIFY(!destinations().empty());
        QSet<int> indexes;
        for (const Destination& row : destinations()) {
            const QByteArray what = row.title.toUtf8();
            QVERIFY2(!indexes.contains(row.index), what.constData());
            indexes << row.index;
            QVERIFY2(row.index >= 0 && !row.title.isEmpty() && !row.sidebarLabel.isEmpty() && !row.icon.isEmpty(),
                     what.constData());
            QVERIFY2(row.create, what.constData());
            QCOMPARE(&mainScreenFor(row.index), &row);
            QVERIFY(isKnownNavigationIndex(row.index));
            // A key comes with its shortcut's name and its line in the hints; palette words with a label.
            if (row.altKey != 0)
                QVERIFY2(!row.shortcutName.isEmpty() && !row.hintLabel.isEmpty(), what.constData());
            QCOMPARE(row.paletteLabel.isEmpty(), row.paletteWords.isEmpty());
        }
        // An index without a row shows the dashboard and titles its tab "New Tab".
        for (int index : {-1, 10, 1000}) {
            QVERIFY(!indexes.contains(index));
            QVERIFY(!isKnownNavigationIndex(index));
            QCOMPARE(mainScreenFor(index).index, NavigationIndex::dashboard);
            QCOMPARE(navigationTitle(index), QStringLiteral("New Tab"));
        }
    }

    void everyAltKeyHasOneOwner()
    {
        QHash<int, QString> owners;
        for (const ShortcutDefinition& definition : navigationShortcuts()) {
            QVERIFY2(!owners.contains(definition.key),
                     qPrintable(definition.identifier + " and " + owners.value(definition.key)));
            owners.insert(definition.key, definition.identifier);
        }
        // Every row's key is bound to that row's screen, and only the rows' keys and the notifications' are.
        int keyed = 0;
        for (const Destination& row : destinations()) {
            if (row.altKey == 0)
                continue;
            ++keyed;
            const ShortcutDefinition* definition = navigationShortcutFor(row.altKey);
            QVERIFY2(definition && definition->navIndex == row.index, qPrintable(row.title));
        }
        QCOMPARE(int(navigationShortcuts().size()), keyed + 1);
        QVERIFY(!navigationShortcutFor(Qt::Key_N)->navIndex);
    }

    void readersShowTheRowsInTableOrder()
    {
        QVector<int> tableOrder, keyedOrder, paletteOrder;
        for (const Destination& row : destinations()) {
            tableOrder << row.index;
            if (row.altKey != 0)
                keyedOrder << row.index;
            if (!row.paletteLabel.isEmpty())
                paletteOrder << row.index;
        }

        QVector<int> sidebar;
        for (const SidebarEntry& entry : AppSidebar::entries()) {
            if (entry.navIndex >= 0)
                sidebar << entry.navIndex;
        }
        QCOMPARE(sidebar, tableOrder);

        QVector<int> palette;
        int navigated = -1;
        for (const CommandAction& action : CommandPaletteNotifier::buildAllActions([&](int i) { navigated = i; })) {
            if (action.category != QLatin1String("Navigation"))
                continue;
            action.onExecute();
            palette << navigated;
        }
        QCOMPARE(palette, paletteOrder);

        // The hints list each key of the table in order, then the notifications'.
        const QVector<HintSection> sections = ShortcutHintsOverlay::buildSections(QStringLiteral("dashboard"));
        QStringList hinted, expected;
        for (const HintItem& item : sections.first().items)
            hinted << item.keyText;
        for (int index : keyedOrder)
            expected << altKeyText(*destinationAt(index));
        expected << QStringLiteral("Alt+N");
        QCOMPARE(hinted, expected);
    }
};

QTEST_MAIN(TestDestinations)
#include "tst_destinations.moc"
