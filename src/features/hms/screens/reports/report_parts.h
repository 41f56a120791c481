#pragma once

// Pieces the report screens are made of: a heading, a bordered table of texts, a card of label and
// value rows, a metric tile and a ward's occupancy bar.

#include "widgets/text_table.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <utility>
#include <vector>

class QLabel;

namespace kelvora::hms::report {

QLabel* heading(const QString& text, QWidget* parent);

// A table in a bordered card; the view is named `name`.
QFrame* tableCard(const QStringList& headers, std::vector<TableRow> rows, const QString& name, QWidget* parent,
                  bool showHeader = true);

// A card with a title and rows of label and value, the first row bold with a divider under it; each
// value label is named name + the row's position.
QFrame* statCard(const QString& title, const std::vector<std::pair<QString, QString>>& rows, const QString& name,
                 QWidget* parent);

// The value large in the accent colour above the label; the value is named name + "Value".
QFrame* metricTile(const QString& label, const QString& value, const QColor& accent, const QString& icon,
                   const QString& name, QWidget* parent);

// A bar 7 pixels high filled by a fraction (held to 0..1) in one colour.
class OccupancyBar : public QWidget {
    Q_OBJECT
public:
    OccupancyBar(double fraction, const QColor& colour, QWidget* parent = nullptr);
    double fraction() const { return m_fraction; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    QColor m_colour;
};

// The bar of a ward: occupied over total beds (empty without beds, full at most), amber above 80%.
double occupiedFraction(qint64 occupied, qint64 totalBeds);
QColor occupancyColour(double occupancyPercent);

} // namespace kelvora::hms::report
