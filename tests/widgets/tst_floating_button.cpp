// The floating button over a long table: at its parent's lower right through resizes, over the table
// rather than under it, and the table's end space letting its last row be scrolled out from under it
// (without the space, the last row stays under the button).

#include "support/shown.h"
#include "widgets/floating_button.h"
#include "widgets/text_table.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace kelvora;

class FloatingButtonTest : public QObject {
    Q_OBJECT

    struct Page {
        QWidget parent;
        TextTableModel model{{QStringLiteral("Name"), QStringLiteral("Action")}};
        TextTableView* table = new TextTableView(&parent);
        FloatingButton* button = nullptr;

        explicit Page(bool round)
        {
            auto* column = new QVBoxLayout(&parent);
            column->setContentsMargins(24, 16, 24, 16);
            column->addWidget(table);
            std::vector<TableRow> rows;
            for (int i = 0; i < 60; ++i)
                rows.push_back({TableCell::plain(QString::number(i)), TableCell::buttons({QStringLiteral("Open")})});
            model.setRows(std::move(rows));
            table->setModel(&model);
            table->horizontalHeader()->setStretchLastSection(true); // the rows run under the button
            button = round ? FloatingButton::round(QStringLiteral("add"), QStringLiteral("New (Alt+A)"), &parent)
                           : new FloatingButton(QStringLiteral("add"), QStringLiteral("Add Asset"), &parent);
            parent.resize(640, 420);
        }
        // The last row where the parent shows it, after scrolling to the end.
        QRect lastRowAtTheEnd() const
        {
            table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
            const QRect cell = table->visualRect(model.index(model.rowCount() - 1, 1));
            return QRect(table->viewport()->mapTo(&parent, cell.topLeft()), cell.size());
        }
    };

private Q_SLOTS:
    void staysAtTheLowerRightOverTheTable_data()
    {
        QTest::addColumn<bool>("round");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bottom");
        QTest::newRow("labelled") << false << FloatingButton::margin << FloatingButton::margin;
        QTest::newRow("round") << true << FloatingButton::margin << FloatingButton::margin;
        // Set after showing: the button moves at once, and its clearance follows the bottom margin.
        QTest::newRow("own margins") << true << 20 << 64;
    }
    void staysAtTheLowerRightOverTheTable()
    {
        QFETCH(bool, round);
        QFETCH(int, right);
        QFETCH(int, bottom);
        Page page(round);
        QVERIFY(testing::showActive(page.parent));
        if (right != FloatingButton::margin || bottom != FloatingButton::margin) {
            page.button->setMargins(right, bottom);
            QCOMPARE(page.button->geometry().bottomRight(), QPoint(639 - right, 419 - bottom));
        }
        QCOMPARE(page.button->clearance(), page.button->height() + bottom);
        for (const QSize size : {QSize(640, 420), QSize(900, 600), QSize(500, 300)}) {
            page.parent.resize(size);
            QApplication::processEvents();
            const QRect at = page.button->geometry();
            QCOMPARE(at.right(), size.width() - 1 - right);
            QCOMPARE(at.bottom(), size.height() - 1 - bottom);
            QCOMPARE(page.parent.childAt(at.center()), page.button);
        }
        // Hidden, it leaves the table's rows to be reached under it.
        page.button->hide();
        QVERIFY(page.parent.childAt(page.button->geometry().center()) != page.button);
    }

    void endSpaceBringsTheLastRowOutFromUnderIt()
    {
        Page page(false);
        QVERIFY(testing::showActive(page.parent));
        QApplication::processEvents();
        QVERIFY(page.lastRowAtTheEnd().intersects(page.button->geometry()));
        page.table->setEndSpace(page.button->clearance());
        QVERIFY(!page.lastRowAtTheEnd().intersects(page.button->geometry()));
        // The room follows a resize of the table, and rows that fit need no scroll at all.
        page.parent.resize(700, 520);
        QApplication::processEvents();
        QVERIFY(!page.lastRowAtTheEnd().intersects(page.button->geometry()));
        page.model.setRows({{TableCell::plain(QStringLiteral("only")), TableCell::plain({})}});
        QApplication::processEvents();
        QCOMPARE(page.table->verticalScrollBar()->maximum(), 0);
    }
};

QTEST_MAIN(FloatingButtonTest)
#include "tst_floating_button.moc"
