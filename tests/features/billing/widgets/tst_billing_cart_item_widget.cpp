#include "../billing_rig.h"

#include "features/billing/widgets/billing_cart_item_widget.h"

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
        rig.notifier->toggleWholesaleMode(wholesale);
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        QWidget area;
        auto* column = new QVBoxLayout(&area);
        column->setContentsMargins(0, 0, 0, 0);
        auto* view = new BillingCartItemWidget(*rig.notifier, rig.notifier->state().cart.front(), 0, &area);
        column->addWidget(view);
        column->addStretch(1);
        area.resize(width, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.resize(width, 400); // again, once the layout's minimum follows the layout chosen
        QTRY_COMPARE(view->width(), width);
        QCOMPARE(view->isCompact(), compact);
        QStringList shown = shownCaptions(view);
        shown.sort();
        captions.sort();
        QCOMPARE(shown, captions);
    }

    void crossingTheWidthKeepsTheFieldsAndOnlyTheWideLayoutTakesFocus()
    {
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        QWidget area;
        auto* column = new QVBoxLayout(&area);
        column->setContentsMargins(0, 0, 0, 0);
        auto* elsewhere = new QLineEdit(&area);
        column->addWidget(elsewhere);
        auto* view = new BillingCartItemWidget(*rig.notifier, rig.notifier->state().cart.front(), 0, &area);
        column->addWidget(view);
        area.resize(420, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.activateWindow();
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        QTRY_VERIFY(view->isCompact());
        auto* qty = view->findChild<QLineEdit*>(QStringLiteral("lineQuantity"));
        QCOMPARE(qty->text(), QStringLiteral("1.0"));

        // a new line in the compact layout: text selected, no keyboard focus
        view->focusQuantity();
        QCOMPARE(qty->selectedText(), QStringLiteral("1.0"));
        QVERIFY(!qty->hasFocus());

        // half-typed text survives the change of layout, both ways
        qty->setFocus();
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("3."));
        QCOMPARE(rig.notifier->state().cart.front().quantity, 3.0);
        area.resize(800, 300);
        QTRY_VERIFY(!view->isCompact());
        QCOMPARE(view->findChild<QLineEdit*>(QStringLiteral("lineQuantity")), qty);
        QCOMPARE(qty->text(), QStringLiteral("3."));
        QVERIFY(qty->isVisible());
        view->focusQuantity();
        QTRY_VERIFY(qty->hasFocus());
        area.resize(500, 300);
        QTRY_VERIFY(view->isCompact());
        QCOMPARE(qty->text(), QStringLiteral("3."));
        QVERIFY(qty->isVisible());
    }
};

QTEST_MAIN(BillingCartItemWidgetTest)
#include "tst_billing_cart_item_widget.moc"
