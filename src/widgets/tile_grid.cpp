/*
 * Lays tiles out in a grid whose column count is worked out from the widget's width. Adding a
 * tile, changing the most width and resizing all end in arrange, which does nothing while the
 * count stays the same and otherwise places the tiles again in the order they were added.
 */
#include "widgets/tile_grid.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace kelvora {

TileGrid::TileGrid(int maxWidth, int height, int gap, QWidget* parent)
    : QWidget(parent), m_maxWidth(maxWidth), m_height(height), m_gap(gap)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(gap);
}

void TileGrid::add(QWidget* tile)
{
    tile->setFixedHeight(m_height);
    tile->setMaximumWidth(m_maxWidth);
    m_tiles.push_back(tile);
    // Zero matches no count from columnsFor, so arrange runs and places the new tile even when the
    // count does not change.
    m_columns = 0;
    arrange(columnsFor(width()));
}

void TileGrid::setMaxWidth(int maxWidth)
{
    if (maxWidth == m_maxWidth)
        return;
    m_maxWidth = maxWidth;
    for (QWidget* tile : m_tiles)
        tile->setMaximumWidth(m_maxWidth);
    arrange(columnsFor(width()));
}

// With maxWidth 200 and gap 10, a width of 620 gives 839 / 210 = 3 columns, and 640 gives 859 /
// 210 = 4.
int TileGrid::columnsFor(int width) const
{
    // n tiles and n - 1 gaps fit when n * maxWidth + (n - 1) * gap >= width: the fewest columns whose
    // tiles need not be wider than maxWidth.
    const int n = (std::max(width, 1) + m_gap + m_maxWidth + m_gap - 1) / (m_maxWidth + m_gap);
    return std::max(1, n);
}

void TileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(columnsFor(event->size().width()));
}

void TileGrid::arrange(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget* tile : m_tiles)
        m_grid->removeWidget(tile);
    // QGridLayout keeps its column count when tiles leave, so unused columns must lose their
    // stretch or they would still take a share of the width.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    for (size_t i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles[i], int(i) / columns, int(i) % columns);
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c, 1);
}

} // namespace kelvora
