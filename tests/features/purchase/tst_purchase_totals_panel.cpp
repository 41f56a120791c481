// The purchase totals card: sub total net of both discounts with the discounts shown beside it and not
// taken off again, amount paid and remaining by payment mode, and the tax summary by exact GST rate.

#include "features/purchase/widgets/purchase_totals_panel.h"

#include <QLabel>
#include <QtTest>

using namespace kelvora;

namespace {

// Builds purchase lines and form states by hand, gives each state to the totals card and reads the
// labels back by object name. No form notifier or service takes part: the state passed to the card
// is its whole input, and a changed state has to be passed again before the labels are read. A
// hidden label reads as a fixed marker, so one comparison covers both its text and whether it is
// shown.
PurchaseFormItemPtr line(const QString& name, double quantity, double unitCost, double gst, double trade = 0, double sale = 0)
{
    auto l = blankPurchaseLine();
    l->itemName = name;
    l->quantity = quantity;
    l->unitCost = unitCost;
    l->gstPercent = gst;
    l->tradeDiscountPct = trade;
    l->saleDiscountPct = sale;
    return l;
}

QString shown(const PurchaseTotalsPanel& panel, const QString& name)
{
    // A label that doesn't exist reads the same as a hidden one, so the checks hold whether the
    // card hides a row or deletes it. isHidden() asks about the label itself; isVisible() would
    // also be false whenever the panel is not on screen.
    const QLabel* label = panel.findChild<QLabel*>(name);
    return label && !label->isHidden() ? label->text() : QStringLiteral("<hidden>");
}

} // namespace

