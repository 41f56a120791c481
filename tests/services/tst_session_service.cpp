/*
 * Exercises the session and preferences code against a real preferences.ini in a temporary
 * directory, with secrets held in memory or no secret store passed at all. Opening the same path
 * through a second Preferences stands in for a restart or another process, and some tests read or
 * rewrite the raw file to see what really reached the disk. The program also has a second role:
 * started with --invoice-seq-worker it draws invoice numbers instead of running tests, and the
 * last test launches two such copies of itself against one file.
 */
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>

#include "providers/session_service_provider.h"
#include "services/session_service.h"

using namespace kelvora;

namespace {

StoredSession sampleSession()
{
    // The values go in by position, so their order has to follow StoredSession: access token
    // first, refresh token sixth, tenant id ninth. The tests compare these literals with what the
    // getters return.
    return StoredSession{QStringLiteral("acc-1"),    QStringLiteral("https://greenlife.example"),
                         QStringLiteral("a@b.in"),   QStringLiteral("Green Life"),
                         QStringLiteral("98450"),    QStringLiteral("ref-1"),
                         QStringLiteral("TenantAdmin"), QStringLiteral("greenlife"),
                         QStringLiteral("t-42"),     QStringLiteral("Asha Rao")};
}

// Helper mode: `--invoice-seq-worker <file> <count>` prints `count` invoice numbers from that profile.
int runInvoiceSeqWorker(const QString& file, int count)
{
    // Each worker opens its own Preferences, so two workers have nothing in common but the file.
    Preferences prefs(file, std::make_shared<MemorySecretStore>());
    SessionService session(prefs);
    // The parent test splits this output on newlines and counts the parts, so nothing else may go
    // to standard output.
    for (int i = 0; i < count; ++i)
        std::cout << session.nextInvoiceSeq() << '\n';
    std::cout.flush();
    return 0;
}

} // namespace

class SessionServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    // Gives the same path throughout one test, which is how separate Preferences instances meet on
    // one file.
    QString file() const { return dir_->filePath(QStringLiteral("preferences.ini")); }

