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
    Gap(double width, double height) : w_(width), h_(height) {}
    QSizeF measure(double maxWidth) const override;
    void paint(QPainter&, const QRectF&) const override {}

private:
    double w_, h_;
};
BlockPtr vgap(double height);
BlockPtr hgap(double width);

// A full-width horizontal rule.
class Rule : public Block {
public:
    Rule(double thickness, QColor color = Qt::black) : t_(thickness), color_(color) {}
    QSizeF measure(double maxWidth) const override { return {maxWidth, t_}; }
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double t_;
    QColor color_;
};

// Children one below another. Each child takes the cross alignment of its entry (Stretch gives it
// the whole width). An expanding child shares the height the rectangle has beyond what the others
// need (and may so get less than it asked for).
class Column : public Block {
public:
    enum class Cross { Start, Center, End, Stretch };
    explicit Column(Cross cross = Cross::Stretch) : cross_(cross) {}

    Column& add(BlockPtr child, bool expand = false);
    Column& add(BlockPtr child, Cross cross, bool expand = false);
    bool empty() const { return children_.empty(); }

    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    struct Child {
        BlockPtr block;
        Cross cross;
        bool expand;
    };
    Cross cross_;
    std::vector<Child> children_;
};

// Children side by side. A flexible child takes its share of the width the fixed children leave;
// a fixed child its own width.
class Row : public Block {
public:
    enum class Main { Start, Center, End, SpaceBetween };
    enum class Cross { Top, Center, Bottom, Stretch };
    explicit Row(Main main = Main::Start, Cross cross = Cross::Top) : main_(main), cross_(cross) {}

    Row& add(BlockPtr child, double flex = 0.0);

    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    std::vector<double> widths(double maxWidth, std::vector<QSizeF>& sizes) const;

    struct Child {
        BlockPtr block;
        double flex;
    };
    Main main_;
    Cross cross_;
    std::vector<Child> children_;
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
    Box(BlockPtr child, Style style) : child_(std::move(child)), style_(style) {}

    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    QMarginsF inset() const;
    BlockPtr child_;
    Style style_;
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
    QImage image_;
    double width_, height_;
    Fit fit_;
    HAlign halign_;
    VAlign valign_;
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
    std::vector<Child> children_;
};

// Places its child by the alignment within the rectangle; a child taller than the rectangle is
// scaled down uniformly until it fits, never enlarged.
class ScaleDown : public Block {
public:
    ScaleDown(BlockPtr child, HAlign h, VAlign v) : child_(std::move(child)), h_(h), v_(v) {}
    QSizeF measure(double maxWidth) const override { return child_->measure(maxWidth); }
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    BlockPtr child_;
    HAlign h_;
    VAlign v_;
};

} // namespace kelvora
