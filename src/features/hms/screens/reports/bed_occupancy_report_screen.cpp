/*
 * Turns the reply of getBedOccupancyReport into a scrolling page: a card with the average stay on
 * top, then the wards with their occupancy bars and a table of long-stay patients. The constructor
 * calls load(); the class supplies fetch, which gets the reply, and build, which makes a new
 * widget tree from it. The screen stores none of the figures itself, so what it shows depends on
 * the reply given to build. Small helpers choose what stands in for a value that is absent or has
 * the wrong type.
 */
#include "features/hms/screens/reports/bed_occupancy_report_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/screens/reports/report_parts.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/widgets/side_by_side.h"
#include "widgets/icons/shell_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

using namespace hms::report;

namespace {

// A date that isn't found, isn't a string or can't be read as a day gives "-", so one odd record
// doesn't spoil the table. The type is checked before get<std::string>(), which throws on any
// other JSON type.
QString admittedText(const json& patient)
{
    const json* v = member(patient, "admittedDate");
    if (!v || !v->is_string())
        return QStringLiteral("-");
    const std::optional<QDate> day = dayOf(QString::fromStdString(v->get<std::string>()));
    return day ? shortDate(*day) : QStringLiteral("-");
}

// The dash is only for a value that is present but not a number; one that isn't found goes on to
// number() and is shown with the unit. Fractions are cut, not rounded: 9.8 becomes "9 days".
QString daysText(const json& patient)
{
    const json* v = member(patient, "days");
    if (v && !v->is_number())
        return QStringLiteral("—");
    return QString::number(qint64(std::trunc(number(patient, "days")))) + QStringLiteral(" days");
}

QWidget* wardEntry(const json& ward, int index, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    // The index keeps object names distinct between wards: the first ward has occupancyWard0,
    // occupancyWardFigures0 and occupancyBar0.
    entry->setObjectName(QStringLiteral("occupancyWard%1").arg(index));
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(text(ward, "wardName", QStringLiteral("Unknown")), entry);
    AppTypography::medium().withSize(14).applyTo(name);
    const double percent = number(ward, "occupancyPercent");
    auto* figures = new QLabel(countText(ward, "occupied") + QStringLiteral(" / ") + countText(ward, "totalBeds")
                                   + QStringLiteral(" beds (") + wholeOccupancyText(percent) + QStringLiteral(")"),
                               entry);
    figures->setObjectName(QStringLiteral("occupancyWardFigures%1").arg(index));
    AppTypography::caption().applyTo(figures);
    row->addWidget(name, 1);
    row->addWidget(figures);
    column->addLayout(row);
    // The bar's length comes from the two bed counts, cut to whole numbers, while its colour and
    // the percentage in the text come from the reported occupancyPercent. With 18 of 24 beds the
    // bar fills 0.75 of its width, whatever percentage was sent.
    const auto whole = [&](const char* key) { return qint64(std::trunc(number(ward, key))); };
    auto* bar = new OccupancyBar(occupiedFraction(whole("occupied"), whole("totalBeds")), occupancyColour(percent), entry);
    bar->setObjectName(QStringLiteral("occupancyBar%1").arg(index));
    column->addWidget(bar);
    return entry;
}

} // namespace

BedOccupancyReportScreen::BedOccupancyReportScreen(ProviderContainer& scope, QWidget* parent)
    : ReportScreen(scope, QStringLiteral("bedOccupancyReport"), parent)
{
    // Called here because virtual calls made while the base constructor runs would not reach this
    // class's fetch and build.
    load();
}

QCoro::Task<Result<json>> BedOccupancyReportScreen::fetch(HmsService& service) { return service.getBedOccupancyReport(); }

QWidget* BedOccupancyReportScreen::build(const json& reply)
{
    // Has no parent yet: the caller receives it and must take ownership of it, and with it of the
    // whole tree below.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QFrame* stay = hmsCard(content, QStringLiteral("occupancyStayCard"));
    auto* stayRow = new QHBoxLayout(stay);
    stayRow->setContentsMargins(16, 12, 16, 12);
    auto* icon = new QLabel(stay);
    icon->setPixmap(shellIconPixmap(QStringLiteral("clock"), AppColors::primary, 26));
    stayRow->addWidget(icon);
    auto* stayText = new QVBoxLayout;
    auto* stayLabel = new QLabel(QStringLiteral("Average Length of Stay"), stay);
    AppTypography::caption().applyTo(stayLabel);
    // As in daysText, a present value of another type shows a dash, not a misleading figure. A
    // number keeps one decimal: 4.26 becomes "4.3 days".
    const json* average = member(reply, "averageLengthOfStay");
    auto* stayValue = new QLabel(average && !average->is_number()
                                     ? QStringLiteral("—")
                                     : QString::number(number(reply, "averageLengthOfStay"), 'f', 1) + QStringLiteral(" days"),
                                 stay);
    stayValue->setObjectName(QStringLiteral("occupancyAverageStay"));
    AppTypography::h2().applyTo(stayValue);
    stayText->addWidget(stayLabel);
    stayText->addWidget(stayValue);
    stayRow->addLayout(stayText, 1);
    column->addWidget(stay);

    auto* sections = new SideBySide(750, 16, content);
    sections->setObjectName(QStringLiteral("occupancySections"));
    auto* wards = new QWidget(sections);
    auto* wardColumn = new QVBoxLayout(wards);
    wardColumn->setContentsMargins(0, 0, 0, 0);
    wardColumn->addWidget(heading(QStringLiteral("Ward Occupancy"), wards));
    QFrame* wardBox = hmsCard(wards, QStringLiteral("occupancyWards"));
    auto* entries = new QVBoxLayout(wardBox);
    entries->setContentsMargins(14, 12, 14, 12);
    entries->setSpacing(12);
    int index = 0;
    for (const json& ward : list(reply, "wardWise"))
        entries->addWidget(wardEntry(ward, index++, wardBox));
    // Takes up the spare height, so a few wards stay together at the top of the box and don't
    // spread over it.
    entries->addStretch(1);
    wardColumn->addWidget(wardBox, 1);
    sections->add(wards, 1);

    auto* longStay = new QWidget(sections);
    auto* longColumn = new QVBoxLayout(longStay);
    longColumn->setContentsMargins(0, 0, 0, 0);
    longColumn->addWidget(heading(QStringLiteral("Long-Stay Patients (>7 days)"), longStay));
    std::vector<TableRow> rows;
    // Patients are listed as the reply gives them. The seven-day limit stands only in the heading
    // and is not tested here. The cells must keep the order of the headers below.
    for (const json& patient : list(reply, "longStayPatients"))
        rows.push_back({TableCell::strong(text(patient, "name", QStringLiteral("Unknown"))),
                        TableCell::plain(text(patient, "ward", QStringLiteral("Unknown"))),
                        TableCell::plain(admittedText(patient)), TableCell::plain(daysText(patient))});
    QFrame* table = tableCard({QStringLiteral("Name"), QStringLiteral("Ward"), QStringLiteral("Admitted Date"), QStringLiteral("Days")},
                              std::move(rows), QStringLiteral("longStayTable"), longStay);
    // Keeps some rows visible in a low window: the content then grows taller than the viewport and
    // the scroll area scrolls.
    table->setMinimumHeight(220);
    longColumn->addWidget(table, 1);
    sections->add(longStay, 2);
    column->addWidget(sections, 1);
    // Comes last because QScrollArea needs the content's layout in place before setWidget; the
    // call also hands it ownership of the content.
    scroll->setWidget(content);
    return scroll;
}

} // namespace kelvora