class TestPurchaseTotalsPanel : public QObject {
    Q_OBJECT

private slots:
    void totalsByPaymentMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("entered");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("remainingColour");
        // One line: 10 × 100, trade 10 %, sale 5 %, GST 0 → 855.00.
        QTest::newRow("cash pays the total whatever was entered") << "Cash" << 12.0 << "Rs.855.00" << "Rs.0.00" << "#10B981";
        // 855 − 500 leaves 355 to pay, and an open amount is the one case here shown in red.
        QTest::newRow("credit part paid") << "Credit" << 500.0 << "Rs.500.00" << "Rs.355.00" << "#EF4444";
        QTest::newRow("credit paid in full") << "Credit" << 855.0 << "Rs.855.00" << "Rs.0.00" << "#10B981";
        // The remainder is not cut off at zero: 855 − 867.50 shows as −12.50, in the same green as
        // a settled bill.
        QTest::newRow("credit over paid") << "Credit" << 867.5 << "Rs.867.50" << "Rs.-12.50" << "#10B981";
    }
    void totalsByPaymentMode()
    {
        QFETCH(QString, mode);
        QFETCH(double, entered);
        QFETCH(QString, paid);
        QFETCH(QString, remaining);
        QFETCH(QString, remainingColour);
        PurchaseFormState state = PurchaseFormState::initial();
        state.items = {line(QStringLiteral("Amoxil"), 10, 100, 0, 10, 5)};
        state.paymentMode = mode;
        state.amountPaid = entered;
        PurchaseTotalsPanel panel;
        panel.show(state);
        QCOMPARE(shown(panel, "subTotal"), QStringLiteral("Rs.855.00"));
        QCOMPARE(shown(panel, "tradeDiscount"), QStringLiteral("Rs.-100.00"));
        // The sale discount works on what the trade discount leaves: 5 % of 900 is 45, where 5 %
        // of the full 1000 would be 50.
        QCOMPARE(shown(panel, "saleDiscount"), QStringLiteral("Rs.-45.00"));
        QCOMPARE(shown(panel, "grandTotal"), QStringLiteral("Rs.855.00")); // the discounts are not taken off again
        QCOMPARE(shown(panel, "amountPaid"), paid);
        QCOMPARE(shown(panel, "remaining"), remaining);
        QVERIFY(panel.findChild<QLabel*>("remaining")->styleSheet().contains(remainingColour));
    }

    void cashShowsAsPaidWhatTheSaveRecords()
    {
        // A line without a name counts in the totals but is not sent: a cash save records the lines
        // sent as paid, and the panel says so rather than the grand total.
        PurchaseFormState state = PurchaseFormState::initial();
        // The nameless line adds 3 × 10 = 30 to the 855 of the named one, giving a grand total of
        // 885.
        state.items = {line(QStringLiteral("Amoxil"), 10, 100, 0, 10, 5), line(QString(), 3, 10, 0)};
        state.paymentMode = QStringLiteral("Cash");
        state.amountPaid = 12;
        PurchaseTotalsPanel panel;
        panel.show(state);
        QCOMPARE(shown(panel, "grandTotal"), QStringLiteral("Rs.885.00"));
        QCOMPARE(shown(panel, "amountPaid"), QStringLiteral("Rs.855.00"));
        QCOMPARE(state.amountToSend(), 855.0);
        // Cash does not always mean nothing remains: 885 − 855 leaves the 30 of the line that is
        // not sent.
        QCOMPARE(shown(panel, "remaining"), QStringLiteral("Rs.30.00"));
    }

    void anEmptyFormShowsZerosAndNoBreakdown()
    {
        PurchaseTotalsPanel panel;
        panel.show(PurchaseFormState::initial());
        QCOMPARE(shown(panel, "subTotal"), QStringLiteral("Rs.0.00"));
        QCOMPARE(shown(panel, "gstTotal"), QStringLiteral("Rs.0.00"));
        // A discount of zero hides its label instead of showing a zero amount.
        QCOMPARE(shown(panel, "tradeDiscount"), QStringLiteral("<hidden>"));
        QCOMPARE(shown(panel, "saleDiscount"), QStringLiteral("<hidden>"));
        QCOMPARE(shown(panel, "noGstBreakdown"), QStringLiteral("Add items to see GST breakdown"));
    }

    void taxSummaryGroupsByExactRate()
    {
        PurchaseFormState state = PurchaseFormState::initial();
        // The rates come out of order and 12 appears twice, so the summary has to sort its rows
        // upwards and merge A with C.
        state.items = {line(QStringLiteral("A"), 1, 100, 12), line(QStringLiteral("B"), 2, 50, 5),
                       line(QStringLiteral("C"), 1, 100, 12.0), line(QString(), 3, 10, 18), // no name: totals only
                       line(QStringLiteral("D"), 0, 10, 28), line(QStringLiteral("E"), 1, 40, 0.25)};
        PurchaseTotalsPanel panel;
        panel.show(state);
        // Whole rates show one decimal, but 0.25 keeps both, so it is not rounded into another
        // rate.
        QCOMPARE(shown(panel, "slab_0_0"), QStringLiteral("GST 0.25%"));
        QCOMPARE(shown(panel, "slab_1_0"), QStringLiteral("GST 5.0%"));
        QCOMPARE(shown(panel, "slab_2_0"), QStringLiteral("GST 12.0%"));
        QCOMPARE(shown(panel, "slab_2_1"), QStringLiteral("Rs.200.00"));
        // The tax on 200 at 12 % is 24; this column holds half of it and column 4 the whole.
        QCOMPARE(shown(panel, "slab_2_2"), QStringLiteral("Rs.12.00"));
        QCOMPARE(shown(panel, "slab_2_4"), QStringLiteral("Rs.24.00"));
        // A fourth row could only come from the nameless line at 18 % or from D, whose quantity is
        // 0, and neither may give one.
        QCOMPARE(shown(panel, "slab_3_0"), QStringLiteral("<hidden>"));
        QCOMPARE(shown(panel, "noGstBreakdown"), QStringLiteral("<hidden>"));
        // The nameless line counts in the totals: 100+100+100+40+30 taxable, GST 12+12+5+0.10+5.40.
        QCOMPARE(shown(panel, "subTotal"), QStringLiteral("Rs.370.00"));
        QCOMPARE(shown(panel, "gstTotal"), QStringLiteral("Rs.34.50"));

        // Fewer rates later: the extra rows go.
        state.items.resize(1);
        // The same panel is used again with only A left, so 12 % moves from the third row up to
        // the first.
        panel.show(state);
        QCOMPARE(shown(panel, "slab_0_0"), QStringLiteral("GST 12.0%"));
        QCOMPARE(shown(panel, "slab_1_0"), QStringLiteral("<hidden>"));
    }
};

QTEST_MAIN(TestPurchaseTotalsPanel)
#include "tst_purchase_totals_panel.moc"
