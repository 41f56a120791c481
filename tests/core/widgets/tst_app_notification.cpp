// Toasts: where they stand, how they leave, and what they show.

#include "core/theme/app_theme.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/snack_bar.h"
#include "support/mock_clock.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTest>

using namespace kelvora;
using namespace std::chrono_literals;

// Each test shows its toasts in a window of its own, but finds them through
// AppNotification::active(), which is reached without naming a window. The tests therefore depend
// on init() and cleanup() to start with that list empty.
class AppNotificationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;

    // Goes through the card's own mouse handling instead of asking it to leave; the position is in
    // the card's coordinates.
    void clickClose(AppNotificationCard* card)
    {
        QTest::mouseClick(card, Qt::LeftButton, {}, card->closeArea().center());
    }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        // Tests pick cards by index, so a toast left over here would be taken for the next test's
        // first card.
        QTRY_VERIFY(AppNotification::active().isEmpty());
    }

    void stackAndCloseUp()
    {
        // Sixty seconds keeps the three toasts from timing out while their places are checked.
        AppNotification::show(window.get(), QStringLiteral("First"), AppNotificationType::Success,
                              {QStringLiteral("Success"), 60s});
        AppNotification::show(window.get(),
                              QStringLiteral("The invoice could not be sent; it stays queued on this machine and goes "
                                             "out with the next sync. Nothing needs to be typed again, nothing is lost."),
                              AppNotificationType::Error, {QStringLiteral("Error"), 60s});
        AppNotification::show(window.get(), QStringLiteral("Third"), AppNotificationType::Info, {std::nullopt, 60s});
        const auto cards = AppNotification::active();
        QCOMPARE(cards.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The tops are 72, 162 and 252: the step stays 90 even below the second toast, whose
            // message is much longer.
            QCOMPARE(cards[i]->cardGeometry().top(), 72 + 90 * i);
            // QRect::right() is the last column inside the rectangle, hence the extra 1: a margin
            // of 16 puts it at 1263.
            QCOMPARE(cards[i]->cardGeometry().right(), 1280 - 16 - 1);
            QCOMPARE(cards[i]->cardGeometry().width(), 360);
        }
        // Slid in: the card stands at its place.
        QTRY_COMPARE(cards[2]->x() + AppNotificationCard::shadowMargin, cards[2]->cardGeometry().x());

        // Saves a picture of the stack only when the variable names a directory; no check depends
        // on it.
        if (const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR"); !dir.isEmpty())
            window->grab().save(dir + QStringLiteral("/toasts.png"));

        // Closing the first twice, or while its time runs out, removes it once; the others move up.
        QPointer<AppNotificationCard> first = cards[0];
        clickClose(first);
        // The second click arrives while the card is already leaving. The card must outlive both
        // clicks, as isDismissing() is read from it next; the QPointer turns null once it is
        // destroyed.
        clickClose(first);
        QVERIFY(first->isDismissing());
        QTRY_VERIFY(first.isNull());
        const auto rest = AppNotification::active();
        QCOMPARE(rest.size(), 2);
        QCOMPARE(rest[0]->title(), std::optional<QString>(QStringLiteral("Error")));
        // The second toast has moved from 162 to 72 and the third from 252 to 162.
        QCOMPARE(rest[0]->cardGeometry().top(), 72);
        QCOMPARE(rest[1]->cardGeometry().top(), 162);
        // Compared without waiting: by the time the first card is gone, the widget itself must
        // stand at its new place, not only its target geometry.
        QCOMPARE(rest[1]->y() + AppNotificationCard::shadowMargin, 162);
    }

    void leavesWhenItsTimeIsUp()
    {
        AppNotification::show(window.get(), QStringLiteral("Saved"), AppNotificationType::Success, {std::nullopt, 200ms});
        // value(0) gives null on an empty list, so a toast that never appeared fails the next
        // check instead of crashing the test.
        QPointer<AppNotificationCard> card = AppNotification::active().value(0);
        QVERIFY(card);
        QTRY_VERIFY(card.isNull());
        QVERIFY(AppNotification::active().isEmpty());
    }

    void dragsToTheRightDismissOnlyWhenFast_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<bool>("dismissed");
        // dx is the whole travel in pixels and stepMs the clock time before each of six moves: 120
        // in 30 ms is 4 pixels per ms, while 12 in 360 ms is about 0.03. The left drag is as fast
        // as the first row, so only its direction keeps the card.
        QTest::newRow("fast right") << 120 << 5 << true;
        QTest::newRow("left") << -120 << 5 << false;
        QTest::newRow("slow right") << 12 << 60 << false;
    }

    void dragsToTheRightDismissOnlyWhenFast()
    {
        QFETCH(int, dx);
        QFETCH(int, stepMs);
        QFETCH(bool, dismissed);
        kelvora::testing::MockClock clock;  // the drag's speed is measured on it
        AppNotification::show(window.get(), QStringLiteral("Drag me"), AppNotificationType::Warning, {std::nullopt, 60s});
        AppNotificationCard* card = AppNotification::active().value(0);
        // The press waits until the slide-in has ended, so that the card's own motion does not mix
        // with the global positions worked out below.
        QTRY_COMPARE(card->x() + AppNotificationCard::shadowMargin, card->cardGeometry().x());
        QPoint at(60, 40);
        QTest::mousePress(card, Qt::LeftButton, {}, at);
        for (int i = 1; i <= 6; ++i) {
            clock.advance(std::chrono::milliseconds(stepMs));
            // A move changes no button, hence NoButton, but the left one is still held. With dx
            // 120 the moves stand 20, 40 and so on up to 120 from the press. The clock advances
            // before each, so every move has a time of its own.
            QMouseEvent move(QEvent::MouseMove, at + QPoint(dx * i / 6, 0), card->mapToGlobal(at + QPoint(dx * i / 6, 0)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(card, &move);
        }
        QTest::mouseRelease(card, Qt::LeftButton, {}, at + QPoint(dx, 0));
        QCOMPARE(card->isDismissing(), dismissed);
    }

    void longMessagesAreCutAtThreeLines()
    {
        const QString longText = QStringLiteral("The invoice could not be saved because the server did not answer; it is kept "
                                                "on this machine and will be sent again as soon as the connection is back. "
                                                "Nothing needs to be typed again.");
        AppNotification::show(window.get(), longText, AppNotificationType::Error, {std::nullopt, 60s});
        AppNotificationCard* card = AppNotification::active().value(0);
        QCOMPARE(card->messageLines().size(), 3);
        // The cut is marked by the single ellipsis character, not by three dots.
        QVERIFY(card->messageLines().last().endsWith(QChar(0x2026)));
        QVERIFY(!card->title());
    }

    void snackBarColours_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("colour");
        // Of these three types only success has its own colour; warning and info share the other.
        QTest::newRow("success") << "success" << "#10b981";
        QTest::newRow("warning") << "warning" << "#ef4444";
        QTest::newRow("info") << "info" << "#ef4444";
    }

    void snackBarColours()
    {
        QFETCH(QString, type);
        QFETCH(QString, colour);
        // With the type given as text, the message goes to the window's snack bar and not to a
        // card, and the title is joined in front of it with a colon.
        AppNotification::show(window.get(), QStringLiteral("Voucher"), QStringLiteral("Saved"), type);
        auto* bar = window->findChild<SnackBar*>(QStringLiteral("snackBar"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Voucher: Saved"));
        QCOMPARE(bar->background().name(), colour);
    }

    // The snack bar leaves when its time on the clock is up; a new message replaces the text and starts
    // the time again.
    void snackBarLeavesWhenItsTimeIsUp()
    {
        // Made before the bar is shown, so that the bar's time runs on this clock and moves only
        // with advance().
        kelvora::testing::MockClock clock;
        AppNotification::snackBar(window.get(), QStringLiteral("Saved"), {.duration = 4s});
        auto* bar = window->findChild<SnackBar*>(QStringLiteral("snackBar"));
        QVERIFY(bar && bar->isVisible());
        clock.advance(3s);
        QVERIFY(bar->isVisible());
        // Shown at 3 s, this moves the end from 4 s to 7 s: the bar must still be there at 6 s and
        // be gone at 7 s. The same widget is checked throughout, so the second message has to
        // reuse it.
        AppNotification::snackBar(window.get(), QStringLiteral("Saved again"), {.duration = 4s});
        clock.advance(3s);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Saved again"));
        clock.advance(1s);
        QVERIFY(!bar->isVisible());
        // No timer may remain, neither the one that ended the bar nor the one the second message
        // replaced.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // The first bar of a window, with the information mark and a message of two lines (a refused
    // checkout's): as tall as its padded lines, whole above the foot of the window.
    void aFirstSnackBarShowsItsLinesWhole()
    {
        // In the application's look, whose sheet gives labels their font when they are polished.
        AppTheme::registerFonts();
        AppTheme::apply(*qApp);
        // Runs also when a check returns early, so the style sheet does not reach the tests after
        // this one.
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        // Replaces the window from init() with one made under the sheet, so the bar below is the
        // first in its window.
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QString text = QStringLiteral("Schedule H Drug: A customer must be linked to bill Amlodisartan 250mg, "
                                            "Atorvafloxacin 50mg.");
        AppNotification::snackBar(window.get(), text, {.background = SnackColors::orange, .infoIcon = true});
        auto* bar = window->findChild<SnackBar*>(QStringLiteral("snackBar"));
        QVERIFY(bar && bar->isVisible());
        // The height the wrapped text needs at the bar's inner width; 10000 only leaves room
        // enough downwards.
        const int lines = bar->fontMetrics()
                              .boundingRect(QRect(0, 0, bar->contentsRect().width(), 10000), Qt::TextWordWrap, text)
                              .height();
        QVERIFY2(bar->contentsRect().height() >= lines, qPrintable(QStringLiteral("%1 < %2").arg(bar->contentsRect().height()).arg(lines)));
        QCOMPARE(bar->height(), bar->heightForWidth(bar->width()));
        // bottom() is the last row inside the bar, so adding 1 gives its lower edge: 800 - 24 =
        // 776.
        QCOMPARE(bar->geometry().bottom() + 1, window->height() - 24);
    }
};

QTEST_MAIN(AppNotificationTest)
#include "tst_app_notification.moc"
