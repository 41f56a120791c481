#include "widgets/elided_label.h"

#include <QPainter>
#include <QTextLayout>

namespace kelvora {

void ElidedLabel::setMaxLines(int lines)
{
    m_lines = lines;
    setSizePolicy(lines > 0 ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    updateGeometry();
    update();
}

bool ElidedLabel::hasHeightForWidth() const
{
    return m_lines > 0 || QLabel::hasHeightForWidth();
}

int ElidedLabel::heightForWidth(int w) const
{
    if (m_lines <= 0)
        return QLabel::heightForWidth(w);
    const QMargins m = contentsMargins();
    return int(layoutLines(w - m.left() - m.right()).size()) * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (m_lines <= 0)
        return QLabel::minimumSizeHint();
    return {20, fontMetrics().lineSpacing()};
}

QSize ElidedLabel::sizeHint() const
{
    if (m_lines <= 0)
        return QLabel::sizeHint();
    const int w = fontMetrics().horizontalAdvance(text()) + 2;
    return {w, heightForWidth(w)};
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    if (m_lines <= 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    int y = area.top() + fontMetrics().ascent();
    for (const QString& line : layoutLines(area.width())) {
        painter.drawText(area.left(), y, line);
        y += fontMetrics().lineSpacing();
    }
}

QStringList ElidedLabel::layoutLines(int w) const
{
    const QString all = text();
    if (m_lines <= 0 || w <= 0 || all.isEmpty())
        return {all};
    QStringList lines;
    QTextLayout layout(all, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(w);
        if (int(lines.size()) == m_lines - 1) {
            lines << fontMetrics().elidedText(all.mid(line.textStart()).simplified(), Qt::ElideRight, w);
            break;
        }
        lines << all.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace kelvora
