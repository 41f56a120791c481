// Every tab of the settings screen lays out and paints against the stand-in server. With
// KELVORA_SCREENSHOT_DIR set, each tab is also written there as a PNG to look at.

#include "features/settings/providers/settings_provider.h"
#include "features/settings/screens/settings_screen.h"
#include "settings_screen_harness.h"
#include "support/settle.h"

#include <QDir>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

class TestSettingsScreenshots : public QObject {
    Q_OBJECT

    TestServer server;

private slots:
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.log())); }

    void everyTabPaints_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("role");
        QTest::newRow("profile") << 0 << "TenantAdmin";
        QTest::newRow("store") << 1 << "TenantAdmin";
        QTest::newRow("staff") << 2 << "TenantAdmin";
        QTest::newRow("staff-pharmacist") << 2 << "Pharmacist";
        QTest::newRow("master-data") << 3 << "TenantAdmin";
        QTest::newRow("devices") << 4 << "TenantAdmin";
        QTest::newRow("bulk-import") << 5 << "TenantAdmin";
    }

    void everyTabPaints()
    {
        QFETCH(int, index);
        QFETCH(QString, role);
        const QString email = role == "Pharmacist" ? TestServer::kPharmacistEmail : TestServer::kAdminEmail;
        SettingsHarness h(server, email, role);
        h.installedPrinters = {QStringLiteral("EPSON LX-300+"), QStringLiteral("HP LaserJet M1005")};
        if (index == 1)  // show the dot-matrix printer choice as well
            h.prefs.setString(QStringLiteral("printer_type"), QStringLiteral("dotmatrix"));
        SettingsScreen screen(*h.container, nullptr);
        screen.resize(1100, index == 1 ? 2600 : 760);
        screen.tabBar()->setCurrentIndex(index);
        screen.show();
        // The tab has loaded what it shows.
        QVERIFY(settleNetwork());
        QWidget* content = screen.tabContent(index);
        QVERIFY(content && content->isVisible());
        const QImage image = screen.grab().toImage();
        QVERIFY(!image.isNull());
        // The teal header is there and the content is not one flat colour.
        QCOMPARE(QColor(image.pixel(5, 5)), QColor("#0D9488"));
        const QImage body = image.copy(0, 140, image.width(), image.height() - 140);
        QSet<QRgb> colours;
        for (int y = 0; y < body.height(); y += 7)
            for (int x = 0; x < body.width(); x += 7)
                colours.insert(body.pixel(x, y));
        QVERIFY(colours.size() > 3);
        const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(image.save(dir + QStringLiteral("/settings-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        }
    }
};

QTEST_MAIN(TestSettingsScreenshots)
#include "tst_settings_screenshots.moc"
