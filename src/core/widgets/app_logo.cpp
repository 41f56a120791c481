#include "core/widgets/app_logo.h"

#include <QImageReader>

#include <future>
#include <utility>
#include <vector>

namespace kelvora {

QImage appLogoImage()
{
    // The format named and never guessed: Qt's own PNG reader. Left to guess, the reader loads every image
    // plugin (and Qt Svg with one of them) to ask each whether it reads the file.
    QImageReader reader(QStringLiteral(":/assets/applogo.png"), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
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
