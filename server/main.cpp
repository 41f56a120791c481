// kelvora-server: the stand-in tenant server. See server/README.md.

#include "core/log.h"
#include "core/server_app.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to [1] and the event loop watches [0]. They are global because a signal
// handler gets no argument but the signal's number.
int signalPipe[2] = {-1, -1};

// Does no more than write one byte, since a handler may call only async-signal-safe functions, and
// Qt's are not. The real work happens later, in the notifier's slot on the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the data file is closed and a temporary one removed.
void quitOnSignals(QCoreApplication& app)
{
    // Without the pair no handler is installed, so the signals keep their default action and end
    // the process at once, with no clean-up.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        // The byte is never read, so the socket stays readable and an enabled notifier would fire
        // again on each turn of the loop.
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    // The handlers go in last, when both descriptors are open and watched, so a handler never
    // writes to -1.
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Creates the folder (and those above it) that do not exist yet, readable by their owner only; a folder
// that is already there is left as it is.
bool makePrivateFolder(const QString& path)
{
    const QDir folder(path);
    if (folder.exists())
        return true;
    // mkdir makes a single level, so the parent comes first. For /a/b/c with only /a there, the
    // calls go down to /a, which returns true, then /a/b and /a/b/c are made on the way back.
    if (!makePrivateFolder(QFileInfo(folder.absolutePath()).absolutePath()))
        return false;
    return QDir().mkdir(folder.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

// Returns 2 for an option value out of range, 1 when start-up fails, and otherwise the event
// loop's own result.
int main(int argc, char* argv[])
{
    using namespace kelvora::server;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvora-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in tenant server for the Kelvora client."));
    parser.addHelpOption();
    QCommandLineOption portOption("port", "Port to listen on (0 picks a free one).", "port", "0");
    QCommandLineOption portFileOption("port-file", "File to write the chosen port to.", "file");
    QCommandLineOption dataOption("data", "SQLite file holding the server's data (default: a fresh temporary file).", "file");
    QCommandLineOption demoOption("demo", "Load the demo tenants.");
    QCommandLineOption ttlOption("token-ttl", "Lifetime of access tokens in seconds.", "seconds", "3600");
    QCommandLineOption logCodesOption("log-codes",
                                      "Print one-time codes (sign-up, password reset) to the log, for a demo without mail.");
    QCommandLineOption controlsOption("test-controls", "Enable the test-only control routes below /__test/.");
    QCommandLineOption feedOption("update-feed", "Folder of the client's update feed (default: the bundled one).", "folder");
    QCommandLineOption headerTimeoutOption("header-timeout-ms",
                                           "Time a request's line and headers may take to arrive.", "ms", "10000");
    QCommandLineOption idleTimeoutOption("idle-timeout-ms", "Time a kept-alive connection may wait for a request.",
                                         "ms", "60000");
    parser.addOptions({portOption, portFileOption, dataOption, demoOption, ttlOption, logCodesOption, controlsOption, feedOption,
                       headerTimeoutOption, idleTimeoutOption});
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The range is checked before the cast to quint16 below: 65536 would wrap to 0 there and
    // silently pick a free port.
    if (!ok || port > 65535) {
        logLine(QStringLiteral("--port must be a number from 0 to 65535"));
        return 2;
    }
    ServerOptions options;
    options.tokenTtlSeconds = parser.value(ttlOption).toInt(&ok);
    if (!ok || options.tokenTtlSeconds <= 0) {
        logLine(QStringLiteral("--token-ttl must be a positive number of seconds"));
        return 2;
    }
    options.headerTimeoutMs = parser.value(headerTimeoutOption).toInt(&ok);
    if (!ok || options.headerTimeoutMs <= 0) {
        logLine(QStringLiteral("--header-timeout-ms must be a positive number of milliseconds"));
        return 2;
    }
    options.idleTimeoutMs = parser.value(idleTimeoutOption).toInt(&ok);
    if (!ok || options.idleTimeoutMs <= 0) {
        logLine(QStringLiteral("--idle-timeout-ms must be a positive number of milliseconds"));
        return 2;
    }
    options.demo = parser.isSet(demoOption);
    options.logCodes = parser.isSet(logCodesOption);
    options.testControls = parser.isSet(controlsOption);
    options.updateFeedDir = parser.value(feedOption);

    // Declared before the server, so that on an early return the server is destroyed first and the
    // folder holding its data file after it.
    std::unique_ptr<QTemporaryDir> tempDir;
    QString dataPath = parser.value(dataOption);
    if (dataPath.isEmpty()) {
        // QTemporaryDir deletes its folder when destroyed, so data kept without --data lasts for
        // this run only.
        tempDir = std::make_unique<QTemporaryDir>();
        if (!tempDir->isValid()) {
            logLine(QStringLiteral("cannot create a temporary data folder"));
            return 1;
        }
        dataPath = tempDir->filePath(QStringLiteral("server.db"));
    } else if (!makePrivateFolder(QFileInfo(dataPath).absolutePath())) {
        logLine(QStringLiteral("cannot create the data folder"));
        return 1;
    }

    // Set up before the server starts: a signal that comes during start-up leaves its byte waiting
    // in the socket, and exec() then ends as soon as it reads the event.
    quitOnSignals(app);
    std::unique_ptr<ServerApp> server;
    try {
        server = std::make_unique<ServerApp>(dataPath, options);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("cannot start: %1").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    // Binds to the loopback address, so other machines cannot connect. The result is the port
    // really in use, which differs from the one asked for when that was 0; a result of 0 means
    // failure.
    const quint16 chosen = server->listen(QHostAddress::LocalHost, quint16(port));
    if (chosen == 0) {
        logLine(QStringLiteral("cannot listen on port %1").arg(port));
        return 1;
    }
    // Comes after listen(), so the number in the file is that of a port already open.
    if (parser.isSet(portFileOption)) {
        // Written whole or not at all, so a reader never sees half a number.
        QSaveFile file(parser.value(portFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(chosen)) < 0 || !file.commit()) {
            logLine(QStringLiteral("cannot write the port file"));
            return 1;
        }
    }
    // The last three values go in through one arg() call, so a "%3" inside the data path is not
    // taken for a placeholder.
    logLine(QStringLiteral("kelvora-server listening on http://127.0.0.1:%1 (data %2%3%4)")
                .arg(chosen)
                .arg(dataPath, options.demo ? QStringLiteral(", demo") : QString(),
                     options.testControls ? QStringLiteral(", test controls") : QString()));
    const int result = app.exec();
    // Closes the server while the temporary folder still exists, and before the last log line, so
    // "stopped" is logged once it is really gone.
    server.reset();
    logLine(QStringLiteral("kelvora-server stopped"));
    return result;
}
