#pragma once

// Page images one below the other on a grey ground (the invoice preview, a supplier's bill), each drawn
// at one width, drawn through a PreviewTransform. Drag pans; the wheel and a pinch zoom about the pointer
// within the look's limits. The first layout with a size fits the column, right after that layout;
// later sizes are only remembered. The invoice's look (the default): 793 pixels wide on white cards,
// fitted to an A5 page box.

#include "widgets/preview_transform.h"

#include <QImage>
#include <QList>
#include <QWidget>

namespace kelvora {

class PageImagesView : public QWidget {
    Q_OBJECT
public:
    struct Look {
        // What the fit fits: the box of Look::fit as given, the whole column of pages, or its width.
        enum class FitTo { Box, Column, ColumnWidth };
        double pageWidth = PreviewTransform::kPageWidth; // every page is drawn this wide
        double gap = 10;                                  // above and below each page
        bool cards = true;                                // a white card with a soft shadow under each page
        FitTo fitTo = FitTo::Box;
        PreviewTransform::Fit fit;
        PreviewTransform::Limits limits;
    };

    explicit PageImagesView(QWidget* parent = nullptr) : PageImagesView(Look{}, parent) {}
    PageImagesView(Look look, QWidget* parent);

    // The pages to show, rendered at any resolution; drawn pageWidth wide. A look fitted to the column
    // fits again once laid out.
    void setPages(QList<QImage> pages);
    const QList<QImage>& pages() const { return m_pages; }

    PreviewTransform& transform() { return m_transform; }
    const PreviewTransform& transform() const { return m_transform; }

public Q_SLOTS:
    void zoomIn();
    void zoomOut();
    void fitToScreen();

Q_SIGNALS:
    // The transform changed (for tests and whoever shows the scale).
    void transformChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void takeLayout();
    void changed();
    // The column's height: every page at pageWidth with its gaps.
    double columnHeight() const;

    Look m_look;
    QList<QImage> m_pages;
    PreviewTransform m_transform;
    QPointF m_dragFrom;
    bool m_dragging = false;
};

} // namespace kelvora
