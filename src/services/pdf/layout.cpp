#include "services/pdf/layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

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

} // namespace

QPointF alignedIn(const QRectF& outer, const QSizeF& inner, HAlign h, VAlign v)
{
    double x = outer.left();
    double y = outer.top();
    if (h == HAlign::Center)
        x += (outer.width() - inner.width()) / 2.0;
    else if (h == HAlign::Right)
        x += outer.width() - inner.width();
    if (v == VAlign::Center)
        y += (outer.height() - inner.height()) / 2.0;
    else if (v == VAlign::Bottom)
        y += outer.height() - inner.height();
    return {x, y};
}

// ---------------------------------------------------------------------------------------------- Text

namespace {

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

// ----------------------------------------------------------------------------------------- Gap, Rule

QSizeF Gap::measure(double maxWidth) const
{
    return {std::min(w_, maxWidth), h_};
}

BlockPtr vgap(double height)
{
    return std::make_shared<Gap>(0.0, height);
}

BlockPtr hgap(double width)
{
    return std::make_shared<Gap>(width, 0.0);
}

void Rule::paint(QPainter& painter, const QRectF& rect) const
{
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), t_), color_);
}

// -------------------------------------------------------------------------------------------- Column

Column& Column::add(BlockPtr child, bool expand)
{
    children_.push_back({std::move(child), cross_, expand});
    return *this;
}

Column& Column::add(BlockPtr child, Cross cross, bool expand)
{
    children_.push_back({std::move(child), cross, expand});
    return *this;
}

QSizeF Column::measure(double maxWidth) const
{
    double w = 0.0;
    double h = 0.0;
    for (const Child& c : children_) {
        const QSizeF s = c.block->measure(maxWidth);
        w = std::max(w, s.width());
        h += s.height();
    }
    return {w, h};
}

void Column::paint(QPainter& painter, const QRectF& rect) const
{
    std::vector<QSizeF> sizes;
    sizes.reserve(children_.size());
    double fixed = 0.0;
    int expanding = 0;
    for (const Child& c : children_) {
        sizes.push_back(c.block->measure(rect.width()));
        if (c.expand)
            ++expanding;
        else
            fixed += sizes.back().height();
    }
    const double share = expanding > 0 ? std::max(0.0, rect.height() - fixed) / expanding : 0.0;
    double y = rect.top();
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const Child& c = children_[i];
        const double h = c.expand ? share : sizes[i].height();
        double x = rect.left();
        double w = sizes[i].width();
        switch (c.cross) {
        case Cross::Start:
            break;
        case Cross::Center:
            x += (rect.width() - w) / 2.0;
            break;
        case Cross::End:
            x += rect.width() - w;
            break;
        case Cross::Stretch:
            w = rect.width();
            break;
        }
        c.block->paint(painter, QRectF(x, y, w, h));
        y += h;
    }
}

// ----------------------------------------------------------------------------------------------- Row

Row& Row::add(BlockPtr child, double flex)
{
    children_.push_back({std::move(child), flex});
    return *this;
}

std::vector<double> Row::widths(double maxWidth, std::vector<QSizeF>& sizes) const
{
    std::vector<double> w(children_.size(), 0.0);
    sizes.assign(children_.size(), QSizeF());
    double used = 0.0;
    double flexSum = 0.0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].flex > 0.0) {
            flexSum += children_[i].flex;
            continue;
        }
        sizes[i] = children_[i].block->measure(std::max(0.0, maxWidth - used));
        w[i] = sizes[i].width();
        used += w[i];
    }
    const double rest = std::max(0.0, maxWidth - used);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].flex <= 0.0)
            continue;
        w[i] = rest * children_[i].flex / flexSum;
        sizes[i] = children_[i].block->measure(w[i]);
    }
    return w;
}

QSizeF Row::measure(double maxWidth) const
{
    std::vector<QSizeF> sizes;
    const std::vector<double> w = widths(maxWidth, sizes);
    double total = 0.0;
    double h = 0.0;
    bool flexible = false;
    for (std::size_t i = 0; i < w.size(); ++i) {
        total += w[i];
        h = std::max(h, sizes[i].height());
        flexible = flexible || children_[i].flex > 0.0;
    }
    return {flexible || main_ != Main::Start ? maxWidth : total, h};
}

void Row::paint(QPainter& painter, const QRectF& rect) const
{
    std::vector<QSizeF> sizes;
    const std::vector<double> w = widths(rect.width(), sizes);
    double total = 0.0;
    for (double x : w)
        total += x;
    const double free = std::max(0.0, rect.width() - total);
    double x = rect.left();
    double between = 0.0;
    if (main_ == Main::Center)
        x += free / 2.0;
    else if (main_ == Main::End)
        x += free;
    else if (main_ == Main::SpaceBetween && w.size() > 1)
        between = free / double(w.size() - 1);
    for (std::size_t i = 0; i < w.size(); ++i) {
        double y = rect.top();
        double h = sizes[i].height();
        if (cross_ == Cross::Center)
            y += (rect.height() - h) / 2.0;
        else if (cross_ == Cross::Bottom)
            y += rect.height() - h;
        else if (cross_ == Cross::Stretch)
            h = rect.height();
        children_[i].block->paint(painter, QRectF(x, y, w[i], h));
        x += w[i] + between;
    }
}

