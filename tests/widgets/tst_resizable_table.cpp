/*
 * Checks that dragging a column's edge moves width between that column and its right neighbour,
 * within a minimum, and leaves the rest alone. Most checks call the controller's updateWidth
 * directly and read the widths back as a plain list; the last one sends mouse events to a shown
 * header built on a controller, so the path from handle to widths is covered too. The controller
 * holds the widths in both cases, and is declared before the header that refers to it.
 */
#include "widgets/resizable_table.h"

#include <QSignalSpy>
#include <QTest>

using namespace kelvora;

// The data tables store widths in this type, which addColumn and QFETCH need as a known meta-type.
Q_DECLARE_METATYPE(QVector<double>)

namespace {

QVector<ColumnState> columnsOf(const QVector<double>& widths)
{
    QVector<ColumnState> columns;
    for (int i = 0; i < widths.size(); ++i)
        columns.push_back({QStringLiteral("C%1").arg(i), widths.at(i), Qt::AlignLeft});
    return columns;
}

QVector<double> widthsOf(const ResizableTableController& controller)
{
    QVector<double> widths;
    for (const auto& column : controller.columns())
        widths << column.width;
    return widths;
}

} // namespace

class TestResizableTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void updateWidth_data()
    {
        QTest::addColumn<QVector<double>>("widths");
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("delta");
        QTest::addColumn<QVector<double>>("expected");

        QTest::newRow("widen") << QVector<double>{100, 100} << 0 << 30.0 << QVector<double>{130, 70};
        // The full 80 would leave the right column 20, so the move is cut to 60.
        QTest::newRow("right stops at 40") << QVector<double>{100, 100} << 0 << 80.0 << QVector<double>{160, 40};
        QTest::newRow("left stops at 40") << QVector<double>{100, 100} << 0 << -80.0 << QVector<double>{40, 160};
        QTest::newRow("exactly to 40") << QVector<double>{100, 100} << 0 << -60.0 << QVector<double>{40, 160};
        QTest::newRow("only the pair moves") << QVector<double>{50, 100, 100, 60} << 1 << 25.0
                                             << QVector<double>{50, 125, 75, 60};
        QTest::newRow("last column does nothing") << QVector<double>{100, 100} << 1 << 30.0 << QVector<double>{100, 100};
        QTest::newRow("negative column does nothing") << QVector<double>{100, 100} << -1 << 30.0 << QVector<double>{100, 100};
        QTest::newRow("past the end does nothing") << QVector<double>{100, 100} << 5 << 30.0 << QVector<double>{100, 100};
        // A pair of 70 cannot give both columns 40. The right one gets its 40 and the left the
        // remaining 30, whichever way the drag goes.
        QTest::newRow("narrow pair, widen") << QVector<double>{35, 35} << 0 << 10.0 << QVector<double>{30, 40};
        QTest::newRow("narrow pair, shrink") << QVector<double>{35, 35} << 0 << -10.0 << QVector<double>{30, 40};
        QTest::newRow("fractional drag") << QVector<double>{100, 100} << 0 << 0.5 << QVector<double>{100.5, 99.5};
    }
    void updateWidth()
    {
        QFETCH(QVector<double>, widths);
        QFETCH(int, column);
        QFETCH(double, delta);
        QFETCH(QVector<double>, expected);

        ResizableTableController controller(columnsOf(widths));
        controller.updateWidth(column, delta);
        QCOMPARE(widthsOf(controller), expected);
    }

    // `step++ % 4` visits columns 0 to 3 and skips the last, which has no right neighbour. The
    // starting widths add up to 515 and are all above the minimum, which the check after each step
    // relies on.
    void totalWidthNeverChanges()
    {
        ResizableTableController controller(columnsOf({120, 60, 200, 45, 90}));
        QSignalSpy spy(&controller, &ResizableTableController::changed);
        const double deltas[] = {35, -300, 17.5, 500, -12, -90, 41};
        int step = 0;
        for (double delta : deltas) {
            controller.updateWidth(step++ % 4, delta);
            double total = 0;
            for (const auto& c : controller.columns()) {
                total += c.width;
                QVERIFY(c.width >= ResizableTableController::minColumnWidth);
            }
            QCOMPARE(total, 515.0);
        }
        // One signal per call, even when no width moves: the first drag leaves column 1 at 40, so
        // the -300 that follows changes nothing and is still counted.
        QCOMPARE(spy.count(), int(std::size(deltas)));
    }

    void draggingAHandleResizesItsPair()
    {
        ResizableTableController controller(columnsOf({100, 100, 100}));
        ResizableTableHeader header(controller);
        header.resize(header.sizeHint());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));

        const QPoint start = header.handleRect(0).center();
        QTest::mousePress(&header, Qt::LeftButton, {}, start);
        QTest::mouseMove(&header, start + QPoint(30, 0));
        // Released where the last move ended, so the drag stays at 30 in total.
        QTest::mouseRelease(&header, Qt::LeftButton, {}, start + QPoint(30, 0));
        QCOMPARE(widthsOf(controller), (QVector<double>{130, 70, 100}));

        // The handle after the last column is drawn but moves nothing.
        const QPoint last = header.handleRect(2).center();
        QTest::mousePress(&header, Qt::LeftButton, {}, last);
        QTest::mouseMove(&header, last + QPoint(-20, 0));
        QTest::mouseRelease(&header, Qt::LeftButton, {}, last + QPoint(-20, 0));
        QCOMPARE(widthsOf(controller), (QVector<double>{130, 70, 100}));
    }
};

QTEST_MAIN(TestResizableTable)
#include "tst_resizable_table.moc"
