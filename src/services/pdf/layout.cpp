/*
 * Implements the blocks from which documents are put together, in a two-step scheme: measure
 * reports the size a block wants within a maximum width, and paint draws it into the rectangle its
 * parent assigns. Containers call measure on their children and pass each one a rectangle, down to
 * the leaves that draw on the QPainter. No size is remembered between the two steps; Column, Row,
 * Stack and ScaleDown measure their children again while painting. A block's measure must
 * therefore give the same answer for the same width.
 */
#include "services/pdf/layout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvora {

// The inner size may be larger than the outer one; the offset then turns negative and the content
// sticks out. Centring a width of 200 in 140 starts 30 to the left of the frame, which ImageBlock
// uses when it crops.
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
    // The width gives way when a row runs out of room, but the height is kept as asked.
    return {std::min(m_w, maxWidth), m_h};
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
    // Drawn as a filled strip from the top edge down, so the whole thickness lies inside the
    // rectangle. A pen stroke would straddle the edge.
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), m_t), m_color);
}

// -------------------------------------------------------------------------------------------- Column

Column& Column::add(BlockPtr child, bool expand)
{
    // The child takes over the column's own cross alignment at this moment; the other overload
    // sets one for a single child.
    m_children.push_back({std::move(child), m_cross, expand});
    return *this;
}

Column& Column::add(BlockPtr child, Cross cross, bool expand)
{
    m_children.push_back({std::move(child), cross, expand});
    return *this;
}

// Expanding children count with their natural height here. They grow or shrink only in paint,
// where the real height of the column is known.
QSizeF Column::measure(double maxWidth) const
{
    double w = 0.0;
    double h = 0.0;
    for (const Child& c : m_children) {
        const QSizeF s = c.block->measure(maxWidth);
        w = std::max(w, s.width());
        h += s.height();
    }
    return {w, h};
}

void Column::paint(QPainter& painter, const QRectF& rect) const
{
    std::vector<QSizeF> sizes;
    sizes.reserve(m_children.size());
    double fixed = 0.0;
    int expanding = 0;
    for (const Child& c : m_children) {
        sizes.push_back(c.block->measure(rect.width()));
        if (c.expand)
            ++expanding;
        else
            fixed += sizes.back().height();
    }
    // Expanding children divide what the others leave, in equal parts and regardless of their own
    // height: 100 high with 60 taken gives two of them 20 each. If the others already overflow,
    // the share is 0 rather than negative.
    const double share = expanding > 0 ? std::max(0.0, rect.height() - fixed) / expanding : 0.0;
    double y = rect.top();
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        const Child& c = m_children[i];
        const double h = c.expand ? share : sizes[i].height();
        double x = rect.left();
        double w = sizes[i].width();
        // Only Stretch hands the child the full width; the other cases keep its measured width and
        // just shift it.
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
    m_children.push_back({std::move(child), flex});
    return *this;
}

// Shared by measure and paint so that both use the same division. Children without flex are
// measured first, left to right, each being offered only what the earlier ones left; flexible
// children then split the rest by weight. Both passes fill sizes, which therefore matches the
// returned widths by index.
std::vector<double> Row::widths(double maxWidth, std::vector<QSizeF>& sizes) const
{
    std::vector<double> w(m_children.size(), 0.0);
    sizes.assign(m_children.size(), QSizeF());
    double used = 0.0;
    double flexSum = 0.0;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flex > 0.0) {
            flexSum += m_children[i].flex;
            continue;
        }
        sizes[i] = m_children[i].block->measure(std::max(0.0, maxWidth - used));
        w[i] = sizes[i].width();
        used += w[i];
    }
    const double rest = std::max(0.0, maxWidth - used);
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flex <= 0.0)
            continue;
        // flexSum cannot be zero here, because only children with a positive flex reach this line.
        // The child is measured at its share, since its height may depend on the width.
        w[i] = rest * m_children[i].flex / flexSum;
        sizes[i] = m_children[i].block->measure(w[i]);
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
        flexible = flexible || m_children[i].flex > 0.0;
    }
    // A flexible child or an alignment other than Start needs free space to work with, so the row
    // then claims the full width. Otherwise it stays as wide as its children and can be centred as
    // a unit by its parent.
    return {flexible || m_main != Main::Start ? maxWidth : total, h};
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
    if (m_main == Main::Center)
        x += free / 2.0;
    else if (m_main == Main::End)
        x += free;
    else if (m_main == Main::SpaceBetween && w.size() > 1)
        between = free / double(w.size() - 1);
    for (std::size_t i = 0; i < w.size(); ++i) {
        double y = rect.top();
        double h = sizes[i].height();
        if (m_cross == Cross::Center)
            y += (rect.height() - h) / 2.0;
        else if (m_cross == Cross::Bottom)
            y += rect.height() - h;
        else if (m_cross == Cross::Stretch)
            h = rect.height();
        m_children[i].block->paint(painter, QRectF(x, y, w[i], h));
        x += w[i] + between;
    }
}

// ----------------------------------------------------------------------------------------------- Box

QMarginsF Box::inset() const
{
    return QMarginsF(m_style.padding.left() + m_style.border.left, m_style.padding.top() + m_style.border.top,
                     m_style.padding.right() + m_style.border.right,
                     m_style.padding.bottom() + m_style.border.bottom);
}

