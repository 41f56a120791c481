#pragma once

#include "services/pdf/block.h"
#include "services/pdf/text_block.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>

#include <memory>
#include <vector>

namespace kelvora {

// The blocks other than text (text_block.h): space, rules, columns and rows, boxes, images, stacks.

// Empty space.
class Gap : public Block {
public:
    Gap(double width, double height) : m_w(width), m_h(height) {}
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter&, const QRectF&) const override {}

private:
    double m_w, m_h;
};
BlockPtr vgap(double height);
BlockPtr hgap(double width);

// A full-width horizontal rule.
class Rule : public Block {
public:
    Rule(double thickness, QColor color = Qt::black) : m_t(thickness), m_color(color) {}
    QSizeF measure(double maxWidth) const override { return {maxWidth, m_t}; }
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double m_t;
    QColor m_color;
};

// Children one below another. Each child takes the cross alignment of its entry (Stretch gives it
// the whole width). An expanding child shares the height the rectangle has beyond what the others
// need (and may so get less than it asked for).
class Column : public Block {
public:
    enum class Cross { Start, Center, End, Stretch };
    explicit Column(Cross cross = Cross::Stretch) : m_cross(cross) {}

    Column& add(BlockPtr child, bool expand = false);
    Column& add(BlockPtr child, Cross cross, bool expand = false);
    bool empty() const { return m_children.empty(); }

    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    struct Child {
        BlockPtr block;
        Cross cross;
        bool expand;
    };
    Cross m_cross;
    std::vector<Child> m_children;
};

// Children side by side. A flexible child takes its share of the width the fixed children leave;
// a fixed child its own width.
class Row : public Block {
public:
    enum class Main { Start, Center, End, SpaceBetween };
    enum class Cross { Top, Center, Bottom, Stretch };
    explicit Row(Main main = Main::Start, Cross cross = Cross::Top) : m_main(main), m_cross(cross) {}

    Row& add(BlockPtr child, double flex = 0.0);

    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    std::vector<double> widths(double maxWidth, std::vector<QSizeF>& sizes) const;

    struct Child {
        BlockPtr block;
        double flex;
    };
    Main m_main;
    Cross m_cross;
    std::vector<Child> m_children;
};

// Border widths of a box, one per side (0 for none).
struct Sides {
    double left = 0, top = 0, right = 0, bottom = 0;
    static Sides all(double w) { return {w, w, w, w}; }
    static Sides topOnly(double w) { return {0, w, 0, 0}; }
};

// A decorated box around one child: fill, border, rounded corners, inner spacing. The child gets the
// whole inner rectangle when the box is painted larger than it asked for. A box that fills the width
// is as wide as it may be, otherwise as wide as its child.
class Box : public Block {
public:
    struct Style {
        QMarginsF padding;
        Sides border;
        QColor borderColor = Qt::black;
        QColor fill = Qt::transparent;
        double radius = 0.0;
        bool fillWidth = true;
        double fixedWidth = -1.0;
        double fixedHeight = -1.0;
    };
    Box(BlockPtr child, Style style) : m_child(std::move(child)), m_style(style) {}

    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    QMarginsF inset() const;
    BlockPtr m_child;
    Style m_style;
};
BlockPtr box(BlockPtr child, Box::Style style);
BlockPtr padded(BlockPtr child, QMarginsF padding, bool fillWidth = true);

// An image drawn into a frame of fixed size: fitted whole (contain) or covering the frame (cover,
// cut off at the frame), placed by the alignment.
class ImageBlock : public Block {
public:
    enum class Fit { Contain, Cover };
    ImageBlock(QImage image, double width, double height, Fit fit, HAlign h = HAlign::Center,
               VAlign v = VAlign::Center);
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    QImage m_image;
    double m_width, m_height;
    Fit m_fit;
    HAlign m_halign;
    VAlign m_valign;
};

// Children painted over one another, each placed by its own alignment.
class Stack : public Block {
public:
    Stack& add(BlockPtr child, HAlign h, VAlign v, QPointF offset = {});
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    struct Child {
        BlockPtr block;
        HAlign h;
        VAlign v;
        QPointF offset;
    };
    std::vector<Child> m_children;
};

// Places its child by the alignment within the rectangle; a child taller than the rectangle is
// scaled down uniformly until it fits, never enlarged.
class ScaleDown : public Block {
public:
    ScaleDown(BlockPtr child, HAlign h, VAlign v) : m_child(std::move(child)), m_h(h), m_v(v) {}
    QSizeF measure(double maxWidth) const override { return m_child->measure(maxWidth); }
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    BlockPtr m_child;
    HAlign m_h;
    VAlign m_v;
};

} // namespace kelvora
