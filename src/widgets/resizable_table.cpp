/*
 * Draws the header of a grid and lets the user drag the borders between its columns. The
 * controller owns the widths; the header reads them for its size, its painting and its hit tests,
 * and keeps none itself. A press on a handle starts a drag, each move passes the distance since
 * the last one to updateWidth(), and changed() then brings the header to measure and paint itself
 * again. The header holds the controller by reference, so the controller must outlive it.
 */
#include "widgets/resizable_table.h"

#include "core/theme/app_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kelvora {

ResizableTableController::ResizableTableController(QVector<ColumnState> columns, QObject* parent)
    : QObject(parent), m_columns(std::move(columns))
{
}

void ResizableTableController::scaleWidths(double factor)
{
    for (ColumnState& column : m_columns)
        column.width *= factor;
    Q_EMIT changed();
}

void ResizableTableController::updateWidth(int column, double delta)
{
    // The last column has no right-hand neighbour to trade width with. With no columns the bound
    // is -1, so every index is turned away.
    if (column < 0 || column >= m_columns.size() - 1)
        return;
    const double left = m_columns.at(column).width;
    const double right = m_columns.at(column + 1).width;

    double newLeft = left + delta;
    double newRight = right - delta;
    if (newLeft < minColumnWidth) {
        newLeft = minColumnWidth;
        // What the left column could not give up is not added to the right: widths 50 and 100 with
        // delta -20 become 40 and 110, still 150 together.
        newRight = right - (minColumnWidth - left);
    }
    if (newRight < minColumnWidth) {
        newRight = minColumnWidth;
        // The same the other way: widths 100 and 60 with delta 30 would leave 30 on the right, so
        // they become 120 and 40. This check comes last, so the right column's minimum wins when
        // both cannot be met.
        newLeft = left + (right - minColumnWidth);
    }
    m_columns[column].width = newLeft;
    m_columns[column + 1].width = newRight;
    Q_EMIT changed();
}

ResizableTableHeader::ResizableTableHeader(ResizableTableController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("resizableTableHeader"));
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over a handle.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&controller, &ResizableTableController::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QFont ResizableTableHeader::labelFont() const
{
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QSize ResizableTableHeader::sizeHint() const
{
    double total = 0;
    for (const auto& column : m_controller.columns())
        total += column.width;
    const int height = QFontMetrics(labelFont()).height() + 2 * padding + 4;
    // The width is rounded up so that fractional columns are not cut: columns of 100 and 120.5
    // with the default leading blank of 36 give 221 + 36 + 8 + 28 = 293.
    return {int(std::ceil(total)) + m_leading + padding + edgeGap, std::max(height, 14 + 2 * padding)};
}

void ResizableTableHeader::setLeadingWidth(int width)
{
    m_leading = width;
    updateGeometry();
    update();
}

QRect ResizableTableHeader::handleRect(int column) const
{
    double x = m_leading;
    for (int i = 0; i < column; ++i)
        x += m_controller.width(i);
    // The handle is the last 8 pixels inside its own column, not astride the border: after a blank
    // of 36, columns of 100 and 60 have handles starting at 128 and 188.
    x += m_controller.width(column) - handleWidth;
    return QRect(int(std::lround(x)), 0, handleWidth, height());
}

int ResizableTableHeader::handleAt(const QPoint& pos) const
{
    for (int i = 0; i < m_controller.columns().size(); ++i) {
        if (handleRect(i).contains(pos))
            return i;
    }
    return -1;
}

void ResizableTableHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // A white box, rounded only at the top.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    const double r = 8;
    path.moveTo(box.left(), box.bottom());
    path.lineTo(box.left(), box.top() + r);
    path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
    path.lineTo(box.right() - r, box.top());
    path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
    path.lineTo(box.right(), box.bottom());
    path.closeSubpath();
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(AppColors::border, 1));
    painter.drawPath(path);

    painter.setFont(labelFont());
    double x = m_leading;
    const int top = padding;
    const int inner = height() - 2 * padding;
    QColor handleLine = AppColors::hint;
    handleLine.setAlphaF(0.5);
    for (const auto& column : m_controller.columns()) {
        // The label stops where the handle begins; the width is held at 0 for a column narrower
        // than the handle.
        const QRectF labelBox(x, top, std::max(0.0, column.width - handleWidth), inner);
        painter.setPen(AppColors::textSecondary);
        const QString text = painter.fontMetrics().elidedText(column.label, Qt::ElideRight, int(labelBox.width()));
        painter.drawText(labelBox, int(column.textAlign | Qt::AlignVCenter), text);
        const double handleX = x + column.width - handleWidth / 2.0;
        painter.fillRect(QRectF(handleX - 0.5, height() / 2.0 - 7, 1, 14), handleLine);
        x += column.width;
    }
}

void ResizableTableHeader::mousePressEvent(QMouseEvent* event)
{
    const int column = handleAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && column >= 0) {
        m_dragColumn = column;
        // Moves are measured from here, and each move sets it anew, since updateWidth() takes a
        // step and not the distance from the press.
        m_lastX = event->position().x();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ResizableTableHeader::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragColumn >= 0) {
        const double delta = event->position().x() - m_lastX;
        m_lastX = event->position().x();
        // The last column's handle is drawn but moves nothing.
        if (m_dragColumn < m_controller.columns().size() - 1)
            m_controller.updateWidth(m_dragColumn, delta);
        // During a drag the cursor is left as it was, even when the pointer strays off the handle.
        return;
    }
    setCursor(handleAt(event->position().toPoint()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void ResizableTableHeader::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragColumn = -1;
    QWidget::mouseReleaseEvent(event);
}

} // namespace kelvora
