// The GST compliance screen over the stand-in server: the state holder's period and its one loading
// flag; the GSTR-1 tab's pickers, banner, preview of the demo month and "Download JSON" (the stand-in's
// file saved where the save dialog says, a refused download saving nothing); the e-invoice banner from
// the store's settings; the usage tab's figures from the fetched month. With KELVORA_GRAB_DIR set, the
// three tabs at 1280 px.

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "features/gst_compliance/providers/gst_compliance_provider.h"
#include "features/gst_compliance/screens/einvoice_tab.h"
#include "features/gst_compliance/screens/gst_compliance_screen.h"
#include "features/gst_compliance/screens/gst_parts.h"
#include "features/gst_compliance/screens/gstr1_tab.h"
#include "features/gst_compliance/screens/usage_tab.h"
#include "services/api_client.h"
#include "support/signed_in_api.h"
#include "support/fake_save_file_dialog.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/test_server.h"
#include "support/widget_fit.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

// The server, the clock and the container last for the whole run, while a screen is built anew for
// each test that shows one. Tests steer the server by faults, which replace its answer to a path,
// and then compare the widgets or the holder's state with what was sent. The holder lives in the
// container, so a period chosen in one test stays until the holder is invalidated.
class TestGstComplianceScreen : public QObject {
    Q_OBJECT

    TestServer server;
    // Filled in initTestCase before makeContainer passes it to the client's override.
    QString token;
    // Takes the downloaded file and removes it at the end of the run.
    QTemporaryDir dir;
    // Shared by the tests, so a test that sets another time has to put it back.
    std::unique_ptr<MockClock> clock;
    // Not owned: it points at the fake inside the container. It is null until the provider is
    // first read, and good only as long as the container keeps that instance.
    FakeSaveFileDialog* saver = nullptr;
    // Declared last and so destroyed first, while the server, the token and the clock it works
    // with are still there.
    std::unique_ptr<ProviderContainer> container;

    void makeContainer()
    {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            testing::httpClientOn(server, token),
            overrideProvider(saveFileDialogProvider, [this](Ref&) -> std::unique_ptr<SaveFileDialog> {
                auto fake = std::make_unique<FakeSaveFileDialog>();
                // The plain pointer is taken before the unique_ptr is handed over to the
                // container.
                saver = fake.get();
                return fake;
            }),
        });
    }

    // Returns the screen shown and with its first requests answered. It uses the shared container,
    // so it opens with whatever the holder already has.
    std::unique_ptr<GstComplianceScreen> showScreen()
    {
        auto screen = std::make_unique<GstComplianceScreen>(*container);
        screen->resize(1280, 900);
        // QVERIFY leaves its function with a bare return, which will not compile in one that
        // returns a value, hence the small lambdas. A failure is recorded, but the screen is
        // returned all the same.
        [&] { QVERIFY(showActive(*screen)); }();
        [&] { QVERIFY(settleNetwork()); }();
        return screen;
    }

    // Finds a descendant by object name and type, and gives null when there is none.
    template <class T = QWidget>
    static T* in(QWidget* root, const QString& name)
    {
        return root->findChild<T*>(name);
    }

    // Switches the tab and waits for the requests it sends. A failed QVERIFY leaves only this
    // helper; the calling test goes on, though it is marked as failed.
    void chooseTab(GstComplianceScreen& screen, int index)
    {
        screen.tabs()->setCurrentIndex(index);
        clock->advance(1ms);
        QVERIFY(settleNetwork());
    }

    // Makes the server answer the next settings request with exactly this JSON. It has to be
    // called before the tab that asks for the settings is opened.
    void putEinvoice(const json& settings)
    {
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/einvoice/settings"), 200,
                                                    QByteArray::fromStdString(settings.dump()), QStringLiteral("GET"),
                                                    "application/json")));
    }

