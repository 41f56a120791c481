// The keyboard layer driven with real key events on the signed-in window: the focused widget first,
// then the global handler, then the Alt+letter navigation.

#include "app/root_screens.h"
#include "core/sounds.h"
#include "core/widgets/search_field.h"
#include "features/keyboard_module/models/shortcut_definition.h"
#include "features/keyboard_module/providers/command_palette_provider.h"
#include "features/keyboard_module/services/keyboard_scroll_handler.h"
#include "features/keyboard_module/widgets/command_palette.h"
#include "features/keyboard_module/widgets/global_keyboard_handler.h"
#include "features/keyboard_module/widgets/shortcut_hints_overlay.h"
#include "providers/navigation_provider.h"
#include "providers/tabs_provider.h"
#include "screens/main_shell_screen.h"
#include "screens/shell/workspace.h"
#include "widgets/app_sidebar.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace kelvora;

namespace {

// Counts the key presses that reach a widget's own handler (not those its children consumed).
class KeyCounter : public QObject {
public:
    int presses = 0;
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
        // QTest presses the modifier keys too; those are not what is counted.
        if (key && key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta) {
            ++presses;
            keys << static_cast<QKeyEvent*>(event)->key();
        }
        return false;
    }
};

QStringList shownRowLabels(CommandPalette* view)
{
    QStringList out;
    for (int position = 0; QWidget* row = view->rowAt(position); ++position)
        out << row->property("label").toString();
    return out;
}

QStringList sectionTitles(ShortcutHintsOverlay* overlay)
{
    QStringList out;
    for (QWidget* section : overlay->findChildren<QWidget*>(QStringLiteral("hintSection"))) {
        if (!section->isHidden())
            out << section->property("title").toString();
    }
    return out;
}

// A screen with bindings of its own, as the shell's Ctrl+K or the billing function keys.
class ScreenWithBindings : public QWidget {
public:
    QList<int> handled;

    ScreenWithBindings() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_K && event->modifiers() == Qt::ControlModifier) || event->key() == Qt::Key_F12) {
            handled << event->key();
            event->accept();
            return;
        }
        event->ignore();
    }
};

// The letter of an "Alt+X" label.
int letterOf(const QString& label)
{
    return label.startsWith(QLatin1String("Alt+")) && label.size() == 5 ? QKeySequence(label.right(1))[0].key() : 0;
}

// Whether a keyboard scroll of this bar is still animating.
bool keyboardScrolling(QScrollBar* bar)
{
    auto* animation = bar->findChild<QPropertyAnimation*>(QStringLiteral("keyboardScrollAnimation"),
                                                          Qt::FindDirectChildrenOnly);
    return animation && animation->state() == QAbstractAnimation::Running;
}

} // namespace

class TestKeyboardLayer : public QObject {
    Q_OBJECT

    std::unique_ptr<ProviderContainer> root;
    QWidget* window = nullptr; // the handler, shown as the window
    GlobalKeyboardHandler* handler = nullptr;
    MainShellScreen* shell = nullptr;

    NavigationIndexController& navigation() { return root->read(navigationIndexProvider); }
    CommandPaletteNotifier& palette() { return root->read(commandPaletteProvider); }
    ShortcutSoundService& sounds() { return ShortcutSoundService::instance(); }

    // A key as the user types it: to whatever has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    // A key held down: the auto-repeated press that follows the first.
    void repeat(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::simulateEvent(target, true, key, modifiers, QString(), true);
    }

    QWidget* currentPage() const { return shell->workspace()->currentWidget(); }

    // Puts a widget onto the page of the tab on show (as a screen would hold it).
    template <class W>
    W* addToPage(W* widget)
    {
        currentPage()->layout()->addWidget(widget);
        widget->show();
        return widget;
    }

private Q_SLOTS:
    void init()
    {
        root = std::make_unique<ProviderContainer>();
        window = createAuthenticatedShell(*root, nullptr);
        handler = qobject_cast<GlobalKeyboardHandler*>(window);
        QVERIFY(handler);
        shell = handler->findChild<MainShellScreen*>();
        QVERIFY(shell);
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(QApplication::focusWidget());
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
        root.reset();
    }

