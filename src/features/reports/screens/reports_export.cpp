/*
 * Lays out the export tiles under a heading and a note on where the files go: one tile to a row in
 * a narrow window, four otherwise. Each tile is a card that behaves like a button and runs the
 * start function it was given. The section keeps pointers to its tiles so that they can be
 * switched on and off together, and a tile that is off ignores clicks.
 */
#include "features/reports/screens/reports_export.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/reports/screens/reports_parts.h"
#include "features/reports/widgets/report_cards.h"
#include "widgets/icons/shell_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvora::reports {

namespace {

// Keeps its own copy of the start function, so the list of tiles passed to the section need not
// outlive the constructor.
class TileCard : public WhiteCard {
public:
    TileCard(const ExportTile& tile, QWidget* parent) : WhiteCard(parent), m_start(tile.start)
    {
        setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(12);
        auto* mark = new QLabel(this);
        mark->setFixedSize(40, 40);
        mark->setAlignment(Qt::AlignCenter);
        // Sized in device pixels to stay sharp: at a ratio of 2 the pixmap holds 80 by 80 pixels,
        // yet is painted and laid out as 40 by 40.
        QPixmap tileImage(QSize(40, 40) * devicePixelRatioF());
        tileImage.setDevicePixelRatio(devicePixelRatioF());
        tileImage.fill(Qt::transparent);
        {
            // The inner block ends the painter before the label takes the pixmap.
            QPainter p(&tileImage);
            p.setRenderHint(QPainter::Antialiasing);
            paintIconTile(p, QRectF(0, 0, 40, 40), shellIconPixmap(tile.icon, tile.accent, 22), tile.accent);
        }
        mark->setPixmap(tileImage);
        line->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        // A 200 px tile leaves about 124 px for its texts: a longer one takes a second line.
        for (QLabel* label : {textLabel(tile.title, 13, QFont::DemiBold, AppColors::text, this),
                              textLabel(tile.subtitle, 11, QFont::Normal, AppColors::textGrey, this)}) {
            // The width left for a label is 200 less 24 of margins, 40 of icon and 12 of spacing,
            // which makes 124.
            label->setWordWrap(true);
            texts->addWidget(label);
        }
        auto* action = new QHBoxLayout();
        action->setSpacing(4);
        auto* arrow = new QLabel(this);
        // The upload arrow turned half round points down, for a download.
        arrow->setPixmap(shellIconPixmap(QStringLiteral("upload"), tile.accent, 14).transformed(QTransform().rotate(180)));
        action->addWidget(arrow);
        action->addWidget(textLabel(QStringLiteral("Download Excel"), 12, QFont::DemiBold, tile.accent, this));
        action->addStretch(1);
        texts->addLayout(action);
        line->addLayout(texts, 1);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        WhiteCard::changeEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left button let go inside the tile counts, so dragging off it before the release
        // cancels the click. A tile without a start function does nothing.
        if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_start)
            m_start();
    }

private:
    std::function<void()> m_start;
};

} // namespace

ExportSection::ExportSection(const std::vector<ExportTile>& tiles, bool narrow, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionTitle(QStringLiteral("upload"), QStringLiteral("Export Reports"), this));
    column->addWidget(textLabel(QStringLiteral("Reports will be saved to Documents/Kelvora/Reports/"), 12, QFont::Normal,
                                AppColors::textGrey, this));
    auto* grid = new QGridLayout();
    grid->setSpacing(12);
    const int perRow = narrow ? 1 : 4;
    for (size_t i = 0; i < tiles.size(); ++i) {
        auto* tile = new TileCard(tiles[i], this);
        // Names count from 1: exportTile_1 is the first tile.
        tile->setObjectName(QStringLiteral("exportTile_%1").arg(i + 1));
        if (!narrow)
            tile->setFixedWidth(200);
        // Filled row by row: with four to a row, index 5 lands in row 1, column 1. The empty
        // alignment lets a narrow tile fill its cell, while a wide one keeps its 200 px at the
        // left.
        grid->addWidget(tile, int(i) / perRow, int(i) % perRow, narrow ? Qt::Alignment() : Qt::AlignLeft);
        m_tiles.push_back(tile);
    }
    // The empty column after the tiles takes the spare width, which keeps them together at the
    // left.
    if (!narrow)
        grid->setColumnStretch(perRow, 1);
    column->addLayout(grid);
    column->addSpacing(40);
}

void ExportSection::setTilesEnabled(bool enabled)
{
    // The pointers do not own the tiles; the section deletes them as its children.
    for (QWidget* tile : m_tiles)
        tile->setEnabled(enabled);
}

} // namespace kelvora::reports
