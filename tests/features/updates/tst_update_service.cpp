/*
 * Drives the update service from the version check through download to the hand-over to the
 * installer tool, with a test server offering a feed folder and a fake installation recording what
 * the tool is given. A test writes a feed, starts the server, builds the service over both, and
 * then calls checkForUpdate, the download and one of the two apply methods in that order, since
 * each step rests on the one before. Many tests spoil one step and then show that nothing further
 * happens: no request, no file in place, no tool started, no exit asked for. The members are
 * rebuilt around each test by init and cleanup.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include "features/updates/services/feed_trust.h"
#include "features/updates/services/velopack_update_service.h"
#include "services/session_service.h"
#include "support/fake_installation.h"
#include "support/mock_clock.h"
#include "support/test_server.h"
#include "support/await.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Holds the progress values and errors in the order they arrived. If the wait runs out, ended is
// still false.
struct DownloadRecord {
    QList<int> progress;
    QStringList errors;
    bool ended = false;
};

// Runs a download to its end and records what the stream gave.
DownloadRecord runDownload(VelopackUpdateService& service)
{
    // Declared before the stream and so destroyed after it, which keeps the references in the
    // lambdas below valid for as long as the stream can emit.
    DownloadRecord record;
    std::unique_ptr<UpdateDownload> stream = service.downloadUpdate();
    QObject::connect(stream.get(), &UpdateDownload::progress, [&record](int p) { record.progress << p; });
    QObject::connect(stream.get(), &UpdateDownload::error, [&record](const QString& e) { record.errors << e; });
    QObject::connect(stream.get(), &UpdateDownload::finished, [&record] { record.ended = true; });
    // Waiting keeps the event loop turning, which the download needs to get anywhere. The result
    // of the wait is not looked at; after 60 seconds the record is returned as it stands.
    QTest::qWaitFor([&record] { return record.ended; }, 60000);
    return record;
}

// A file that cannot be opened reads as empty, so a package that never arrived shows as a mismatch
// against the expected bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the error an apply throws; empty when it threw none.
QString applyErrorOf(QCoro::Task<void> task)
{
    // The task is moved because a coroutine task cannot be copied.
    return runToEnd(std::move(task)).error.value_or(QString());
}

// The list is compared as a whole, so the order counts: "--norestart" comes before "--silent" and
// only when no restart is wanted. The process to wait for is this test program itself, since the
// service runs inside it.
QStringList expectedArguments(const QString& package, bool restart)
{
    QStringList args{QStringLiteral("apply"), QStringLiteral("--package"), package, QStringLiteral("--waitPid"),
                     QString::number(QCoreApplication::applicationPid())};
    if (!restart)
        args << QStringLiteral("--norestart");
    args << QStringLiteral("--silent");
    return args;
}

} // namespace

// QtTest calls init before each test and cleanup after it, and does so for each data row too, so
// every row starts with a new installation and new preferences.
class UpdateService : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeInstallation> install_;
    // Empty after init: the server is started by the test or by startService, once its feed folder
    // is known.
    std::unique_ptr<TestServer> server_;
    std::unique_ptr<Preferences> prefs_;
    // Built over prefs_, and itself passed by reference to each service, so it has to outlive the
    // service a test creates.
    std::unique_ptr<SessionService> session_;

    QString feedDir() const { return dir_->filePath(QStringLiteral("feed")); }

    // A feed offering `package`, the stand-in server serving it, and a service over the installation.
    std::unique_ptr<VelopackUpdateService> serviceWithFeed(const FeedPackage& package)
    {
        // Null tells the caller that the feed or the server could not be set up; tests check the
        // pointer with QVERIFY before they use it.
        if (!writeFeed(feedDir(), package))
            return nullptr;
        return startService();
    }

    // The server has to run first, because its address goes into the service's options. The feed
    // folder is handed over by path, so a test can still change the files in it afterwards.
    std::unique_ptr<VelopackUpdateService> startService()
    {
        TestServer::Options options;
        options.demo = false;
        options.updateFeedDir = feedDir();
        server_ = std::make_unique<TestServer>(options);
        if (!server_->start())
            return nullptr;
        auto service = std::make_unique<VelopackUpdateService>(*session_, install_->options(server_->baseUrl()));
        service->initialize();
        return service;
    }

    // The default version 1.6.0 is newer than the 1.5.9 of the fake installation, so this package
    // counts as an update unless a test spoils something.
    static FeedPackage package(qsizetype size, const QString& version = QStringLiteral("1.6.0"))
    {
        FeedPackage p;
        p.version = version;
        p.fileName = QStringLiteral("kelvora-%1-full.nupkg").arg(version);
        p.bytes = packageBytes(size);
        return p;
    }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        install_ = std::make_unique<FakeInstallation>();
        QVERIFY(install_->isValid());
        // Preferences live in the temporary folder and secrets in memory, so a run leaves the
        // user's own settings alone and a channel chosen by one test does not reach the next.
        prefs_ = std::make_unique<Preferences>(dir_->filePath(QStringLiteral("prefs.ini")),
                                               std::make_shared<MemorySecretStore>());
        session_ = std::make_unique<SessionService>(*prefs_);
    }

    // Things go in the reverse order of their making: the session before the preferences it uses,
    // and the folder last because the feed and the preferences file lie in it.
    void cleanup()
    {
        server_.reset();
        session_.reset();
        prefs_.reset();
        install_.reset();
        dir_.reset();
    }

    void withoutTheToolNothingHappens()
    {
        // A newer version really is on offer and the server is up, so the zero request counts at
        // the end come from the service not asking, not from nobody answering.
        QVERIFY(writeFeed(feedDir(), package(1000)));
        TestServer::Options options;
        options.demo = false;
        options.updateFeedDir = feedDir();
        server_ = std::make_unique<TestServer>(options);
        QVERIFY(server_->start());
        auto serviceOptions = install_->options(server_->baseUrl());
        // An empty tool path is how this test says that no installer tool is there.
        serviceOptions.installerTool = std::make_shared<ConfiguredInstallerTool>(QString());
        VelopackUpdateService service(*session_, serviceOptions);
        service.initialize();
        QVERIFY(!service.isInstalled());
        QVERIFY(!await(service.checkForUpdate()));
        const DownloadRecord record = runDownload(service);
        // The stream must still end by itself, without progress; a caller waiting for its end
        // would otherwise hang.
        QVERIFY(record.ended);
        QVERIFY(record.progress.isEmpty());
        service.startPeriodicCheck([](bool) {});
        QVERIFY(!service.isPeriodicCheckRunning());
        QCOMPARE(server_->requestCount(QStringLiteral("/api/app/")), 0);
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/")), 0);
    }

    void installedWithoutVersionFileNeverChecks()
    {
        // Replaces the installation made by init before the service is built over it. This one has
        // the tool but no version file.
        install_ = std::make_unique<FakeInstallation>(QString());
        auto service = serviceWithFeed(package(1000));
        QVERIFY(service);
        QVERIFY(service->isInstalled());
        QVERIFY(!service->getCurrentVersion());
        // Without a current version there is nothing to compare with, so the check answers no
        // without making a request.
        QVERIFY(!await(service->checkForUpdate()));
        QCOMPARE(server_->requestCount(QStringLiteral("/api/app/")), 0);
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/")), 0);
    }

    // Each row gives the server's answer and the address that should come of it. A usable answer
    // is remembered, while the fallback address is not, so the service can go back to the server's
    // own feed once that answers properly. On the beta channel "/beta" is added to the fallback as
    // well, and a trailing slash is cut off.
    void feedLocation_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("status");        // of /api/app/version; 0: the stand-in's own answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");  // "{server}" stands for the stand-in's base URL
        QTest::addColumn<bool>("cached");
        QTest::newRow("stable, trailing slash removed") << "stable" << 0 << QByteArray() << "{server}/updates" << true;
        QTest::newRow("beta") << "beta" << 0 << QByteArray() << "{server}/updates/beta" << true;
        QTest::newRow("beta named by the server: once")
            << "beta" << 200 << QByteArray("{\"downloadUrl\": \"https://files.example/feed/beta/\"}")
            << "https://files.example/feed/beta" << true;
        QTest::newRow("server error: fallback, asked again")
            << "stable" << 500 << QByteArray("{\"message\": \"down\"}") << "http://127.0.0.1:1/fallback-feed" << false;
        QTest::newRow("beta fallback") << "beta" << 503 << QByteArray() << "http://127.0.0.1:1/fallback-feed/beta" << false;
        QTest::newRow("empty downloadUrl: fallback")
            << "stable" << 200 << QByteArray("{\"downloadUrl\": \"\"}") << "http://127.0.0.1:1/fallback-feed" << false;
        QTest::newRow("not JSON: fallback")
            << "stable" << 200 << QByteArray("<html>") << "http://127.0.0.1:1/fallback-feed" << false;
    }
    void feedLocation()
    {
        QFETCH(QString, channel);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(bool, cached);
        // The channel is set before the service is built, so the service sees it from its first
        // question on.
        session_->setUpdateChannel(channel);
        auto service = serviceWithFeed(package(1000));
        QVERIFY(service);
        // With status 0 no fault is added and the test server gives its own answer.
        if (status != 0) {
            ServerFault fault;
            fault.path = QStringLiteral("/api/app/version");
            fault.mode = FaultMode::Status;
            fault.status = status;
            fault.body = body;
            fault.contentType = "application/json";
            fault.count = -1;
            QVERIFY(server_->addFault(fault));
        }
        // The table is filled before this row's server exists, so the real address can only be put
        // in here.
        expected.replace(QStringLiteral("{server}"), server_->baseUrlText());
        QCOMPARE(await(service->updateUrl()), expected);
        // The second call is there for the count below: one request if the first answer was kept,
        // two if the service had to ask again.
        QCOMPARE(await(service->updateUrl()), expected);
        QCOMPARE(server_->requestCount(QStringLiteral("/api/app/version")), cached ? 1 : 2);
    }

    void checkDownloadAndProgress()
    {
        // Large enough for several progress steps, and the extra 123 bytes keep the size from
        // being a round number.
        const FeedPackage offered = package(3 * 1024 * 1024 + 123);
        auto service = serviceWithFeed(offered);
        QVERIFY(service);
        QCOMPARE(service->getCurrentVersion().value_or(QString()), QStringLiteral("1.5.9"));
        QVERIFY(await(service->checkForUpdate()));
        QCOMPARE(service->latestVersion().value_or(QString()), QStringLiteral("1.6.0"));
        // Knowing of an update is not the same as having it; the answer turns to true only after
        // the download below.
        QVERIFY(!await(service->isPackageAlreadyDownloaded()));

        const DownloadRecord record = runDownload(*service);
        QVERIFY2(record.errors.isEmpty(), qPrintable(record.errors.join(QLatin1Char('\n'))));
        QVERIFY(record.progress.size() >= 3);
        QCOMPARE(record.progress.first(), 0);
        QCOMPARE(record.progress.last(), 100);
        // The loop leaves out the first and the last value. Those between must rise by at least 5
        // each time and stay at 99 or less, as in 0, 5, 10 and so on. The last step may be
        // smaller, for example from 97 to 100.
        for (int i = 1; i + 1 < record.progress.size(); ++i) {
            QVERIFY2(record.progress[i] >= record.progress[i - 1] + 5, qPrintable(QString::number(i)));
            QVERIFY(record.progress[i] <= 99);
        }
        QCOMPARE(fileBytes(install_->packagePath(offered.fileName)), offered.bytes);
        QVERIFY(await(service->isPackageAlreadyDownloaded()));
    }

    void applyHandsThePackageToTheTool_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("apply and restart") << true;
        QTest::newRow("apply at exit") << false;
    }
    void applyHandsThePackageToTheTool()
    {
        // Both rows expect the same hand-over and differ only in the "--norestart" argument.
        QFETCH(bool, restart);
        const FeedPackage offered = package(200 * 1024);
        auto service = serviceWithFeed(offered);
        QVERIFY(service);
        QVERIFY(await(service->checkForUpdate()));
        QVERIFY(runDownload(*service).errors.isEmpty());
        if (restart)
            await(service->applyAndRestart());
        else
            await(service->applyOnExit());
        // The tool runs as a process of its own, so its recorded arguments can be read only after
        // it has started and written them.
        QVERIFY(install_->waitForTool());
        QCOMPARE(install_->recordedArguments(),
                 expectedArguments(QDir::toNativeSeparators(install_->packagePath(offered.fileName)), restart));
        // The program is asked to exit exactly once in both modes; the tool is told to wait for
        // this process, so it could not go on if the program stayed open.
        QCOMPARE(install_->exitRequests(), 1);
    }

    void packageAlreadyInPlace_data()
    {
        QTest::addColumn<bool>("intact");
        QTest::newRow("intact: no request") << true;
        QTest::newRow("same size, other bytes: fetched again") << false;
    }
    void packageAlreadyInPlace()
    {
        QFETCH(bool, intact);
        const FeedPackage offered = package(64 * 1024);
        auto service = serviceWithFeed(offered);
        QVERIFY(service);
        // The packages folder may not exist yet, and opening the file below would then fail.
        QVERIFY(QDir().mkpath(install_->packagesDir()));
        QFile placed(install_->packagePath(offered.fileName));
        QVERIFY(placed.open(QIODevice::WriteOnly));
        // The second argument gives other bytes of the same length, so comparing sizes would not
        // notice; only the content tells this file from the right one.
        placed.write(intact ? offered.bytes : packageBytes(offered.bytes.size(), 99));
        placed.close();
        QVERIFY(await(service->checkForUpdate()));
        const DownloadRecord record = runDownload(*service);
        QVERIFY(record.errors.isEmpty());
        // An intact package is reported as a single 100 with nothing before it. A wrong one is
        // fetched from the start, beginning with 0, and replaced.
        if (intact)
            QCOMPARE(record.progress, QList<int>{100});
        else
            QCOMPARE(record.progress.first(), 0);
        // Asks for this one file's address, so the release list and its signature do not count.
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/") + offered.fileName), intact ? 0 : 1);
        QCOMPARE(fileBytes(install_->packagePath(offered.fileName)), offered.bytes);
    }

    void badPackageIsDeletedAndNeverApplied_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("checksum mismatch") << "checksum" << "does not match the release list's checksum";
        QTest::newRow("size differs from the list") << "size" << "does not match the release list's checksum";
        QTest::newRow("no checksum published") << "none" << "gives no checksum";
        QTest::newRow("SHA-1 alone is no checksum") << "sha1" << "gives no checksum";
        QTest::newRow("refused request") << "http" << "Download failed: HTTP 404";
    }
    void badPackageIsDeletedAndNeverApplied()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        // Declared before the service, so the mock time is already in force when the service is
        // built and lasts until after it is gone.
        MockClock clock;
        FeedPackage offered = package(300 * 1024);
        // The list publishes the SHA-256 of some other text, while the package itself arrives
        // unchanged.
        if (fault == QLatin1String("checksum"))
            offered.sha256 = QCryptographicHash::hash("other bytes", QCryptographicHash::Sha256).toHex();
        if (fault == QLatin1String("none"))
            offered.withChecksum = false;
        if (fault == QLatin1String("sha1"))
            offered.sha1Only = true;
        auto service = serviceWithFeed(offered);
        QVERIFY(service);
        // The list is written again for a package 10 bytes shorter. The copy p is changed so that
        // offered keeps the full bytes, which are put back under the same name after the check.
        if (fault == QLatin1String("size"))
            QVERIFY(writeFeed(feedDir(), [&] { FeedPackage p = offered; p.bytes.chop(10); return p; }()));
        // Only the package is removed. The list still names it, so the check succeeds and the 404
        // comes with the download.
        if (fault == QLatin1String("http"))
            QVERIFY(QFile::remove(QDir(feedDir()).filePath(offered.fileName)));
        // The check passes in all five cases: what is wrong with a package shows only when it is
        // downloaded.
        QVERIFY(await(service->checkForUpdate()));
        if (fault == QLatin1String("size")) {
            // The list now names the shorter file; serve the full-length bytes under it.
            QFile served(QDir(feedDir()).filePath(offered.fileName));
            QVERIFY(served.open(QIODevice::WriteOnly));
            served.write(offered.bytes);
        }
        const DownloadRecord record = runDownload(*service);
        // One fault gives one error, and the stream still ends, so a caller hears of the failure
        // once and is not left waiting.
        QCOMPARE(record.errors.size(), 1);
        QVERIFY2(record.errors.first().contains(error), qPrintable(record.errors.first()));
        QVERIFY(record.ended);
        // 100 stands for a verified package, not for the last byte received; a mismatch found at
        // the end must not have been announced as complete.
        QVERIFY(!record.progress.contains(100));
        QVERIFY(!QFile::exists(install_->packagePath(offered.fileName)));

        QCOMPARE(applyErrorOf(service->applyAndRestart()),
                 QStringLiteral("Exception: No downloaded package found"));
        // With no package in place this one simply returns, while applyAndRestart throws, as the
        // line above shows.
        await(service->applyOnExit());
        clock.advance(std::chrono::minutes(1));  // past any exit delay
        QVERIFY(install_->recordedArguments().isEmpty());
        QCOMPARE(install_->exitRequests(), 0);
    }

    void packageSpoiledAfterDownloadIsNotApplied()
    {
        MockClock clock;
        const FeedPackage offered = package(100 * 1024);
        auto service = serviceWithFeed(offered);
        QVERIFY(service);
        QVERIFY(await(service->checkForUpdate()));
        QVERIFY(runDownload(*service).errors.isEmpty());
        {
            QFile file(install_->packagePath(offered.fileName));
            // Opened for reading and writing because write-only would cut the file to nothing;
            // here the size stays at 102,400 bytes and only one byte is overwritten.
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(5000);
            file.write("X");
        }
        // The package passed its check when it was downloaded, so this refusal shows that apply
        // checks the content anew and does not rely on the earlier result.
        QCOMPARE(applyErrorOf(service->applyAndRestart()),
                 QStringLiteral("Exception: No downloaded package found"));
        QVERIFY(!QFile::exists(install_->packagePath(offered.fileName)));
        clock.advance(std::chrono::minutes(1));  // past any exit delay
        QVERIFY(install_->recordedArguments().isEmpty());
        QCOMPARE(install_->exitRequests(), 0);
    }

    void fileNameThatIsNotPlainIsRefused_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("parent folder") << "../x.nupkg";
        QTest::newRow("backslash parent") << "..\\x.nupkg";
        QTest::newRow("absolute") << "/tmp/x.nupkg";
    }
    void fileNameThatIsNotPlainIsRefused()
    {
        QFETCH(QString, fileName);
        FeedPackage offered = package(1000);
        // The name goes into the signed list, so the signature is in order and the refusal has to
        // come from the name itself.
        offered.fileName = fileName;
        auto service = serviceWithFeed(offered);
        QVERIFY(service);
        // The refusal comes at the check already, so no version is offered and the download that
        // follows has nothing to fetch.
        QVERIFY(!await(service->checkForUpdate()));
        QVERIFY(!service->latestVersion());
        const DownloadRecord record = runDownload(*service);
        QVERIFY(record.progress.isEmpty());
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/")), 2);  // the release list and its signature only
        QVERIFY(!QFile::exists(QDir(install_->root()).filePath(QStringLiteral("x.nupkg"))));
    }

    // Nothing of a feed is taken unless its release list is signed with the release key and the feed lies
    // on a trusted host over https: no package is fetched, none reaches the installer tool, and the
    // service says why.
    void refusedFeedsReachNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no signature") << "unsigned" << "the release list is not signed";
        QTest::newRow("an empty signature") << "empty" << "the release list is not signed";
        QTest::newRow("not a signature") << "garbage" << "the release list's signature is not valid";
        QTest::newRow("the signature of another list") << "stale" << "the release list's signature is not valid";
        QTest::newRow("signed with another key") << "other key" << "the release list's signature is not valid";
        QTest::newRow("no key in this build") << "no key" << "this build has no key to check updates with";
        QTest::newRow("a feed over plain http elsewhere") << "http feed" << "is not an https address";
        QTest::newRow("a feed on another host") << "other host" << "is not on a trusted update host";
    }
    void refusedFeedsReachNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, refusal);
        MockClock clock;
        const FeedPackage offered = package(64 * 1024);
        // The steps of serviceWithFeed are written out here because some rows change the service's
        // options, which must happen before the service is built.
        QVERIFY(writeFeed(feedDir(), offered));
        TestServer::Options serverOptions;
        serverOptions.demo = false;
        serverOptions.updateFeedDir = feedDir();
        server_ = std::make_unique<TestServer>(serverOptions);
        QVERIFY(server_->start());
        auto options = install_->options(server_->baseUrl());
        const QString signature = QDir(feedDir()).filePath(QStringLiteral("releases.win.json.sig"));
        // Puts a signature file beside the list, which is then served instead of the one the
        // server would make. It reports success only if the whole text was written, and an empty
        // text counts as written.
        const auto writeSignature = [&](const QByteArray& text) {
            QFile file(signature);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        // Makes the server name the given address as its feed, for as many requests as come.
        const auto nameFeed = [&](const char* url) {
            ServerFault named;
            named.path = QStringLiteral("/api/app/version");
            named.mode = FaultMode::Status;
            named.status = 200;
            named.body = QByteArray("{\"downloadUrl\": \"") + url + "\"}";
            named.contentType = "application/json";
            named.count = -1;
            return server_->addFault(named);
        };
        // The test server signs the list by itself, so there is no file to delete; the 404 is what
        // makes the list unsigned.
        if (fault == QLatin1String("unsigned")) {
            ServerFault missing;
            missing.path = QStringLiteral("/updates/releases.win.json.sig");
            missing.mode = FaultMode::Status;
            missing.status = 404;
            missing.count = -1;
            QVERIFY(server_->addFault(missing));
        } else if (fault == QLatin1String("empty")) {
            QVERIFY(writeSignature(""));
        } else if (fault == QLatin1String("garbage")) {
            QVERIFY(writeSignature("not a signature"));
        } else if (fault == QLatin1String("stale")) {
            // The stand-in's signature of this list, kept while the list is changed to offer other bytes.
            const TestServer::Reply signed_ = server_->send("GET", QStringLiteral("/updates/releases.win.json.sig"));
            QCOMPARE(signed_.status, 200);
            QVERIFY(writeSignature(signed_.body));
            FeedPackage other = offered;
            // Same length, other bytes: the new list differs in the checksum it gives, and that
            // alone must make the old signature fail.
            other.bytes = packageBytes(offered.bytes.size(), 7);
            QVERIFY(writeFeed(feedDir(), other));
        } else if (fault == QLatin1String("other key")) {
            // The key has a valid length but is not the one the server signs with, so the
            // signature is well formed and still does not match.
            options.releaseKey = QByteArray(32, '\x07');
        } else if (fault == QLatin1String("no key")) {
            options.releaseKey.clear();
        } else if (fault == QLatin1String("http feed")) {
            // Plain http is accepted from this computer, as the other tests show with the local
            // server; the same scheme on another host is refused.
            QVERIFY(nameFeed("http://downloads.example.com/feed/"));
        } else if (fault == QLatin1String("other host")) {
            QVERIFY(nameFeed("https://downloads.example.com/feed/"));
        }
        // The service is built only now, once the options and the server's faults are final.
        VelopackUpdateService service(*session_, options);
        service.initialize();
        QVERIFY(!await(service.checkForUpdate()));
        QVERIFY2(service.refusal().contains(refusal), qPrintable(service.refusal()));
        QVERIFY(!service.latestVersion());
        const DownloadRecord record = runDownload(service);
        QVERIFY(record.progress.isEmpty());
        // The download after a refused check must not ask for the package, although the feed
        // folder holds it under the name asked for here.
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/") + offered.fileName), 0);
        QVERIFY(!QFile::exists(install_->packagePath(offered.fileName)));
        QCOMPARE(applyErrorOf(service.applyAndRestart()), QStringLiteral("Exception: No downloaded package found"));
        await(service.applyOnExit());
        // A minute of mock time lets any exit timer run out, so the empty records below mean
        // "never" and not just "not yet".
        clock.advance(std::chrono::minutes(1));
        QVERIFY(install_->recordedArguments().isEmpty());
        QCOMPARE(install_->exitRequests(), 0);
    }

    // The one the stand-in signs with its development key installs (the other tests of this file run
    // over it); a refusal is forgotten once a check passes.
    void signedFeedIsTaken()
    {
        const FeedPackage offered = package(1000);
        auto service = serviceWithFeed(offered);
        QVERIFY(service);
        QVERIFY(await(service->checkForUpdate()));
        QVERIFY(service->refusal().isEmpty());
        // One check reads the signature once.
        QCOMPARE(server_->requestCount(QStringLiteral("/updates/releases.win.json.sig")), 1);
    }

    void feedHosts_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("problem");  // empty: taken
        QTest::newRow("the built-in host") << "https://downloads.kelvora.in/releases/windows" << "";
        // The configured host is in small letters and the address is not; host names are compared
        // without regard to letter case.
        QTest::newRow("a configured host, any letter case") << "https://Mirror.Example.in/feed" << "";
        QTest::newRow("another host") << "https://evil.example/feed" << "not on a trusted update host";
        QTest::newRow("the built-in host over http") << "http://downloads.kelvora.in/releases" << "not an https address";
        // This computer's address is in neither list of hosts and uses http, and it is taken all
        // the same; the tests with a local server depend on that.
        QTest::newRow("this computer over http") << "http://127.0.0.1:5000/updates" << "";
        // The whole host name has to match. This one begins with an accepted name but belongs to
        // another domain, which comparing only the beginning would let through.
        QTest::newRow("a host named like the trusted one")
            << "https://downloads.kelvora.in.evil.example/feed" << "not on a trusted update host";
        // Text without a scheme is no https address, so it fails at that test before any host is
        // looked at.
        QTest::newRow("not an address") << "updates" << "not an https address";
    }
    void feedHosts()
    {
        QFETCH(QString, feed);
        QFETCH(QString, problem);
        // The text has four lines: a comment, a host with blanks around it, an empty line and a
        // comment with no blank after the "#". Only the trimmed host remains.
        const QStringList hosts = updates::updateHostsFromText("# mirrors\n  mirror.example.in \n\n#x.example\n");
        QCOMPARE(hosts, QStringList{QStringLiteral("mirror.example.in")});
        const QString found = updates::feedLocationProblem(QUrl(feed), hosts + QStringList{"downloads.kelvora.in"});
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    // A host named in "update-hosts.txt" beside the installer tool is trusted on this machine: the feed
    // the server names there is tried (it does not answer), not refused.
    void hostsConfiguredOnTheMachine_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("configured") << true;
        QTest::newRow("not configured") << false;
    }
    void hostsConfiguredOnTheMachine()
    {
        QFETCH(bool, configured);
        if (configured) {
            // Written before the service is built; closing the file at the end of the block puts
            // the text on disk in time.
            QFile hosts(QDir(install_->root()).filePath(QStringLiteral("update-hosts.txt")));
            QVERIFY(hosts.open(QIODevice::WriteOnly));
            hosts.write("# the branch's own mirror\nmirror.invalid\n");
        }
        auto service = serviceWithFeed(package(1000));
        QVERIFY(service);
        ServerFault named;
        named.path = QStringLiteral("/api/app/version");
        named.mode = FaultMode::Status;
        named.status = 200;
        // Names under ".invalid" are reserved and never resolve, so this feed cannot answer on any
        // network.
        named.body = QByteArray("{\"downloadUrl\": \"https://mirror.invalid:1/feed\"}");
        named.contentType = "application/json";
        named.count = -1;
        QVERIFY(server_->addFault(named));
        QVERIFY(!await(service->checkForUpdate()));
        // The check fails in both rows, so its result tells nothing. The refusal text does: it is
        // empty when the host was accepted and merely did not answer, and filled when the host was
        // turned down.
        QCOMPARE(service->refusal().isEmpty(), configured);
    }

    void periodicCheckReportsEachResult()
    {
        // The options are made before the server exists, so the address stays empty here and is
        // filled in below.
        auto serviceOptions = install_->options(QUrl());
        QVERIFY(writeFeed(feedDir(), package(1000)));
        TestServer::Options options;
        options.demo = false;
        options.updateFeedDir = feedDir();
        server_ = std::make_unique<TestServer>(options);
        QVERIFY(server_->start());
        serviceOptions.defaultServer = server_->baseUrl();
        serviceOptions.checkInterval = std::chrono::minutes(15);
        // The clock is in place before the service and its timer are made, so the 15 minutes pass
        // only when the test advances them.
        MockClock clock;
        VelopackUpdateService service(*session_, serviceOptions);
        service.initialize();
        QList<bool> results;
        service.startPeriodicCheck([&results](bool available) { results << available; });
        clock.advance(std::chrono::minutes(14));
        QVERIFY(results.isEmpty());  // the first check comes one interval later
        // 14 + 1 minutes complete the first interval of 15.
        clock.advance(std::chrono::minutes(1));
        // The timer runs on mock time, but the answer comes over a real connection, so the result
        // is awaited for up to 20 real seconds.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 20000);
        // The clock moves on only after the first result is in, so the second interval does not
        // run into a check still under way.
        clock.advance(std::chrono::minutes(15));
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 20000);
        QVERIFY(results.first());
        service.stopPeriodicCheck();
        clock.advance(std::chrono::hours(2));
        // Two hours hold eight intervals of 15 minutes; the count staying at 2 shows that the
        // timer really stopped.
        QCOMPARE(results.size(), 2);
    }
};

// Timers, network answers and the tool's process all need an event loop, but nothing is drawn, so
// a main without a GUI is enough.
QTEST_GUILESS_MAIN(UpdateService)
#include "tst_update_service.moc"
