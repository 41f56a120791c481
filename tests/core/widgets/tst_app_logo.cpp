// The logo decoded by libpng is the image Qt's own reader gives, at every size the screens show it. It is
// decoded here as the program decodes it, on a thread of its own started before anything asks for it and
// scaled there to the sign-in screen's two sizes; the other sizes are scaled when first asked for and kept.

#include "core/widgets/app_logo.h"

#include <QTest>

using namespace kelvora;

class AppLogoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startAppLogoDecode({18, 56}); }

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
