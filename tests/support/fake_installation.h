#pragma once

// A fake installation of the client for the self-update tests: an application folder with its version
// file, the packages folder, and a stand-in installer tool (a shell script) that records the arguments it
// was started with. Also writes update feeds (release list and packages) for the stand-in server.

#include "features/updates/services/velopack_update_service.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace kelvora::testing {

class FakeInstallation {
public:
    // With installedVersion empty, no version file is written.
    explicit FakeInstallation(const QString& installedVersion = QStringLiteral("1.5.9"));

    bool isValid() const { return valid_; }
    QString root() const { return dir_.path(); }
    QString appDir() const;
    QString packagesDir() const;
    QString packagePath(const QString& fileName) const;
    QString toolPath() const;

    // The arguments the tool was started with, one per entry; empty until it has run.
    QStringList recordedArguments() const;
    // Waits (spinning the event loop) until the tool has run.
    bool waitForTool(int timeoutMs = 10000) const;

    // Service options for this installation, the given default server and a fallback feed that refuses
    // connections, checking release lists with the stand-in's development key. Ending the process only
    // counts in exitRequests.
    VelopackUpdateService::Options options(const QUrl& defaultServer);
    int exitRequests() const { return *exits_; }

private:
    QTemporaryDir dir_;
    bool valid_ = false;
    std::shared_ptr<int> exits_ = std::make_shared<int>(0);
};

// One full package in a feed folder.
struct FeedPackage {
    QString version;
    QString fileName;
    QByteArray bytes;
    bool withSize = true;
    std::optional<QByteArray> sha256;  // hex; the package's real checksum when empty
    bool withChecksum = true;
    bool sha1Only = false;  // the list gives the SHA-1 checksum and no SHA-256 one
};

// Writes releases.win.json (one Full asset, after a Delta one that must be ignored) and the package file
// into `folder` (created when missing). The package file is only written when its name is a plain one.
bool writeFeed(const QString& folder, const FeedPackage& package);

// Deterministic bytes of the given size, different for different seeds.
QByteArray packageBytes(qsizetype size, int seed = 1);

}  // namespace kelvora::testing
