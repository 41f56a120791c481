#pragma once

// The product's logo (":/assets/applogo.png") as the screens show it: scaled smoothly to a square of
// the given size, keeping its proportions. Null when the image cannot be read.

#include <QImage>
#include <QPixmap>

namespace kelvora {

QPixmap appLogo(int size);

// The logo at its own size, decoded once. The decoding goes straight to libpng: Qt's image reader asks
// every image format plugin about a PNG before its own reader takes it, and loading those plugins (JPEG,
// GIF, ICO, SVG) cost the first window several milliseconds and their memory.
const QImage& appLogoImage();

} // namespace kelvora
