#pragma once

// The line icons of the sign-in screen, drawn from SVG paths in one colour.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace kelvora {

// `name`: "email", "lock", "eye", "eyeOff", "pharmacy", "domain", "person", "phone", "pin", "error",
// "check", "medicalServices", "medication", "healthSafety", "science", "localPharmacy".
QPixmap authIconPixmap(const QString& name, const QColor& color, int size);
QIcon authIcon(const QString& name, const QColor& color, int size);
// As an image at a given pixel ratio, for drawing on any thread (see lineIconImage).
QImage authIconImage(const QString& name, const QColor& color, int size, qreal ratio);

} // namespace kelvora
