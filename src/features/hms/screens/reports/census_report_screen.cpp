/*
 * Shows the reply of getCensusReport as a row of figure cards above a table of wards. The
 * constructor starts loading, fetch passes on the service's task unchanged, and build reads the
 * reply into new widgets. Figures are shown as reported; none is calculated from another.
 */
#include "features/hms/screens/reports/census_report_screen.h"

#include "core/theme/app_colors.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/screens/reports/report_parts.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/side_by_side.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

using namespace hms::report;

CensusReportScreen::CensusReportScreen(ProviderContainer& scope, QWidget* parent)
    : ReportScreen(scope, QStringLiteral("censusReport"), parent)
{
    load();
}

QCoro::Task<Result<json>> CensusReportScreen::fetch(HmsService& service) { return service.getCensusReport(); }

// The returned widget has no parent, so the caller must take ownership of it. An empty ward list
// still gives the cards, the heading and a table without rows.
QWidget* CensusReportScreen::build(const json& reply)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* cards = new SideBySide(650, 12, content);
    cards->setObjectName(QStringLiteral("censusCards"));
    // One line of this local table describes a card. The key selects the figure in the reply and
    // the name is handed to the card as its identifier, so a card can be retitled without touching
    // either.
    struct Figure {
        const char* title;
        const char* key;
        QColor accent;
        const char* icon;
        const char* name;
    };
    for (const Figure& f : {Figure{"Total Inpatients", "totalInpatients", AppColors::primary, "people", "censusInpatients"},
                            Figure{"Admissions Today", "admissionsToday", AppColors::success, "arrowDown", "censusAdmissions"},
                            Figure{"Discharges Today", "dischargesToday", AppColors::warning, "arrowUp", "censusDischarges"}}) {
        auto* card = new KpiCard(QString::fromLatin1(f.title), f.accent, QString::fromLatin1(f.icon),
                                 QString::fromLatin1(f.name), cards);
        // The cards here are for reading only: they are left out of the keyboard focus and keep
        // the ordinary arrow, so they don't look like buttons.
        card->setFocusPolicy(Qt::NoFocus);
        card->setCursor(Qt::ArrowCursor);
        card->setValue(countText(reply, f.key));
        cards->add(card);
    }
    column->addWidget(cards);
    column->addWidget(heading(QStringLiteral("Ward-wise Census"), content));
    std::vector<TableRow> rows;
    for (const json& ward : list(reply, "wardWise")) {
        // Cells follow the order of the headers below. Available beds and the percentage are taken
        // from the ward's own members: with 20 beds, 15 occupied and 3 reported available, the row
        // shows 3, not 5.
        rows.push_back({TableCell::strong(text(ward, "wardName", QStringLiteral("Unknown"))),
                        TableCell::plain(countText(ward, "totalBeds")), TableCell::plain(countText(ward, "occupied")),
                        TableCell::plain(countText(ward, "available")),
                        TableCell::plain(occupancyText(number(ward, "occupancyPercent")))});
    }
    column->addWidget(tableCard({QStringLiteral("Ward Name"), QStringLiteral("Total Beds"), QStringLiteral("Occupied"),
                                 QStringLiteral("Available"), QStringLiteral("Occupancy %")},
                                std::move(rows), QStringLiteral("censusTable"), content),
                      1);
    return content;
}

} // namespace kelvora
