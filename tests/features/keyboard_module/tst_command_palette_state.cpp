// The command palette's state holder: its fixed actions, matching, selection and execution.

#include "features/keyboard_module/providers/command_palette_provider.h"
#include "providers/navigation_provider.h"

#include <QTest>

using namespace kelvora;

namespace {

// Keeps the order of the actions, so comparing two label lists checks the sequence as well as the
// contents.
QStringList labels(const QVector<CommandAction>& actions)
{
    QStringList out;
    for (const CommandAction& action : actions)
        out << action.label;
    return out;
}

} // namespace

// Each test body builds its own ProviderContainer, so palette and navigation state start afresh
// and the tests do not depend on their order.
class TestCommandPaletteState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actionListIsGroupedAndComplete()
    {
        ProviderContainer root;
        auto& palette = root.read(commandPaletteProvider);
        const auto& all = palette.state().allActions;
        QCOMPARE(all.size(), 25);
        QCOMPARE(palette.state().filteredActions.size(), 25);
        QVERIFY(!palette.state().isOpen);
        for (int i = 0; i < all.size(); ++i) {
            // The sixteen navigation entries come first, the nine action entries after them.
            const bool navigation = i < 16;
            QCOMPARE(all.at(i).category, navigation ? QStringLiteral("Navigation") : QStringLiteral("Actions"));
            // Navigation entries show their chord; the action entries show none.
            QCOMPARE(all.at(i).shortcutDisplay.has_value(), navigation);
        }
        QCOMPARE(*all.first().shortcutDisplay, QStringLiteral("Alt+D"));

        // Every entry only moves to its screen.
        const int expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 1, 5, 6, 3, 9, 14, 5, 5, 13};
        auto& navigation = root.read(navigationIndexProvider);
        for (int i = 0; i < all.size(); ++i) {
            // No entry targets -1, so an action that does nothing is caught. Without the reset,
            // the second of two neighbours that both expect 5 could pass on the value left by the
            // first.
            navigation.setState(-1);
            all.at(i).onExecute();
            QCOMPARE(navigation.state(), expected[i]);
        }
    }

    void queriesMatchLabelsAndKeywords_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The empty list is a placeholder; the test body swaps in the labels of all actions for
        // this row.
        QTest::newRow("a blank matches every label") << " " << QStringList{};
        QTest::newRow("RX, any case") << "RX" << QStringList{"Go to Prescriptions"};
        // The two Inventory labels do not contain the query, so they are found through their
        // keywords.
        QTest::newRow("stock") << "stock"
                               << QStringList{"Go to Inventory", "Go to Stock Adjustment", "Sync Inventory",
                                              "View Expiring Stock"};
        QTest::newRow("keyword printer") << "print" << QStringList{"Go to Settings", "Print Settings"};
        QTest::newRow("report") << "report" << QStringList{"Go to Reports", "View Today Sales"};
        QTest::newRow("keyword inside a phrase") << "credit" << QStringList{"Go to Returns"};
        // With the trailing space kept, "View Expiring Stock" drops out because its label ends at
        // the word.
        QTest::newRow("not trimmed") << "stock " << QStringList{"Go to Stock Adjustment"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }

    void queriesMatchLabelsAndKeywords()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        ProviderContainer root;
        auto& palette = root.read(commandPaletteProvider);
        palette.open();
        // Moves the selection off 0 first, so the final check shows that a new query resets it.
        palette.moveDown();
        palette.updateQuery(query);
        if (query == QLatin1String(" "))
            expected = labels(palette.state().allActions);
        QCOMPARE(labels(palette.state().filteredActions), expected);
        QCOMPARE(palette.state().query, query);
        QCOMPARE(palette.state().selectedIndex, 0);
    }

    void selectionWrapsAndEmptyListIsInert()
    {
        ProviderContainer root;
        auto& palette = root.read(commandPaletteProvider);
        auto& navigation = root.read(navigationIndexProvider);
        palette.open();
        palette.updateQuery(QStringLiteral("stock"));
        // Four actions match, so going up from 0 wraps to 3, and the next step down returns to 0.
        palette.moveUp();
        QCOMPARE(palette.state().selectedIndex, 3);
        palette.moveDown();
        QCOMPARE(palette.state().selectedIndex, 0);
        palette.moveDown();
        QCOMPARE(palette.state().selectedIndex, 1);

        // With no matches, moving leaves the index at 0, and executing neither closes the palette
        // nor navigates.
        palette.updateQuery(QStringLiteral("zzz"));
        palette.moveDown();
        palette.moveUp();
        palette.executeSelected();
        QCOMPARE(palette.state().selectedIndex, 0);
        QVERIFY(palette.state().isOpen);
        QCOMPARE(navigation.state(), 0);

        palette.updateQuery(QStringLiteral("stock"));
        // Row 1 of the "stock" matches is "Go to Stock Adjustment", which opens index 12.
        palette.moveDown();
        palette.executeSelected();
        QVERIFY(!palette.state().isOpen);
        QCOMPARE(navigation.state(), 12);
    }

    void executeClosesBeforeTheActionRuns()
    {
        ProviderContainer root;
        auto& palette = root.read(commandPaletteProvider);
        auto& navigation = root.read(navigationIndexProvider);
        // Starts true, so the test fails unless a navigation change is signalled and finds the
        // palette closed.
        bool openWhileNavigating = true;
        connect(&navigation, &StateNotifierBase::changed, this,
                [&] { openWhileNavigating = palette.state().isOpen; });
        palette.open();
        palette.executeSelected();
        QCOMPARE(navigation.state(), 0);
        // Navigation already starts at 0, the first action's target, so the run above shows no
        // move. From 3, the second run has a real change to make.
        navigation.setState(3);
        palette.open();
        palette.executeSelected();
        QVERIFY(!openWhileNavigating);
        QCOMPARE(navigation.state(), 0);
    }

    void closeKeepsTheQueryAndOpenStartsAfresh()
    {
        ProviderContainer root;
        auto& palette = root.read(commandPaletteProvider);
        int changes = 0;
        connect(&palette, &StateNotifierBase::changed, this, [&] { ++changes; });
        palette.close();
        QCOMPARE(changes, 0);
        palette.open();
        palette.updateQuery(QStringLiteral("gst"));
        palette.moveDown();
        // Discards the changes counted during setup; opening an already open palette must then
        // signal nothing.
        changes = 0;
        palette.open();
        QCOMPARE(changes, 0);
        palette.close();
        QCOMPARE(palette.state().query, QStringLiteral("gst"));
        // "gst" matches two actions, so the single step down stays on 1 instead of wrapping to 0.
        QCOMPARE(palette.state().selectedIndex, 1);
        QCOMPARE(palette.state().filteredActions.size(), 2);
        palette.open();
        QCOMPARE(palette.state().query, QString());
        QCOMPARE(palette.state().selectedIndex, 0);
        QCOMPARE(palette.state().filteredActions.size(), 25);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestCommandPaletteState)
#include "tst_command_palette_state.moc"
