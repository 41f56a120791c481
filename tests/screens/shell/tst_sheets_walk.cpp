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
#include "support/shown.h"
#include "support/whole_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
        QVERIFY2(target, qPrintable(QStringLiteral("no window takes the key %1").arg(key, 0, 16)));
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

    // The shown widget with this name: inside the window, or a top level (a dialog, a menu) of its own.
    QWidget* shownNamed(const QString& name) const
    {
        for (QWidget* w : shell()->window()->findChildren<QWidget*>(name))
            if (w->isVisible())
                return w;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name && top->isVisible())
                return top;
            for (QWidget* w : top->findChildren<QWidget*>(name))
                if (w->isVisible())
                    return w;
        }
        return nullptr;
    }

    // A sheet of its own window closed: the window system gives the keys back to the main window, as a
    // desktop does (the offscreen one activates nothing by itself, and the keys would go nowhere).
    bool windowTakesKeysAgain() const
    {
        QWidget* main = shell()->window();
        if (QApplication::activeWindow() == main)
            return true;
        return kelvora::testing::showActive(*main) && QTest::qWaitForWindowActive(main);
    }

    // A screen's button clicked by the mouse, what it opens closed by Esc (or by its own close button, where
    // it has no key of its own). A menu runs its own loop inside the click: the Esc is sent from a timer
    // that looks for it, and the click returns once it is closed.
    void clickThenEsc(int altKey, const QString& button, const QString& opened, const QString& closeButton = {})
    {
        press(altKey, Qt::AltModifier);
        kelvora::testing::settleEvents();
        QVERIFY(kelvora::testing::settleNetwork());
        QAbstractButton* b = nullptr;
        QTRY_VERIFY((b = shell()->findChild<QAbstractButton*>(button)) && b->isVisible());
        QPointer<QWidget> shown;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (!(shown = shownNamed(opened)))
                return;
            closer.stop();
            if (closeButton.isEmpty()) {
                // A pop-up takes the keys while it shows, whatever has the focus under it.
                // A dialog of its own takes them once shown, as a desktop gives it the keys.
                QWidget* target = QApplication::activePopupWidget();
                if (!target && shown->window() != shell()->window())
                    target = shown->window()->focusWidget() ? shown->window()->focusWidget() : shown->window();
                if (!target)
                    target = QApplication::focusWidget() ? QApplication::focusWidget() : shown.data();
                QTest::keyClick(target, Qt::Key_Escape);
            } else if (auto* close = shown->window()->findChild<QAbstractButton*>(closeButton)) {
                close->click();
            }
        });
        closer.start();
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_VERIFY(!closer.isActive()); // found and closed
        QTRY_VERIFY(!shown || !shown->isVisible());
        QVERIFY(windowTakesKeysAgain());
    }

    // A new document's form (a window of its own), its medicine hits open under the field; Esc closes
    // them, a second Esc the form.
    void formHitsThenEsc(int altKey, const QString& addButton)
    {
        press(altKey, Qt::AltModifier);
        QAbstractButton* add = nullptr;
        QTRY_VERIFY((add = shell()->findChild<QAbstractButton*>(addButton)) && add->isVisible());
        add->click();
        QLineEdit* field = nullptr;
        QTRY_VERIFY((field = qobject_cast<QLineEdit*>(shownNamed(QStringLiteral("medicineSearchField")))));
        // The form is a window of its own, given the keys as a desktop gives them.
        QVERIFY(kelvora::testing::showActive(*field->window()));
        field->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClicks(field, QStringLiteral("dolo"));
        QPointer<QWidget> hits;
        QTRY_VERIFY_WITH_TIMEOUT((hits = shownNamed(QStringLiteral("medicineHits"))), 10000);
        kelvora::testing::settleEvents();
        // The keys are the field's while its hits show.
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!hits || !hits->isVisible());
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!shownNamed(QStringLiteral("medicineSearchField")));
        QVERIFY(windowTakesKeysAgain());
    }

    void openThenEsc(const QString& sheet)
    {
        if (sheet == QLatin1String("palette")) {
            press(Qt::Key_D, Qt::AltModifier);
            kelvora::testing::settleEvents();
            press(Qt::Key_K, Qt::ControlModifier);
            QLineEdit* search = nullptr;
            QTRY_VERIFY((search = qobject_cast<QLineEdit*>(shownNamed(QStringLiteral("paletteSearch")))));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(search));
            QTest::keyClicks(search, QStringLiteral("p&l"));
            QPointer<QWidget> palette = search->window();
            press(Qt::Key_Escape);
            QTRY_VERIFY(!palette);
            QVERIFY(windowTakesKeysAgain());
        } else if (sheet == QLatin1String("inventory filters")) {
            clickThenEsc(Qt::Key_V, QStringLiteral("inventoryFilters"), QStringLiteral("inventoryFiltersDialog"));
        } else if (sheet == QLatin1String("inventory alerts")) {
            clickThenEsc(Qt::Key_V, QStringLiteral("inventoryAlerts"), QStringLiteral("alertsPanel"),
                         QStringLiteral("alertsClose"));
        } else if (sheet == QLatin1String("invoice menu")) {
            clickThenEsc(Qt::Key_I, QStringLiteral("invoiceMoreButton"), QStringLiteral("invoiceMoreMenu"));
        } else if (sheet == QLatin1String("customer form")) {
            clickThenEsc(Qt::Key_C, QStringLiteral("customerAdd"), QStringLiteral("customerFormDialog"));
        } else if (sheet == QLatin1String("supplier form")) {
            clickThenEsc(Qt::Key_U, QStringLiteral("supplierAdd"), QStringLiteral("supplierFormDialog"));
        } else if (sheet == QLatin1String("challan medicine hits")) {
            formHitsThenEsc(Qt::Key_H, QStringLiteral("newChallan"));
        } else if (sheet == QLatin1String("purchase medicine hits")) {
            formHitsThenEsc(Qt::Key_P, QStringLiteral("addPurchase"));
        } else if (sheet == QLatin1String("adjustment")) {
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
        for (const char* sheet : {"adjustment", "medicine results", "customer results", "hints", "palette",
                                  "inventory filters", "inventory alerts", "invoice menu", "customer form", "supplier form",
                                  "challan medicine hits", "purchase medicine hits"})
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
        QVERIFY(windowTakesKeysAgain());
        QSet<QWidget*> before;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                before.insert(top);
        openThenEsc(sheet);
        if (QTest::currentTestFailed())
            return;
        kelvora::testing::settleEvents();
        walkEveryScreen();
        if (QTest::currentTestFailed())
            return;
        // Nothing of the sheet still shows on its own, and the window paints.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible() || before.contains(top), qPrintable(top->metaObject()->className()
                                                                           + QLatin1Char(' ') + top->objectName()));
        const QImage painted = shell()->window()->grab().toImage();
        QVERIFY(!painted.isNull() && painted.size() == shell()->window()->size() * painted.devicePixelRatio());
    }
};

QTEST_MAIN(TestSheetsWalk)
#include "tst_sheets_walk.moc"
