// The administration portal: each tile, chosen by the arrow keys and Enter, opens its own master as a
// page over the window (the bed map for wards and beds), and closing the page shows the portal again;
// the portal itself asks the server nothing. A picture of the portal.

#include "features/hms/screens/hms_admin_settings_screen.h"
#include "features/hms/screens/hms_shell_screen.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "widgets/page_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The master pages open, by their screens' names.
QStringList openPages()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w); page && page->isVisible() && page->screen())
            names << page->screen()->objectName();
    return names;
}

} // namespace

class TestHmsAdminPortal : public QObject {
    Q_OBJECT

    HospitalRig rig;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }

    void eachTileOpensItsMasterAndBackShowsThePortal()
    {
        rig.server.clearRequestCounts();
        HmsShellScreen shell(*rig.container);
        shell.resize(1280, 820);
        QVERIFY(showActive(shell));
        QVERIFY(settleNetwork());
        rig.server.clearRequestCounts();
        shell.navigateTo(HmsShellScreen::adminSettings);
        auto* portal = qobject_cast<HmsAdminSettingsScreen*>(shell.content());
        QVERIFY(portal);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/")), 0);
        saveGrab(shell, QStringLiteral("hms_admin_portal"));

        const int count = int(HmsAdminSettingsScreen::tiles().size());
        QCOMPARE(count, 6);
        portal->tile(0)->setFocus();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                QTest::keyClick(portal->tile(i - 1), Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), portal->tile(i));
            QTest::keyClick(portal->tile(i), Qt::Key_Return);
            const QString expected = HmsAdminSettingsScreen::tiles()[size_t(i)].screen;
            QCOMPARE(openPages(), QStringList{expected});
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* page = qobject_cast<PageWindow*>(w))
                    page->close();
            QVERIFY(settleNetwork());
            QVERIFY(openPages().isEmpty());
            QCOMPARE(shell.content(), portal);
            QVERIFY(portal->isVisible());
            QApplication::setActiveWindow(&shell); // the closed page's window had it
            portal->tile(i)->setFocus();
        }
        // The arrows stop at either end.
        QTest::keyClick(portal->tile(count - 1), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), portal->tile(count - 1));
        QTest::keyClick(portal->tile(count - 1), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), portal->tile(count - 2));
    }
};

QTEST_MAIN(TestHmsAdminPortal)
#include "tst_hms_admin_portal.moc"
