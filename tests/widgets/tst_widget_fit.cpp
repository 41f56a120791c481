// The fit check the screen tests use (tests/support/widget_fit.h), on drop-downs under the application's
// theme: an entry cut in the box, chosen or once chosen, or cut in the open list, is named; one shown whole
// is not.

#include "core/theme/app_theme.h"
#include "support/widget_fit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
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
};

QTEST_MAIN(WidgetFit)
#include "tst_widget_fit.moc"
