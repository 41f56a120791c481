/*
 * Drives the cart line widget as a user would, by resizing its area, typing into its fields and
 * moving the focus, and compares what it shows with the billing state behind it. Most tests put a
 * medicine into a rig's cart and build the widget on that cart's first line; keystrokes then
 * travel from a field to the notifier, and the line is read back from its state. Fields are found
 * by object name, so renaming one breaks the tests. In each test the rig is declared before the
 * widgets, so the notifier they refer to outlives them.
 */
#include "../billing_rig.h"

#include "features/billing/widgets/billing_cart_item_widget.h"
#include "features/billing/widgets/pos_fields.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// The captions of the view that are on screen, left to right and top to bottom.
QStringList shownCaptions(QWidget* view)
{
    // Captions are the labels without an object name; named ones such as lineBatch hold values and
    // are skipped. isVisibleTo(view) asks whether the label would show once the view does, so
    // labels belonging to the other layout drop out.
    QStringList out;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->isVisibleTo(view) && label->objectName().isEmpty() && !label->text().isEmpty())
            out << label->text();
    return out;
}

} // namespace

// The cart line picks its layout from the width of its own area.
class BillingCartItemWidgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutFollowsTheWidthGiven_data()
    {
        // The rows at 600 and 599 pin the limit: 600 is still wide, one pixel less is compact. The
        // compact layout drops the Total caption and shortens the discount ones.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wholesale");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("wide retail") << 600 << false << false
                                     << QStringList{QStringLiteral("Rate"), QStringLiteral("Total"), QStringLiteral("Disc (%)"),
                                                    QStringLiteral("Free Qty (+)")};
        QTest::newRow("wide wholesale") << 900 << true << false
                                        << QStringList{QStringLiteral("Rate"), QStringLiteral("Total"),
                                                       QStringLiteral("Trade Disc (%)"), QStringLiteral("Scheme Disc (%)"),
                                                       QStringLiteral("Free Qty (+)")};
        QTest::newRow("compact retail") << 599 << false << true
                                        << QStringList{QStringLiteral("Rate"), QStringLiteral("Disc %"),
                                                       QStringLiteral("Free Qty (+)")};
        // the trade discount reads "Disc %" like a retail line's own discount
        QTest::newRow("compact wholesale") << 360 << true << true
                                           << QStringList{QStringLiteral("Rate"), QStringLiteral("Disc %"),
                                                          QStringLiteral("Scheme %"), QStringLiteral("Free")};
    }
    void layoutFollowsTheWidthGiven()
    {
        QFETCH(int, width);
        QFETCH(bool, wholesale);
        QFETCH(bool, compact);
        QFETCH(QStringList, captions);
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        // The mode is set before the line is added, so the line enters the cart under it.
        rig.notifier->toggleWholesaleMode(wholesale);
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        QWidget area;
        auto* column = new QVBoxLayout(&area);
        // Without margins the view gets the full width of the area, so the width in the row is the
        // width the view judges by.
        column->setContentsMargins(0, 0, 0, 0);
        auto* view = new BillingCartItemWidget(*rig.notifier, rig.notifier->state().cart.front(), 0, &area);
        column->addWidget(view);
        // The stretch takes the spare height, which leaves the line at its own height.
        column->addStretch(1);
        area.resize(width, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.resize(width, 400); // again, once the layout's minimum follows the layout chosen
        QTRY_COMPARE(view->width(), width);
        QCOMPARE(view->isCompact(), compact);
        QStringList shown = shownCaptions(view);
        // Both lists are sorted, so the test fixes which captions are shown and not where they
        // stand.
        shown.sort();
        captions.sort();
        QCOMPARE(shown, captions);
    }

    // A line's discount percents take no more than 100: the keystroke that would go past it is refused,
    // and what the field holds is what the line is billed at.
    void discountFieldsTakeNoMoreThanAHundred_data()
    {
        // A retail line has one discount field and a wholesale line has two; each is checked for
        // the same limit.
        QTest::addColumn<bool>("wholesale");
        QTest::addColumn<QString>("field");
        QTest::newRow("retail discount") << false << "lineDiscount";
        QTest::newRow("trade") << true << "lineTradeDiscount";
        QTest::newRow("scheme") << true << "lineSchemeDiscount";
    }
    void discountFieldsTakeNoMoreThanAHundred()
    {
        QFETCH(bool, wholesale);
        QFETCH(QString, field);
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        rig.notifier->toggleWholesaleMode(wholesale);
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        BillingCartItemWidget view(*rig.notifier, rig.notifier->state().cart.front(), 0);
        // The view is never shown: the key events are sent straight to the field, so no window or
        // focus is needed.
        view.resize(900, 200);
        // A null pointer here means the field was renamed or is not built in this mode, and the
        // check stops the test before it is used.
        auto* edit = view.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        // Reads the cart anew at each call, so it gives what the last keystroke left in the state
        // and not a copy taken earlier.
        const auto percent = [&] {
            const BillingItemDto& l = rig.notifier->state().cart.front();
            return field == QLatin1String("lineDiscount") ? l.itemDiscountPercent
                   : field == QLatin1String("lineTradeDiscount") ? l.tradeDiscountPercent : l.schemeDiscountPercent;
        };
        edit->selectAll();
        // "1" and "15" are taken; the "0" would make 150 and is refused, so 15 stays in both the
        // field and the line.
        QTest::keyClicks(edit, QStringLiteral("150"));
        QCOMPARE(edit->text(), QStringLiteral("15"));
        QCOMPARE(percent(), 15.0);
        edit->selectAll();
        // "100." is still within the limit and counts as 100; the "5" after it would make 100.5
        // and is refused.
        QTest::keyClicks(edit, QStringLiteral("100.5"));
        QCOMPARE(edit->text(), QStringLiteral("100."));
        QCOMPARE(percent(), 100.0);
        edit->selectAll();
        // The minus is refused without disturbing the rest: the "5" still replaces the old "100."
        // instead of being added to it.
        QTest::keyClicks(edit, QStringLiteral("-5"));
        QCOMPARE(edit->text(), QStringLiteral("5"));
        QCOMPARE(percent(), 5.0);
    }

    // The batch line gives the expiry as day/month/year, or N/A when the batch has none.
    void batchLineShowsTheExpiry_data()
    {
        // Day 5 and month 1 differ, so swapped parts would show, and neither gets a leading zero.
        // A default QDateTime is invalid and stands for a batch without an expiry.
        QTest::addColumn<QDateTime>("expiry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("known") << QDateTime(QDate(2028, 1, 5), QTime(0, 0)) << "Batch: B1 · Exp: 5/1/2028";
        QTest::newRow("none") << QDateTime() << "Batch: B1 · Exp: N/A";
    }
    void batchLineShowsTheExpiry()
    {
        QFETCH(QDateTime, expiry);
        QFETCH(QString, shown);
        BillingRig rig;
        // This line is handed straight to the widget and is not in the rig's cart.
        BillingItemDto line = stripLine(QStringLiteral("m1"), 1, 10);
        line.expiryDate = expiry;
        BillingCartItemWidget view(*rig.notifier, line, 0);
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("lineBatch"))->text(), shown);
    }

    void crossingTheWidthKeepsTheFieldsAndOnlyTheWideLayoutTakesFocus()
    {
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        QWidget area;
        auto* column = new QVBoxLayout(&area);
        column->setContentsMargins(0, 0, 0, 0);
        // A second field holds the focus at first, so it can be seen whether focusQuantity takes
        // it away.
        auto* elsewhere = new QLineEdit(&area);
        column->addWidget(elsewhere);
        auto* view = new BillingCartItemWidget(*rig.notifier, rig.notifier->state().cart.front(), 0, &area);
        column->addWidget(view);
        area.resize(420, 300);
        // hasFocus() is true only in the active window, so the focus checks below depend on this.
        QVERIFY(showActive(area));
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        QTRY_VERIFY(view->isCompact());
        auto* qty = view->findChild<QLineEdit*>(QStringLiteral("lineQuantity"));
        QCOMPARE(qty->text(), QStringLiteral("1.0"));

        // a new line in the compact layout: text selected, no keyboard focus
        view->focusQuantity();
        // The text is selected even without the focus, so typing would replace it once the field
        // is entered.
        QCOMPARE(qty->selectedText(), QStringLiteral("1.0"));
        QVERIFY(!qty->hasFocus());

        // half-typed text survives the change of layout, both ways
        qty->setFocus();
        qty->selectAll();
        // "3." is an unfinished number that the line already bills as 3. Rewriting the field from
        // the state would lose the point, which is why the raw text is compared below.
        QTest::keyClicks(qty, QStringLiteral("3."));
        QCOMPARE(rig.notifier->state().cart.front().quantity, 3.0);
        area.resize(800, 300);
        QTRY_VERIFY(!view->isCompact());
        // The same QLineEdit must serve both layouts. A new one would lose the typed text, the
        // cursor and the selection.
        QCOMPARE(view->findChild<QLineEdit*>(QStringLiteral("lineQuantity")), qty);
        QCOMPARE(qty->text(), QStringLiteral("3."));
        QVERIFY(qty->isVisible());
        // In the wide layout the same call does take the keyboard focus.
        view->focusQuantity();
        QTRY_VERIFY(qty->hasFocus());
        area.resize(500, 300);
        QTRY_VERIFY(view->isCompact());
        QCOMPARE(qty->text(), QStringLiteral("3."));
        QVERIFY(qty->isVisible());
    }

    // Leaving a field whose text the line did not take shows the line's value again, in both layouts;
    // text that means the line's value stays as typed.
    void leavingAFieldShowsWhatIsBilled_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Each case runs once on either side of kWideWidth, with the layout's name put in front of
        // the row's name.
        for (const int width : {800, 420}) {
            const QByteArray layout = width >= BillingCartItemWidget::kWideWidth ? "wide" : "compact";
            // The reference return type is needed: a lambda returns by value by default, and
            // QTestData cannot be copied. The temporary name may go at once, since newRow keeps
            // its own copy.
            const auto row = [&](const char* name) -> QTestData& { return QTest::newRow((layout + name).constData()); };
            // A quantity of 0 or an empty one is not taken, so the line keeps 2 and the field
            // returns to it.
            row(" quantity 0") << width << "lineQuantity" << "0" << "2";
            row(" quantity 0.0") << width << "lineQuantity" << "0.0" << "2";
            row(" quantity empty") << width << "lineQuantity" << "" << "2";
            // "4." means 4, which the line took, so the field is not rewritten as "4".
            row(" quantity taken") << width << "lineQuantity" << "4." << "4.";
            // A restored rate is written with two decimals, 9.50, while a typed 8.5 that was taken
            // stays 8.5.
            row(" rate empty") << width << "lineRate" << "" << "9.50";
            row(" rate taken") << width << "lineRate" << "8.5" << "8.5";
            row(" free quantity taken") << width << "lineFreeQuantity" << "3" << "3";
        }
    }
    void leavingAFieldShowsWhatIsBilled()
    {
        QFETCH(int, width);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        BillingNotifier& pos = *rig.notifier;
        // A copy of the id, since the line is looked up again after the cart has changed.
        const QString id = pos.state().cart.front().id;
        // The starting values differ from those of a new line and from the typed ones, so a field
        // that fell back to the wrong value would be noticed.
        QVERIFY(pos.updateItemQuantity(id, 2));
        pos.updateItemCustomPrice(id, 9.5);
        QVERIFY(pos.updateWholesaleFields(id, std::nullopt, std::nullopt, 1));
        QWidget area;
        auto* column = new QVBoxLayout(&area);
        column->setContentsMargins(0, 0, 0, 0);
        auto* elsewhere = new QLineEdit(&area);
        column->addWidget(elsewhere);
        auto* view = new BillingCartItemWidget(pos, pos.state().cart.front(), 0, &area);
        column->addWidget(view);
        // The line follows the state as the screens make it.
        connect(&pos, &StateNotifierBase::changed, view, [&pos, view, id] {
            // line(id) gives a null pointer when the cart no longer holds the line, and the view
            // then keeps what it shows. With the view as context object the connection ends when
            // the view is destroyed.
            if (const BillingItemDto* line = pos.state().line(id))
                view->setLine(*line, 0);
        });
        area.resize(width, 300);
        QVERIFY(showActive(area));
        QTRY_COMPARE(view->isCompact(), width < BillingCartItemWidget::kWideWidth);

        auto* edit = view->findChild<QLineEdit*>(field);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        // keyClicks with an empty text would press nothing and leave the old value, so Backspace
        // removes the selection instead.
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, typed);
        // The line may have refused the text by now, but the field must not be corrected while the
        // user is still typing.
        QCOMPARE(edit->text(), typed); // as typed while the field has the focus
        // Moving the focus away is what makes the field settle on its final text.
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        QCOMPARE(edit->text(), shown);
        // What the fields show is what the line bills.
        const BillingItemDto& line = *pos.state().line(id);
        // The texts are compared as numbers, since "4." and 4 or "9.50" and 9.5 are the same
        // amount. All three fields are checked in each row, so an edit of one that upset another
        // would fail.
        QCOMPARE(readNumber(view->findChild<QLineEdit*>(QStringLiteral("lineQuantity"))->text()), line.quantity);
        QCOMPARE(readNumber(view->findChild<QLineEdit*>(QStringLiteral("lineRate"))->text()), line.unitPrice);
        QCOMPARE(readNumber(view->findChild<QLineEdit*>(QStringLiteral("lineFreeQuantity"))->text()), line.freeQuantity);
    }
};

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(BillingCartItemWidgetTest)
#include "tst_billing_cart_item_widget.moc"
