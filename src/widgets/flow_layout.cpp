/*
 * Wraps items into rows at their size hints, with the same gap between items and between rows. One
 * pass, arrange, serves both uses: setGeometry lets it move the items and heightForWidth only
 * takes the height it returns, so the measured and the placed layout agree.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

namespace kelvora {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_gap(spacing)
{
    // arrange fills the whole rect and subtracts no margins, so they have to be zero.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const auto* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (auto* item : m_items) {
        const QSize hint = item->sizeHint();
        // right() is the last pixel inside, hence the + 1: at width 100 and gap 8, two items of 46
        // end exactly at 100 and share a row. The lineHeight test keeps a too wide first item from
        // leaving an empty row above it.
        if (x + hint.width() > rect.right() + 1 && lineHeight > 0) {
            x = rect.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

} // namespace kelvora
