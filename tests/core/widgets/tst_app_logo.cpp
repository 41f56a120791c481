// The logo read with its format named is the image Qt's reader gives when left to find the format, at
// every size the screens show it. It is decoded here as the program decodes it, on a thread of its own started before anything asks for it and
// scaled there to the sign-in screen's two sizes; the other sizes are scaled when first asked for and kept.

#include "core/widgets/app_logo.h"

#include <QFile>
#include <QTest>

using namespace kelvora;

class AppLogoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startAppLogoDecode({18, 56}); }

    // First, before Qt's reader is asked to guess below: the logo's decoding loads no image plugin.
    void decodedWithoutTheImagePlugins()
    {
        QVERIFY(!appLogo(56).isNull());
        QVERIFY(!appLogoImage().isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), mapped.constData());
        QVERIFY(!mapped.contains("libQt6Svg"));
    }

    void sameAsQtsReader_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("title bar") << 18;
        QTest::newRow("sidebar") << 28;
        QTest::newRow("sidebar, kept from before") << 28;
        QTest::newRow("sign-in card") << 56;
        QTest::newRow("own size") << 256;
    }
    void sameAsQtsReader()
    {
        QFETCH(int, size);
        const QPixmap byQt = QPixmap(QStringLiteral(":/assets/applogo.png"))
                                 .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QVERIFY(!byQt.isNull());
        const QPixmap logo = appLogo(size);
        QCOMPARE(logo.size(), byQt.size());
        QCOMPARE(logo.toImage().convertToFormat(QImage::Format_ARGB32),
                 byQt.toImage().convertToFormat(QImage::Format_ARGB32));
    }

    void decodedAsQtDecodes()
    {
        QImage byQt(QStringLiteral(":/assets/applogo.png"));
        QCOMPARE(appLogoImage().format(), byQt.format());
        QCOMPARE(appLogoImage(), byQt);
    }
};

QTEST_MAIN(AppLogoTest)
#include "tst_app_logo.moc"
