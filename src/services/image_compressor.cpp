/*
 * Picks the file to upload for a photo: the input itself, or a smaller JPEG copy of it. compress
 * hands the work to a background job, and compressNow does the cheap checks first (type,
 * existence, size, a recent copy) before it decodes, scales and writes. Failures on the way are
 * logged and end in the input path. The copies on disk are the state that calls share, so a file
 * left in the folder can become the answer of a later call.
 */
#include "core/clock.h"
#include "services/image_compressor.h"

#include "core/background_jobs.h"
#include "core/private_files.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

#include <cmath>

namespace kelvora {

namespace {

constexpr int kLongestSide = 2048;
constexpr int kQuality = 80;

// A file-name-safe form of the key.
QString safeName(const QString& text)
{
    // "rx/12 a" becomes "rx_12_a"; the cut at 100 leaves room for the ending the caller adds.
    QString out = text;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    out.replace(unsafe, QStringLiteral("_"));
    return out.left(100);
}

} // namespace

QString ImageCompressor::formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // Tested before the KB case, which takes what is left: 1536 gives "1.5 KB", 1048576 gives "1.0
    // MB".
    if (bytes >= 1048576)
        return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QString ImageCompressor::compressNow(const QString& path, const QString& copyKey)
{
    const QFileInfo input(path);
    if (input.suffix().toLower() == QLatin1String("pdf"))
        return path;
    try {
        if (!input.exists())
            return path;
        const qint64 oldSize = input.size();
        if (oldSize <= kSmallEnough)
            return path;
        const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("rx_compressed"));
        // Copies of patients' prescriptions: the folder is the user's alone, in a temporary folder others share.
        if (!makePrivateFolder(folder))
            throw std::runtime_error("cannot make the folder for compressed copies");
        const QString base = copyKey.isEmpty() ? input.completeBaseName() : copyKey;
        const QString output = QDir(folder).filePath(safeName(base) + QStringLiteral("_compressed.jpg"));
        const QFileInfo existing(output);
        // A copy 23 hours old is returned without decoding the photo again; at 24 hours it is made
        // anew.
        if (existing.exists() && existing.lastModified().secsTo(Clock::now()) < 24 * 3600)
            return output;

        QImageReader reader(path);
        // Applies the orientation stored in the photo to the pixels, since only the pixels go into
        // the copy.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull()) {
            qInfo().noquote() << QStringLiteral("ImageCompressor: compression returned null, using original");
            return path;
        }
        // 4000 x 3000 becomes 2048 x 1536. Without the test, scaled() would enlarge smaller
        // photos.
        if (std::max(image.width(), image.height()) > kLongestSide)
            image = image.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImageWriter writer(output, "jpg");
        writer.setQuality(kQuality);
        if (!writer.write(image)) {
            qInfo().noquote() << QStringLiteral("ImageCompressor: compression returned null, using original");
            // A half-written file left here would pass the age check above on the next call.
            QFile::remove(output);
            return path;
        }
        const qint64 newSize = QFileInfo(output).size();
        const long reduction = std::lround((1.0 - double(newSize) / double(oldSize)) * 100.0);
        qInfo().noquote() << QStringLiteral("ImageCompressor: %1 → %2 (%3% reduction)")
                                 .arg(formatBytes(oldSize), formatBytes(newSize))
                                 .arg(reduction);
        // Recoding can also make a file larger; such a copy is removed, or the next call would
        // return it.
        if (newSize < oldSize)
            return output;
        QFile::remove(output);
        return path;
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("ImageCompressor: compression failed (%1), using original")
                                 .arg(QString::fromUtf8(e.what()));
        return path;
    }
}

QCoro::Task<QString> ImageCompressor::compress(QString path, QString copyKey)
{
    auto compressing = [path, copyKey] { return compressNow(path, copyKey); };
    QCoro::Task<QString> compressed = inBackground(std::move(compressing));
    QString result = co_await std::move(compressed);
    co_return result;
}

} // namespace kelvora
