/*
 * Tests a dialog that picks a first and a last day on one calendar grid. The launched dialogs are
 * worked by key and mouse, and their callback fills an Outcome, which shows what was handed on and
 * how often. The picking rules run as a table against a dialog that is not shown, through
 * pickDay(). A launched dialog deletes itself on closing, so the tests hold it in a QPointer and
 * wait for that to turn null before they read the final outcome.
 */
#include "widgets/date_range_dialog.h"
#include "support/mock_clock.h"
#include "support/shown.h"
#include "support/widget_fit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace kelvora;

namespace {

// Both ends belong to the bounds: a wider initial range is clamped to exactly these two days, and
// the table's ignored picks lie one day outside them.
const DaySpan kBounds{QDate(2000, 1, 1), QDate(2100, 1, 1)};

// The count is kept beside the range because a second call would overwrite handed without a trace.
struct Outcome {
    std::optional<DaySpan> handed;
    int calls = 0;
};

// The callback keeps a reference to out, so out has to live until the dialog has closed.
DateRangeDialog* open(QWidget& parent, Outcome& out, std::optional<DaySpan> initial, DaySpan bounds = kBounds)
{
    return DateRangeDialog::launch(bounds, initial, [&out](QDate first, QDate last) {
        out.handed = DaySpan{first, last};
        ++out.calls;
    }, &parent);
}

// The day cells belong to the item view inside the calendar, so keys and clicks are sent there and
// not to the calendar widget.
QAbstractItemView* days(DateRangeDialog* dialog)
{
    return dialog->grid()->findChild<QAbstractItemView*>();
}

} // namespace

namespace kelvora {
// QCOMPARE finds this by argument-dependent lookup, so it has to stay in the namespace of DaySpan.
// An invalid date prints as nothing: a range with only its first day reads "2026-12-01..".
char* toString(const DaySpan& span)
{
    return QTest::toString(span.first.toString(Qt::ISODate) + QStringLiteral("..") + span.last.toString(Qt::ISODate));
}
} // namespace kelvora

Q_DECLARE_METATYPE(DaySpan)
Q_DECLARE_METATYPE(std::optional<DaySpan>)
Q_DECLARE_METATYPE(QList<QDate>)

class TestDateRangeDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without an initial range the grid opens on today; two Enters pick the range, a third confirms it.
    void aRangePickedOnTheKeyboard()
    {
        // Set before the dialog opens, since the grid takes its starting day from this clock.
        testing::MockClock clock(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
        QWidget parent;
        // The window has to be active, or the hasFocus() check further down cannot hold.
        QVERIFY(testing::showActive(parent));
        Outcome out;
        QPointer<DateRangeDialog> dialog = open(parent, out, std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->grid()->selectedDate(), QDate(2026, 12, 1));
        QCOMPARE(dialog->summary()->text(), QStringLiteral("Pick the first day"));
        QVERIFY(!dialog->okButton()->isEnabled());

        QAbstractItemView* grid = days(dialog);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(dialog->range(), (DaySpan{QDate(2026, 12, 1), {}}));
        QCOMPARE(dialog->summary()->text(), QStringLiteral("01 Dec 2026 - pick the last day"));
        QVERIFY(dialog->isVisible()); // Enter on the grid picks, it does not confirm
        // Each Down moves one week, so two go from the 1st to the 15th. Space then picks the day
        // just as Enter did.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(dialog->range(), (DaySpan{QDate(2026, 12, 1), QDate(2026, 12, 15)}));
        QCOMPARE(dialog->grid()->markedSpan(), dialog->range());
        QCOMPARE(dialog->summary()->text(), QStringLiteral("01 Dec 2026 - 15 Dec 2026"));
        QCOMPARE(out.calls, 0);
        const QStringList clipped = testing::clippedTexts(dialog);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        testing::saveGrab(dialog, QStringLiteral("date_range_dialog"));
        // Completing the range moved the focus here from the grid, which is why a third Enter
        // confirms without a Tab.
        QVERIFY(dialog->okButton()->hasFocus());
        QTest::keyClick(dialog->okButton(), Qt::Key_Return);
        QTRY_VERIFY(!dialog);
        QCOMPARE(out.calls, 1);
        QCOMPARE(out.handed, (DaySpan{QDate(2026, 12, 1), QDate(2026, 12, 15)}));
    }

    // A double click on a day is a range of that one day.
    void aDoubleClickPicksOneDay()
    {
        QWidget parent;
        QVERIFY(testing::showActive(parent));
        Outcome out;
        QPointer<DateRangeDialog> dialog = open(parent, out, DaySpan{QDate(2025, 3, 1), QDate(2025, 3, 31)});
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->grid()->monthShown(), 3);
        QAbstractItemView* grid = days(dialog);
        // The cell is looked up by its text. The grid also shows the end of the month before and
        // the start of the month after, so a number like 1 or 30 could match twice, but 15 is
        // found only in the month shown.
        QModelIndex fifteenth;
        const auto* model = grid->model();
        for (int row = 0; row < model->rowCount() && !fifteenth.isValid(); ++row)
            for (int col = 0; col < model->columnCount(); ++col)
                if (model->index(row, col).data().toString() == QStringLiteral("15"))
                    fifteenth = model->index(row, col);
        QVERIFY(fifteenth.isValid());
        const QPoint centre = grid->visualRect(fifteenth).center();
        // As the window system sends a double click: press, release, double click, release.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QMouseEvent twice(QEvent::MouseButtonDblClick, centre, grid->viewport()->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &twice);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre);
        // The initial range was complete, so the first click starts again at 15 March, and the
        // rest of the sequence ends the range on that same day.
        QCOMPARE(dialog->range(), (DaySpan{QDate(2025, 3, 15), QDate(2025, 3, 15)}));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(out.handed, (DaySpan{QDate(2025, 3, 15), QDate(2025, 3, 15)}));
    }

    void picksMakeTheRange_data()
    {
        QTest::addColumn<std::optional<DaySpan>>("initial");
        QTest::addColumn<QList<QDate>>("picks");
        QTest::addColumn<DaySpan>("expected");
        const QDate d1(2026, 12, 1), d5(2026, 12, 5), d9(2026, 12, 9);
        QTest::newRow("initial shown picked") << std::optional(DaySpan{d1, d9}) << QList<QDate>{} << DaySpan{d1, d9};
        QTest::newRow("initial given backwards") << std::optional(DaySpan{d9, d1}) << QList<QDate>{}
                                                << DaySpan{d1, d9};
        QTest::newRow("initial clamped into the bounds")
            << std::optional(DaySpan{QDate(1990, 1, 1), QDate(2200, 1, 1)}) << QList<QDate>{} << kBounds;
        // A first day without a last one is dropped whole, not kept as a started range.
        QTest::newRow("half an initial range is none") << std::optional(DaySpan{d1, {}}) << QList<QDate>{}
                                                      << DaySpan{};
        QTest::newRow("a pick after a complete range starts again")
            << std::optional(DaySpan{d1, d9}) << QList<QDate>{d5} << DaySpan{d5, {}};
        // The 1st comes before the started 5th, so it replaces the first day. It neither ends the
        // range nor swaps the two into 1 to 5.
        QTest::newRow("an earlier day moves the start") << std::optional<DaySpan>() << QList<QDate>{d5, d1}
                                                       << DaySpan{d1, {}};
        QTest::newRow("then a later day ends it") << std::optional<DaySpan>() << QList<QDate>{d5, d1, d9}
                                                 << DaySpan{d1, d9};
        // The day in 1999 does not become the start, so the 5th does. The day in 2100 would be a
        // valid later day but for the bounds, so the range stays open.
        QTest::newRow("days outside the bounds are ignored")
            << std::optional<DaySpan>() << QList<QDate>{QDate(1999, 12, 31), d5, QDate(2100, 1, 2)}
            << DaySpan{d5, {}};
    }

    void picksMakeTheRange()
    {
        QFETCH(std::optional<DaySpan>, initial);
        QFETCH(QList<QDate>, picks);
        QFETCH(DaySpan, expected);
        QWidget parent;
        // Declared after its parent, so it is destroyed first and the parent never tries to delete
        // a dialog on the stack.
        DateRangeDialog dialog(kBounds, initial, {}, &parent);
        for (QDate day : picks)
            dialog.pickDay(day);
        QCOMPARE(dialog.range(), expected);
        // A range that is empty or half picked cannot be confirmed.
        QCOMPARE(dialog.okButton()->isEnabled(), expected.isComplete());
        QCOMPARE(dialog.grid()->markedSpan(), expected);
        // The grid's lower limit must not shut out the range's first day. The row that expects no
        // range has no day to compare.
        if (expected.first.isValid())
            QVERIFY(dialog.grid()->minimumDate() <= expected.first);
    }

    // Cancel and Escape hand nothing on, also with a complete range picked.
    void cancellingHandsNothingOn_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }

    void cancellingHandsNothingOn()
    {
        QFETCH(bool, escape);
        QWidget parent;
        QVERIFY(testing::showActive(parent));
        Outcome out;
        // Opened with a complete range, so that OK would have had something to hand on.
        QPointer<DateRangeDialog> dialog = open(parent, out, DaySpan{QDate(2025, 3, 1), QDate(2025, 3, 31)});
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Escape goes to the day view, where the keyboard user is, and has to close the dialog
        // from there.
        if (escape)
            QTest::keyClick(days(dialog), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("dateRangeCancel")), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(out.calls, 0);
    }
};

QTEST_MAIN(TestDateRangeDialog)
#include "tst_date_range_dialog.moc"
