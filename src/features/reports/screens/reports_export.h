#pragma once

// The reports page's last section: "Export Reports", where each tile fetches one report file. While a
// download runs every tile is off.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace kelvora::reports {

struct ExportTile {
    QString title;
    QString subtitle;
    QString label; // in the outcome message
    QString icon;
    QColor accent;
    std::function<void()> start;
};

class ExportSection : public QWidget {
public:
    ExportSection(const std::vector<ExportTile>& tiles, bool narrow, QWidget* parent = nullptr);
    void setTilesEnabled(bool enabled);

private:
    std::vector<QWidget*> m_tiles;
};

} // namespace kelvora::reports