QSizeF Box::measure(double maxWidth) const
{
    const QMarginsF in = inset();
    // A negative fixed size means not set. With a border of 1.5 and a padding of 4 at the sides
    // and 2 above and below, a box given 300 offers its child 289, and a child 11 high makes the
    // box 18 high.
    const double outerW = m_style.fixedWidth >= 0.0 ? std::min(m_style.fixedWidth, maxWidth) : maxWidth;
    const QSizeF inner = m_child ? m_child->measure(std::max(0.0, outerW - in.left() - in.right())) : QSizeF();
    const double w = m_style.fixedWidth >= 0.0 || m_style.fillWidth ? outerW : inner.width() + in.left() + in.right();
    const double h = m_style.fixedHeight >= 0.0 ? m_style.fixedHeight : inner.height() + in.top() + in.bottom();
    return {w, h};
}

void Box::paint(QPainter& painter, const QRectF& rect) const
{
    const Sides& b = m_style.border;
    if (m_style.radius > 0.0) {
        QPainterPath path;
        path.addRoundedRect(rect, m_style.radius, m_style.radius);
        if (m_style.fill.alpha() > 0)
            painter.fillPath(path, m_style.fill);
        // A rounded border is drawn as one ring, the outer shape minus an inner one, and that
        // needs the same thickness on all four sides. Unequal sides draw no border when a radius
        // is set.
        if (b.left > 0.0 && b.left == b.top && b.left == b.right && b.left == b.bottom) {
            QPainterPath inner;
            const double d = b.left;
            inner.addRoundedRect(rect.adjusted(d, d, -d, -d), std::max(0.0, m_style.radius - d),
                                 std::max(0.0, m_style.radius - d));
            painter.fillPath(path.subtracted(inner), m_style.borderColor);
        }
    } else {
        if (m_style.fill.alpha() > 0)
            painter.fillRect(rect, m_style.fill);
        const QColor& c = m_style.borderColor;
        if (b.top > 0.0)
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), b.top), c);
        if (b.bottom > 0.0)
            painter.fillRect(QRectF(rect.left(), rect.bottom() - b.bottom, rect.width(), b.bottom), c);
        if (b.left > 0.0)
            painter.fillRect(QRectF(rect.left(), rect.top(), b.left, rect.height()), c);
        if (b.right > 0.0)
            painter.fillRect(QRectF(rect.right() - b.right, rect.top(), b.right, rect.height()), c);
    }
    // Painted last, so that the child lies on top of the fill and the border.
    if (m_child)
        m_child->paint(painter, rect.marginsRemoved(inset()));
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
    : m_image(std::move(image)), m_width(width), m_height(height), m_fit(fit), m_halign(h), m_valign(v)
{
}

QSizeF ImageBlock::measure(double maxWidth) const
{
    // Does not look at the picture: the frame keeps its height even for a null image, and paint
    // then leaves that space blank.
    return {std::min(m_width, maxWidth), m_height};
}

void ImageBlock::paint(QPainter& painter, const QRectF& rect) const
{
    if (m_image.isNull() || m_image.width() == 0 || m_image.height() == 0)
        return;
    const QRectF frame(rect.topLeft(), QSizeF(std::min(m_width, rect.width()), m_height));
    const double sx = frame.width() / m_image.width();
    const double sy = frame.height() / m_image.height();
    // The smaller factor fits the whole picture inside the frame, the larger one covers it
    // completely. A picture of 400 by 200 in a frame of 140 by 40 has factors 0.35 and 0.2:
    // Contain draws it 80 by 40, Cover 140 by 70 with 30 cut off.
    const double k = m_fit == Fit::Contain ? std::min(sx, sy) : std::max(sx, sy);
    const QSizeF size(m_image.width() * k, m_image.height() * k);
    const QRectF target(alignedIn(frame, size, m_halign, m_valign), size);
    painter.save();
    // IntersectClip narrows a clip that is already set instead of replacing it, and the
    // surrounding save and restore keep this clip away from later blocks.
    if (m_fit == Fit::Cover)
        painter.setClipRect(frame, Qt::IntersectClip);
    painter.drawImage(target, m_image);
    painter.restore();
}

// --------------------------------------------------------------------------------------------- Stack

Stack& Stack::add(BlockPtr child, HAlign h, VAlign v, QPointF offset)
{
    m_children.push_back({std::move(child), h, v, offset});
    return *this;
}

// The largest width and the largest height, which may come from different children. Offsets are
// left out, so a shifted child can reach beyond the measured area.
QSizeF Stack::measure(double maxWidth) const
{
    QSizeF size;
    for (const Child& c : m_children)
        size = size.expandedTo(c.block->measure(maxWidth));
    return size;
}

void Stack::paint(QPainter& painter, const QRectF& rect) const
{
    // Children are painted in the order they were added, so later ones cover earlier ones where
    // they overlap.
    for (const Child& c : m_children) {
        const QSizeF s = c.block->measure(rect.width());
        c.block->paint(painter, QRectF(alignedIn(rect, s, c.h, c.v) + c.offset, s));
    }
}

// ----------------------------------------------------------------------------------------- ScaleDown

void ScaleDown::paint(QPainter& painter, const QRectF& rect) const
{
    const QSizeF s = m_child->measure(rect.width());
    // Content that fits is never enlarged. The zero height test keeps the division below from
    // running on an empty child.
    if (s.height() <= rect.height() || s.height() <= 0.0) {
        m_child->paint(painter, QRectF(alignedIn(rect, s, m_h, m_v), s));
        return;
    }
    const double k = rect.height() / s.height();
    // Aligned by its reduced size: a child of 400 by 200 in a height of 150 gets k = 0.75 and is
    // placed as 300 by 150.
    const QPointF at = alignedIn(rect, s * k, m_h, m_v);
    painter.save();
    // Moving comes before scaling, otherwise the position itself would be scaled too. The child
    // then paints at its full measured size from the origin, so its line breaks stay as measured.
    painter.translate(at);
    painter.scale(k, k);
    m_child->paint(painter, QRectF(QPointF(0, 0), s));
    painter.restore();
}

} // namespace kelvora