private Q_SLOTS:
    // Qt Test calls init() before every test function and data row. Replacing the pointer deletes
    // the previous directory, so each starts without a preferences file.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void freshMachineDefaults()
    {
        Preferences prefs(file(), std::make_shared<MemorySecretStore>());
        SessionService session(prefs);
        QVERIFY(!session.hasSession());
        QVERIFY(!session.accessToken().has_value());
        QCOMPARE(session.baseUrl(), QStringLiteral("https://localhost:7039"));
        QCOMPARE(session.email(), QString());
        QCOMPARE(session.updateChannel(), QStringLiteral("stable"));
        QCOMPARE(session.terminalPrefix(), QStringLiteral("T1"));
        // A call returns the current number and moves the counter on, starting from 1 when nothing
        // is stored.
        QCOMPARE(session.nextInvoiceSeq(), qint64(1));
        QCOMPARE(session.nextInvoiceSeq(), qint64(2));

        const QString id = session.deviceFingerprint();
        // The pattern is a version 4 UUID in lower case without braces: the third group starts
        // with 4, the fourth with 8, 9, a or b.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch());
        // The identifier is made once and then kept; a fresh one on each call would fail here.
        QCOMPARE(session.deviceFingerprint(), id);
    }

    void storedSessionRoundTripsAndTokensStayOutOfTheFile()
    {
        auto secrets = std::make_shared<MemorySecretStore>();
        {
            // The block destroys this first Preferences before the second opens, so the values
            // read below can only come from the file and the shared secret store.
            Preferences prefs(file(), secrets);
            SessionService(prefs).saveSession(sampleSession());
        }
        // A new process-like view on the same file and credential store.
        Preferences prefs(file(), secrets);
        SessionService session(prefs);
        QVERIFY(session.hasSession());
        QCOMPARE(session.accessToken(), std::optional<QString>(QStringLiteral("acc-1")));
        QCOMPARE(session.refreshToken(), std::optional<QString>(QStringLiteral("ref-1")));
        QCOMPARE(session.baseUrl(), QStringLiteral("https://greenlife.example"));
        QCOMPARE(session.pharmacyName(), QStringLiteral("Green Life"));
        QCOMPARE(session.role(), QStringLiteral("TenantAdmin"));
        QCOMPARE(session.tenantId(), QStringLiteral("t-42"));
        QCOMPARE(session.userFullName(), QStringLiteral("Asha Rao"));

        QFile ini(file());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray onDisk = ini.readAll();
        // Shows that the session did reach the file; without it the negative checks below would
        // also pass on an empty one.
        QVERIFY(onDisk.contains("session_email"));
        QVERIFY(!onDisk.contains("acc-1"));
        QVERIFY(!onDisk.contains("ref-1"));
        // This covers the key names too: a session_access_token entry with an empty value would
        // still fail.
        QVERIFY(!onDisk.contains("token"));
    }

    // A preferences file of an earlier version holds the tokens in the clear: opening it moves them to the
    // secret store and leaves the file without them; a token the store already holds is the newer one.
    void tokensLeftInTheFileMoveToTheSecretStore_data()
    {
        // An empty alreadyStored means nothing is written to the store beforehand. Only the access
        // token is ever preloaded, so the refresh token has to move out of the file in both rows.
        QTest::addColumn<QString>("alreadyStored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("store empty") << QString() << QStringLiteral("old-acc");
        QTest::newRow("store holds a newer one") << QStringLiteral("new-acc") << QStringLiteral("new-acc");
    }
    void tokensLeftInTheFileMoveToTheSecretStore()
    {
        QFETCH(QString, alreadyStored);
        QFETCH(QString, expected);
        {
            // The block closes the file, so its text is on disk before Preferences opens it.
            QFile ini(file());
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Text));
            ini.write("[General]\nsession_access_token=old-acc\nsession_refresh_token=old-ref\n"
                      "session_email=a@b.in\ndevice_terminal_prefix=T3\n");
        }
        auto secrets = std::make_shared<MemorySecretStore>();
        if (!alreadyStored.isEmpty())
            secrets->write(QStringLiteral("session_access_token"), alreadyStored);
        Preferences prefs(file(), secrets);
        SessionService session(prefs);
        QCOMPARE(session.accessToken(), std::optional<QString>(expected));
        QCOMPARE(session.refreshToken(), std::optional<QString>(QStringLiteral("old-ref")));
        // Asks the store itself, since the getter above would also be satisfied by a value that
        // Preferences merely remembers.
        QCOMPARE(secrets->read(QStringLiteral("session_refresh_token")), std::optional<QString>(QStringLiteral("old-ref")));
        QCOMPARE(session.email(), QStringLiteral("a@b.in"));
        QCOMPARE(session.terminalPrefix(), QStringLiteral("T3"));

        QFile ini(file());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray onDisk = ini.readAll();
        QVERIFY(!onDisk.contains("token"));
        // In the second row this old token was not taken over, yet it still has to leave the file.
        QVERIFY(!onDisk.contains("old-acc"));
        QVERIFY(!onDisk.contains("old-ref"));
        QVERIFY(onDisk.contains("session_email"));
    }

    void updateTokensTouchesOnlyTheTokens()
    {
        Preferences prefs(file(), std::make_shared<MemorySecretStore>());
        SessionService session(prefs);
        session.saveSession(sampleSession());
        session.updateTokens(QStringLiteral("acc-2"), QStringLiteral("ref-2"));
        QCOMPARE(session.accessToken(), std::optional<QString>(QStringLiteral("acc-2")));
        QCOMPARE(session.refreshToken(), std::optional<QString>(QStringLiteral("ref-2")));
        QCOMPARE(session.email(), QStringLiteral("a@b.in"));
        QCOMPARE(session.subdomain(), QStringLiteral("greenlife"));
        QCOMPARE(session.baseUrl(), QStringLiteral("https://greenlife.example"));
    }

    void clearSessionKeepsTheDeviceValues()
    {
        Preferences prefs(file(), std::make_shared<MemorySecretStore>());
        SessionService session(prefs);
        // The device values are set before the session is saved and cleared, so they have to
        // survive both steps.
        const QString id = session.deviceFingerprint();
        session.setUpdateChannel(QStringLiteral("beta"));
        session.setTerminalPrefix(QStringLiteral("T7"));
        // Draws 1 and leaves 2 as the next number; a counter reset by clearSession would give 1
        // again at the end.
        session.nextInvoiceSeq();
        session.saveSession(sampleSession());

        session.clearSession();
        QVERIFY(!session.hasSession());
        QVERIFY(!session.accessToken().has_value());
        QVERIFY(!session.refreshToken().has_value());
        QCOMPARE(session.email(), QString());
        // Looks for the key itself, because an entry left behind with an empty value could look
        // the same through a getter.
        QVERIFY(!prefs.containsKey(QStringLiteral("session_tenant_id")));
        QCOMPARE(session.deviceFingerprint(), id);
        QCOMPARE(session.updateChannel(), QStringLiteral("beta"));
        QCOMPARE(session.terminalPrefix(), QStringLiteral("T7"));
        QCOMPARE(session.nextInvoiceSeq(), qint64(2));
    }

    void emptyStoredValuesCountAsAbsent()
    {
        Preferences prefs(file(), std::make_shared<MemorySecretStore>());
        SessionService session(prefs);
        prefs.setString(QStringLiteral("session_access_token"), QString());
        QVERIFY(!session.hasSession());
        prefs.setString(QStringLiteral("device_fingerprint"), QString());
        const QString id = session.deviceFingerprint();
        // 32 hexadecimal digits and 4 hyphens make 36 characters.
        QCOMPARE(id.size(), 36);
        // The replacement is written back under the same key, so later calls find it.
        QCOMPARE(prefs.getString(QStringLiteral("device_fingerprint")), std::optional<QString>(id));
    }

    void valuesSurviveOnDiskAndSharedBetweenInstances()
    {
        {
            Preferences prefs(file(), nullptr);
            prefs.setBool(QStringLiteral("show_master_data_in_billing"), true);
            // An empty list has to come back as a list that is present and empty, not as a missing
            // value.
            prefs.setStringList(QStringLiteral("app_custom_gst_slabs_v2"), {});
            // A comma separates list entries in Qt's INI format and a leading @ marks an encoded
            // value, so both entries test the escaping.
            prefs.setStringList(QStringLiteral("tags"), {QStringLiteral("a,b"), QStringLiteral("@c")});
            prefs.setDouble(QStringLiteral("ratio"), 0.1);
            // Opened before the counter is written, so it has to notice a write made later through
            // the other instance.
            Preferences second(file(), nullptr);
            QCOMPARE(second.getBool(QStringLiteral("show_master_data_in_billing")), std::optional<bool>(true));
            QVERIFY(prefs.setInt(QStringLiteral("device_invoice_seq"), 41));
            QCOMPARE(second.getInt(QStringLiteral("device_invoice_seq")), std::optional<qint64>(41));
        }
        Preferences reopened(file(), nullptr);
        QCOMPARE(reopened.getStringList(QStringLiteral("app_custom_gst_slabs_v2")), std::optional<QStringList>(QStringList()));
        QCOMPARE(reopened.getStringList(QStringLiteral("tags")),
                 std::optional<QStringList>(QStringList({QStringLiteral("a,b"), QStringLiteral("@c")})));
        QCOMPARE(reopened.getDouble(QStringLiteral("ratio")), std::optional<double>(0.1));
        // The stored number is the next one to hand out: with 41 stored the call returns 41, not
        // 42.
        QCOMPARE(SessionService(reopened).nextInvoiceSeq(), qint64(41));
        // A value of another type reads as absent instead of being converted to a bool.
        QVERIFY(!reopened.getBool(QStringLiteral("ratio")).has_value());
    }

    void invoiceSequenceFollowsAnotherProcessesWrite()
    {
        Preferences prefs(file(), nullptr);
        SessionService session(prefs);
        QCOMPARE(session.nextInvoiceSeq(), qint64(1));
        prefs.setInt(QStringLiteral("device_invoice_seq"), 41);
        // Another process moves the counter on; same file size, and within the file system's time stamp
        // granularity, so only reading the file itself notices.
        QFile ini(file());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        // If the key were written differently the replacement would change nothing, and the next
        // draw would give 41 instead of 77.
        text.replace("device_invoice_seq=41", "device_invoice_seq=77");
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
        ini.close();
        QCOMPARE(session.nextInvoiceSeq(), qint64(77));
        // Counting goes on from the other process's number, not from the 41 this instance wrote.
        QCOMPARE(session.nextInvoiceSeq(), qint64(78));
    }

    void providersShareTheStartupStore()
    {
        Preferences opened(file(), std::make_shared<MemorySecretStore>());
        // One service is built directly and one by the container on the same Preferences; a write
        // through either must be visible through the other.
        SessionService startup(opened);
        ProviderContainer container({overrideSharedPreferences(opened)});
        auto& fromProvider = container.read(sessionServiceProvider);
        startup.saveSession(sampleSession());
        QVERIFY(fromProvider.hasSession());
        fromProvider.setTerminalPrefix(QStringLiteral("C2"));
        QCOMPARE(startup.terminalPrefix(), QStringLiteral("C2"));

        ProviderContainer bare;
        bool threw = false;
        try {
            bare.read(sharedPreferencesProvider);
        } catch (const std::logic_error& e) {
            // A different message leaves the flag false, so the wording is checked as well as the
            // type.
            threw = QString::fromUtf8(e.what()) == QStringLiteral("Must be overridden in main");
        }
        QVERIFY(threw);
    }

    void noCredentialStoreMeansMemoryWithoutWaiting()
    {
        // Without a session bus there is nothing to ask; the answer must come at once, never from a file.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("KELVORA_SECRET_STORE");
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
        QVERIFY(!systemSecretStoreReachable());
        const auto store = openSystemSecretStore(QStringLiteral("KelvoraTest"), Preferences::secretKeys());
        QVERIFY(!store->persistent());
#endif
        if (!bus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);

        // With the variable set to memory the store must not be persistent, on every platform and
        // even with the bus address restored.
        qputenv("KELVORA_SECRET_STORE", "memory");
        QVERIFY(!openSystemSecretStore(QStringLiteral("KelvoraTest"), Preferences::secretKeys())->persistent());
        qunsetenv("KELVORA_SECRET_STORE");
    }

    void invoiceNumbersAreUniqueAcrossProcesses()
    {
        const QString exe = QCoreApplication::applicationFilePath();
        const QStringList args{QStringLiteral("--invoice-seq-worker"), file(), QStringLiteral("500")};
        QProcess a, b;
        // Both workers are started before either is waited for, so their draws can overlap.
        a.start(exe, args);
        b.start(exe, args);
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        QSet<qint64> seen;
        int total = 0;
        for (QProcess* p : {&a, &b}) {
            // Each number ends with a newline, so a plain split would add an empty last part and
            // give 501.
            const auto lines = QString::fromLatin1(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 500);
            for (const auto& line : lines) {
                seen.insert(line.toLongLong());
                ++total;
            }
        }
        QCOMPARE(total, 1000);
        // A number handed out twice would leave the set smaller than the total.
        QCOMPARE(seen.size(), 1000);
        QVERIFY(seen.contains(1) && seen.contains(1000));
        Preferences after(file(), nullptr);
        // 1000 draws starting at 1 leave 1001 as the next number.
        QCOMPARE(after.getInt(QStringLiteral("device_invoice_seq")), std::optional<qint64>(1001));
    }
};

int main(int argc, char** argv)
{
    // Checked before Qt Test sees the arguments, since it would reject the unknown option. The
    // four arguments are the program, the switch, the file and the count.
    if (argc == 4 && qstrcmp(argv[1], "--invoice-seq-worker") == 0) {
        QCoreApplication app(argc, argv);
        return runInvoiceSeqWorker(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    SessionServiceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session_service.moc"
