#include "services/pdf/layout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvora {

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
