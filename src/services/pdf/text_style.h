#pragma once

#include <QColor>
#include <QFont>

namespace kelvora {

// The faces printed documents use, embedded with the application.
enum class PdfFace {
    Regular,  // Roboto Regular
    Bold,     // Roboto Bold
    Caption,  // the oblique sans of signature captions (Liberation Sans Italic)
    Mono,     // Courier Prime Regular
};

// Loads the embedded document faces once per process. Throws PdfError when they cannot be obtained.
// Safe to call from any thread.
void ensurePdfFontsLoaded();

// One text style of a document: face, size in points, letter spacing in points, colour, underline.
struct TextStyle {
    PdfFace face = PdfFace::Regular;
    double size = 9.0;
    double letterSpacing = 0.0;
    QColor color = Qt::black;
    bool underline = false;

    static TextStyle regular(double size, QColor color = Qt::black) { return {PdfFace::Regular, size, 0.0, color}; }
    static TextStyle bold(double size, QColor color = Qt::black) { return {PdfFace::Bold, size, 0.0, color}; }
    static TextStyle caption(double size) { return {PdfFace::Caption, size, 0.0, Qt::black, true}; }
    static TextStyle mono(double size, double spacing) { return {PdfFace::Mono, size, spacing, Qt::black}; }

    TextStyle spaced(double spacing) const
    {
        TextStyle s = *this;
        s.letterSpacing = spacing;
        return s;
    }
    TextStyle underlined() const
    {
        TextStyle s = *this;
        s.underline = true;
        return s;
    }

    // The font at a resolution of 72 units per inch (one unit is one point).
    QFont font() const;
    // Line metrics in points from the face's horizontal header (ascender and descender), the same
    // whichever font engine draws the text.
    double ascent() const;
    double lineHeight() const;
};

} // namespace kelvora
