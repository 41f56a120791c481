#include "services/pdf/text_block.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kelvora {

namespace {

// Text is measured on a 72 dpi device, the resolution the page writer paints at.
QPaintDevice* measureDevice()
{
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(72.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// A piece of one run placed on a line: the characters [from, to) of the run, `x` from the start of the
// line.
struct Piece {
    int span = 0;
    qsizetype from = 0;
    qsizetype to = 0;
    double x = 0.0;
    double width = 0.0;
};

// Most lines are one piece, or a label and its value.
struct Line {
    QVarLengthArray<Piece, 2> pieces;
    double width = 0.0;
    double ascent = 0.0;
    double height = 0.0;
};

struct SpanFont {
    QFont font;
    double ascent;
    double lineHeight;
};

// One run shaped on a single line. Advances of its parts are read from this one shaping, and its
// glyphs are what gets drawn.
struct ShapedRun {
    QTextLayout layout;
    QTextLine line;
    qsizetype size = 0;

    ShapedRun(const QString& text, const QFont& font) : layout(shapingText(text), font, measureDevice()), size(text.size())
    {
        if (text.isEmpty())
            return;
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1.0e6);
        layout.endLayout();
    }

    double x(qsizetype pos) const
    {
        if (!line.isValid() || pos == 0)
            return 0.0;
        // The whole run (trailing spaces included) without walking its glyphs.
        if (pos == size)
            return line.naturalTextWidth();
        // A position inside the run walks its glyphs; line breaking asks for the same word ends again
        // (to try a word, to place it, to trim the spaces before a break), so each is walked once.
        if (m_x.empty())
            m_x.assign(std::size_t(size), std::nan(""));
        double& x = m_x[std::size_t(pos)];
        if (std::isnan(x))
            x = line.cursorToX(int(pos));
        return x;
    }
    double advance(qsizetype from, qsizetype to) const { return from < to ? x(to) - x(from) : 0.0; }

    // Draws the glyphs of the characters [from, to) with the line's start at `origin`. The whole run
    // is drawn by its line straight from the shaping; a part of it through the glyph runs of the part.
    void draw(QPainter& painter, const QPointF& origin, qsizetype from, qsizetype to) const
    {
        if (from == 0 && to == size) {
            line.draw(&painter, origin);
            return;
        }
        const QList<QGlyphRun> glyphRuns = line.glyphRuns(int(from), int(to - from));
        for (const QGlyphRun& glyphs : glyphRuns)
            painter.drawGlyphRun(origin, glyphs);
    }

private:
    // Line breaks are placed by the text block: on the shaped line they are plain spaces, so that the
    // whole run stays on one line with every character where it is in the text.
    static QString shapingText(const QString& text)
    {
        if (!text.contains(QLatin1Char('\n')))
            return text;
        QString flat = text;
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return flat;
    }

    mutable std::vector<double> m_x;
};
using ShapedRunPtr = std::shared_ptr<const ShapedRun>;

struct FontCacheEntry {
    TextStyle style;
    SpanFont font;
};

struct TextCacheKey {
    std::size_t font;
    QString text;
    bool operator==(const TextCacheKey& o) const { return font == o.font && text == o.text; }
};

// The standard library's hash of the characters: Qt's seeded string hash took several times as long
// for the short texts of table cells.
struct TextCacheKeyHash {
    std::size_t operator()(const TextCacheKey& k) const noexcept
    {
        const std::u16string_view chars(reinterpret_cast<const char16_t*>(k.text.utf16()), std::size_t(k.text.size()));
        return std::hash<std::u16string_view>{}(chars) ^ (k.font * 0x9E3779B97F4A7C15ull);
    }
};

struct LayoutCaches {
    std::vector<FontCacheEntry> fonts;
    std::unordered_map<TextCacheKey, ShapedRunPtr, TextCacheKeyHash> runs;
};

// Shapings kept per document: enough for the repeated texts of a long export without holding all of it.
constexpr std::size_t kMaxCachedRuns = 4096;

// The caches of the innermost live LayoutFontCache on this thread, if any.
thread_local LayoutCaches* currentCaches = nullptr;

bool sameFont(const TextStyle& a, const TextStyle& b)
{
    return a.face == b.face && a.size == b.size && a.letterSpacing == b.letterSpacing && a.underline == b.underline;
}

// The font is made for the measuring device, so that each text's layout takes it as it is: a font of
// another resolution would be copied for the device and look its engine up again in every layout.
SpanFont makeSpanFont(const TextStyle& style)
{
    return {QFont(style.font(), measureDevice()), style.ascent(), style.lineHeight()};
}

// The font of a style, and its place in the document's font cache (npos without a cache).
std::pair<SpanFont, std::size_t> spanFont(const TextStyle& style)
{
    if (!currentCaches)
        return {makeSpanFont(style), std::size_t(-1)};
    std::vector<FontCacheEntry>& fonts = currentCaches->fonts;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (sameFont(fonts[i].style, style))
            return {fonts[i].font, i};
    }
    fonts.push_back({style, makeSpanFont(style)});
    return {fonts.back().font, fonts.size() - 1};
}

ShapedRunPtr shapeRun(const QString& text, const QFont& font, std::size_t fontIndex)
{
    if (!currentCaches || fontIndex == std::size_t(-1))
        return std::make_shared<const ShapedRun>(text, font);
    auto& runs = currentCaches->runs;
    TextCacheKey key{fontIndex, text};
    if (const auto it = runs.find(key); it != runs.end())
        return it->second;
    if (runs.size() >= kMaxCachedRuns)
        runs.clear();
    auto run = std::make_shared<const ShapedRun>(text, font);
    runs.emplace(std::move(key), run);
    return run;
}

} // namespace

