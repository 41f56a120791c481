// The purchase grid over a form holder: typing writes the line at every keystroke and keeps the user's
// own text, Tab walks the cells in reading order, Enter in MRP fills a missing selling price, a new line
// inserts one row without touching the others, the details panel edits the master fields and the units
// of sale, and the columns keep their shares of the room they are given.

#include "features/purchase/purchase_form_fakes.h"
#include "features/purchase/widgets/purchase_lines_grid.h"
#include "features/purchase/widgets/purchase_lines_model.h"
#include "widgets/resizable_table.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::purchase_grid;

namespace {

// Drives the real grid and form notifier over fake services. An edit reaches the form through the
// grid's callbacks, the form emits changed, and its items are handed back through setLines, so one
// keystroke makes the whole round trip that the tests check. The members are built in the order
// declared: the form needs the services, and the grid goes last so that it is destroyed before the
// form and columns it works with.
struct Harness {
    test::FakePurchaseServices services;
    PurchaseFormNotifier form{services.sources()};
    PurchaseGridColumns columns;
    PurchaseLinesGrid grid{[this] { form.notifyItemChanged(); }, [this](int i) { form.removeItem(i); },
                           [] { return std::vector<double>{0, 5, 12, 18}; }};

    Harness()
    {
        // The grid is the context object, so the connection ends with it and no late change
        // reaches a destroyed grid.
        QObject::connect(&form, &PurchaseFormNotifier::changed, &grid, [this] { grid.setLines(form.state().items); });
        // The connection covers later changes only; the lines the form starts with have to be
        // handed over once by hand.
        grid.setLines(form.state().items);
        // The widths are worked out for the same 1200 pixels the grid is resized to, before the
        // grid is given the controller.
        columns.layOut(1200);
        grid.setColumns(columns.controller());
        grid.resize(1200, 400);
        grid.show();
        // Keyboard focus needs an exposed window, and editor() finds the open cell through the
        // focus.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    // Refers to the form's own item and not to a copy, so a test can both set up and read a line
    // here. at() throws for an index outside the list.
    PurchaseFormItem& line(int i) { return *form.state().items.at(size_t(i)); }

    // The open cell is whichever line edit has the focus; the result is null when nothing, or
    // another kind of widget, has it.
    QLineEdit* editor()
    {
        QWidget* focus = QApplication::focusWidget();
        return qobject_cast<QLineEdit*>(focus);
    }

    // Opens a cell and types into it as a user would.
    QLineEdit* type(int lineIndex, int column, const QString& text)
    {
        // The cell has to be opened first, as that is what moves the focus to the field looked up
        // next.
        grid.editCell(lineIndex, column);
        QLineEdit* field = editor();
        if (!field)
            return nullptr;
        // With the old text selected the first key replaces it: typing 3 over 10 gives 3, not 103.
        field->selectAll();
        // Real key events, one per character, pass through the field's own input checks; setText
        // would skip them and would not count as an edit by the user.
        QTest::keyClicks(field, text);
        return field;
    }
};

} // namespace

class TestPurchaseLinesGrid : public QObject {
    Q_OBJECT

private slots:
    void typingWritesTheLineAndKeepsTheUsersText_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownAfter");
        // The number is already 12, yet the point must stay in the field, or 12.5 could not be
        // typed past it.
        QTest::newRow("quantity with a point") << int(Qty) << "12." << "12.";
        QTest::newRow("quantity with a zero decimal") << int(Qty) << "12.0" << "12.0";
        // The letter alone is dropped and the digit after it still counts, so the cost becomes 45.
        QTest::newRow("letters refused") << int(Cost) << "4a5" << "45";
        QTest::newRow("batch as typed") << int(Batch) << "B-12 x" << "B-12 x";
        // The one row whose text is rewritten: the year shrinks to two digits, and the line holds
        // the first day of that month.
        QTest::newRow("four-digit expiry") << int(Expiry) << "12/2026" << "12/26";
    }
    void typingWritesTheLineAndKeepsTheUsersText()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shownAfter);
        Harness h;
        QLineEdit* field = h.type(0, column, typed);
        QVERIFY(field);
        // Read while the cell is still open, which is when a rewrite would disturb the typing.
        QCOMPARE(field->text(), shownAfter);
        const PurchaseFormItem& line = h.line(0);
        if (column == Qty)
            QCOMPARE(line.quantity, 12.0);
        if (column == Cost)
            QCOMPARE(line.unitCost, 45.0);
        if (column == Batch)
            QCOMPARE(line.batchNumber.value_or(QString()), typed);
        if (column == Expiry)
            QCOMPARE(line.expiryDate->date(), QDate(2026, 12, 1));
    }

    void anEditRepaintsOnlyItsRowAndTheFormsEchoNothing()
    {
        Harness h;
        h.form.addItem();
        h.form.addItem();
        // The spies start after the lines are added, so the setup is not counted.
        QSignalSpy changes(&h.grid.lines(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&h.grid.lines(), &QAbstractItemModel::modelReset);
        int published = 0;
        QObject::connect(&h.form, &PurchaseFormNotifier::changed, [&] { ++published; });
        h.type(1, Qty, QStringLiteral("3"));
        h.type(1, Cost, QStringLiteral("10"));
        QCOMPARE(published, 3); // once a keystroke; opening and leaving cells publish nothing
        QCOMPARE(h.line(1).totalCost(), 30.0);
        QCOMPARE(h.grid.lines().index(1, Total).data().toString(), QStringLiteral("Rs.30.00"));
        // Both corners of the changed range must lie in row 1, which rules out a range that merely
        // starts or ends there.
        for (const QList<QVariant>& change : changes) {
            QCOMPARE(change.at(0).toModelIndex().row(), 1);
            QCOMPARE(change.at(1).toModelIndex().row(), 1);
        }

        // A new line inserts its row; the open rows stay.
        QSignalSpy inserted(&h.grid.lines(), &QAbstractItemModel::rowsInserted);
        h.form.addItem();
        QCOMPARE(inserted.size(), 1);
        // The second argument of rowsInserted is the first new row: with three lines present the
        // new one lands at index 3.
        QCOMPARE(inserted.at(0).at(1).toInt(), 3);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(h.grid.lines().rowCount(), 4);

        // Removing the second line shifts the shading of the rows after it.
        h.form.removeItem(1);
        QCOMPARE(h.grid.lines().rowCount(), 3);
        QCOMPARE(resets.size(), 0);
    }

    void tabWalksTheCellsInReadingOrder()
    {
        Harness h;
        // Tab past the last cell needs a second line to go on to.
        h.form.addItem();
        h.grid.editCell(0, Medicine);
        QList<int> columns;
        // The column is noted before each of the 13 Tabs and once after the last, giving 14
        // entries that end on the next line's medicine.
        for (int i = 0; i < 13; ++i) {
            columns << h.grid.currentIndex().column();
            // The focus widget is asked for again in each round, because Tab moves the focus to
            // another cell.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        columns << h.grid.currentIndex().column();
        QCOMPARE(columns, (QList<int>{Medicine, Pack, Hsn, Batch, Expiry, Qty, Free, Cost, Mrp, Sell, Gst, TradeDiscount,
                                      SaleDiscount, Medicine}));
        // lineAt turns a table row into a line number; the two can differ, since an expanded
        // details panel takes a row of its own.
        QCOMPARE(h.grid.lines().lineAt(h.grid.currentIndex().row()), 1);
        QVERIFY(h.editor()); // the next cell is open for typing
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(h.grid.currentIndex().column(), int(SaleDiscount));
    }

    void enterInMrpFillsOnlyAMissingSellingPrice()
    {
        Harness h;
        h.form.addItem();
        h.line(1).sellingPrice = 95;
        for (int i = 0; i < 2; ++i) {
            QLineEdit* field = h.type(i, Mrp, QStringLiteral("120"));
            QVERIFY(field);
            QTest::keyClick(field, Qt::Key_Return);
        }
        QCOMPARE(h.line(0).sellingPrice, 120.0);
        QCOMPARE(h.grid.lines().index(0, Sell).data().toString(), QStringLiteral("120"));
        QCOMPARE(h.line(1).sellingPrice, 95.0);
        // Typing in MRP alone sets nothing else.
        h.form.addItem();
        // No Return follows here, so the selling price stays 0: the filling hangs on Enter and not
        // on the keystrokes.
        h.type(2, Mrp, QStringLiteral("80"));
        QCOMPARE(h.line(2).sellingPrice, 0.0);
    }

    void detailsPanelEditsTheMasterFieldsAndUnits()
    {
        Harness h;
        h.line(0).unit = QStringLiteral("Strip");
        h.line(0).sellingPrice = 50;
        // Expanding adds a row under the line, so one line makes two rows and the panel is the
        // widget at row 1.
        h.grid.lines().setExpanded(0, true);
        QCOMPARE(h.grid.lines().rowCount(), 2);
        QWidget* panel = h.grid.indexWidget(h.grid.lines().index(1, 0));
        QVERIFY(panel);

        auto* minAlert = panel->findChild<QLineEdit*>(QStringLiteral("detailMinAlert"));
        minAlert->selectAll();
        // An emptied field is neither left blank nor stored as 0: line and field both hold 10.
        QTest::keyClick(minAlert, Qt::Key_Delete);
        QCOMPARE(h.line(0).minStockLevel, 10.0);
        QCOMPARE(minAlert->text(), QStringLiteral("10"));

        auto* expiryAlert = panel->findChild<QLineEdit*>(QStringLiteral("detailExpiryAlert"));
        expiryAlert->selectAll();
        // insert() puts the whole text in at once, so the field has to cut the fraction itself; no
        // single refused key does it.
        expiryAlert->insert(QStringLiteral("30.5")); // pasted
        QCOMPARE(expiryAlert->text(), QStringLiteral("30"));
        QCOMPARE(h.line(0).expiryAlertDays, 30);

        auto* tablet = panel->findChild<QCheckBox*>(QStringLiteral("unitCheck_Tablet"));
        tablet->click();
        auto* tabletQty = panel->findChild<QLineEdit*>(QStringLiteral("unitQty_Tablet"));
        tabletQty->selectAll();
        QTest::keyClicks(tabletQty, QStringLiteral("10"));
        QCOMPARE(h.line(0).unitOptions.size(), std::size_t(1));
        // Ten tablets to the strip make one tablet 1/10 of the base unit, and its price 50 x 0.1 =
        // 5.
        QCOMPARE(h.line(0).unitOptions[0].entry["ConversionToBase"].get<double>(), 0.1);
        QCOMPARE(h.line(0).unitOptions[0].price(), 5.0);
        // The field keeps the 10 that was typed, although the line stores its inverse.
        QCOMPARE(tabletQty->text(), QStringLiteral("10"));

        // A later SELL entry reprices the units.
        h.type(0, Sell, QStringLiteral("60"));
        // The stored factor stays at 0.1, so the new price is 60 x 0.1 = 6.
        QCOMPARE(h.line(0).unitOptions[0].price(), 6.0);
    }

    void columnsTakeTheirSharesAndFollowTheRoom()
    {
        PurchaseGridColumns columns;
        // 39 shares of 20 px: the medicine 7, the pack 2, the batch 3, the total 4.
        columns.layOut(780 + PurchaseLinesGrid::kFixedWidth);
        ResizableTableController& c = *columns.controller();
        QCOMPARE(c.width(0), 140.0);
        QCOMPARE(c.width(1), 40.0);
        QCOMPARE(c.width(3), 60.0);
        QCOMPARE(c.width(int(c.columns().size()) - 1), 80.0);
        double sum = 0;
        for (const ColumnState& s : c.columns())
            sum += s.width;
        // The shares use up the room, with no gap or overflow left by rounding.
        QCOMPARE(sum, 780.0);

        PurchaseGridColumns wide;
        wide.layOut(1000 + PurchaseLinesGrid::kFixedWidth);
        wide.controller()->updateWidth(0, 30); // a dragged column keeps its proportion
        // A copy, taken before the second layout changes the widths it is compared with.
        const QVector<ColumnState> before = wide.controller()->columns();
        wide.layOut(1500 + PurchaseLinesGrid::kFixedWidth);
        // The room grows from 1000 to 1500, so each width, the dragged one included, must grow by
        // 1.5.
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(wide.controller()->width(i), before[i].width * 1.5);
        wide.layOut(1500 + PurchaseLinesGrid::kFixedWidth); // the same room again changes nothing
        QCOMPARE(wide.controller()->width(0), before[0].width * 1.5);
    }
};

QTEST_MAIN(TestPurchaseLinesGrid)
#include "tst_purchase_lines_grid.moc"
