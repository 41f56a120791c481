#pragma once

// The invoice preview: the document's page images one below the other on a grey ground, each 793
// pixels wide on a white card, drawn through a PreviewTransform. Drag pans; the wheel and a pinch zoom
// about the pointer within the gesture limits. The first layout with a size fits the page, right after
// that layout; later sizes are only remembered.

#include "features/invoices/models/preview_transform.h"

#include <QImage>
#include <QList>
#include <QWidget>

namespace kelvora {

class InvoicePreviewView : public QWidget {
    Q_OBJECT
public:
    explicit InvoicePreviewView(QWidget* parent = nullptr);

    // The pages to show, rendered at any resolution; drawn 793 pixels wide.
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

    QList<QImage> m_pages;
    PreviewTransform m_transform;
    QPointF m_dragFrom;
    bool m_dragging = false;
};

} // namespace kelvora
