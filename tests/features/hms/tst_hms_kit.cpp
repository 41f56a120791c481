// The hospital screens' kit: the guard that tells whether a screen is still shown after a wait, the
// wait spinner that closes on every way out, the figure card's press, server times on the local clock
// and whole rupees.

#include "core/number_text.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/logic/hms_texts.h"
#include "support/shown.h"
#include "support/settle.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace kelvora;
using namespace kelvora::testing;

// Pins down small helpers the hospital screens lean on, each in its own test function with widgets
// or values it builds itself. The guard and spinner tests put a real window up first, because
// their answers depend on visibility and lifetime. The time and rupee tests are table driven: a
// function ending in _data fills the rows and its namesake runs once for each. The time rows hold
// only in the zone set before the first test.
class TestHmsKit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Server times are shown on the local clock; these tests run in India's zone.
        qputenv("TZ", "Asia/Kolkata");
        // The C library may keep the zone it read earlier, so it is told to read TZ again.
        tzset();
    }

    void stillShownFollowsTheWidget()
    {
        QWidget window;
        auto* screen = new QWidget(&window);
        const hms::StillShown<QWidget> never(screen);
        QVERIFY2(never, "a screen not yet shown (a test's) counts as shown");
        QVERIFY(showActive(window));
        const hms::StillShown<QWidget> self(screen);
        QVERIFY(self);

        // Covered by a page over the window: still shown.
        QDialog page(&window);
        // The dialog is a window of its own; showing it hides nothing beneath.
        page.show();
        QVERIFY(self);
        page.close();

        // Hidden on purpose (a shell replacing its page, a dialog closed): no longer shown.
        screen->hide();
        QVERIFY(!self);
        screen->show();
        QVERIFY(self);

        // Deleting a child takes it out of its parent, so the window does not delete it again; the
        // guard must notice without touching the dead widget.
        delete screen;
        QVERIFY(!self);
    }

    void closedDialogIsNotShown()
    {
        // On the heap, because WA_DeleteOnClose makes the dialog delete itself.
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        const hms::StillShown<QDialog> open(dialog);
        QVERIFY(open);
        dialog->reject();
        // Checked twice: right after the dialog is hidden, and again once pending events, such as
        // its deferred deletion, have had their turn.
        QVERIFY(!open);
        settleEvents();
        QVERIFY(!open);
    }

    void waitSpinnerClosesOnEveryWayOut()
    {
        QWidget window;
        QVERIFY(showActive(window));
        {
            hms::WaitSpinner spinner(QStringLiteral("Starting"), &window);
            QVERIFY(spinner.isOpen());
            spinner.close();
            QVERIFY(!spinner.isOpen());
            spinner.close(); // a second close does nothing
        }
        {
            // Nobody calls close() here; leaving the block must do it through the destructor.
            hms::WaitSpinner left(QStringLiteral("Left by a return"), &window);
            QVERIFY(left.isOpen());
        }
        settleEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!(qobject_cast<ProgressDialog*>(w) && w->isVisible()), "a spinner stayed open");
    }

    void kpiCardPressesByMouseAndKeyboard()
    {
        KpiCard card(QStringLiteral("Sample Pending"), Qt::darkYellow, QStringLiteral("science"), QStringLiteral("kpi"));
        QSignalSpy pressed(&card, &KpiCard::pressed);
        card.setValue(7);
        QCOMPARE(card.findChild<QLabel*>(QStringLiteral("kpiValue"))->text(), QStringLiteral("7"));
        QTest::mouseClick(&card, Qt::LeftButton);
        QTest::keyClick(&card, Qt::Key_Return);
        QTest::keyClick(&card, Qt::Key_Space);
        QTest::keyClick(&card, Qt::Key_A);
        // The click, Return and Space count; the letter A does not.
        QCOMPARE(pressed.count(), 3);
    }

    void serverTimesOnTheLocalClock_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTC morning") << "2026-03-05T04:00:00Z" << "MMM d, hh:mm AP" << "Mar 5, 09:30 AM";
        QTest::newRow("offset given") << "2026-03-05T09:30:00+05:30" << "h:mm AP" << "9:30 AM";
        // 20:00 UTC plus 5:30 is 01:30 on the next day, so the date moves too.
        QTest::newRow("crosses midnight") << "2026-03-05T20:00:00Z" << "dd MMM yyyy, hh:mm AP" << "06 Mar 2026, 01:30 AM";
        QTest::newRow("invalid") << "not a date" << "h:mm AP" << "";
    }

    void serverTimesOnTheLocalClock()
    {
        QFETCH(QString, server);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        QCOMPARE(hms::localText(QDateTime::fromString(server, Qt::ISODateWithMs), pattern), shown);
    }

    void wholeRupeesRoundHalfAway_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("99.5 + 100.25") << 99.5 + 100.25 << "₹200";
        QTest::newRow("half up") << 0.5 << "₹1";
        QTest::newRow("below half") << 149.49 << "₹149";
        // Rounds to 123457, then groups the last three digits and pairs before them.
        QTest::newRow("grouped") << 123456.7 << "₹1,23,457";
    }

    void wholeRupeesRoundHalfAway()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        QCOMPARE(formatRupeesWhole(amount), shown);
    }
};

QTEST_MAIN(TestHmsKit)
#include "tst_hms_kit.moc"
