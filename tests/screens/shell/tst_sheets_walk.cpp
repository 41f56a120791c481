// The whole signed-in window against the stand-in server, driven by the keyboard and the mouse as a
// counter uses it: the sheets and pop-ups of the main screens are opened, used and closed by Esc, and
// then every screen is walked by its Alt key. Nothing a sheet leaves behind may take the window down.

#include "services/client_fixture.h"

#include "core/widgets/app_window.h"
#include "features/keyboard_module/widgets/shortcut_hints_overlay.h"
#include "providers/navigation_provider.h"
#include "providers/tabs_provider.h"
#include "screens/main_shell_screen.h"
#include "screens/shell/main_screens.h"
#include "screens/shell/workspace.h"
#include "services/database_service.h"
#include "support/await.h"
#include "support/settle.h"
#include "support/whole_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using kelvora::testing::TestServer;
using kelvora::testing::await;

class TestSheetsWalk : public QObject, public kelvora::testing::WholeWindow {
    Q_OBJECT

    QTemporaryDir dataHome;

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    // Every screen in turn by its Alt key, each coming to the front of the tab.
    void walkEveryScreen()
    {
        for (const Destination& destination : mainDestinations()) {
            if (destination.altKey == 0)
                continue;
            press(destination.altKey, Qt::AltModifier);
            kelvora::testing::settleEvents();
            QVERIFY(kelvora::testing::settleNetwork());
            QCOMPARE(f->container->read(navigationIndexProvider).state(), destination.index);
            QVERIFY(shell() && shell()->isVisible());
        }
    }

    void openThenEsc(const QString& sheet)
    {
        if (sheet == QLatin1String("adjustment")) {
            // The new adjustment sheet, a medicine picked from the hits under its field.
            press(Qt::Key_A, Qt::AltModifier);
            QPushButton* add = nullptr;
            QTRY_VERIFY((add = shell()->findChild<QPushButton*>(QStringLiteral("newAdjustment"))) && add->isVisible());
            add->click();
            QLineEdit* search = nullptr;
            QTRY_VERIFY((search = shell()->findChild<QLineEdit*>(QStringLiteral("adjustmentMedicineSearch"))));
            QTRY_COMPARE(QApplication::focusWidget(), search);
            QTest::keyClicks(search, QStringLiteral("Dolo 650"));
            auto* hits = shell()->findChild<QListWidget*>(QStringLiteral("adjustmentMedicineHits"));
            QTRY_VERIFY_WITH_TIMEOUT(hits->isVisible() && hits->count() > 0, 10000);
            QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, hits->visualItemRect(hits->item(0)).center());
            QTRY_VERIFY(!hits->isVisible());
            press(Qt::Key_Escape);
            QTRY_VERIFY(!shell()->findChild<QWidget*>(QStringLiteral("newAdjustmentSheet")));
        } else if (sheet == QLatin1String("medicine results")) {
            press(Qt::Key_B, Qt::AltModifier);
            press(Qt::Key_F1);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("dolo"));
            QAbstractItemView* results = nullptr;
            QTRY_VERIFY((results = shell()->findChild<QAbstractItemView*>(QStringLiteral("posSearchResults")))
                        && results->isVisible() && results->model()->rowCount() > 0);
            kelvora::testing::settleEvents(); // the search of the whole name has answered
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(shell()->findChild<QLineEdit*>(QStringLiteral("posSearchField"))));
            press(Qt::Key_Escape);
            QTRY_VERIFY(!results->isVisible());
        } else if (sheet == QLatin1String("customer results")) {
            press(Qt::Key_B, Qt::AltModifier);
            press(Qt::Key_F2);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ra"));
            QListWidget* results = nullptr;
            QTRY_VERIFY((results = shell()->findChild<QListWidget*>(QStringLiteral("customerResults"))) && results->isVisible());
            press(Qt::Key_Escape);
        } else if (sheet == QLatin1String("hints")) {
            press(Qt::Key_D, Qt::AltModifier);
            kelvora::testing::settleEvents();
            press(Qt::Key_Question, Qt::ShiftModifier);
            QTRY_VERIFY(shell()->window()->findChild<ShortcutHintsOverlay*>());
            press(Qt::Key_Escape);
            QTRY_VERIFY(!shell()->window()->findChild<ShortcutHintsOverlay*>());
        }
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(dataHome); }
    void init() { QVERIFY2(openWindow(), qPrintable(f->server.log())); }
    void cleanup() { closeWindow(); }

    // A sheet or a pop-up of a screen, opened, used and closed by Esc, and then every screen walked by
    // its key: nothing the sheet left behind takes the window down (a medicine picked in the new
    // adjustment sheet, Esc, Alt+D, Alt+V once did).
    void aClosedSheetLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const char* sheet : {"adjustment", "medicine results", "customer results", "hints"})
            QTest::newRow(sheet) << QString::fromLatin1(sheet);
    }
    // A screen that goes by itself (a sheet's or a page's own close taking its screen with it) leaves its
    // tab showing a screen again at the next key, not a pointer to what was freed.
    void aScreenGoneFromUnderItsPage()
    {
        QVERIFY(signIn(TestServer::kAdminEmail));
        QTRY_VERIFY(shell());
        QVERIFY(kelvora::testing::settleNetwork());
        press(Qt::Key_A, Qt::AltModifier);
        const QString tab = f->container->read(tabsProvider).state().activeTab().id;
        QPointer<QWidget> screen = shell()->workspace()->screenOf(tab);
        QVERIFY(screen);
        delete screen.data();
        walkEveryScreen();
        QVERIFY(shell()->workspace()->screenOf(tab) && shell()->workspace()->screenOf(tab)->isVisible());
    }

    void aClosedSheetLeavesNothingBehind()
    {
        QFETCH(QString, sheet);
        QVERIFY(signIn(TestServer::kAdminEmail));
        QTRY_VERIFY(shell());
        // The shell's start has filled the local inventory (the counter's search waits for it).
        DatabaseService& db = f->container->read(databaseServiceProvider);
        QVERIFY(QTest::qWaitFor([&db] { return await(db.getInventoryCount()) > 0; }, 20000));
        QVERIFY(kelvora::testing::settleNetwork());
        kelvora::testing::settleEvents();
        openThenEsc(sheet);
        if (QTest::currentTestFailed())
            return;
        kelvora::testing::settleEvents();
        walkEveryScreen();
    }
};

QTEST_MAIN(TestSheetsWalk)
#include "tst_sheets_walk.moc"
