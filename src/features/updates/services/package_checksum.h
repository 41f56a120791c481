#pragma once

// What the release list publishes about one package, and the integrity check of a package file.

#include <QCryptographicHash>
#include <QFuture>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace kelvora::updates {

// The SHA-256 checksum the release list publishes for an asset (SHA-1 alone is no checksum).
struct PackageChecksum {
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
    QByteArray hex;  // lower case

    // Whether the digest of some bytes (raw, not hex) is this checksum.
    bool matches(const QByteArray& digest) const { return digest.toHex() == hex; }
};

// One full package of the release list.
struct ReleaseAsset {
    QString version;
    QString fileName;
    std::optional<qint64> size;
    std::optional<PackageChecksum> checksum;

    // From one member of `Assets`; members that are missing or of the wrong kind stay empty.
    static ReleaseAsset fromJson(const nlohmann::ordered_json& asset);
};

// The digest of a file, read chunk by chunk on a worker thread; empty when the file cannot be read.
QFuture<QByteArray> hashFile(const QString& path, QCryptographicHash::Algorithm algorithm);

} // namespace kelvora::updates