    void altLettersNavigateWithTheNavigateSound_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("index");
        const QList<QPair<int, int>> chords{
            {Qt::Key_D, 0}, {Qt::Key_B, 1}, {Qt::Key_I, 2}, {Qt::Key_P, 3}, {Qt::Key_H, 4}, {Qt::Key_V, 5},
            {Qt::Key_C, 6}, {Qt::Key_U, 7}, {Qt::Key_R, 8}, {Qt::Key_T, 9}, {Qt::Key_X, 11}, {Qt::Key_A, 12},
            {Qt::Key_G, 13}, {Qt::Key_S, 14}, {Qt::Key_L, 15}, {Qt::Key_O, 16}};
        for (const auto& [key, index] : chords)
            QTest::addRow("Alt+%s", qPrintable(QKeySequence(key).toString())) << key << index;
    }

    void altLettersNavigateWithTheNavigateSound()
    {
        QFETCH(int, key);
        QFETCH(int, index);
        navigation().setState(index == 0 ? 9 : 0);
        // The cursor in a field of the screen: the chord still navigates, and takes the focus out of it.
        auto* field = addToPage(new QLineEdit());
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);

        const int before = sounds().navigateCount();
        press(key, Qt::AltModifier);
        QCOMPARE(navigation().state(), index);
        QCOMPARE(sounds().navigateCount(), before + 1);
        QCOMPARE(shell->sidebar()->selectedIndex(), index);
        QCOMPARE(root->read(tabsProvider).state().activeTab().navIndex, index);
        QTRY_COMPARE(QApplication::focusWidget(), handler->contentArea());
        QCOMPARE(field->text(), QString());
    }

    void onlyAltAloneMakesAChord()
    {
        KeyCounter seen;
        int before = sounds().navigateCount();
        navigation().setState(0);

        // Alt by itself, pressed and released: consumed, nothing happens.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
        QCOMPARE(navigation().state(), 0);

        for (Qt::KeyboardModifiers extra : {Qt::ShiftModifier, Qt::ControlModifier, Qt::MetaModifier}) {
            press(Qt::Key_B, Qt::AltModifier | extra);
            QCOMPARE(navigation().state(), 0);
        }
        // No other letter is bound, and no sound plays for what was not done.
        press(Qt::Key_Y, Qt::AltModifier);
        press(Qt::Key_Z, Qt::AltModifier);
        QCOMPARE(navigation().state(), 0);
        QCOMPARE(sounds().navigateCount(), before);

        // Held down, the chord repeats; the screen stays billing.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        repeat(Qt::Key_B, Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        QCOMPARE(navigation().state(), 1);
        QCOMPARE(sounds().navigateCount(), before + 2);
        QCOMPARE(root->read(tabsProvider).state().activeTab().title, QStringLiteral("POS Billing"));
    }

    void altNOpensNotificationsWithoutMovingTheIndex()
    {
        navigation().setState(5);
        QSignalSpy opened(shell->sidebar(), &AppSidebar::notificationsRequested);
        const int before = sounds().navigateCount();
        press(Qt::Key_N, Qt::AltModifier);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(navigation().state(), 5);
        QCOMPARE(sounds().navigateCount(), before + 1);
    }

    void aScreensOwnBindingWinsOverTheHandler()
    {
        auto* screen = addToPage(new ScreenWithBindings());
        screen->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), screen);
        const int clicks = sounds().clickCount();
        press(Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(screen->handled, (QList<int>{Qt::Key_K}));
        QVERIFY(!palette().state().isOpen);
        QCOMPARE(sounds().clickCount(), clicks);
        // What it passes on still reaches the handler.
        press(Qt::Key_Question, Qt::ShiftModifier);
        QVERIFY(handler->hintsShown());
    }

    void sidebarAndPaletteShowTheChordsThatAct()
    {
        // Every label the sidebar shows is the chord that opens that item's screen, and an item
        // without a binding shows none.
        QSet<int> boundIndexes;
        for (const ShortcutDefinition& definition : navigationShortcuts()) {
            if (definition.navIndex)
                boundIndexes << *definition.navIndex;
        }
        for (const SidebarEntry& entry : AppSidebar::entries()) {
            if (entry.navIndex < 0)
                continue;
            if (entry.shortcut.isEmpty()) {
                QVERIFY2(!boundIndexes.contains(entry.navIndex), qPrintable(entry.label));
                continue;
            }
            const ShortcutDefinition* definition = navigationShortcutFor(letterOf(entry.shortcut));
            QVERIFY2(definition && definition->navIndex == entry.navIndex, qPrintable(entry.label));
        }
        for (const CommandAction& action : palette().state().allActions) {
            if (!action.shortcutDisplay)
                continue;
            const ShortcutDefinition* definition = navigationShortcutFor(letterOf(*action.shortcutDisplay));
            QVERIFY2(definition && definition->navIndex, qPrintable(action.label));
            navigation().setState(-1);
            action.onExecute();
            QCOMPARE(navigation().state(), *definition->navIndex);
        }
    }

    void slashFocusesTheLastFieldThatCanTakeIt()
    {
        // A field on a hidden tab cannot take the focus.
        const QString firstTab = root->read(tabsProvider).state().activeTabId;
        auto* hidden = addToPage(new QLineEdit());
        hidden->setObjectName(QStringLiteral("hiddenTabField"));
        root->read(tabsProvider).openNewTab();
        QTRY_VERIFY(!hidden->isVisible());
        QVERIFY(root->read(tabsProvider).state().activeTabId != firstTab);

        auto* first = addToPage(new QLineEdit());
        auto* second = addToPage(new QLineEdit());
        auto* disabled = addToPage(new QLineEdit());
        disabled->setEnabled(false);
        handler->contentArea()->setFocus();

        const int clicks = sounds().clickCount();
        press(Qt::Key_Slash);
        QCOMPARE(QApplication::focusWidget(), second);
        QCOMPARE(sounds().clickCount(), clicks);

        // Now typing: "/" and "?" go into the field and never reach the handler.
        KeyCounter seen;
        handler->installEventFilter(&seen);
        press(Qt::Key_Slash);
        press(Qt::Key_Question, Qt::ShiftModifier);
        QCOMPARE(second->text(), QStringLiteral("/?"));
        QCOMPARE(seen.presses, 0);
        QVERIFY(!handler->hintsShown());
        QCOMPARE(QApplication::focusWidget(), second);
        QCOMPARE(first->text(), QString());
    }

    // A screen's marked search comes before the fields after it (the counter's bill discount after its
    // medicine search); when it cannot take the focus, the last field that can does.
    void slashPrefersTheScreensSearch()
    {
        auto* search = addToPage(new QLineEdit());
        markSearchField(search);
        auto* discount = addToPage(new QLineEdit());
        handler->contentArea()->setFocus();
        press(Qt::Key_Slash);
        QCOMPARE(QApplication::focusWidget(), search);

        // From a list or table, which takes printable keys for its own type-ahead: "/" and "?" are still
        // this layer's, and the other keys the table's.
        auto* table = addToPage(new QTableView());
        QStandardItemModel rows(2, 1);
        rows.setItem(0, 0, new QStandardItem(QStringLiteral("Amoxyclav")));
        rows.setItem(1, 0, new QStandardItem(QStringLiteral("Dolo")));
        table->setModel(&rows);
        table->setCurrentIndex(rows.index(0, 0));
        table->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), table);
        press(Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 1);
        press(Qt::Key_Slash);
        QCOMPARE(QApplication::focusWidget(), search);
        table->setFocus();
        press(Qt::Key_Question, Qt::ShiftModifier);
        QVERIFY(handler->hintsShown());
        press(Qt::Key_Escape);
        QVERIFY(!handler->hintsShown());

        search->setEnabled(false);
        handler->contentArea()->setFocus();
        press(Qt::Key_Slash);
        QCOMPARE(QApplication::focusWidget(), discount);
        table->setModel(nullptr);
    }

    void keysATextFieldConsumesNeverReachTheHandler_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("letter") << int(Qt::Key_K) << int(Qt::NoModifier);
        QTest::newRow("slash") << int(Qt::Key_Slash) << int(Qt::NoModifier);
        QTest::newRow("question mark") << int(Qt::Key_Question) << int(Qt::ShiftModifier);
        QTest::newRow("Home moves the cursor") << int(Qt::Key_Home) << int(Qt::NoModifier);
        QTest::newRow("End moves the cursor") << int(Qt::Key_End) << int(Qt::NoModifier);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier);
    }

    void keysATextFieldConsumesNeverReachTheHandler()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto* field = addToPage(new QLineEdit(QStringLiteral("abc")));
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        KeyCounter seen;
        handler->installEventFilter(&seen);
        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(seen.presses, 0);
        QVERIFY(!handler->hintsShown());
        QVERIFY(!palette().state().isOpen);
    }

    void questionMarkAndCtrlSlashToggleTheHints()
    {
        handler->contentArea()->setFocus();
        int clicks = sounds().clickCount();

        press(Qt::Key_Question, Qt::ShiftModifier);
        QVERIFY(handler->hintsShown());
        QVERIFY(handler->hintsOverlay() && handler->hintsOverlay()->isVisible());
        QCOMPARE(sounds().clickCount(), ++clicks);
        QTRY_COMPARE(QApplication::focusWidget(), handler->hintsOverlay());

        // Pressed again it hides at once, without a sound.
        press(Qt::Key_Question, Qt::ShiftModifier);
        QVERIFY(!handler->hintsShown());
        QVERIFY(!handler->hintsOverlay());
        QCOMPARE(sounds().clickCount(), clicks);

        // Ctrl+/ shows it even while typing; there, Ctrl+/ does not hide it, Esc does.
        auto* field = addToPage(new QLineEdit());
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY(handler->hintsShown());
        QCOMPARE(sounds().clickCount(), ++clicks);
        QTRY_COMPARE(QApplication::focusWidget(), handler->hintsOverlay());
        press(Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY(handler->hintsShown());
        // Ctrl+K does nothing while the hints are up; Alt chords still navigate and the hints stay.
        press(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!palette().state().isOpen);
        press(Qt::Key_B, Qt::AltModifier);
        QCOMPARE(navigation().state(), 1);
        QTRY_COMPARE(sectionTitles(handler->hintsOverlay()).size(), 4);
        press(Qt::Key_Escape);
        QVERIFY(!handler->hintsShown());
    }

    void hintsListTheBillingKeysOnlyOnBilling_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("sections");
        const QStringList common{"Navigation", "Scrolling", "Global"};
        QTest::newRow("billing") << 1 << (common + QStringList{"Billing POS"});
        QTest::newRow("inventory") << 5 << common;
        QTest::newRow("a screen without a name") << 19 << common;
    }

    void hintsListTheBillingKeysOnlyOnBilling()
    {
        QFETCH(int, index);
        QFETCH(QStringList, sections);
        navigation().setState(index);
        handler->contentArea()->setFocus();
        press(Qt::Key_Question, Qt::ShiftModifier);
        auto* overlay = handler->hintsOverlay();
        QVERIFY(overlay);
        QCOMPARE(sectionTitles(overlay), sections);
        QCOMPARE(overlay->findChildren<QWidget*>(QStringLiteral("hintItem")).size(),
                 17 + 6 + 7 + (index == 1 ? 6 : 0));
        // Wide enough: the items stand in two columns.
        QTRY_COMPARE(overlay->findChild<QWidget*>(QStringLiteral("hintGrid"))->property("columns").toInt(), 2);
    }

    void hintsCloseButtonAnimatesThenClears()
    {
        handler->contentArea()->setFocus();
        press(Qt::Key_Question, Qt::ShiftModifier);
        auto* overlay = handler->hintsOverlay();
        QTRY_COMPARE(overlay->fade(), 1.0);
        // A click inside the panel does nothing.
        QTest::mouseClick(overlay->panel(), Qt::LeftButton, {}, QPoint(200, 200));
        QVERIFY(handler->hintsShown());
        QTest::mouseClick(overlay->findChild<QToolButton*>(QStringLiteral("shortcutHintsClose")), Qt::LeftButton);
        QVERIFY(handler->hintsShown()); // still fading out
        QTRY_VERIFY(!handler->hintsShown());

        // The barrier closes it too.
        press(Qt::Key_Question, Qt::ShiftModifier);
        QTest::mouseClick(handler->hintsOverlay(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!handler->hintsShown());
    }

    void paletteFindsStockAndOpensTheChosenScreen()
    {
        handler->contentArea()->setFocus();
        const int clicks = sounds().clickCount();
        press(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(palette().state().isOpen);
        QCOMPARE(sounds().clickCount(), clicks + 1);
        CommandPalette* view = handler->paletteView();
        QVERIFY(view && view->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), view->searchField());
        QCOMPARE(shownRowLabels(view).size(), 25);
        QStringList headers;
        for (auto* header : view->findChildren<QLabel*>(QStringLiteral("commandPaletteHeader")))
            headers << header->text();
        QCOMPARE(headers, (QStringList{"NAVIGATION", "ACTIONS"}));

        QTest::keyClicks(view->searchField(), QStringLiteral("stock"));
        QTRY_COMPARE(shownRowLabels(view), (QStringList{"Go to Inventory", "Go to Stock Adjustment",
                                                       "Sync Inventory", "View Expiring Stock"}));
        QCOMPARE(view->rowAt(0)->objectName(), QStringLiteral("commandPaletteRowSelected"));

        press(Qt::Key_Down);
        // A held arrow moves once: repeats are not selection moves.
        repeat(Qt::Key_Down);
        repeat(Qt::Key_Down);
        QCOMPARE(palette().state().selectedIndex, 1);
        QTRY_COMPARE(view->rowAt(1)->objectName(), QStringLiteral("commandPaletteRowSelected"));
        press(Qt::Key_Return);
        QVERIFY(!palette().state().isOpen);
        QCOMPARE(navigation().state(), 12);
        QTRY_VERIFY(!handler->paletteView());
        QCOMPARE(root->read(tabsProvider).state().activeTab().title, QStringLiteral("Stock Adjustment"));
    }

    void paletteKeysWhenNothingMatchesAndEscape()
    {
        handler->contentArea()->setFocus();
        press(Qt::Key_K, Qt::ControlModifier);
        CommandPalette* view = handler->paletteView();
        QTRY_COMPARE(QApplication::focusWidget(), view->searchField());
        // "?" and "/" are typed into the palette.
        QTest::keyClick(view->searchField(), Qt::Key_Question, Qt::ShiftModifier);
        QTest::keyClick(view->searchField(), Qt::Key_Slash);
        QCOMPARE(view->searchField()->text(), QStringLiteral("?/"));
        QVERIFY(!handler->hintsShown());
        auto* empty = view->findChild<QLabel*>(QStringLiteral("commandPaletteEmpty"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No matching commands found"));
        navigation().setState(4);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QVERIFY(palette().state().isOpen);
        QCOMPARE(navigation().state(), 4);

        // Alt chords still navigate while it stays open; Esc then closes it from outside the field.
        press(Qt::Key_B, Qt::AltModifier);
        QCOMPARE(navigation().state(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), handler->contentArea());
        QVERIFY(palette().state().isOpen);
        press(Qt::Key_Escape);
        QVERIFY(!palette().state().isOpen);

        // Reopened: an empty field and the whole list.
        press(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(handler->paletteView());
        QCOMPARE(handler->paletteView()->searchField()->text(), QString());
        QCOMPARE(shownRowLabels(handler->paletteView()).size(), 25);
        // Up from the first action selects the last and brings it into view.
        QTRY_COMPARE(QApplication::focusWidget(), handler->paletteView()->searchField());
        press(Qt::Key_Up);
        QCOMPARE(palette().state().selectedIndex, 24);
        QScrollArea* list = handler->paletteView()->list();
        QWidget* last = handler->paletteView()->rowAt(24);
        QCOMPARE(last->objectName(), QStringLiteral("commandPaletteRowSelected"));
        QTRY_VERIFY(list->verticalScrollBar()->value() > 0);
        QTRY_VERIFY(list->viewport()->rect().contains(QRect(last->mapTo(list->viewport(), QPoint(0, 0)), last->size())));
        press(Qt::Key_Escape);
        QVERIFY(!palette().state().isOpen);
    }

    void paletteClicks()
    {
        handler->contentArea()->setFocus();
        navigation().setState(2);
        press(Qt::Key_K, Qt::ControlModifier);
        CommandPalette* view = handler->paletteView();
        // The backdrop closes without running anything.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!palette().state().isOpen);
        QCOMPARE(navigation().state(), 2);

        // A row runs itself, not the highlighted one.
        press(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(handler->paletteView());
        view = handler->paletteView();
        QTRY_VERIFY(view->rowAt(2)->isVisible());
        QTest::mouseClick(view->rowAt(2), Qt::LeftButton, {}, QPoint(30, 10));
        QVERIFY(!palette().state().isOpen);
        QCOMPARE(navigation().state(), 2);
        QTest::mouseClick(handler->contentArea(), Qt::LeftButton);
    }

    void scrollKeysMoveTheNearestList()
    {
        // A form that scrolls: fields in a tall column, in a box of fixed height (so that the offline
        // banner coming and going does not move the end).
        auto* area = addToPage(new QScrollArea());
        area->setFixedHeight(400);
        auto* column = new QWidget();
        column->setFixedHeight(3000);
        auto* rows = new QVBoxLayout(column);
        for (int i = 0; i < 5; ++i)
            rows->addWidget(new QLineEdit());
        area->setWidget(column);
        QScrollBar* bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 1600);
        handler->contentArea()->setFocus();
        QCOMPARE(KeyboardScrollHandler::findNearestScrollController(handler), area);

        // Page Down moves by the window's height and stops exactly at the end.
        const int end = bar->maximum();
        press(Qt::Key_PageDown);
        QTRY_COMPARE(bar->value(), 800);
        press(Qt::Key_PageDown, Qt::ShiftModifier);
        QTRY_COMPARE(bar->value(), 1600);
        while (bar->value() < end && bar->value() + 800 < end) {
            const int next = bar->value() + 800;
            press(Qt::Key_PageDown);
            QTRY_COMPARE(bar->value(), next);
        }
        press(Qt::Key_PageDown);
        QTRY_COMPARE(bar->value(), end);
        QTRY_VERIFY(!keyboardScrolling(bar));  // any scroll the key started has ended
        QCOMPARE(bar->value(), end);
        QCOMPARE(KeyboardScrollHandler::handleScrollKey(Qt::Key_PageDown, area, false, 800), false);
        QCOMPARE(KeyboardScrollHandler::handleScrollKey(Qt::Key_End, area, true, 800), false);

        // Ctrl+Up moves by 100; the arrows alone are not scroll keys.
        press(Qt::Key_Up, Qt::ControlModifier);
        QTRY_COMPARE(bar->value(), end - 100);
        press(Qt::Key_Up);
        QTRY_VERIFY(!keyboardScrolling(bar));  // any scroll the key started has ended
        QCOMPARE(bar->value(), end - 100);
        press(Qt::Key_Home);
        QTRY_COMPARE(bar->value(), 0);
        QCOMPARE(KeyboardScrollHandler::handleScrollKey(Qt::Key_Home, area, false, 800), false);
        press(Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(bar->value(), end);

        // While typing in one of its fields, Page Down is not the handler's.
        column->findChild<QLineEdit*>()->setFocus();
        QTRY_VERIFY(GlobalKeyboardHandler::isTextFieldFocused());
        press(Qt::Key_Home, Qt::ControlModifier);
        QTRY_VERIFY(!keyboardScrolling(bar));  // any scroll the key started has ended
        QCOMPARE(bar->value(), end);
    }

    void scrollKeysTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("isScrollKey");
        QTest::newRow("PgDn") << int(Qt::Key_PageDown) << false << true;
        QTest::newRow("PgUp") << int(Qt::Key_PageUp) << false << true;
        QTest::newRow("Home") << int(Qt::Key_Home) << false << true;
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << true << true;
        QTest::newRow("Down") << int(Qt::Key_Down) << false << false;
        QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << true << true;
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << true << true;
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << true << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << false << false;
    }

    void scrollKeysTable()
    {
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(bool, isScrollKey);
        QCOMPARE(KeyboardScrollHandler::isScrollKey(key, ctrl), isScrollKey);
    }

    void aListWithNothingScrollingInsideScrollsOnlyWithTheFocusInIt()
    {
        auto* area = addToPage(new QScrollArea());
        auto* column = new QWidget();
        column->setFixedHeight(3000);
        area->setWidget(column);
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        handler->contentArea()->setFocus();
        QCOMPARE(KeyboardScrollHandler::findNearestScrollController(handler), nullptr);
        press(Qt::Key_PageDown);
        QTRY_VERIFY(!keyboardScrolling(area->verticalScrollBar()));
        QCOMPARE(area->verticalScrollBar()->value(), 0);

        column->setFocusPolicy(Qt::StrongFocus);
        column->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), column);
        QCOMPARE(KeyboardScrollHandler::findNearestScrollController(handler), area);
        press(Qt::Key_PageDown);
        QTRY_VERIFY(area->verticalScrollBar()->value() > 0);
    }
};

QTEST_MAIN(TestKeyboardLayer)
#include "tst_keyboard_layer.moc"
