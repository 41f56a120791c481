/*
 * Runs the self-update state holder against a local test server and a fake installation, then
 * compares its state, the status lines it showed, the requests the server counted and the
 * arguments the installer tool received. A test writes a feed into the temporary directory, starts
 * the server, builds the provider container and only then reads the holder. That order matters
 * because the first read already sets off a check, so feed, faults and options must be in place by
 * then. The fixture's objects are rebuilt for each test, while log messages go through a
 * file-level list that is emptied at the same time.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "features/updates/providers/velopack_update_provider.h"
#include "features/updates/widgets/update_channel_card.h"
#include "providers/session_service_provider.h"
#include "providers/shared_preferences_provider.h"
#include "support/fake_installation.h"
#include "support/mock_clock.h"
#include "support/test_server.h"
#include "support/await.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

QStringList g_log;
// Null until qInstallMessageHandler returns, so captureLog tests it before forwarding a message.
QtMessageHandler g_previous = nullptr;

// Keeps a copy of each message and passes it to the earlier handler, so normal test output still
// appears.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_log << message;
    if (g_previous)
        g_previous(type, context, message);
}

// The file name follows from the version: the default gives kelvora-1.6.0-full.nupkg. The sha256
// field is left unset here; only the checksum row of the failed-download test fills it.
FeedPackage package(qsizetype size, const QString& version = QStringLiteral("1.6.0"))
{
    FeedPackage p;
    p.version = version;
    p.fileName = QStringLiteral("kelvora-%1-full.nupkg").arg(version);
    p.bytes = packageBytes(size);
    return p;
}

} // namespace

// Only the directory, installation and preferences come from init(). server_ and container_ stay
// null until a test calls startServer() and makeContainer(), in that order.
class UpdateState : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeInstallation> install_;
    std::unique_ptr<TestServer> server_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<ProviderContainer> container_;
    QStringList statuses_;  // every status line the holder showed, without repeats

    // Both writeFeed() and the server get this path, so a test can write the feed again while the
    // server runs, as the retry test does.
    QString feedDir() const { return dir_->filePath(QStringLiteral("feed")); }

    bool startServer()
    {
        TestServer::Options options;
        options.demo = false;
        options.updateFeedDir = feedDir();
        server_ = std::make_unique<TestServer>(options);
        return server_->start();
    }

    // The container of a running client over the fake installation; the holder is made on first read.
    void makeContainer(std::shared_ptr<InstallerTool> tool = nullptr)
    {
        // Dereferences server_ for its address, so startServer() must have succeeded first.
        VelopackUpdateService::Options options = install_->options(server_->baseUrl());
        // A null tool keeps whatever the fake installation put into its options.
        if (tool)
            options.installerTool = std::move(tool);
        // The options are captured by value because the lambda runs on a later read, when this
        // function's locals are gone. The preferences go in by reference and must outlive the
        // container.
        container_ = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideSharedPreferences(*prefs_),
            overrideProvider(velopackUpdateOptionsProvider,
                             [options](Ref&) { return std::make_unique<VelopackUpdateService::Options>(options); }),
        });
    }

    // Returns the current holder and, the first time it sees that object, starts recording its
    // status lines. The "watched" mark sits on the notifier itself, so repeated calls do not
    // connect twice and a replacement holder would be connected afresh.
    VelopackUpdateNotifier& holder()
    {
        auto& notifier = container_->read(velopackUpdateProvider);
        if (!notifier.property("watched").toBool()) {
            notifier.setProperty("watched", true);
            statuses_ << notifier.state().statusMessage;  // the holder starts checking as it is made
            connect(&notifier, &StateNotifierBase::changed, this, [this, n = &notifier] {
                const QString status = n->state().statusMessage;
                // Only neighbouring repeats are dropped: a change that leaves the text alone adds
                // nothing, but a text that comes back later is listed again. The empty test keeps
                // last() off an empty list.
                if (statuses_.isEmpty() || statuses_.last() != status)
                    statuses_ << status;
            });
        }
        return notifier;
    }

    // Starts the holder and waits until it has a downloaded release ready.
    bool runToReady()
    {
        auto& notifier = holder();
        // qWaitFor keeps the event loop running, which the download needs, and gives false if a
        // minute passes without a ready release.
        return QTest::qWaitFor([&notifier] { return notifier.state().isReadyToInstall; }, 60000);
    }

private Q_SLOTS:
    void initTestCase() { g_previous = qInstallMessageHandler(captureLog); }

    void init()
    {
        g_log.clear();
        statuses_.clear();
        dir_ = std::make_unique<QTemporaryDir>();
        install_ = std::make_unique<FakeInstallation>();
        // A failure returns from init() here with prefs_ still null, and Qt Test then skips the
        // test function.
        QVERIFY(install_->isValid());
        prefs_ = std::make_unique<Preferences>(dir_->filePath(QStringLiteral("prefs.ini")),
                                               std::make_shared<MemorySecretStore>());
    }

    // Tears down users before what they use: the container refers to the preferences and talks to
    // the server, and the preferences file lies in the directory, which goes last.
    void cleanup()
    {
        container_.reset();
        server_.reset();
        prefs_.reset();
        install_.reset();
        dir_.reset();
    }

    void devBuildShowsDevModeAndNeverChecks()
    {
        MockClock clock;
        // The feed offers 1.6.0 to a 1.5.9 client, so zero requests below mean that no check was
        // made, not that nothing newer was found.
        QVERIFY(writeFeed(feedDir(), package(1000)));
        QVERIFY(startServer());
        makeContainer(std::make_shared<ConfiguredInstallerTool>(QString()));
        auto& notifier = holder();
        QCOMPARE(notifier.state().statusMessage, QStringLiteral("Dev mode (no auto-update)"));
        QCOMPARE(notifier.state().currentVersion.value_or(QString()), QStringLiteral("1.5.9"));
        QVERIFY(!notifier.state().isInstalled);
        // An explicit check must also finish without a request and leave the status as it was.
        await(notifier.checkAndDownload());
        clock.advance(std::chrono::hours(1));  // no periodic check either
        QCOMPARE(server_->requestCount(QStringLiteral("/api/app/")), 0);
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/")), 0);
        QCOMPARE(notifier.state().statusMessage, QStringLiteral("Dev mode (no auto-update)"));
    }

    void upToDateAfterTheFirstCheck()
    {
        // Offers the version the fake installation already has, so the check succeeds and fills
        // latestVersion without announcing an update.
        QVERIFY(writeFeed(feedDir(), package(1000, QStringLiteral("1.5.9"))));
        QVERIFY(startServer());
        makeContainer();
        auto& notifier = holder();
        QTRY_COMPARE_WITH_TIMEOUT(notifier.state().statusMessage, QStringLiteral("Up to date ✓"), 20000);
        QVERIFY(!notifier.state().isUpdateAvailable);
        QCOMPARE(notifier.state().latestVersion.value_or(QString()), QStringLiteral("1.5.9"));
        QVERIFY(notifier.state().isIdle());
        // Compares the whole history, so a passing "Update available" between the two lines would
        // fail the test.
        QCOMPARE(statuses_, (QStringList{QStringLiteral("Checking for updates…"), QStringLiteral("Up to date ✓")}));
    }

    // A feed whose release list is not signed: nothing is downloaded, and the title bar's status line
    // and the update card say why.
    void unsignedFeedIsRefusedAndSaysWhy()
    {
        QVERIFY(writeFeed(feedDir(), package(1000)));
        QVERIFY(startServer());
        ServerFault unsigned_;
        // Only the signature request gets the 404. The list and the newer package are still
        // served, so the missing signature alone decides the outcome.
        unsigned_.path = QStringLiteral("/updates/releases.win.json.sig");
        unsigned_.mode = FaultMode::Status;
        unsigned_.status = 404;
        unsigned_.count = -1;
        QVERIFY(server_->addFault(unsigned_));
        makeContainer();
        auto& notifier = holder();
        const QString refused = QStringLiteral("Update refused: the release list is not signed");
        QTRY_COMPARE_WITH_TIMEOUT(notifier.state().statusMessage, refused, 20000);
        QVERIFY(!notifier.state().isUpdateAvailable);
        QVERIFY(notifier.state().isIdle());
        QCOMPARE(statuses_, (QStringList{QStringLiteral("Checking for updates…"), refused}));
        // The count takes in longer paths that start with this text, so it covers a package of any
        // version.
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/kelvora-")), 0);

        // The card is built after the refusal, so it has to take the text from the current state
        // instead of waiting for a change.
        UpdateChannelCard card(*container_);
        auto* said = card.findChild<QLabel*>(QStringLiteral("updateRefusal"));
        QVERIFY(said);
        QCOMPARE(said->text(), refused);
        // The card itself is never shown, so isVisible() would be false for its children in any
        // case; isHidden() tells whether the label was hidden explicitly.
        QVERIFY(!said->isHidden());
    }

    void downloadsAndInstalls_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("update-ready button") << true;
        QTest::newRow("close button") << false;
    }
    void downloadsAndInstalls()
    {
        QFETCH(bool, restart);
        const FeedPackage offered = package(2 * 1024 * 1024);
        QVERIFY(writeFeed(feedDir(), offered));
        QVERIFY(startServer());
        makeContainer();
        QVERIFY(runToReady());
        // Gives back the holder that runToReady() already watched, so the recorded history goes on
        // unbroken.
        auto& notifier = holder();
        QCOMPARE(notifier.state().statusMessage, QStringLiteral("Update ready — Click to restart"));
        QCOMPARE(notifier.state().downloadProgress, 100);
        QVERIFY(!notifier.state().isDownloading);
        QCOMPARE(notifier.state().latestVersion.value_or(QString()), QStringLiteral("1.6.0"));

        // The status line went through the check and the download in order.
        QCOMPARE(statuses_.mid(0, 4), (QStringList{QStringLiteral("Checking for updates…"), QStringLiteral("Update available"),
                                                 QStringLiteral("Downloading update…"),
                                                 QStringLiteral("Downloading update… 0%")}));
        QCOMPARE(statuses_.last(), QStringLiteral("Update ready — Click to restart"));
        // More than six entries means at least seven: the four opening lines, the final one and
        // two or more progress lines between them.
        QVERIFY(statuses_.size() > 6);

        if (restart) {
            notifier.applyAndRestart();
            QCOMPARE(notifier.state().statusMessage, QStringLiteral("Applying update…"));
        } else {
            // The close path asks for installation without a restart, which shows up below as the
            // extra --norestart argument.
            notifier.applyOnExit();
        }
        QVERIFY(install_->waitForTool());
        // The comparison is exact, order included. The process to wait for is this test program,
        // because the holder runs inside it.
        QStringList expected{QStringLiteral("apply"), QStringLiteral("--package"),
                             QDir::toNativeSeparators(install_->packagePath(offered.fileName)),
                             QStringLiteral("--waitPid"), QString::number(QCoreApplication::applicationPid())};
        if (!restart)
            expected << QStringLiteral("--norestart");
        expected << QStringLiteral("--silent");
        QCOMPARE(install_->recordedArguments(), expected);
        // The fake installation counts exit requests, so the test process lives on to check that
        // there was exactly one.
        QTRY_COMPARE(install_->exitRequests(), 1);
    }

    void failedDownloadEndsIdleAndRetries_data()
    {
        QTest::addColumn<bool>("badChecksum");
        // Must be the whole log line, since contains() on a string list compares complete entries
        // and not parts of them.
        QTest::addColumn<QString>("logged");
        QTest::newRow("refused request") << false << "[VelopackProvider] Download error: Download failed: HTTP 500";
        QTest::newRow("checksum mismatch") << true << "[VelopackProvider] Download error: Download failed: "
                                                      "kelvora-1.6.0-full.nupkg does not match the release list's checksum";
    }
    void failedDownloadEndsIdleAndRetries()
    {
        QFETCH(bool, badChecksum);
        QFETCH(QString, logged);
        FeedPackage offered = package(300 * 1024);
        // Has the 64 characters of a SHA-256 in hex, but does not match the package bytes, so the
        // download completes and then fails the comparison.
        if (badChecksum)
            offered.sha256 = QByteArray(64, 'a');
        QVERIFY(writeFeed(feedDir(), offered));
        QVERIFY(startServer());
        if (!badChecksum) {
            ServerFault fault;
            fault.path = QStringLiteral("/updates/") + offered.fileName;
            fault.status = 500;
            fault.count = -1;
            QVERIFY(server_->addFault(fault));
        }
        makeContainer();
        auto& notifier = holder();
        // Waits for the log line first: isDownloading is also false before the download begins, so
        // polling that alone could pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(g_log.contains(logged), 20000);
        QTRY_VERIFY(!notifier.state().isDownloading);
        QCOMPARE(notifier.state().statusMessage, QString());
        QCOMPARE(notifier.state().downloadProgress, 0);
        QVERIFY(!notifier.state().isReadyToInstall);
        // The failure clears the progress and the status text but not the knowledge that a newer
        // release exists.
        QVERIFY(notifier.state().isUpdateAvailable);
        QVERIFY(!QFile::exists(install_->packagePath(offered.fileName)));

        // The next signal (the heartbeat, the 15-minute check) tries again.
        QVERIFY(server_->clearFaults());
        // Drops the forced checksum, so the feed written next matches its package. In the
        // refused-request row the value was never set, and removing the fault is what lets the
        // retry succeed.
        offered.sha256.reset();
        QVERIFY(writeFeed(feedDir(), offered));
        notifier.checkAndDownload();
        QTRY_VERIFY_WITH_TIMEOUT(notifier.state().isReadyToInstall, 20000);
    }

    void secondSignalDuringDownloadStartsNothing()
    {
        const FeedPackage offered = package(100 * 1024);
        QVERIFY(writeFeed(feedDir(), offered));
        QVERIFY(startServer());
        ServerFault slow;
        slow.path = QStringLiteral("/updates/") + offered.fileName;
        slow.mode = FaultMode::Delay;
        // Holds the package response back for 1.5 seconds, so both extra calls fall within the
        // running download.
        slow.delayMs = 1500;
        QVERIFY(server_->addFault(slow));
        makeContainer();
        auto& notifier = holder();
        QTRY_VERIFY_WITH_TIMEOUT(notifier.state().isDownloading, 20000);
        // Taken in the middle of the download as a baseline; the later comparison then needs no
        // assumption about how many requests one check makes.
        const int lists = server_->requestCount(QStringLiteral("/updates/releases.win.json"));
        notifier.checkAndDownload();
        notifier.checkAndDownload();
        QTRY_VERIFY_WITH_TIMEOUT(notifier.state().isReadyToInstall, 20000);
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/releases.win.json")), lists);
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/") + offered.fileName), 1);
    }

    void readyButtonWithoutPackageShowsTheFailure()
    {
        MockClock clock;
        const FeedPackage offered = package(50 * 1024);
        QVERIFY(writeFeed(feedDir(), offered));
        QVERIFY(startServer());
        makeContainer();
        QVERIFY(runToReady());
        // The file goes after the holder has reported ready, so its state still promises a package
        // that is no longer on disk.
        QVERIFY(QFile::remove(install_->packagePath(offered.fileName)));
        auto& notifier = holder();
        notifier.applyAndRestart();
        QTRY_COMPARE(notifier.state().statusMessage,
                     QStringLiteral("Update failed: Exception: No downloaded package found"));
        // The failed attempt leaves the ready flag set, and the checks below show that neither the
        // tool nor an exit was asked for.
        QVERIFY(notifier.state().isReadyToInstall);
        clock.advance(std::chrono::minutes(1));  // past any exit delay
        QVERIFY(install_->recordedArguments().isEmpty());
        QCOMPARE(install_->exitRequests(), 0);
    }

    void channelCardSwitchesToTheBetaFeed()
    {
        QVERIFY(writeFeed(feedDir(), package(1000, QStringLiteral("1.5.9"))));
        // The beta feed is a subdirectory of the stable one and is served under /updates/beta/.
        // Stable offers nothing newer than 1.5.9, so a ready 1.6.1 can only come from beta.
        QVERIFY(writeFeed(QDir(feedDir()).filePath(QStringLiteral("beta")), package(1000, QStringLiteral("1.6.1"))));
        QVERIFY(startServer());
        makeContainer();
        auto* first = &holder();
        QTRY_COMPARE_WITH_TIMEOUT(first->state().statusMessage, QStringLiteral("Up to date ✓"), 20000);
        // Switching channels may delete the first holder or merely retire it. QPointer becomes
        // null on deletion, so the check after the click handles both cases without touching a
        // dead object.
        QPointer<VelopackUpdateNotifier> old(first);

        UpdateChannelCard card(*container_);
        auto* stable = card.findChild<QPushButton*>(QStringLiteral("updateChannelStable"));
        auto* beta = card.findChild<QPushButton*>(QStringLiteral("updateChannelBeta"));
        QVERIFY(stable && beta);
        QVERIFY(stable->isChecked());
        QVERIFY(!beta->isChecked());

        QTest::mouseClick(beta, Qt::LeftButton);
        QVERIFY(beta->isChecked());
        QVERIFY(!stable->isChecked());
        QCOMPARE(prefs_->getString(QString::fromLatin1(SessionService::kUpdateChannel)).value_or(QString()),
                 QStringLiteral("beta"));
        QVERIFY(!old || !old->isAlive());
        // Read straight from the container, since the status history is not needed for the
        // replacement.
        auto& renewed = container_->read(velopackUpdateProvider);
        QVERIFY(renewed.isAlive());
        QTRY_VERIFY_WITH_TIMEOUT(renewed.state().isReadyToInstall, 20000);
        QCOMPARE(renewed.state().latestVersion.value_or(QString()), QStringLiteral("1.6.1"));
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/beta/releases.win.json")), 2);  // and its signature
        QVERIFY(QFile::exists(install_->packagePath(QStringLiteral("kelvora-1.6.1-full.nupkg"))));

        // A new card shows the stored choice.
        UpdateChannelCard again(*container_);
        QVERIFY(again.findChild<QPushButton*>(QStringLiteral("updateChannelBeta"))->isChecked());
    }
};

// Supplies main() with a QApplication, which the card widgets need.
QTEST_MAIN(UpdateState)
#include "tst_update_state.moc"
