#include "core/widgets/app_logo.h"

#include <QResource>

#include <png.h>

#include <cstring>
#include <future>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

// A PNG from a resource through libpng's simplified reader: 8-bit, no colour conversion (the
// logo carries no gamma or colour profile, so this is what Qt's own reader gives).
QImage decodePngResource(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    const QByteArray bytes = resource.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
        : resource.uncompressedData();
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), size_t(bytes.size())))
        return {};
    // Straight into the format Qt's reader gives for a PNG with an alpha channel (ARGB32 is B, G, R, A in
    // memory on a little-endian machine), without a second copy of the whole image.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png.format = PNG_FORMAT_BGRA;
#else
    png.format = PNG_FORMAT_ARGB;
#endif
    QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return {};
    }
    if (!png_image_finish_read(&png, nullptr, image.bits(), png_int_32(image.bytesPerLine()), nullptr))
        return {};
    return image;
}

} // namespace

QImage appLogoImage()
{
    return decodePngResource(QStringLiteral(":/assets/applogo.png"));
}

namespace {

// The logo as smooth scaling takes it: converted in place, where scaling the decoded image would make a
// converted copy of all of it each time.
QImage logoToScale()
{
    QImage logo = appLogoImage();
    logo.convertTo(QImage::Format_ARGB32_Premultiplied);
    return logo;
}

// Scaled as an image, then made a pixmap: the same pixels as scaling a pixmap of the whole logo.
QImage scaledLogo(const QImage& logo, int size)
{
    return logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A future of std::async waits for its thread when it goes, so a program that leaves early still ends
// cleanly.
std::future<void>& earlyDecode()
{
    static std::future<void> job;
    return job;
}

// The sizes scaled so far, and their images. Those asked for at start are written on the decoding thread
// before its future is ready, and the list is read and added to only after it is.
std::vector<std::pair<int, QImage>>& scaledLogos()
{
    static std::vector<std::pair<int, QImage>> images;
    return images;
}

} // namespace

QPixmap appLogo(int size)
{
    if (earlyDecode().valid())
        earlyDecode().wait();
    for (const auto& [scaled, image] : scaledLogos())
        if (scaled == size)
            return QPixmap::fromImage(image);
    // The whole logo (256 KB decoded) is not kept: the screens show it at a handful of sizes, each scaled
    // once.
    const QImage logo = logoToScale();
    if (logo.isNull())
        return {};
    scaledLogos().emplace_back(size, scaledLogo(logo, size));
    return QPixmap::fromImage(scaledLogos().back().second);
}

void startAppLogoDecode(std::initializer_list<int> sizes)
{
    if (earlyDecode().valid())
        return;
    for (const int size : sizes)
        scaledLogos().emplace_back(size, QImage());
    earlyDecode() = std::async(std::launch::async, [] {
        const QImage logo = logoToScale();
        if (logo.isNull()) {
            scaledLogos().clear();
            return;
        }
        for (auto& [size, image] : scaledLogos())
            image = scaledLogo(logo, size);
    });
}

} // namespace kelvora