struct LayoutFontCache::Entries {
    LayoutCaches caches;
};

LayoutFontCache::LayoutFontCache() : m_entries(std::make_unique<Entries>()), m_previous(currentCaches)
{
    currentCaches = &m_entries->caches;
}

LayoutFontCache::~LayoutFontCache()
{
    currentCaches = static_cast<LayoutCaches*>(m_previous);
}

// A run's line metrics and its shaping.
struct ShapedSpan {
    double ascent;
    double lineHeight;
    ShapedRunPtr run;
};

// The shaping of a text's runs and its lines at the last width asked for, in one allocation per
// text: a table of a few hundred cells would otherwise make several small objects for each.
struct Text::Laid {
    QVarLengthArray<ShapedSpan, 2> spans;
    bool shaped = false;
    double width = -1.0;
    QSizeF size;
    QVarLengthArray<Line, 1> lines;
};

Text::Text(std::vector<TextSpan> spans, HAlign align, bool wrap)
    : m_spans(std::move(spans)), m_align(align), m_wrap(wrap)
{
}

Text::~Text() = default;

Text::Laid& Text::shaped() const
{
    if (!m_laid)
        m_laid = std::make_unique<Laid>();
    Laid& laid = *m_laid;
    if (laid.shaped)
        return laid;
    laid.spans.reserve(qsizetype(m_spans.size()));
    for (const TextSpan& span : m_spans) {
        const auto [font, index] = spanFont(span.style);
        laid.spans.push_back({font.ascent, font.lineHeight, shapeRun(span.text, font.font, index)});
    }
    laid.shaped = true;
    return laid;
}

