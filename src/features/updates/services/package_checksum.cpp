/*
 * Turns one entry of the release list into a ReleaseAsset and computes the digest of a file on
 * disk. Both report bad input by leaving values empty, so callers must test for an empty checksum
 * or digest before comparing.
 */
#include "features/updates/services/package_checksum.h"

#include "core/background_jobs.h"
#include "core/json_readers.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace kelvora::updates {

namespace {

std::optional<PackageChecksum> checksumOf(const json& asset)
{
    const auto hex = [](const QString& text) -> QByteArray {
        // Lower case because matches() compares with the lower-case text of toHex().
        const QByteArray value = text.trimmed().toLatin1().toLower();
        for (const char c : value) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return {};
        }
        return value;
    };
    // SHA-256 only: a list that gives SHA-1 alone gives no checksum a package can be trusted by.
    const QByteArray sha256 = hex(readString(asset, "SHA256"));
    // 32 digest bytes make 64 hex digits; text with any other character came back empty and fails
    // here too.
    if (sha256.size() == 64)
        return PackageChecksum{QCryptographicHash::Sha256, sha256};
    return std::nullopt;
}

} // namespace

ReleaseAsset ReleaseAsset::fromJson(const json& asset)
{
    ReleaseAsset result;
    if (!asset.is_object())
        return result;
    result.version = readString(asset, "Version");
    result.fileName = readString(asset, "FileName");
    if (const json* size = jsonField(asset, "Size"); size && size->is_number_integer() && jsonInt(*size) >= 0)
        result.size = jsonInt(*size);
    result.checksum = checksumOf(asset);
    return result;
}

QFuture<QByteArray> hashFile(const QString& path, QCryptographicHash::Algorithm algorithm)
{
    return QtConcurrent::run(&backgroundPool(), [path, algorithm]() -> QByteArray {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QCryptographicHash hash(algorithm);
        QByteArray chunk;
        // Reads 1 MiB at a time, so a 2.5 MiB file takes three reads. An empty chunk means the end
        // or a read error, which the check after the loop tells apart.
        while (!(chunk = file.read(1 << 20)).isEmpty())
            hash.addData(chunk);
        if (file.error() != QFileDevice::NoError)
            return {};
        return hash.result();
    });
}

} // namespace kelvora::updates
