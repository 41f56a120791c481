#include "services/pdf/text_block.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>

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

// A piece of one run placed on a line.
struct Piece {
    int span = 0;
    QString text;
    double x = 0.0;
    double width = 0.0;
};

struct Line {
    std::vector<Piece> pieces;
    double width = 0.0;
    double ascent = 0.0;
    double height = 0.0;
};

struct SpanFont {
    QFont font;
    QFontMetricsF metrics;
    double ascent;
    double lineHeight;
};

struct FontCacheEntry {
    TextStyle style;
    SpanFont font;
};

// The cache of the innermost live LayoutFontCache on this thread, if any.
thread_local std::vector<FontCacheEntry>* currentFontCache = nullptr;

SpanFont makeSpanFont(const TextStyle& style)
{
    QFont font = style.font();
    return {font, QFontMetricsF(font, measureDevice()), style.ascent(), style.lineHeight()};
}

SpanFont spanFont(const TextStyle& style)
{
    if (!currentFontCache)
        return makeSpanFont(style);
    for (const FontCacheEntry& e : *currentFontCache) {
        const TextStyle& k = e.style;
        if (k.face == style.face && k.size == style.size && k.letterSpacing == style.letterSpacing
            && k.underline == style.underline)
            return e.font;
    }
    currentFontCache->push_back({style, makeSpanFont(style)});
    return currentFontCache->back().font;
}

} // namespace

struct LayoutFontCache::Entries {
    std::vector<FontCacheEntry> entries;
};

LayoutFontCache::LayoutFontCache() : entries_(std::make_unique<Entries>()), previous_(currentFontCache)
{
    currentFontCache = &entries_->entries;
}

LayoutFontCache::~LayoutFontCache()
{
    currentFontCache = static_cast<std::vector<FontCacheEntry>*>(previous_);
}

struct Text::Laid {
    double width = -1.0;
    QSizeF size;
    std::vector<SpanFont> fonts;
    std::vector<Line> lines;
};

Text::Text(std::vector<TextSpan> spans, HAlign align, bool wrap)
    : spans_(std::move(spans)), align_(align), wrap_(wrap)
{
}

const Text::Laid& Text::laidOut(double width) const
{
    if (cache_ && cache_->width == width)
        return *cache_;
    auto laid = std::make_shared<Laid>();
    laid->width = width;
    laid->fonts.reserve(spans_.size());
    for (const TextSpan& span : spans_)
        laid->fonts.push_back(spanFont(span.style));

    // One run on one line that fits (or may be cut off) is placed whole.
    if (spans_.size() == 1 && !spans_.front().text.contains(QLatin1Char('\n'))) {
        const SpanFont& f = laid->fonts.front();
        const double w = f.metrics.horizontalAdvance(spans_.front().text);
        if (!wrap_ || w <= width + 0.01) {
            Line line;
            if (!spans_.front().text.isEmpty())
                line.pieces.push_back({0, spans_.front().text, 0.0, w});
            line.width = w;
            line.ascent = f.ascent;
            line.height = f.lineHeight;
            laid->lines.push_back(std::move(line));
            laid->size = QSizeF(std::min(w, width), f.lineHeight);
            cache_ = laid;
            return *cache_;
        }
    }

    // Greedy line breaking at spaces; a word wider than the whole line breaks between characters.
    std::vector<Line>& lines = laid->lines;
    lines.emplace_back();
    auto place = [&](int span, const QString& piece, double w) {
        Line& line = lines.back();
        if (!line.pieces.empty() && line.pieces.back().span == span) {
            line.pieces.back().text += piece;
            line.pieces.back().width += w;
        } else {
            line.pieces.push_back({span, piece, line.width, w});
        }
        line.width += w;
        line.ascent = std::max(line.ascent, laid->fonts[std::size_t(span)].ascent);
        line.height = std::max(line.height, laid->fonts[std::size_t(span)].lineHeight);
    };
    bool wrappedLine = false;
    auto newLine = [&](int span, bool wrapped) {
        wrappedLine = wrapped;
        Line& line = lines.back();
        // Spaces at the end of a broken line take no room.
        while (!line.pieces.empty() && line.pieces.back().text.endsWith(QLatin1Char(' '))) {
            Piece& last = line.pieces.back();
            QString trimmed = last.text;
            while (trimmed.endsWith(QLatin1Char(' ')))
                trimmed.chop(1);
            const double w = laid->fonts[std::size_t(last.span)].metrics.horizontalAdvance(trimmed);
            line.width -= last.width - w;
            last.width = w;
            last.text = trimmed;
            if (trimmed.isEmpty())
                line.pieces.pop_back();
            else
                break;
        }
        lines.emplace_back();
        lines.back().height = laid->fonts[std::size_t(span)].lineHeight;
        lines.back().ascent = laid->fonts[std::size_t(span)].ascent;
    };
    for (int s = 0; s < int(spans_.size()); ++s) {
        const QString& t = spans_[std::size_t(s)].text;
        const QFontMetricsF& fm = laid->fonts[std::size_t(s)].metrics;
        if (s == 0 || lines.back().height == 0.0) {
            lines.back().height = std::max(lines.back().height, laid->fonts[std::size_t(s)].lineHeight);
            lines.back().ascent = std::max(lines.back().ascent, laid->fonts[std::size_t(s)].ascent);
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
                const QString spaces = t.mid(i, j - i);
                // Spaces at the start of a wrapped line take no room either.
                if (!(wrappedLine && lines.back().pieces.empty()))
                    place(s, spaces, fm.horizontalAdvance(spaces));
                i = j;
                continue;
            }
            while (j < t.size() && t.at(j) != QLatin1Char(' ') && t.at(j) != QLatin1Char('\n'))
                ++j;
            QString word = t.mid(i, j - i);
            i = j;
            double w = fm.horizontalAdvance(word);
            if (!wrap_ || lines.back().width + w <= width + 0.01) {
                place(s, word, w);
                continue;
            }
            if (lines.back().width > 0.0)
                newLine(s, true);
            // Break a word wider than the line between characters.
            while (w > width + 0.01 && word.size() > 1) {
                qsizetype n = 1;
                while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= width + 0.01)
                    ++n;
                place(s, word.left(n), fm.horizontalAdvance(word.left(n)));
                word = word.mid(n);
                w = fm.horizontalAdvance(word);
                newLine(s, true);
            }
            place(s, word, w);
        }
    }
    double natural = 0.0;
    double height = 0.0;
    for (const Line& line : lines) {
        natural = std::max(natural, line.width);
        height += line.height;
    }
    laid->size = QSizeF(std::min(natural, width), height);
    cache_ = laid;
    return *cache_;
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
            if (align_ == HAlign::Center)
                x += (rect.width() - line.width) / 2.0;
            else if (align_ == HAlign::Right)
                x += rect.width() - line.width;
        } else if (line.width > rect.width() + 0.01 && !clipped) {
            painter.save();
            painter.setClipRect(rect, Qt::IntersectClip);
            clipped = true;
        }
        for (const Piece& piece : line.pieces) {
            const SpanFont& f = laid.fonts[std::size_t(piece.span)];
            painter.setFont(f.font);
            painter.setPen(spans_[std::size_t(piece.span)].style.color);
            painter.drawText(QPointF(x + piece.x, y + line.ascent), piece.text);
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