const Text::Laid& Text::laidOut(double width) const
{
    Laid& laid = shaped();
    if (laid.width == width)
        return laid;
    const QVarLengthArray<ShapedSpan, 2>& runs = laid.spans;
    laid.width = width;
    laid.lines.clear();

    // One run on one line that fits (or may be cut off) is placed whole.
    if (m_spans.size() == 1 && !m_spans.front().text.contains(QLatin1Char('\n'))) {
        const ShapedSpan& f = runs.front();
        const ShapedRun& run = *f.run;
        const double w = run.advance(0, run.size);
        if (!m_wrap || w <= width + 0.01) {
            Line& line = laid.lines.emplace_back();
            if (run.size > 0)
                line.pieces.push_back({0, 0, run.size, 0.0, w});
            line.width = w;
            line.ascent = f.ascent;
            line.height = f.lineHeight;
            laid.size = QSizeF(std::min(w, width), f.lineHeight);
            return laid;
        }
    }

    // Greedy line breaking at spaces; a word wider than the whole line breaks between characters.
    QVarLengthArray<Line, 1>& lines = laid.lines;
    lines.emplace_back();
    auto place = [&](int span, qsizetype from, qsizetype to) {
        const ShapedRun& run = *runs[span].run;
        const double w = run.advance(from, to);
        Line& line = lines.back();
        if (!line.pieces.empty() && line.pieces.back().span == span && line.pieces.back().to == from) {
            Piece& last = line.pieces.back();
            last.to = to;
            last.width += w;
        } else {
            line.pieces.push_back({span, from, to, line.width, w});
        }
        line.width += w;
        line.ascent = std::max(line.ascent, runs[span].ascent);
        line.height = std::max(line.height, runs[span].lineHeight);
    };
    bool wrappedLine = false;
    auto newLine = [&](int span, bool wrapped) {
        wrappedLine = wrapped;
        Line& line = lines.back();
        // Spaces at the end of a broken line take no room.
        while (!line.pieces.empty()) {
            Piece& last = line.pieces.back();
            const QString& t = m_spans[std::size_t(last.span)].text;
            qsizetype end = last.to;
            while (end > last.from && t.at(end - 1) == QLatin1Char(' '))
                --end;
            if (end == last.to)
                break;
            const double w = runs[last.span].run->advance(last.from, end);
            line.width -= last.width - w;
            last.width = w;
            last.to = end;
            if (end == last.from)
                line.pieces.pop_back();
            else
                break;
        }
        lines.emplace_back();
        lines.back().height = runs[span].lineHeight;
        lines.back().ascent = runs[span].ascent;
    };
    for (int s = 0; s < int(m_spans.size()); ++s) {
        const QString& t = m_spans[std::size_t(s)].text;
        const ShapedRun& run = *runs[s].run;
        if (s == 0 || lines.back().height == 0.0) {
            lines.back().height = std::max(lines.back().height, runs[s].lineHeight);
            lines.back().ascent = std::max(lines.back().ascent, runs[s].ascent);
        }
        qsizetype i = 0;
        while (i < t.size()) {
            const QChar c = t.at(i);
            if (c == QLatin1Char('\n')) {
                newLine(s, false);
                ++i;
                continue;
            }
            qsizetype j = i;
            if (c == QLatin1Char(' ')) {
                while (j < t.size() && t.at(j) == QLatin1Char(' '))
                    ++j;
                // Spaces at the start of a wrapped line take no room either.
                if (!(wrappedLine && lines.back().pieces.empty()))
                    place(s, i, j);
                i = j;
                continue;
            }
            while (j < t.size() && t.at(j) != QLatin1Char(' ') && t.at(j) != QLatin1Char('\n'))
                ++j;
            qsizetype word = i;
            i = j;
            double w = run.advance(word, j);
            if (!m_wrap || lines.back().width + w <= width + 0.01) {
                place(s, word, j);
                continue;
            }
            if (lines.back().width > 0.0)
                newLine(s, true);
            // Break a word wider than the line between characters.
            while (w > width + 0.01 && j - word > 1) {
                qsizetype n = 1;
                while (word + n < j && run.advance(word, word + n + 1) <= width + 0.01)
                    ++n;
                place(s, word, word + n);
                word += n;
                w = run.advance(word, j);
                newLine(s, true);
            }
            place(s, word, j);
        }
    }
    double natural = 0.0;
    double height = 0.0;
    for (const Line& line : lines) {
        natural = std::max(natural, line.width);
        height += line.height;
    }
    laid.size = QSizeF(std::min(natural, width), height);
    return laid;
}

QSizeF Text::measure(double maxWidth) const
{
    return laidOut(maxWidth).size;
}

void Text::paint(QPainter& painter, const QRectF& rect) const
{
    const Laid& laid = laidOut(rect.width());
    bool clipped = false;
    double y = rect.top();
    for (const Line& line : laid.lines) {
        double x = rect.left();
        if (line.width < rect.width()) {
            if (m_align == HAlign::Center)
                x += (rect.width() - line.width) / 2.0;
            else if (m_align == HAlign::Right)
                x += rect.width() - line.width;
        } else if (line.width > rect.width() + 0.01 && !clipped) {
            painter.save();
            painter.setClipRect(rect, Qt::IntersectClip);
            clipped = true;
        }
        for (const Piece& piece : line.pieces) {
            const ShapedRun& run = *laid.spans[piece.span].run;
            if (!run.line.isValid())
                continue;
            // Making a pen to compare with the painter's costs an allocation per piece; most pieces
            // are in the colour of the one before.
            const QColor& color = m_spans[std::size_t(piece.span)].style.color;
            if (painter.pen().color() != color || painter.pen().style() != Qt::SolidLine)
                painter.setPen(color);
            // The shaped line has its baseline at its own ascent and the piece where its first
            // character is on it.
            const QPointF offset(x + piece.x - run.x(piece.from), y + line.ascent - run.line.ascent());
            run.draw(painter, offset, piece.from, piece.to);
        }
        y += line.height;
    }
    if (clipped)
        painter.restore();
}

BlockPtr text(const QString& s, const TextStyle& style, HAlign align)
{
    return std::make_shared<Text>(std::vector<TextSpan>{{s, style}}, align);
}

BlockPtr richText(std::vector<TextSpan> spans, HAlign align)
{
    return std::make_shared<Text>(std::move(spans), align);
}

BlockPtr clippedText(const QString& s, const TextStyle& style)
{
    return std::make_shared<Text>(std::vector<TextSpan>{{s, style}}, HAlign::Left, false);
}

} // namespace kelvora
