#pragma once

#include "services/pdf/block.h"
#include "services/pdf/text_style.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelvora {

// One run of text with its style.
struct TextSpan {
    QString text;
    TextStyle style;
};

// Text of one or more styled runs. Line breaks in the text start new lines; lines wrap at word
// boundaries (or anywhere inside a word longer than the width) unless `wrap` is off, in which case a
// line that does not fit is cut off at the edge of its rectangle.
class Text : public Block {
public:
    Text(std::vector<TextSpan> spans, HAlign align = HAlign::Left, bool wrap = true);
    ~Text() override;

    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    struct Laid;
    Laid& shaped() const;
    const Laid& laidOut(double width) const;

    std::vector<TextSpan> m_spans;
    HAlign m_align;
    bool m_wrap;
    // Each run is shaped once, when the text is first measured; its lines at a width are kept for the
    // last width asked for, and painting draws the glyphs of that shaping.
    mutable std::unique_ptr<Laid> m_laid;
};

BlockPtr text(const QString& s, const TextStyle& style, HAlign align = HAlign::Left);
BlockPtr richText(std::vector<TextSpan> spans, HAlign align = HAlign::Left);
// A single line cut off at the right edge of its space.
BlockPtr clippedText(const QString& s, const TextStyle& style);

// While one is alive, the texts laid out on its thread share one font per style (making a font is
// costly), and texts of the same run and style share one shaping. Scoped to one document, so no font
// outlives the document's thread.
class LayoutFontCache {
public:
    LayoutFontCache();
    ~LayoutFontCache();
    LayoutFontCache(const LayoutFontCache&) = delete;
    LayoutFontCache& operator=(const LayoutFontCache&) = delete;

private:
    struct Entries;
    std::unique_ptr<Entries> m_entries;
    void* m_previous;
};

} // namespace kelvora
