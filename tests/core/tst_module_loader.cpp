// The large libraries behind sound, the credential store, the print spooler, the network and the local
// database are loaded only when first used, through their modules; a module or function that is missing
// answers null.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/module_loader.h"
#include "core/theme/app_theme.h"
#include "core/sounds.h"
#include "modules/cups/cups_module.h"
#include "modules/keychain/keychain_module.h"
#include "modules/network/network_module.h"
#include "services/local_db/sqlite_connection.h"

using namespace kelvora;

namespace {

// Whether a shared library whose file name starts with `prefix` is mapped into this process.
bool mapped(const QByteArray& prefix)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = maps.readAll();
    return text.contains("/" + prefix);
}

} // namespace

class ModuleLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void librariesWaitForTheirFirstUse()
    {
        for (const QByteArray lib : {"libQt6Multimedia", "libqt6keychain", "libcups"})
            QVERIFY2(!mapped(lib), lib.constData());
        ShortcutSoundService::instance().playClick();
        QVERIFY(mapped("libQt6Multimedia"));
        QVERIFY(moduleFunction<cupsmodule::CreateSpooler>(cupsmodule::kModule, cupsmodule::kCreateSpooler));
        QVERIFY(mapped("libcups"));
        QVERIFY(moduleFunction<keychainmodule::Open>(keychainmodule::kModule, keychainmodule::kOpen));
        QVERIFY(mapped("libqt6keychain"));
        for (const char* symbol : {networkmodule::kMakeManager, networkmodule::kSend, networkmodule::kState,
                                   networkmodule::kAbort, networkmodule::kWatchReachability,
                                   networkmodule::kStopWatching})
            QVERIFY2(moduleFunction(networkmodule::kModule, symbol), symbol);
    }

    // This test links Qt Network for its own requests to the stand-in server, so the client program is
    // asked instead: neither it nor (in a build of shared layers) any of its layers needs the library.
    // Nor Qt Svg: the line icons and the drop-downs' arrow are drawn without it. Nor Qt Sql: the local
    // database is SQLite through its module.
    void clientProgramDoesNotNeedTheNetworkOrSvgLibrary()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(KELVORA_CLIENT_BIN)});
        QVERIFY(ldd.waitForFinished(30000));
        const QByteArray libraries = ldd.readAllStandardOutput();
        QVERIFY2(libraries.contains("libQt6Widgets"), libraries.constData());
        QVERIFY2(!libraries.contains("libQt6Network"), libraries.constData());
        QVERIFY2(!libraries.contains("libQt6Svg"), libraries.constData());
        QVERIFY2(!libraries.contains("libQt6Sql"), libraries.constData());
    }

    // A themed drop-down draws its arrow without an image: no image plugin, and so not Qt Svg, is loaded.
    void aDropDownLoadsNoImagePlugin()
    {
        AppTheme::apply(*qApp);
        QComboBox box;
        box.addItems({QStringLiteral("Cash"), QStringLiteral("UPI")});
        box.resize(160, 44);
        QVERIFY(!box.grab().isNull());
        QVERIFY(box.findChild<QWidget*>(QStringLiteral("comboArrow")));
        for (const QByteArray lib : {"libQt6Svg", "libqsvg", "libqjpeg", "libqgif"})
            QVERIFY2(!mapped(lib), lib.constData());
    }

    void sqliteWaitsForTheFirstDatabase()
    {
        QVERIFY(!mapped("libsqlite3"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        localdb::Connection db(dir.filePath(QStringLiteral("first.db")));
        QVERIFY(mapped("libsqlite3"));
        // Statements, their values and the errors all go through the module's table.
        db.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, price REAL)"));
        db.exec(QStringLiteral("INSERT INTO t (name, price) VALUES ('Crocin', 18.5)"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT name FROM t WHERE price > ?"), {18.0}).toString(),
                 QStringLiteral("Crocin"));
        QVERIFY_THROWS_EXCEPTION(localdb::SqliteError, db.exec(QStringLiteral("SELECT * FROM no_such_table")));
    }

    // A copy of the client elsewhere must not load code from the build tree: the program names no folder
    // of it (a build with debug information names its sources, so only an optimised build is looked at).
    void clientProgramNamesNoBuildFolder()
    {
#ifndef NDEBUG
        QSKIP("a build with debug information names its own folders");
#else
        QFile client(QStringLiteral(KELVORA_CLIENT_BIN));
        QVERIFY(client.open(QIODevice::ReadOnly));
        const QByteArray program = client.readAll();
        const QByteArray buildDir = QFileInfo(client.fileName()).absoluteDir().absolutePath().toUtf8();
        QVERIFY(!program.isEmpty());
        QVERIFY2(!program.contains(buildDir), buildDir.constData());
        QVERIFY(!program.contains(QFileInfo(buildDir).absolutePath().toUtf8() + "/"));
#endif
    }

    // This program was given the build tree's folder; the executable's own comes first.
    void executableFolderIsLookedInFirst()
    {
        const QStringList folders = moduleFolders();
        QVERIFY(folders.size() >= 2);
        QCOMPARE(folders.first(), QCoreApplication::applicationDirPath());
    }

    // `cmake --install` puts the program, its modules and the documents' fonts in one folder, with
    // bin/kelvora pointing at the program, and the installed client starts and paints from there.
    void installedClientRunsBesideItsModules()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString buildDir = QFileInfo(QFileInfo(QStringLiteral(KELVORA_CLIENT_BIN)).absolutePath()).absolutePath();
        QProcess install;
        install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"),
                                                prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        const QDir app(prefix.filePath(QStringLiteral("lib/kelvora")));
        for (const QString& file : {QStringLiteral("kelvora"), QStringLiteral("libkelvora_network.so"),
                                    QStringLiteral("libkelvora_keychain.so"), QStringLiteral("libkelvora_pdf.so"),
                                    QStringLiteral("libkelvora_sqlite.so"), QStringLiteral("libkelvora_sound.so"),
                                    QStringLiteral("kelvora_document_fonts.rcc")})
            QVERIFY2(QFileInfo::exists(app.filePath(file)), qPrintable(file));
        const QFileInfo link(prefix.filePath(QStringLiteral("bin/kelvora")));
        QVERIFY(link.isSymLink());
        QCOMPARE(link.canonicalFilePath(), QFileInfo(app.filePath(QStringLiteral("kelvora"))).canonicalFilePath());

        QTemporaryDir config;
        QProcess client;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KELVORA_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        env.insert(QStringLiteral("KELVORA_SECRET_STORE"), QStringLiteral("memory"));
        client.setProcessEnvironment(env);
        client.start(link.filePath(), {});
        QVERIFY(client.waitForFinished(60000));
        QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());
        QVERIFY(client.readAllStandardOutput().contains("KELVORA_FIRST_PAINT"));
    }

    void missingModuleOrFunctionIsNull()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not load kelvora_no_such")));
        QVERIFY(!moduleFunction("kelvora_no_such", "anything"));
        // Asked again: not tried again, no second warning.
        QVERIFY(!moduleFunction("kelvora_no_such", "anything"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kelvora_sound has no noSuchFunction")));
        QVERIFY(!moduleFunction("kelvora_sound", "noSuchFunction"));
    }
};

QTEST_MAIN(ModuleLoader)
#include "tst_module_loader.moc"
