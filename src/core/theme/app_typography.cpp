/*
 * Builds the application's text styles, each a font paired with a colour, and puts them on
 * widgets. Four base weights leave the size unset, and the heading, body and caption styles derive
 * from them through the with... methods, which change a copy and so leave the shared statics
 * untouched. Each static is built at its first call, after the one it derives from. applyTo then
 * writes a style into a widget's font and palette.
 */
#include "core/theme/app_typography.h"

#include "core/theme/app_colors.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kelvora {
namespace {

// No size is set here, so the font's resolve mask lacks SizeResolved, which applyTo checks to keep
// the widget's size.
TextStyle inter(int weight, const QColor& color)
{
    QFont font(QString::fromLatin1(AppTypography::kFamily));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return TextStyle{font, color};
}

} // namespace

TextStyle TextStyle::withSize(int px) const
{
    TextStyle s = *this;
    s.font.setPixelSize(px);
    return s;
}

TextStyle TextStyle::withColor(const QColor& c) const
{
    TextStyle s = *this;
    s.color = c;
    return s;
}

TextStyle TextStyle::withWeight(int weight) const
{
    TextStyle s = *this;
    s.font.setWeight(static_cast<QFont::Weight>(weight));
    return s;
}

TextStyle TextStyle::withLetterSpacing(double px) const
{
    TextStyle s = *this;
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, px);
    return s;
}

QFont scaledFont(QFont font, double factor)
{
    // pixelSize() is -1 for a font sized in points, so each font is scaled in its own unit. 14 px
    // by 1.25 gives 17.5, rounded to 18; the floor of 1 keeps the size valid for Qt.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    else
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * factor));
    return font;
}

// A 14 px font grown by 1.5 points gains 2 px and becomes 16 px; negative points shrink it, down
// to 1.
QFont grownFont(QFont font, double points)
{
    // A point is 4/3 of a logical pixel.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() + points * 4.0 / 3.0))));
    else
        font.setPointSizeF(std::max(1.0, font.pointSizeF() + points));
    return font;
}

void TextStyle::applyTo(QWidget* widget) const
{
    QFont f = font;
    // A style without a size of its own keeps the widget's size.
    if (!(font.resolveMask() & QFont::SizeResolved)) {
        // setFont replaces the font set on the widget before, so a size given to it earlier would
        // be lost unless copied over.
        const QFont current = widget->font();
        if (current.pixelSize() > 0)
            f.setPixelSize(current.pixelSize());
        else
            f.setPointSizeF(current.pointSizeF());
    }
    widget->setFont(f);
    QPalette pal = widget->palette();
    // Labels draw with WindowText, fields with Text and buttons with ButtonText, so one style
    // suits them all.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

const TextStyle& AppTypography::regular()
{
    static const TextStyle s = inter(400, AppColors::text);
    return s;
}
const TextStyle& AppTypography::medium()
{
    static const TextStyle s = inter(500, AppColors::text);
    return s;
}
const TextStyle& AppTypography::semiBold()
{
    static const TextStyle s = inter(600, AppColors::text);
    return s;
}
const TextStyle& AppTypography::bold()
{
    static const TextStyle s = inter(700, AppColors::text);
    return s;
}
const TextStyle& AppTypography::h1()
{
    static const TextStyle s = bold().withSize(24);
    return s;
}
const TextStyle& AppTypography::h2()
{
    static const TextStyle s = bold().withSize(20);
    return s;
}
const TextStyle& AppTypography::body()
{
    static const TextStyle s = regular().withSize(14);
    return s;
}
const TextStyle& AppTypography::caption()
{
    static const TextStyle s = regular().withSize(12).withColor(AppColors::textGrey);
    return s;
}
const TextStyle& AppTypography::subtitle()
{
    static const TextStyle s = medium().withSize(16).withColor(AppColors::textSecondary);
    return s;
}

QFont interFont(int pixelSize, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(AppTypography::kFamily));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // Only WindowText changes, so text drawn with Text or ButtonText keeps its colour, unlike
    // after applyTo.
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void setBackgroundColour(QWidget* widget, const QColor& colour)
{
    // Without this a plain child widget does not paint its Window colour, and the parent's
    // background shows through.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace kelvora
