/*
 * Building blocks shared by the report screens: headings, table cards, cards of labelled values,
 * metric tiles and the occupancy bar with its length and colour rules. The functions that make
 * widgets take text that is already formatted, and give object names derived from the caller's
 * name so that inner parts can be found. What they return belongs to the given parent; with a null
 * parent the caller must take it over.
 */
#include "features/hms/screens/reports/report_parts.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "widgets/icons/shell_icons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora::hms::report {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    AppTypography::subtitle().applyTo(label);
    return label;
}

// The table view gets the given name and the card around it the same name with "Card" added, as in
// censusTable and censusTableCard. An empty list of rows gives a table without rows.
QFrame* tableCard(const QStringList& headers, std::vector<TableRow> rows, const QString& name, QWidget* parent,
                  bool showHeader)
{
    QFrame* card = hmsCard(parent, name + QStringLiteral("Card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(1, 1, 1, 1);
    // The card owns the model, because a view doesn't take ownership of the model it is given.
    auto* model = new TextTableModel(headers, card);
    model->setRows(std::move(rows));
    auto* view = new TextTableView(card);
    view->setObjectName(name);
    view->setModel(model);
    // The first column (a name, a ward, a category) gives way to the figures.
    view->horizontalHeader()->setMinimumSectionSize(90);
    view->fitColumns({0});
    view->horizontalHeader()->setVisible(showHeader);
    view->verticalHeader()->hide();
    column->addWidget(view);
    return card;
}

QFrame* statCard(const QString& title, const std::vector<std::pair<QString, QString>>& rows, const QString& name,
                 QWidget* parent)
{
    QFrame* card = hmsCard(parent, name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* titleLabel = new QLabel(title, card);
    AppTypography::body().withWeight(QFont::DemiBold).applyTo(titleLabel);
    column->addWidget(titleLabel);
    // The first row is the headline: it has its own text style and a divider under it, so callers
    // put the total there. Values are named by position, misRevenue0 being the first. Without rows
    // only the title remains.
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool first = i == 0;
        const TextStyle& style = first ? AppTypography::medium() : AppTypography::body();
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(rows[i].first, card);
        auto* value = new QLabel(rows[i].second, card);
        value->setObjectName(name + QString::number(i));
        style.withSize(14).applyTo(label);
        style.withSize(14).applyTo(value);
        row->addWidget(label, 1);
        row->addWidget(value);
        column->addLayout(row);
        if (first) {
            auto* divider = new QFrame(card);
            divider->setFrameShape(QFrame::HLine);
            setTextColour(divider, AppColors::border);
            column->addWidget(divider);
        }
    }
    column->addStretch(1);
    return card;
}

QFrame* metricTile(const QString& label, const QString& value, const QColor& accent, const QString& icon,
                   const QString& name, QWidget* parent)
{
    QFrame* tile = hmsCard(parent, name);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto* iconLabel = new QLabel(tile);
    iconLabel->setPixmap(shellIconPixmap(icon, accent, 22));
    row->addWidget(iconLabel);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* valueLabel = new QLabel(value, tile);
    // The figure can be found apart from its tile: misMetric2 holds misMetric2Value.
    valueLabel->setObjectName(name + QStringLiteral("Value"));
    AppTypography::h2().withColor(accent).applyTo(valueLabel);
    auto* caption = new QLabel(label, tile);
    AppTypography::caption().applyTo(caption);
    column->addWidget(valueLabel);
    column->addWidget(caption);
    row->addLayout(column, 1);
    return tile;
}

// The fraction is clamped once here, so painting can rely on 0 to 1 and the fill never runs past
// the track.
OccupancyBar::OccupancyBar(double fraction, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0)), m_colour(colour)
{
    setFixedHeight(7);
}

void OccupancyBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::greyBar);
    // The full-width track is painted first and the fill over it. The radius is half the fixed
    // height of 7, which makes the ends round. At 200 pixels wide, a fraction of 0.75 fills 150.
    p.drawRoundedRect(rect(), 3.5, 3.5);
    if (m_fraction > 0) {
        p.setBrush(m_colour);
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3.5, 3.5);
    }
}

// A ward without beds gives 0, which also avoids dividing by zero. The counts become doubles
// before the division, as whole numbers would turn 18 / 24 into 0 instead of 0.75. More patients
// than beds, such as 26 of 24, gives 1.
double occupiedFraction(qint64 occupied, qint64 totalBeds)
{
    if (totalBeds <= 0)
        return 0.0;
    return std::clamp(double(occupied) / double(totalBeds), 0.0, 1.0);
}

// Takes a percentage, not the fraction used for the bar's length. The limit itself is still
// normal: 80 gives the primary colour, 80.5 the warning colour.
QColor occupancyColour(double occupancyPercent)
{
    return occupancyPercent > 80.0 ? AppColors::warning : AppColors::primary;
}

} // namespace kelvora::hms::report