// ----------------------------------------------------------------------------------------------- Box

QMarginsF Box::inset() const
{
    return QMarginsF(style_.padding.left() + style_.border.left, style_.padding.top() + style_.border.top,
                     style_.padding.right() + style_.border.right,
                     style_.padding.bottom() + style_.border.bottom);
}

QSizeF Box::measure(double maxWidth) const
{
    const QMarginsF in = inset();
    const double outerW = style_.fixedWidth >= 0.0 ? std::min(style_.fixedWidth, maxWidth) : maxWidth;
    const QSizeF inner = child_ ? child_->measure(std::max(0.0, outerW - in.left() - in.right())) : QSizeF();
    const double w = style_.fixedWidth >= 0.0 || style_.fillWidth ? outerW : inner.width() + in.left() + in.right();
    const double h = style_.fixedHeight >= 0.0 ? style_.fixedHeight : inner.height() + in.top() + in.bottom();
    return {w, h};
}

void Box::paint(QPainter& painter, const QRectF& rect) const
{
    const Sides& b = style_.border;
    if (style_.radius > 0.0) {
        QPainterPath path;
        path.addRoundedRect(rect, style_.radius, style_.radius);
        if (style_.fill.alpha() > 0)
            painter.fillPath(path, style_.fill);
        if (b.left > 0.0 && b.left == b.top && b.left == b.right && b.left == b.bottom) {
            QPainterPath inner;
            const double d = b.left;
            inner.addRoundedRect(rect.adjusted(d, d, -d, -d), std::max(0.0, style_.radius - d),
                                 std::max(0.0, style_.radius - d));
            painter.fillPath(path.subtracted(inner), style_.borderColor);
        }
    } else {
        if (style_.fill.alpha() > 0)
            painter.fillRect(rect, style_.fill);
        const QColor& c = style_.borderColor;
        if (b.top > 0.0)
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), b.top), c);
        if (b.bottom > 0.0)
            painter.fillRect(QRectF(rect.left(), rect.bottom() - b.bottom, rect.width(), b.bottom), c);
        if (b.left > 0.0)
            painter.fillRect(QRectF(rect.left(), rect.top(), b.left, rect.height()), c);
        if (b.right > 0.0)
            painter.fillRect(QRectF(rect.right() - b.right, rect.top(), b.right, rect.height()), c);
    }
    if (child_)
        child_->paint(painter, rect.marginsRemoved(inset()));
}

BlockPtr box(BlockPtr child, Box::Style style)
{
    return std::make_shared<Box>(std::move(child), style);
}

BlockPtr padded(BlockPtr child, QMarginsF padding, bool fillWidth)
{
    Box::Style style;
    style.padding = padding;
    style.fillWidth = fillWidth;
    return std::make_shared<Box>(std::move(child), style);
}

// ---------------------------------------------------------------------------------------- ImageBlock

ImageBlock::ImageBlock(QImage image, double width, double height, Fit fit, HAlign h, VAlign v)
    : image_(std::move(image)), width_(width), height_(height), fit_(fit), halign_(h), valign_(v)
{
}

QSizeF ImageBlock::measure(double maxWidth) const
{
    return {std::min(width_, maxWidth), height_};
}

void ImageBlock::paint(QPainter& painter, const QRectF& rect) const
{
    if (image_.isNull() || image_.width() == 0 || image_.height() == 0)
        return;
    const QRectF frame(rect.topLeft(), QSizeF(std::min(width_, rect.width()), height_));
    const double sx = frame.width() / image_.width();
    const double sy = frame.height() / image_.height();
    const double k = fit_ == Fit::Contain ? std::min(sx, sy) : std::max(sx, sy);
    const QSizeF size(image_.width() * k, image_.height() * k);
    const QRectF target(alignedIn(frame, size, halign_, valign_), size);
    painter.save();
    if (fit_ == Fit::Cover)
        painter.setClipRect(frame, Qt::IntersectClip);
    painter.drawImage(target, image_);
    painter.restore();
}

// --------------------------------------------------------------------------------------------- Stack

Stack& Stack::add(BlockPtr child, HAlign h, VAlign v, QPointF offset)
{
    children_.push_back({std::move(child), h, v, offset});
    return *this;
}

QSizeF Stack::measure(double maxWidth) const
{
    QSizeF size;
    for (const Child& c : children_)
        size = size.expandedTo(c.block->measure(maxWidth));
    return size;
}

void Stack::paint(QPainter& painter, const QRectF& rect) const
{
    for (const Child& c : children_) {
        const QSizeF s = c.block->measure(rect.width());
        c.block->paint(painter, QRectF(alignedIn(rect, s, c.h, c.v) + c.offset, s));
    }
}

// ----------------------------------------------------------------------------------------- ScaleDown

void ScaleDown::paint(QPainter& painter, const QRectF& rect) const
{
    const QSizeF s = child_->measure(rect.width());
    if (s.height() <= rect.height() || s.height() <= 0.0) {
        child_->paint(painter, QRectF(alignedIn(rect, s, h_, v_), s));
        return;
    }
    const double k = rect.height() / s.height();
    const QPointF at = alignedIn(rect, s * k, h_, v_);
    painter.save();
    painter.translate(at);
    painter.scale(k, k);
    child_->paint(painter, QRectF(QPointF(0, 0), s));
    painter.restore();
}

} // namespace kelvora
