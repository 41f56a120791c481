// The hospital shell over the stand-in server: the rail's width by the window's and by the user's
// choice, moving by the keyboard to the hospital's own invoice list, a destination made afresh each time
// it is chosen (its data loaded again), and an index outside the rail. Pictures at 1280 and 1200 px.

#include "features/hms/screens/hms_shell_screen.h"
#include "features/hms/screens/patient_invoice_list_screen.h"
#include "features/hms/screens/payment_history_screen.h"
#include "features/hms/screens/reception_dashboard_screen.h"
#include "features/invoices/screens/invoice_list_screen.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"

#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

// The rig with its server serves all the tests, while each test makes its own shell through
// shellAt, so the rail's state and the user's choice start afresh.
class TestHmsShell : public QObject {
    Q_OBJECT

    HospitalRig rig;

    // Returns null when the window could not be shown and made active, which the keyboard checks
    // rely on. Each caller therefore verifies the pointer before using it.
    std::unique_ptr<HmsShellScreen> shellAt(int width)
    {
        auto shell = std::make_unique<HmsShellScreen>(*rig.container);
        shell->resize(width, 800);
        if (!showActive(*shell))
            return nullptr;
        return shell;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }
    void init() { rig.server.resetControls(); }

    void railFollowsTheWindowUntilTheUserChooses()
    {
        // One pixel above the limit: the rail is extended at 1201 and collapsed at 1200, as the
        // resize below shows.
        auto shell = shellAt(1201);
        QVERIFY(shell);
        QVERIFY(settleNetwork());
        QVERIFY(shell->rail()->isExtended());
        QCOMPARE(shell->rail()->width(), NavigationRail::extendedWidth);
        QCOMPARE(shell->rail()->list()->item(10)->text(), QStringLiteral("Invoices"));
        saveGrab(*shell, QStringLiteral("hms_shell_1280"));
        shell->resize(1200, 800);
        QVERIFY(!shell->rail()->isExtended());
        // A collapsed rail drops the item's text, so the name has to move to the tooltip to stay
        // available.
        QCOMPARE(shell->rail()->list()->item(10)->text(), QString());
        QCOMPARE(shell->rail()->list()->item(10)->toolTip(), QStringLiteral("Invoices"));
        QCOMPARE(shell->rail()->menuButton()->toolTip(), QStringLiteral("Expand Menu"));
        saveGrab(*shell, QStringLiteral("hms_shell_1200"));

        // Collapsed by the user on a wide window, it stays so as the window widens.
        shell->resize(1400, 800);
        // The user has not chosen yet, so widening the window extends the rail again by itself.
        QVERIFY(shell->rail()->isExtended());
        QCOMPARE(shell->rail()->menuButton()->toolTip(), QStringLiteral("Collapse Menu"));
        shell->rail()->menuButton()->setFocus();
        QTest::keyClick(shell->rail()->menuButton(), Qt::Key_Space);
        QVERIFY(!shell->rail()->isExtended());
        shell->resize(1700, 800);
        QVERIFY(!shell->rail()->isExtended());
        QTest::keyClick(shell->rail()->menuButton(), Qt::Key_Space);
        QVERIFY(shell->rail()->isExtended());
        // At this width the window alone would collapse the rail, as it did at 1200. The user's
        // last choice was to extend it, and that wins.
        shell->resize(1000, 800);
        QVERIFY(shell->rail()->isExtended());
    }

    void destinationsByKeyboardAreMadeAfresh()
    {
        auto shell = shellAt(1280);
        QVERIFY(shell);
        QVERIFY(qobject_cast<ReceptionDashboardScreen*>(shell->content()));
        QVERIFY(settleNetwork());
        QListWidget* list = shell->rail()->list();
        list->setFocus();
        // The list starts on its first row, so the number of presses equals the index. No Enter is
        // needed; moving the current row is enough to change the screen.
        for (int i = 0; i < HmsShellScreen::invoices; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(shell->selectedIndex(), HmsShellScreen::invoices);
        // The hospital's list, not the pharmacy's.
        QVERIFY(qobject_cast<hms::InvoiceListScreen*>(shell->content()));
        // Two classes share the name InvoiceListScreen, so both checks spell out the namespace.
        QVERIFY(!shell->findChild<kelvora::InvoiceListScreen*>());
        QVERIFY(settleNetwork());

        // Cleared only after the earlier requests have settled, so the counts below cover just the
        // visits to the payment history.
        rig.server.clearRequestCounts();
        QTest::keyClick(list, Qt::Key_Down);
        // The guarded pointer turns null when the screen is destroyed, which the wait further down
        // uses to see that it is gone.
        QPointer<QWidget> payments = shell->content();
        QVERIFY(qobject_cast<PaymentHistoryScreen*>(payments.data()));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/payments"), QStringLiteral("GET")), 1);
        for (int i = 0; i < HmsShellScreen::payments - HmsShellScreen::billing; ++i)
            QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(shell->selectedIndex(), HmsShellScreen::billing);
        QVERIFY(settleNetwork());
        QTRY_VERIFY(!payments); // the screen left behind is gone
        for (int i = 0; i < HmsShellScreen::payments - HmsShellScreen::billing; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(settleNetwork());
        // One request for the first visit and one for the return. A screen or list kept from the
        // first visit would leave the count at 1.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/payments"), QStringLiteral("GET")), 2);
    }

    void anIndexOutsideTheRailShowsTheReception()
    {
        auto shell = shellAt(1280);
        QVERIFY(shell);
        for (int index : {15, -1}) {
            // Leaves the reception first in each round; otherwise the checks would pass even if
            // the bad index were simply ignored.
            shell->navigateTo(HmsShellScreen::payments);
            shell->navigateTo(index);
            QCOMPARE(shell->selectedIndex(), HmsShellScreen::reception);
            QVERIFY(qobject_cast<ReceptionDashboardScreen*>(shell->content()));
            QCOMPARE(shell->rail()->list()->currentRow(), HmsShellScreen::reception);
        }
        // Lets the requests started by the screens above finish before the shell is destroyed.
        QVERIFY(settleNetwork());
    }
};

QTEST_MAIN(TestHmsShell)
#include "tst_hms_shell.moc"
