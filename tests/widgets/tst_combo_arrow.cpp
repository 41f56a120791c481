// The drop-down arrow the theme draws over every drop-down's button (no image, so no image plugin and no
// Qt Svg): it draws with the application's rules and with the rules a widget appends to its own style
// sheet, and not while the drop-down is disabled.

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace kelvora;

class ComboArrow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void arrowDraws_data()
    {
        QTest::addColumn<QString>("styleSheet");
        QTest::newRow("application") << AppTheme::lightTheme().styleSheet;
        QTest::newRow("appended to a widget's own")
            << QStringLiteral("QComboBox { border: 1px solid #ccc; background: white; }") + QLatin1String(kComboArrowRules);
    }

    void arrowDraws()
    {
        QFETCH(QString, styleSheet);
        QComboBox combo;
        combo.setStyleSheet(styleSheet);
        combo.addItems({QStringLiteral("GSTR-1"), QStringLiteral("GSTR-3B")});
        combo.resize(220, 44);
        QVERIFY2(greyInButton(combo) >= 10, qPrintable(QString::number(greyInButton(combo))));
        combo.setEnabled(false);
        QCOMPARE(greyInButton(combo), 0);
    }

private:
    // The arrow's grey (#6B7280) in the button at the right.
    static int greyInButton(QComboBox& combo)
    {
        const QImage shot = combo.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int grey = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = shot.width() - 28; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - 0x6b) < 40 && std::abs(c.green() - 0x72) < 40 && std::abs(c.blue() - 0x80) < 40)
                    ++grey;
            }
        return grey;
    }
};

QTEST_MAIN(ComboArrow)
#include "tst_combo_arrow.moc"
