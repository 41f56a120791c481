#pragma once

// Tiles in rows: each at most `maxWidth` wide and exactly `height` high, `gap` apart both ways, as many
// to a row as the width allows (at least one), the tiles of a row sharing its width.

#include <QWidget>

#include <vector>

class QGridLayout;

namespace kelvora {

class TileGrid : public QWidget {
    Q_OBJECT
public:
    TileGrid(int maxWidth, int height, int gap, QWidget* parent = nullptr);

    void add(QWidget* tile);
    // A new most width for every tile; the columns follow.
    void setMaxWidth(int maxWidth);
    int columns() const { return m_columns; }
    // The number of columns for a width.
    int columnsFor(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    int m_maxWidth;
    int m_height;
    int m_gap;
    int m_columns = 0;
    QGridLayout* m_grid = nullptr;
    std::vector<QWidget*> m_tiles;
};

} // namespace kelvora
