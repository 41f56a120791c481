/*
 * Builds a temporary installation on disk, gives the update service options that point into it,
 * and writes feeds for it to read. The constructor writes the version file and the tool script;
 * the script, once run, leaves its arguments in tool-args, where waitForTool() and
 * recordedArguments() look for them. The installation lies under dir_, so its files go when the
 * object does. The feed and package functions need no installation.
 */
#include "support/fake_installation.h"

#include "support/test_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

namespace kelvora::testing {

using json = nlohmann::ordered_json;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

// valid_ turns true at the very end, so a step that returns early leaves isValid() false. The
// packages folder is not created here; packagesDir() just names it.
FakeInstallation::FakeInstallation(const QString& installedVersion)
{
    if (!dir_.isValid())
        return;
    QDir root(dir_.path());
    if (!root.mkpath(QStringLiteral("current")))
        return;
    if (!installedVersion.isEmpty()) {
        // The version stands between spaces, so a reader of the element gets " 1.5.9 " and has to
        // trim it.
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<package>\n  <metadata>\n    <id>kelvora</id>\n"
                               "    <version> " + installedVersion.toUtf8() + " </version>\n  </metadata>\n</package>\n";
        if (!writeFile(QDir(appDir()).filePath(QStringLiteral("sq.version")), xml))
            return;
    }
    // Records its arguments one per line; the rename makes the record appear whole.
    const QByteArray script = "#!/bin/sh\nout='" + root.filePath(QStringLiteral("tool-args")).toUtf8()
                              + "'\n: > \"$out.tmp\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                                "mv \"$out.tmp\" \"$out\"\n";
    if (!writeFile(toolPath(), script))
        return;
    QFile::setPermissions(toolPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    valid_ = true;
}

QString FakeInstallation::appDir() const { return QDir(dir_.path()).filePath(QStringLiteral("current")); }
QString FakeInstallation::packagesDir() const { return QDir(dir_.path()).filePath(QStringLiteral("packages")); }
QString FakeInstallation::packagePath(const QString& fileName) const { return QDir(packagesDir()).filePath(fileName); }
QString FakeInstallation::toolPath() const { return QDir(dir_.path()).filePath(QStringLiteral("fake-update-tool.sh")); }

// Empty both before the tool has run and after a run without arguments; waitForTool() tells the
// two apart.
QStringList FakeInstallation::recordedArguments() const
{
    QFile file(QDir(dir_.path()).filePath(QStringLiteral("tool-args")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Each argument ends in a newline, so the split leaves one empty piece at the end, and just
    // that one is dropped. For the arguments "a" and "" the pieces are "a", "", "" and the result
    // is "a", "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool FakeInstallation::waitForTool(int timeoutMs) const
{
    const QString args = QDir(dir_.path()).filePath(QStringLiteral("tool-args"));
    return QTest::qWaitFor([&args] { return QFile::exists(args); }, timeoutMs);
}

VelopackUpdateService::Options FakeInstallation::options(const QUrl& defaultServer)
{
    VelopackUpdateService::Options options;
    options.appDir = appDir();
    options.defaultServer = defaultServer;
    options.fallbackFeed = QUrl(QStringLiteral("http://127.0.0.1:1/fallback-feed"));
    options.installerTool = std::make_shared<ConfiguredInstallerTool>(toolPath());
    // The lambda holds its own share of the counter, so an exit request that comes after this
    // object is gone still has a live count to raise.
    options.exitProcess = [exits = exits_] { ++*exits; };
    options.exitDelay = std::chrono::milliseconds(10);
    options.releaseKey = TestServer::kDevelopmentReleaseKey;
    return options;
}

bool writeFeed(const QString& folder, const FeedPackage& package)
{
    if (!QDir().mkpath(folder))
        return false;
    json full{{"PackageId", "kelvora"}, {"Version", package.version.toStdString()}, {"Type", "Full"},
              {"FileName", package.fileName.toStdString()}};
    if (package.withChecksum) {
        // A given sha256 goes into the list as it is, while SHA1 and Size still describe the real
        // bytes, so a test can make the SHA-256 alone disagree.
        const QByteArray sha256 = package.sha256.value_or(
            QCryptographicHash::hash(package.bytes, QCryptographicHash::Sha256).toHex().toUpper());
        full["SHA1"] = QCryptographicHash::hash(package.bytes, QCryptographicHash::Sha1).toHex().toUpper().toStdString();
        if (!package.sha1Only)
            full["SHA256"] = sha256.toStdString();
    }
    if (package.withSize)
        full["Size"] = package.bytes.size();
    const json delta{{"PackageId", "kelvora"}, {"Version", package.version.toStdString()}, {"Type", "Delta"},
                     {"FileName", "kelvora-delta.nupkg"}, {"Size", 10}};
    const json releases{{"Assets", json::array({delta, full})}};
    if (!writeFile(QDir(folder).filePath(QStringLiteral("releases.win.json")), QByteArray::fromStdString(releases.dump(2))))
        return false;
    // Such a name, like "../x.nupkg", stays in the list but gets no file, which keeps the write
    // inside folder; the answer is still true.
    if (package.fileName.contains(QLatin1Char('/')) || package.fileName.contains(QLatin1String("..")))
        return true;
    return writeFile(QDir(folder).filePath(package.fileName), package.bytes);
}

QByteArray packageBytes(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The state must not be zero, as shifts and xors would keep it zero. With the same seed, a
    // shorter result is the beginning of a longer one.
    quint32 state = 2463534242u ^ quint32(seed * 7919);
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xFF);
    }
    return bytes;
}

}  // namespace kelvora::testing
