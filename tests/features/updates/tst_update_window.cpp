// The windows' side of self-update: the main window's title bar and title follow the update state, and
// its update-ready and close buttons hand the downloaded release to the installer tool.

#include "features/updates/providers/velopack_update_provider.h"
#include "features/updates/widgets/update_window_hooks.h"
#include "providers/api_config_provider.h"
#include "providers/shared_preferences_provider.h"
#include "screens/main_shell_screen.h"
#include "screens/shell/title_bar.h"
#include "support/fake_installation.h"
#include "support/test_server.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

// showShell() builds everything from the server up to the window. windowTitle() does not call it
// and works on a plain state value, with those members still null.
class UpdateWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeInstallation> install_;
    std::unique_ptr<TestServer> server_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<ProviderContainer> root_;
    std::unique_ptr<MainShellScreen> shell_;
    // Filled by showShell() and read by expectedArguments(), so the window has to be set up before
    // arguments are compared.
    FeedPackage offered_;

    // Builds in order of need: feed, server, options with the server's address, container, window.
    // Returns false if the feed, the server or the exposure of the window fails, so callers wrap
    // it in QVERIFY.
    bool showShell(bool withTool)
    {
        offered_.version = QStringLiteral("1.6.0");
        offered_.fileName = QStringLiteral("kelvora-1.6.0-full.nupkg");
        offered_.bytes = packageBytes(40 * 1024);
        const QString feed = dir_->filePath(QStringLiteral("feed"));
        if (!writeFeed(feed, offered_))
            return false;
        TestServer::Options serverOptions;
        serverOptions.demo = false;
        serverOptions.updateFeedDir = feed;
        server_ = std::make_unique<TestServer>(serverOptions);
        if (!server_->start())
            return false;
        VelopackUpdateService::Options options = install_->options(server_->baseUrl());
        // Replaces the fake installation's tool, which is how devBuildShowsItsStatus gets a client
        // that reports dev mode.
        if (!withTool)
            options.installerTool = std::make_shared<ConfiguredInstallerTool>(QString());
        ApiConfig config;
        // Update traffic does not use this address: it goes to the test server through the update
        // options.
        config.baseUrl = QStringLiteral("http://127.0.0.1:9");  // the tenant's server refuses: no waiting
        // config and options are copied into the lambdas because they are locals and the container
        // may call the lambdas after this function returns.
        root_ = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideProvider(apiConfigProvider, [config](Ref&) { return std::make_unique<ApiConfigNotifier>(config); }),
            overrideSharedPreferences(*prefs_),
            overrideProvider(velopackUpdateOptionsProvider,
                             [options](Ref&) { return std::make_unique<VelopackUpdateService::Options>(options); }),
        });
        shell_ = std::make_unique<MainShellScreen>(*root_);
        shell_->resize(1280, 800);
        shell_->show();
        // Clicks and isVisible() checks in the tests rely on a window that is really on screen, so
        // this waits for it.
        return QTest::qWaitForWindowExposed(shell_.get());
    }

    QStringList expectedArguments(bool restart) const
    {
        QStringList args{QStringLiteral("apply"), QStringLiteral("--package"),
                         QDir::toNativeSeparators(install_->packagePath(offered_.fileName)), QStringLiteral("--waitPid"),
                         QString::number(QCoreApplication::applicationPid())};
        // The flag belongs between the process id and --silent, because the recorded list is
        // compared in order.
        if (!restart)
            args << QStringLiteral("--norestart");
        return args << QStringLiteral("--silent");
    }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        install_ = std::make_unique<FakeInstallation>();
        QVERIFY(install_->isValid());
        // The file lies in this test's own temporary directory, so stored settings do not carry
        // over to the next test.
        prefs_ = std::make_unique<Preferences>(dir_->filePath(QStringLiteral("prefs.ini")),
                                               std::make_shared<MemorySecretStore>());
    }

    // The shell was built on a reference to the container, and the container on one to the
    // preferences, so each goes before what it refers to.
    void cleanup()
    {
        shell_.reset();
        root_.reset();
        server_.reset();
        prefs_.reset();
        install_.reset();
        dir_.reset();
    }

    void windowTitle_data()
    {
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("title");  // "-": unchanged
        // While downloading, the title repeats the status text after the name, so "Downloading
        // update… 35%" becomes "Kelvora — Downloading update… 35%".
        QTest::newRow("downloading") << true << false << "Downloading update… 35%" << "1.5.9"
                                     << "Kelvora — Downloading update… 35%";
        // A ready update has a title text of its own; the status message is not copied into it.
        QTest::newRow("ready") << false << true << "Update ready — Click to restart" << "1.5.9"
                               << "Kelvora — ⬆ Update ready, restart to apply";
        QTest::newRow("up to date") << false << false << "Up to date ✓" << "1.5.9" << "Kelvora  v1.5.9";
        QTest::newRow("up to date, no version") << false << false << "Up to date ✓" << "" << "Kelvora";
        // For this status and for dev mode the function gives no title at all, which differs from
        // giving the plain "Kelvora" of the row above.
        QTest::newRow("checking") << false << false << "Checking for updates…" << "1.5.9" << "-";
        QTest::newRow("dev mode") << false << false << "Dev mode (no auto-update)" << "1.5.9" << "-";
    }
    void windowTitle()
    {
        QFETCH(bool, downloading);
        QFETCH(bool, ready);
        QFETCH(QString, status);
        QFETCH(QString, version);
        QFETCH(QString, title);
        VelopackUpdateState state;
        state.isDownloading = downloading;
        state.isReadyToInstall = ready;
        state.statusMessage = status;
        state.currentVersion = version;
        // value_or turns a missing title into the "-" used in the table.
        QCOMPARE(windowTitleForUpdate(state).value_or(QStringLiteral("-")), title);
    }

    void devBuildShowsItsStatus()
    {
        QVERIFY(showShell(false));
        auto* status = shell_->findChild<QLabel*>(QStringLiteral("titleUpdateStatus"));
        auto* version = shell_->findChild<QLabel*>(QStringLiteral("titleVersion"));
        QVERIFY(status && version);
        // Polled, since the label may get its text only after the window is up.
        QTRY_COMPARE(status->text(), QStringLiteral("Dev mode (no auto-update)"));
        QVERIFY(status->isVisible());
        QCOMPARE(version->text(), QStringLiteral("v1.5.9"));
        // The button is part of the title bar even now; it is only kept invisible until an update
        // is ready.
        QVERIFY(!shell_->findChild<QPushButton*>(QStringLiteral("updateReadyButton"))->isVisible());
        // Closing without an update ready just closes.
        QTest::mouseClick(shell_->findChild<QToolButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
        QTRY_VERIFY(!shell_->isVisible());
        // The ordinary close must not start the installer tool.
        QVERIFY(install_->recordedArguments().isEmpty());
    }

    void readyUpdateInstalledFromTheTitleBar_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("update ready — restart now") << true;
        QTest::newRow("close button") << false;
    }
    void readyUpdateInstalledFromTheTitleBar()
    {
        QFETCH(bool, restart);
        QVERIFY(showShell(true));
        auto* ready = shell_->findChild<QPushButton*>(QStringLiteral("updateReadyButton"));
        QVERIFY(ready);
        // Allows 30 seconds for the check and the download, which both begin without any action by
        // the test.
        QTRY_VERIFY_WITH_TIMEOUT(ready->isVisible(), 30000);
        QCOMPARE(ready->text(), QStringLiteral("Update ready — Restart now"));
        QCOMPARE(shell_->windowTitle(), QStringLiteral("Kelvora — ⬆ Update ready, restart to apply"));
        // The button takes the place of the status label, so the two are not shown together.
        QVERIFY(!shell_->findChild<QLabel*>(QStringLiteral("titleUpdateStatus"))->isVisible());

        // Both clicks hand over the same package; they differ in whether --norestart is passed.
        if (restart)
            QTest::mouseClick(ready, Qt::LeftButton);
        else
            QTest::mouseClick(shell_->findChild<QToolButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
        // The arguments are read only after the tool is known to have run.
        QVERIFY(install_->waitForTool());
        QCOMPARE(install_->recordedArguments(), expectedArguments(restart));
        QTRY_COMPARE(install_->exitRequests(), 1);
        // Checked only for the close button, where the window has to disappear as well as hand
        // over the update.
        if (!restart)
            QTRY_VERIFY(!shell_->isVisible());
    }
};

// The window and its buttons are widgets, so the generated main() has to create a QApplication
// before the tests run.
QTEST_MAIN(UpdateWindow)
#include "tst_update_window.moc"
