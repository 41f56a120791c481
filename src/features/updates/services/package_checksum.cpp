#include "features/updates/services/package_checksum.h"

#include "core/background_jobs.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace kelvora::updates {

namespace {

using json = nlohmann::ordered_json;

QString textMember(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

std::optional<PackageChecksum> checksumOf(const json& asset)
{
    const auto hex = [](const QString& text) -> QByteArray {
        const QByteArray value = text.trimmed().toLatin1().toLower();
        for (const char c : value) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return {};
        }
        return value;
    };
    const QByteArray sha256 = hex(textMember(asset, "SHA256"));
    if (sha256.size() == 64)
        return PackageChecksum{QCryptographicHash::Sha256, sha256};
    const QByteArray sha1 = hex(textMember(asset, "SHA1"));
    if (sha1.size() == 40)
        return PackageChecksum{QCryptographicHash::Sha1, sha1};
    return std::nullopt;
}

} // namespace

ReleaseAsset ReleaseAsset::fromJson(const json& asset)
{
    ReleaseAsset result;
    if (!asset.is_object())
        return result;
    result.version = textMember(asset, "Version");
    result.fileName = textMember(asset, "FileName");
    const auto size = asset.find("Size");
    if (size != asset.end() && size->is_number_integer() && size->get<qint64>() >= 0)
        result.size = size->get<qint64>();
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
        while (!(chunk = file.read(1 << 20)).isEmpty())
            hash.addData(chunk);
        if (file.error() != QFileDevice::NoError)
            return {};
        return hash.result();
    });
}

} // namespace kelvora::updates