private slots:
    // The order matters: the server must run before it can give a token, and the token must be
    // there before the container is made with it.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
        QVERIFY(!token.isEmpty());
        QCOMPARE(server.send("POST", QStringLiteral("/__test/invoice/demo?tenant=greenlife")).status, 200);
        // Starts at the real time, because the preview test expects the demo invoices to fall in
        // the clock's month.
        clock = std::make_unique<MockClock>(QDateTime::currentDateTime());
        makeContainer();
        // Reading the provider builds the fake and so sets saver, which the download test uses
        // before any dialog has been asked for.
        container->read(saveFileDialogProvider);
    }

    // Runs before every test and every data row, so none of them starts with the server controls
    // another has set.
    void init() { QVERIFY(server.resetControls()); }

    // Works on the holder alone, without a screen. The period has two forms, 032026 for the GSTR-1
    // requests and 2026-03 for the usage.
    void holderPeriodAndLoadingFlag()
    {
        clock->setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        // The holder takes its period from the clock when it is built, so it is discarded after
        // the clock is set; an older one would keep its own month.
        container->invalidate(gstComplianceProvider);
        auto& holder = container->read(gstComplianceProvider);
        QCOMPARE(holder.state().periodString(), QStringLiteral("032026"));
        QCOMPARE(holder.state().usagePeriodString(), QStringLiteral("2026-03"));

        ServerFault slow;
        slow.path = QStringLiteral("/api/gst/gstr1/preview");
        slow.mode = FaultMode::Delay;
        // Holds the first preview open for 300 ms, so the second call is sure to come while it is
        // still running.
        slow.delayMs = 300;
        QVERIFY(server.addFault(slow));
        holder.loadGstr1Preview();
        holder.loadGstr1Preview(); // refused while the first runs
        holder.loadUsage();        // starts at once
        QVERIFY(settleNetwork());
        // Two calls, one request: the second preview was turned away, not queued. The usage call
        // went out although the preview was loading.
        QCOMPARE(server.requestCount(QStringLiteral("/api/gst/gstr1/preview")), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/api/gst/usage")), 1);
        QVERIFY(!holder.state().isLoading);
        QCOMPARE(holder.state().gstr1Preview->period, QStringLiteral("032026"));
        QCOMPARE(holder.state().usageData->period, QStringLiteral("2026-03"));

        // December of the year before; a failed preview keeps the old one beside its error.
        holder.setPeriod(12, 2025);
        QVERIFY(holder.state().periodString().startsWith(QStringLiteral("12")));
        QVERIFY(holder.state().usagePeriodString().endsWith(QStringLiteral("-12")));
        // Choosing a period does not fetch, so the March preview is still there under a December
        // period.
        QCOMPARE(holder.state().gstr1Preview->period, QStringLiteral("032026"));
        // The fault serves one request: the next preview load below reaches the server's own
        // answer without a reset.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/gst/gstr1/preview"), 404)));
        holder.loadGstr1Preview();
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().errorMessage, std::optional<QString>(QStringLiteral("Failed to load GSTR-1 preview")));
        QCOMPARE(holder.state().gstr1Preview->period, QStringLiteral("032026"));
        holder.loadGstr1Preview();
        // Looked at before the reply can arrive: the error goes when a load starts, not when it
        // succeeds.
        QVERIFY(!holder.state().errorMessage);
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().gstr1Preview->period, QStringLiteral("122025"));
        // The container and the clock are shared, so neither December 2025 nor the March date may
        // reach the tests that follow.
        container->invalidate(gstComplianceProvider);
        clock->setNow(QDateTime::currentDateTime());
    }

    void gstr1PreviewAndDownload()
    {
        auto screen = showScreen();
        auto* tab = qobject_cast<Gstr1Tab*>(screen->currentView());
        QVERIFY(tab);
        // Taken from the mock clock, which stands still, so the day cannot change halfway through
        // the test.
        const QDate today = clock->now().date();
        QStringList years;
        for (int i = 0; i < tab->yearPicker()->count(); ++i)
            years << tab->yearPicker()->itemText(i);
        // This year and the four before it, newest first: in 2026 the list would run from 2026
        // down to 2022.
        QCOMPARE(years.size(), 5);
        QCOMPARE(years.first(), QString::number(today.year()));
        QCOMPARE(years.last(), QString::number(today.year() - 4));
        QCOMPARE(tab->monthPicker()->currentIndex(), today.month() - 1);

        QTest::mouseClick(in<QPushButton>(tab, QStringLiteral("gstr1Preview")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        const QString period = today.toString(QStringLiteral("MMyyyy"));
        // The same preview asked for directly, to compare the labels with the server's own
        // figures.
        const json expected = server.send("GET", QStringLiteral("/api/gst/gstr1/preview?period=") + period, {}, token).json();
        // The period as the preview names it.
        QCOMPARE(in<QLabel>(tab, QStringLiteral("gstr1SummaryTitle"))->text(),
                 QStringLiteral("GSTR-1 Summary — ") + QString::fromStdString(expected["period"].get<std::string>()));
        QCOMPARE(in<QLabel>(tab, QStringLiteral("gstr1B2c"))->text(), QString::number(expected["b2cInvoiceCount"].get<int>()));
        QCOMPARE(in<QLabel>(tab, QStringLiteral("gstr1B2b"))->text(), QString::number(expected["b2bInvoiceCount"].get<int>()));
        // Makes sure the demo month has sales; otherwise the comparisons above could be met by
        // zeros.
        QVERIFY(expected["b2cInvoiceCount"].get<int>() > 0);
        QVERIFY(!in<QPushButton>(tab, QStringLiteral("gstr1ExportExcel"))->isEnabled());
        saveGrab(screen.get(), QStringLiteral("gst_gstr1"));

        // "Download JSON": the stand-in's file, saved where the dialog says under the month's name.
        saver->answer = dir.filePath(QStringLiteral("gstr1.json"));
        QTest::mouseClick(in<QPushButton>(tab, QStringLiteral("gstr1DownloadJson")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        // Polls, as the file may be written a little after the network has gone quiet.
        QTRY_VERIFY(QFile::exists(saver->answer));
        QCOMPARE(saver->asked.back().fileName, QStringLiteral("GSTR1_%1.json").arg(period));
        QVERIFY(saver->asked.back().folder.endsWith(QStringLiteral("Kelvora/Reports")));
        QFile saved(saver->answer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const json file = json::parse(saved.readAll().toStdString());
        // The file names its own period, which shows that the month was passed on to the export
        // and not just used in the file name.
        QCOMPARE(QString::fromStdString(file["fp"].get<std::string>()), period);
        QTRY_COMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("GSTR-1 JSON downloaded"));

        // A refused download saves nothing and says why.
        const auto asked = saver->asked.size();
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/gst/gstr1/export"), 404,
                                                    R"({"message":"No such period"})", {}, "application/json")));
        QTest::mouseClick(in<QPushButton>(tab, QStringLiteral("gstr1DownloadJson")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(saver->asked.size(), asked);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Download failed: No such period"));

        // Another month: the banner follows at once and the holder's period with it; nothing is fetched.
        const int previews = server.requestCount(QStringLiteral("/api/gst/gstr1/preview"));
        // Always another month than the current one: January, or February when it is January now.
        const int other = today.month() == 1 ? 2 : 1;
        tab->monthPicker()->setCurrentIndex(other - 1);
        // QComboBox emits activated when a user picks an entry, not when code sets the index, so
        // the signal the tab listens for is sent by hand.
        emit tab->monthPicker()->activated(other - 1);
        QVERIFY(tab->banner()->titleLabel()->text().endsWith(QLocale::c().monthName(other) + QLatin1Char(' ') + QString::number(today.year())));
        QCOMPARE(container->read(gstComplianceProvider).state().selectedMonth, other);
        QCOMPARE(server.requestCount(QStringLiteral("/api/gst/gstr1/preview")), previews);

        // Another tab and back: the pickers start again at this month.
        chooseTab(*screen, 1);
        chooseTab(*screen, 0);
        // Fetched again, as the view shown after the switch need not be the one the old pointer
        // names.
        tab = qobject_cast<Gstr1Tab*>(screen->currentView());
        QCOMPARE(tab->monthPicker()->currentIndex(), today.month() - 1);
        // The pickers start afresh, but the holder keeps the month chosen before, so the two can
        // differ at this point.
        QCOMPARE(container->read(gstComplianceProvider).state().selectedMonth, other);
    }

    // Just the boolean true counts as enabled; the text "true" gives "Off". The sandbox flag
    // matters only when enabled is set, so the last row is "Off" too.
    void einvoiceBanner_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("badge");
        QTest::newRow("live") << QByteArray(R"({"enabled":true})") << "Live";
        QTest::newRow("sandbox") << QByteArray(R"({"enabled":true,"sandbox":true})") << "Sandbox";
        QTest::newRow("enabled as text") << QByteArray(R"({"enabled":"true"})") << "Off";
        QTest::newRow("off, sandbox") << QByteArray(R"({"enabled":false,"sandbox":true})") << "Off";
    }

    void einvoiceBanner()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, badge);
        auto screen = showScreen();
        // Put in place between showing the screen and opening the tab, because opening the tab is
        // what fetches the settings.
        putEinvoice(json::parse(settings.toStdString()));
        chooseTab(*screen, 1);
        auto* tab = qobject_cast<EInvoiceTab*>(screen->currentView());
        QVERIFY(tab && tab->settingsLoaded());
        QCOMPARE(tab->banner()->badgeLabel()->text(), badge);
        QCOMPARE(in<QLabel>(tab, QStringLiteral("einvoiceCountTotalGenerated"))->text(), QStringLiteral("0"));
        // The failing refresh is tried in one row only; what it shows does not depend on the other
        // settings.
        if (badge == QLatin1String("Live")) {
            saveGrab(screen.get(), QStringLiteral("gst_einvoice"));
            // A refresh that fails keeps the banner.
            QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/einvoice/settings"), 503)));
            QTest::mouseClick(in<QPushButton>(tab, QStringLiteral("einvoiceRefresh")), Qt::LeftButton);
            QVERIFY(settleNetwork());
            QCOMPARE(tab->banner()->badgeLabel()->text(), QStringLiteral("Live"));
        }
    }

    // The server's answer is replaced by known counts, 5 + 2 + 3 + 4 + 1 = 15 calls, which the tab
    // must show as a total, by group and by operation.
    void usageOfTheChosenMonth()
    {
        auto screen = showScreen();
        const QDate today = clock->now().date();
        const QString period = today.toString(QStringLiteral("yyyy-MM"));
        QVERIFY(server.addFault(ServerFault::answer(
            QStringLiteral("/api/gst/usage"), 200,
            QByteArray::fromStdString(json{{"period", period.toStdString()},
                                           {"usage", {{"einvoice_generate", 5}, {"EInvoice.Cancel", 2}, {"ewaybill_generate", 3},
                                                      {"gstr1_preview", 4}, {"auth_token", 1}}},
                                           {"totalCalls", 15}}.dump()),
            QStringLiteral("GET"), "application/json")));
        chooseTab(*screen, 2);
        auto* tab = screen->currentView();
        QCOMPARE(in<QLabel>(tab, QStringLiteral("usageTotal"))->text(), QStringLiteral("15"));
        QStringList groups;
        for (const char* key : {"einvoice", "ewaybill", "gstr1", "auth"})
            groups << in<QLabel>(tab, QStringLiteral("usageGroup") + QString::fromLatin1(key))->text();
        // The two e-invoice operations, 5 and 2, are added up; together the groups come to the
        // total of 15.
        QCOMPARE(groups, (QStringList{"7", "3", "4", "1"}));
        QStringList names;
        for (auto* label : tab->findChildren<QLabel*>(QStringLiteral("usageOperation")))
            names << label->text();
        // The order of the reply, not of the alphabet. The json alias at the top is ordered_json,
        // which keeps keys as inserted; a sorted object would send "EInvoice.Cancel" first.
        QCOMPARE(names, (QStringList{"Einvoice Generate", "EInvoice.Cancel", "Ewaybill Generate", "Gstr1 Preview", "Auth Token"}));
        // The quota and the trend are fixed example figures, each card marked "Sample figures".
        QCOMPARE(in<QLabel>(tab, QStringLiteral("usageQuotaUsed"))->text(), QStringLiteral("0 / 1000 calls used"));
        QCOMPARE(in<QLabel>(tab, QStringLiteral("usageRemaining"))->text(), QStringLiteral("1000"));
        const auto& columns = in<UsageTrendChart>(tab, QStringLiteral("usageTrend"))->columns();
        QCOMPARE(columns.size(), size_t(6));
        QCOMPARE(columns.back().figure, QStringLiteral("15"));
        // The current month's 15 calls make a bar of 16, while a month with none still gets a stub
        // of 4, as checked below.
        QCOMPARE(columns.back().barHeight, 16);
        QVERIFY(columns.back().current);
        QCOMPARE(columns.front().figure, QStringLiteral("0"));
        QCOMPARE(columns.front().barHeight, 4);
        for (const char* card : {"usageTrendCard", "usageQuota"}) {
            auto* mark = in<QFrame>(tab, QString::fromLatin1(card))->findChild<QLabel*>(QStringLiteral("sampleFigures"));
            QVERIFY2(mark && mark->text() == QStringLiteral("Sample figures"), card);
        }
        saveGrab(screen.get(), QStringLiteral("gst_usage"));

        // Another month chosen on the GSTR-1 tab is the month the usage tab asks for.
        container->read(gstComplianceProvider).setPeriod(1, today.year() - 1);
        // Cleared so that the single request counted below is the one sent by coming back to the
        // usage tab.
        server.clearRequestCounts();
        chooseTab(*screen, 0);
        chooseTab(*screen, 2);
        QCOMPARE(server.requestCount(QStringLiteral("/api/gst/usage")), 1);
        // The usage period puts the year first: in 2026 this is "2025-01".
        const QString asked = QStringLiteral("%1-01").arg(today.year() - 1);
        QCOMPARE(QString::fromStdString(container->read(gstComplianceProvider).state().usageData->period.toStdString()), asked);
        // The trend follows the clock, not the chosen period: this month still shows 15.
        QCOMPARE(in<UsageTrendChart>(screen->currentView(), QStringLiteral("usageTrend"))->columns().back().figure,
                 QStringLiteral("15"));
    }
};

QTEST_MAIN(TestGstComplianceScreen)
#include "tst_gst_compliance_screen.moc"
