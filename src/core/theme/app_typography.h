#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace kelvora {

// A named text style: a font and its colour. Sizes are logical pixels; a style without a size takes
// the size of the text around it.
struct TextStyle {
    QFont font;
    QColor color;

    TextStyle withSize(int px) const;
    TextStyle withColor(const QColor& c) const;
    TextStyle withWeight(int weight) const;
    TextStyle withLetterSpacing(double px) const;

    // Sets the widget's font and its text colour.
    void applyTo(QWidget* widget) const;
};

// The text styles every screen uses, all in Inter.
struct AppTypography {
    static constexpr auto kFamily = "Inter";

    static const TextStyle& regular();  // 400
    static const TextStyle& medium();   // 500
    static const TextStyle& semiBold(); // 600
    static const TextStyle& bold();     // 700
    static const TextStyle& h1();       // bold 24
    static const TextStyle& h2();       // bold 20
    static const TextStyle& body();     // regular 14
    static const TextStyle& caption();  // regular 12, grey
    static const TextStyle& subtitle(); // medium 16, secondary text
};

// Inter at a pixel size and weight, for widgets that set their font piece by piece.
QFont interFont(int pixelSize, QFont::Weight weight);

// The font at `factor` times its size, or `points` larger (smaller when negative), whether its size is
// set in pixels (as every style here) or in points; never below 1.
QFont scaledFont(QFont font, double factor);
QFont grownFont(QFont font, double points);

// Sets only the widget's text colour.
void setTextColour(QWidget* widget, const QColor& colour);
// Fills the widget's background with one colour (its own, not left to its parent).
void setBackgroundColour(QWidget* widget, const QColor& colour);

} // namespace kelvora
