// The whole signed-in window against the stand-in server, driven by the keyboard and the mouse as a
// counter uses it: the sheets and pop-ups of the main screens are opened, used and closed by Esc, and
// then every screen is walked by its Alt key. Nothing a sheet leaves behind may take the window down.

#include "services/client_fixture.h"

#include "core/widgets/app_window.h"
#include "providers/navigation_provider.h"
#include "providers/tabs_provider.h"
#include "screens/main_shell_screen.h"
#include "screens/shell/main_screens.h"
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

private Q_SLOTS:
    void initTestCase() { prepareApplication(dataHome); }
    void init() { QVERIFY2(openWindow(), qPrintable(f->server.log())); }
    void cleanup() { closeWindow(); }

    void aMedicinePickedInTheAdjustmentSheet()
    {
        QVERIFY(signIn(TestServer::kAdminEmail));
        QTRY_VERIFY(shell());
        QVERIFY(kelvora::testing::settleNetwork());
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
        const QRect first = hits->visualItemRect(hits->item(0));
        QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, first.center());
        QTRY_VERIFY(!hits->isVisible());
        press(Qt::Key_Escape);
        kelvora::testing::settleEvents();
        press(Qt::Key_D, Qt::AltModifier);
        kelvora::testing::settleEvents();
        QVERIFY(kelvora::testing::settleNetwork());
        press(Qt::Key_V, Qt::AltModifier);
        kelvora::testing::settleEvents();
        QVERIFY(kelvora::testing::settleNetwork());
        QCOMPARE(f->container->read(navigationIndexProvider).state(), int(NavigationIndex::inventory));
    }
};

QTEST_MAIN(TestSheetsWalk)
#include "tst_sheets_walk.moc"
