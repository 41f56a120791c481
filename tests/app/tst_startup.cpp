/*
 * Checks how the client turns its command line and its stored sign-in into a starting
 * configuration, and how it reacts to installer hook flags and refused servers. Some tests call
 * the startup functions directly; two start the real client binary and judge it by its exit code,
 * its output and the files it leaves. Each slot ending in _data fills a table, and Qt Test runs
 * the slot of the same name once for each row. There is no common fixture: each test builds the
 * objects it needs.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/startup.h"
#include "core/widgets/app_notification.h"
#include "providers/api_config_provider.h"
#include "services/session_service.h"

using namespace kelvora;

namespace {

const QString kDefault = ApiConfig::defaultBaseUrl();

// Runs the client with a private config folder and the first-paint marker; returns the exit code and
// fills `output`.
int runClient(const QStringList& args, const QString& configHome, QByteArray& output)
{
    QProcess client;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELVORA_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("KELVORA_SECRET_STORE"), QStringLiteral("memory"));
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(KELVORA_CLIENT_BIN), args);
    // False after 60 seconds, and also when the program could not be started. The caller then gets
    // -1, and `output` keeps what it held before.
    if (!client.waitForFinished(60000)) {
        client.kill();
        // Collects the killed process before the QProcess is destroyed; destroying it while the
        // child still runs makes Qt warn.
        client.waitForFinished();
        return -1;
    }
    output = client.readAllStandardOutput();
    // The exit code means something just for a normal exit, so a crash is reported as -1 and can't
    // be mistaken for 0.
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
}

} // namespace

class Startup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows pin down the match: the whole flag, in either letter case, alone or followed by
    // `=`, at the start of an argument. In --veloapp-installer the text --veloapp-install is
    // followed by `e`, not `=`, so it is no hook.
    void installerHooks_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("hook");
        QTest::newRow("no arguments") << QStringList() << false;
        QTest::newRow("letter case does not matter") << QStringList{"--Velopack-Updated"} << true;
        QTest::newRow("with a version") << QStringList{"--velopack-updated=1.6.0"} << true;
        QTest::newRow("squirrel install with version") << QStringList{"--squirrel-install=1.2.0"} << true;
        QTest::newRow("last flag of the list") << QStringList{"--squirrel-firstrun"} << true;
        QTest::newRow("veloapp uninstall") << QStringList{"--VELOAPP-UNINSTALL"} << true;
        QTest::newRow("among other arguments") << QStringList{"--api=http://x", "--squirrel-obsolete"} << true;
        QTest::newRow("empty value after =") << QStringList{"--velopack-install="} << true;
        QTest::newRow("more letters, no =") << QStringList{"--veloapp-installer"} << false;
        QTest::newRow("other suffix") << QStringList{"--squirrel-install-now"} << false;
        QTest::newRow("single dash") << QStringList{"-squirrel-install"} << false;
        QTest::newRow("flag as a value") << QStringList{"--module=--squirrel-install"} << false;
        QTest::newRow("ordinary arguments") << QStringList{"--api=x", "--token=y"} << false;
    }

    void installerHooks()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, hook);
        QCOMPARE(handleVelopackHook(args), hook);
    }

    // A non-empty command-line token wins and goes with the command-line server, or with the
    // default one. Without it, a non-empty stored token brings its own server and overrides
    // --api=. With neither, the command-line server or the default is used, signed out. The stored
    // sign-in has no say in the module.
    void configurationAtStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("storedToken");   // "<none>": nothing stored
        QTest::addColumn<QString>("storedBaseUrl"); // "<none>": key absent
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("token"); // "<none>": absent
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("signedIn");
        // A QString column can't carry an absent value, and the empty string is needed as a value
        // of its own: a token given as `--token=` is present but empty.
        const QString none = QStringLiteral("<none>");
        const QString stored = QStringLiteral("https://stored.example");

        QTest::newRow("nothing given, nothing stored") << QStringList() << none << none << kDefault << none
                                                       << "purchase" << false;
        QTest::newRow("stored sign-in is used") << QStringList() << "tok-s" << stored << stored << "tok-s"
                                                << "purchase" << true;
        // The token is not paired with the stored server: without --api= it goes to the default
        // address.
        QTest::newRow("command-line token wins, stored base ignored")
            << QStringList{"--token=tok-c"} << "tok-s" << stored << kDefault << "tok-c" << "purchase" << true;
        QTest::newRow("command-line server and token")
            << QStringList{"--api=http://127.0.0.1:9000", "--token=tok-c"} << "tok-s" << stored
            << "http://127.0.0.1:9000" << "tok-c" << "purchase" << true;
        QTest::newRow("empty --token= falls back to the stored sign-in")
            << QStringList{"--token="} << "tok-s" << stored << stored << "tok-s" << "purchase" << true;
        QTest::newRow("stored sign-in replaces the command-line server")
            << QStringList{"--api=https://cli.example", "--module=inventory"} << "tok-s" << stored << stored << "tok-s"
            << "inventory" << true;
        QTest::newRow("stored empty token is no sign-in")
            << QStringList{"--api=https://cli.example"} << "" << stored << "https://cli.example" << none << "purchase"
            << false;
        // The token is present and empty here, not absent, yet hasToken() has to be false. Code
        // that asks token.has_value() instead would take this for a sign-in.
        QTest::newRow("empty --token= and nothing stored")
            << QStringList{"--token="} << none << none << kDefault << "" << "purchase" << false;
        // The expected address comes from SessionService and not from kDefault, because a stored
        // sign-in has its own default for the missing key.
        QTest::newRow("stored sign-in without a base URL")
            << QStringList() << "tok-s" << none << SessionService::defaultSessionBaseUrl() << "tok-s" << "purchase"
            << true;
        QTest::newRow("later --api= wins") << QStringList{"--api=https://a", "--api=https://b"} << none << none
                                           << "https://b" << none << "purchase" << false;
        QTest::newRow("values are not trimmed: refused") << QStringList{"--api= https://a "} << none << none
                                                         << kDefault << none << "purchase" << false;
        // Plain http only to this computer; a refused server takes its token with it.
        QTest::newRow("http to another host refused, token dropped")
            << QStringList{"--api=http://example.com", "--token=tok-c"} << none << none << kDefault << none
            << "purchase" << false;
        // Since tok-c goes with its refused server, the precedence of the command-line token no
        // longer applies and the stored sign-in is next.
        QTest::newRow("refused server, stored sign-in used")
            << QStringList{"--api=http://example.com", "--token=tok-c"} << "tok-s" << stored << stored << "tok-s"
            << "purchase" << true;
        QTest::newRow("http to localhost") << QStringList{"--api=http://localhost:5000"} << none << none
                                           << "http://localhost:5000" << none << "purchase" << false;
        QTest::newRow("http to ::1") << QStringList{"--api=http://[::1]:5000", "--token=t"} << none << none
                                     << "http://[::1]:5000" << "t" << "purchase" << true;
        QTest::newRow("a later refused --api= still refused")
            << QStringList{"--api=https://a", "--api=http://10.0.0.5"} << none << none << kDefault << none
            << "purchase" << false;
        QTest::newRow("prefix letter case matters") << QStringList{"--Module=inventory", "--API=http://x"} << none
                                                    << none << kDefault << none << "purchase" << false;
        QTest::newRow("module keeps its letter case") << QStringList{"--module=Inventory"} << none << none
                                                      << kDefault << none << "Inventory" << false;
        QTest::newRow("other arguments ignored") << QStringList{"api=http://x", "--verbose", "-token=y"} << none
                                                 << none << kDefault << none << "purchase" << false;
    }

    void configurationAtStart()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, storedToken);
        QFETCH(QString, storedBaseUrl);
        QFETCH(QString, baseUrl);
        QFETCH(QString, token);
        QFETCH(QString, module);
        QFETCH(bool, signedIn);

        // Declared before the preferences and the session so that the folder is removed last. Each
        // row gets its own, so nothing stored for one row reaches the next.
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")), std::make_shared<MemorySecretStore>());
        SessionService session(prefs);
        if (storedToken != QLatin1String("<none>")) {
            session.saveSession(StoredSession{storedToken, storedBaseUrl, QStringLiteral("a@b.in")});
            // saveSession() was handed the marker text as the address, so the key is removed again
            // to get a sign-in stored without one.
            if (storedBaseUrl == QLatin1String("<none>"))
                prefs.remove(QStringLiteral("session_base_url"));
        }

        const ApiConfig config = startupApiConfig(args, session);
        QCOMPARE(config.baseUrl, baseUrl);
        QCOMPARE(config.token.value_or(QStringLiteral("<none>")), token);
        QCOMPARE(config.module, module);
        QCOMPARE(config.hasToken(), signedIn);
    }

    void serverAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://api.example.in" << true;
        QTest::newRow("https with port and path") << "https://api.example.in:8443/v1" << true;
        QTest::newRow("http to another host") << "http://example.com" << false;
        QTest::newRow("http to a private address") << "http://192.168.1.10:8080" << false;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:9000" << true;
        QTest::newRow("http to 127.1.2.3") << "http://127.4.5.6" << true;
        QTest::newRow("http to LOCALHOST") << "http://LOCALHOST" << true;
        // The host has to be compared as a whole. A test for the leading text `127.` or
        // `localhost` would accept this name and the next, which can belong to another computer.
        QTest::newRow("a name that starts with 127") << "http://127.0.0.1.example.com" << false;
        QTest::newRow("a name that starts with localhost") << "http://localhost.example.com" << false;
        QTest::newRow("no scheme") << "api.example.in" << false;
        QTest::newRow("other scheme") << "ftp://api.example.in" << false;
        QTest::newRow("no host") << "https://" << false;
        // `--api=` with nothing behind it counts as a refused server, not as a missing option.
        QTest::newRow("empty") << "" << false;
    }
    void serverAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        const QStringList args{QStringLiteral("--api=") + url};
        QCOMPARE(!ApiConfig::refusedServer(args).has_value(), accepted);
        QCOMPARE(ApiConfig::fromArgs(args).baseUrl, accepted ? url : kDefault);
    }

    // The client started with a plain http server elsewhere says so, and starts on the built-in server.
    void refusedServerIsSaidOnStart()
    {
        QTemporaryDir config;
        // Repeats the set-up of runClient() because that hands back standard output, while the
        // message is looked for on standard error.
        QProcess client;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KELVORA_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        env.insert(QStringLiteral("KELVORA_SECRET_STORE"), QStringLiteral("memory"));
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(KELVORA_CLIENT_BIN), {QStringLiteral("--api=http://example.com")});
        QVERIFY(client.waitForFinished(60000));
        QCOMPARE(client.exitCode(), 0);
        const QByteArray said = client.readAllStandardError();
        QVERIFY2(said.contains("The server address http://example.com was refused"), said.constData());
        QVERIFY(said.contains(kDefault.toUtf8()));
    }

    // sayRefusedServer() returns whether it had something to say. The accepted address comes
    // first, because the later count of one relies on the list of active notifications still being
    // empty.
    void refusedServerToast()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(!sayRefusedServer(&window, {QStringLiteral("--api=https://api.example.in")}, kDefault));
        QVERIFY(AppNotification::active().isEmpty());
        QVERIFY(sayRefusedServer(&window, {QStringLiteral("--api=http://example.com")}, kDefault));
        QCOMPARE(AppNotification::active().size(), 1);
        const AppNotificationCard* toast = AppNotification::active().first();
        QCOMPARE(toast->type(), AppNotificationType::Error);
        // Whole on screen: the card draws at most three lines.
        const QString shown = toast->messageLines().join(QLatin1Char(' '));
        // U+2026 is the ellipsis, which would end a text that was cut off.
        QVERIFY(!shown.endsWith(QChar(0x2026)));
        // The lines were joined with a blank so that the phrase is found even where the card wraps
        // it.
        QVERIFY2(shown.contains(QStringLiteral("http://example.com was refused")), qPrintable(shown));
    }

    void notifierSetsAndClearsTheSignIn()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")), std::make_shared<MemorySecretStore>());
        SessionService session(prefs);
        session.saveSession(StoredSession{QStringLiteral("tok"), QStringLiteral("https://s")});
        session.setTerminalPrefix(QStringLiteral("T3"));

        ApiConfigNotifier notifier(ApiConfig{QStringLiteral("https://s"), std::nullopt, QStringLiteral("inventory")},
                                   &session);
        int changes = 0;
        connect(&notifier, &StateNotifierBase::changed, this, [&] { ++changes; });

        notifier.setAuthenticated(QStringLiteral("https://s"), QStringLiteral("tok-2"));
        QCOMPARE(notifier.state(), (ApiConfig{QStringLiteral("https://s"), QStringLiteral("tok-2"), QStringLiteral("inventory")}));

        notifier.clearAuth();
        QVERIFY(!notifier.state().token.has_value());
        QCOMPARE(notifier.state().baseUrl, QStringLiteral("https://s"));
        QCOMPARE(notifier.state().module, QStringLiteral("inventory"));
        QVERIFY(!session.hasSession());
        QCOMPARE(session.terminalPrefix(), QStringLiteral("T3"));

        // Clearing again still notifies, and clears whatever was stored meanwhile.
        session.saveSession(StoredSession{QStringLiteral("tok-3")});
        notifier.clearAuth();
        // One change comes from setAuthenticated() and one from each clearAuth(). The second
        // clearAuth() counts although the state had no token before it; the direct saveSession()
        // call goes past the notifier and adds nothing.
        QCOMPARE(changes, 3);
        QVERIFY(!session.hasSession());
    }

    void providerDefaultIsSignedOutOnTheDefaultServer()
    {
        ProviderContainer container;
        const ApiConfig& config = container.read(apiConfigProvider).state();
        QCOMPARE(config.baseUrl, kDefault);
        QVERIFY(!config.token.has_value());
        QCOMPARE(config.module, QStringLiteral("purchase"));
        container.read(apiConfigProvider).clearAuth(); // no stored sign-in to clear: nothing to fail
    }

    // The last row is the counterpart: an ordinary start has to print the marker and touch the
    // folder, which shows that the absence of both in the hook rows means something.
    void hookFlagsExitAtOnceWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("--Velopack-Updated") << QStringList{"--Velopack-Updated"} << false;
        QTest::newRow("--squirrel-install=1.2.0") << QStringList{"--squirrel-install=1.2.0"} << false;
        QTest::newRow("--veloapp-installer is no hook") << QStringList{"--veloapp-installer"} << true;
    }

    void hookFlagsExitAtOnceWithoutAWindow()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, windowShown);
        QTemporaryDir configHome;
        QByteArray output;
        QCOMPARE(runClient(args, configHome.path(), output), 0);
        QCOMPARE(output.contains("KELVORA_FIRST_PAINT"), windowShown);
        // A hook run opens no preferences, so it leaves no trace in the config folder.
        const bool configTouched = !QDir(configHome.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
        QCOMPARE(configTouched, windowShown);
    }
};

// Supplies main() with an application object, which the toast test needs before it can create its
// QWidget. The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(Startup)
#include "tst_startup.moc"
