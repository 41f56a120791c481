#pragma once

// The hospital's administration portal: the one entry to its masters. Six tiles in three sections, each
// opening its master as a page over the window; closing the page shows the portal again, unchanged. The
// portal itself holds nothing and asks the server nothing. The arrow keys move between the tiles and
// Enter opens one.

#include <QWidget>

#include <vector>

class QPushButton;

namespace kelvora {

class PageWindow;
class ProviderContainer;

class HmsAdminSettingsScreen : public QWidget {
    Q_OBJECT
public:
    struct Tile {
        QString title;
        QString badge;
        QString subtitle;
        QString icon;
        QColor accent;
        QString screen; // the object name of the screen it opens
    };
    static const std::vector<Tile>& tiles();

    explicit HmsAdminSettingsScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    // Opens the master of the tile at `index` as a page over the window.
    PageWindow* open(int index);
    QPushButton* tile(int index) const { return m_tiles.at(size_t(index)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTile(int index, QWidget* parent);

    ProviderContainer& m_scope;
    std::vector<QPushButton*> m_tiles;
};

} // namespace kelvora
