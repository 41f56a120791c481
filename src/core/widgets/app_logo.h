#pragma once

// The product's logo (":/assets/applogo.png") as the screens show it: scaled smoothly to a square of
// the given size, keeping its proportions. Null when the image cannot be read.

#include <QImage>
#include <QPixmap>

#include <initializer_list>

namespace kelvora {

QPixmap appLogo(int size);

// The logo at its own size, decoded anew at each call (appLogo keeps what it scales, not this), by Qt's
// own PNG reader named outright: a reader left to find the format loads every image format plugin (JPEG,
// GIF, ICO, SVG and Qt Svg behind it) to ask each about the file, which cost the first window several
// milliseconds and their memory.
QImage appLogoImage();

// Decodes the logo on a thread of its own, for a program that shows it on its first window: called
// right after the application object is made, the decoding runs beside the application's own set-up, and the first
// appLogoImage() takes the result (waiting for it if it is not ready yet). The logo is scaled there to
// each of `sizes` too (those the first window shows), and appLogo gives those as they are; any other
// size is scaled when first asked for, and kept.
void startAppLogoDecode(std::initializer_list<int> sizes = {});

} // namespace kelvora
