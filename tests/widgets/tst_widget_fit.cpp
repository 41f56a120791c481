// The fit check the screen tests use (tests/support/widget_fit.h), under the application's theme: a
// drop-down's entry cut in the box, chosen or once chosen, or cut in the open list, is named, and so is a
// table's number, date or header cut in its column, and a button's text in its background's colour; what
// is shown whole is not.

#include "core/theme/app_theme.h"
#include "support/widget_fit.h"
#include "widgets/text_table.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace kelvora;

class WidgetFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::registerFonts();
        AppTheme::apply(*qApp);
    }

    void dropDownsShowTheirEntriesWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("fault");     // what the check says, "" for nothing
        const QStringList units{QStringLiteral("Strip"), QStringLiteral("Tablet")};
        QTest::newRow("whole") << 200 << units << QString();
        QTest::newRow("chosen entry cut") << 80 << units << QStringLiteral("chosen entry wider than the box");
        QTest::newRow("another entry cut once chosen")
            << 110 << QStringList{QStringLiteral("Box"), QStringLiteral("Strip of fifteen")}
            << QStringLiteral("entry wider than the box once chosen");
        // The open list is as wide as its longest entry needs, but never wider than the screen.
        QTest::newRow("entry cut in the open list")
            << 200 << QStringList{QStringLiteral("Cash"), QString(200, QLatin1Char('W'))}
            << QStringLiteral("entry wider than the open list");
    }
    void dropDownsShowTheirEntriesWhole()
    {
        QFETCH(int, width);
        QFETCH(QStringList, entries);
        QFETCH(QString, fault);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new QComboBox(&window);
        combo->setObjectName(QStringLiteral("unit"));
        combo->addItems(entries);
        combo->setFixedWidth(width);
        layout->addWidget(combo);
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QStringList found = testing::clippedTexts(&window);
        if (fault.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        } else {
            QVERIFY2(!found.isEmpty() && found.join(QLatin1Char('\n')).contains(fault), qPrintable(found.join(QLatin1Char('\n'))));
        }
        QVERIFY(!combo->view()->isVisible()); // the list the check opened is closed again
    }

    // A drop-down that lies partly beyond the edge of what holds it is cut, whatever its entries.
    void aDropDownCutByItsHolderIsNamed()
    {
        QWidget window;
        auto* holder = new QWidget(&window);
        holder->setGeometry(0, 0, 150, 60);
        auto* combo = new QComboBox(holder);
        combo->addItem(QStringLiteral("Cash"));
        combo->setGeometry(60, 0, 160, 44);
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList found = testing::clippedTexts(&window);
        QVERIFY2(found.size() == 1 && found.first().contains(QStringLiteral("cut by what holds it")),
                 qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A push button painted white by its own style sheet keeps the theme's white text unless it names a
    // colour: its text is named as not shown; one in a colour of its own, or disabled (faint on purpose), is
    // not.
    void aButtonInItsBackgroundsColourIsNamed_data()
    {
        QTest::addColumn<QString>("styleSheet");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("named");
        QTest::newRow("white, no colour") << QStringLiteral("QPushButton { background: white; border: 1px solid #D1D5DB; }")
                                          << true << true;
        QTest::newRow("white, dark text") << QStringLiteral("QPushButton { background: white; color: #111827; }") << true
                                          << false;
        QTest::newRow("the theme's own") << QString() << true << false;
        QTest::newRow("disabled") << QStringLiteral("QPushButton { background: white; }") << false << false;
    }

    void aButtonInItsBackgroundsColourIsNamed()
    {
        QFETCH(QString, styleSheet);
        QFETCH(bool, enabled);
        QFETCH(bool, named);
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("25 Dec 2026"), &window);
        button->setStyleSheet(styleSheet);
        button->setEnabled(enabled);
        button->setGeometry(10, 10, 240, 48);
        window.resize(400, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList found = testing::clippedTexts(&window);
        QCOMPARE(!found.isEmpty() && found.first().contains(QStringLiteral("colour of what is behind it")), named);
    }

    // A table of invoices squeezed into a narrow window, its columns sized as a screen sizes them: an
    // amount or a date cut in its column is named, a name cut in the column that gives way is not, and a
    // header cut in its section is. The shared table (painted by its own delegate) and a plain Qt table
    // (painted by the style) are looked at alike.
    void aTableShowsItsNumbersWhole_data()
    {
        QTest::addColumn<bool>("shared");   // the shared text table, else a QStandardItemModel in a QTableView
        QTest::addColumn<int>("width");     // of the table
        QTest::addColumn<int>("giveWay");   // the column that stretches, -1: every column stretches
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("fault"); // what the check says, "" for nothing
        for (const bool shared : {true, false}) {
            const char* kind = shared ? "shared table: " : "Qt table: ";
            QTest::newRow(qPrintable(QString::fromLatin1(kind) + QStringLiteral("roomy")))
                << shared << 900 << 2 << QStringLiteral("Patient") << QString();
            QTest::newRow(qPrintable(QString::fromLatin1(kind) + QStringLiteral("the name gives way")))
                << shared << 420 << 2 << QStringLiteral("Patient") << QString();
            QTest::newRow(qPrintable(QString::fromLatin1(kind) + QStringLiteral("every column stretches")))
                << shared << 420 << -1 << QStringLiteral("Patient") << QStringLiteral("\"Venkatanarasimha");
            QTest::newRow(qPrintable(QString::fromLatin1(kind) + QStringLiteral("an amount column too narrow")))
                << shared << 900 << 2 << QStringLiteral("Patient") << QStringLiteral("\"₹1,500.00\"");
            QTest::newRow(qPrintable(QString::fromLatin1(kind) + QStringLiteral("a header wider than its column")))
                << shared << 900 << 2 << QStringLiteral("Patient's full registered name as on the card") << QStringLiteral("header 2");
        }
    }
    void aTableShowsItsNumbersWhole()
    {
        QFETCH(bool, shared);
        QFETCH(int, width);
        QFETCH(int, giveWay);
        QFETCH(QString, header);
        QFETCH(QString, fault);
        const QStringList headers{QStringLiteral("Invoice #"), QStringLiteral("Date"), header, QStringLiteral("Amount")};
        const QStringList cells{QStringLiteral("HINV-000123"), QStringLiteral("2026-12-19"), QStringLiteral("Venkatanarasimha Raghavendra Iyengar"),
                                QStringLiteral("₹1,500.00")};
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QTableView* table = nullptr;
        if (shared) {
            auto* model = new TextTableModel(headers, &window);
            TableRow row;
            for (const QString& text : cells)
                row.push_back(TableCell::plain(text));
            model->setRows({row, row});
            table = new TextTableView(&window);
            table->setModel(model);
        } else {
            auto* model = new QStandardItemModel(2, 4, &window);
            model->setHorizontalHeaderLabels(headers);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 4; ++c)
                    model->setItem(r, c, new QStandardItem(cells[c]));
            table = new QTableView(&window);
            table->setModel(model);
        }
        table->setObjectName(QStringLiteral("invoices"));
        layout->addWidget(table);
        QHeaderView* columns = table->horizontalHeader();
        columns->setSectionResizeMode(giveWay < 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
        if (giveWay >= 0)
            columns->setSectionResizeMode(giveWay, QHeaderView::Stretch);
        if (QByteArray(QTest::currentDataTag()).endsWith("an amount column too narrow")) {
            columns->setSectionResizeMode(3, QHeaderView::Fixed);
            columns->resizeSection(3, 50);
        }
        if (QByteArray(QTest::currentDataTag()).endsWith("a header wider than its column")) {
            // The name's column is held to what its cells need, narrower than its long header.
            columns->setSectionResizeMode(2, QHeaderView::Fixed);
            columns->resizeSection(2, table->fontMetrics().horizontalAdvance(cells[2]) + 24);
        }
        window.resize(width, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QStringList found = testing::clippedTexts(&window);
        if (fault.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        } else {
            QVERIFY2(!found.isEmpty() && found.join(QLatin1Char('\n')).contains(fault), qPrintable(found.join(QLatin1Char('\n'))));
        }
    }
};

QTEST_MAIN(WidgetFit)
#include "tst_widget_fit.moc"
