#pragma once

// Column widths of a data-entry grid that the user changes by dragging the border between two headers:
// the column widens at the expense of its right-hand neighbour, so the grid's total width never changes.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>

namespace kelvora {

struct ColumnState {
    QString label;
    double width = 0;
    Qt::Alignment textAlign = Qt::AlignLeft;
};

class ResizableTableController : public QObject {
    Q_OBJECT
public:
    static constexpr double minColumnWidth = 40;

    explicit ResizableTableController(QVector<ColumnState> columns, QObject* parent = nullptr);

    const QVector<ColumnState>& columns() const { return m_columns; }
    double width(int column) const { return m_columns.at(column).width; }

    // Moves the border between `column` and its right-hand neighbour by `delta` pixels. Neither of the
    // two becomes narrower than 40 while together they measure at least 80; below that the right one
    // keeps 40 and the left takes the rest. Out-of-range columns and the last column change nothing.
    void updateWidth(int column, double delta);
    // Every width multiplied by `factor` (the grid's room changed), dragged widths included.
    void scaleWidths(double factor);

Q_SIGNALS:
    void changed();

private:
    QVector<ColumnState> m_columns;
};

// The header row of a resizable grid: each label followed by an 8-px drag handle.
class ResizableTableHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 8;
    static constexpr int edgeGap = 28;
    static constexpr int handleWidth = 8;

    explicit ResizableTableHeader(ResizableTableController& controller, QWidget* parent = nullptr);

    // Where the drag handle after `column` lies, in this widget's coordinates.
    QRect handleRect(int column) const;

    QSize sizeHint() const override;
    // The blank before the first column (the rows' cells that come before the header's columns); the
    // padding and the end gap unless set.
    void setLeadingWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int handleAt(const QPoint& pos) const;
    QFont labelFont() const;

    ResizableTableController& m_controller;
    int m_leading = padding + edgeGap;
    int m_dragColumn = -1;
    double m_lastX = 0;
};

} // namespace kelvora
