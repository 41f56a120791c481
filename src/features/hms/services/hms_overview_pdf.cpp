/*
 * Lays out the overview from an OverviewFacts value. overviewDocument pairs page format and title
 * with a function that calls layOverview once a page writer is at hand, and buildOverviewPdf
 * passes the same document to writePdf, so printing and saving share one layout.
 */
#include "features/hms/services/hms_overview_pdf.h"

#include "services/pdf/flow_document.h"
#include "services/pdf/layout.h"
#include "services/pdf/page_writer.h"
#include "services/pdf/table.h"
#include "services/pdf/text_block.h"

#include <QLocale>

namespace kelvora::hms {

QString overviewJobName(const OverviewFacts& f)
{
    return QStringLiteral("Hospital_Reports_Overview_") + f.day.toString(Qt::ISODate);
}

namespace {

void layOverview(PdfPageWriter& writer, const OverviewFacts& f)
{
    ensurePdfFontsLoaded();
    auto header = std::make_shared<Column>(Column::Cross::Stretch);
    if (!f.hospital.isEmpty())
        header->add(text(f.hospital, TextStyle::bold(18), HAlign::Center));
    header->add(text(QStringLiteral("Hospital Reports Overview"), TextStyle::bold(13), HAlign::Center));
    // The C locale keeps weekday and month names in English whatever the machine's language.
    header->add(text(QLocale::c().toString(f.day, QStringLiteral("dddd, MMMM d, yyyy")), TextStyle::regular(9), HAlign::Center));
    header->add(vgap(4));
    header->add(std::make_shared<Rule>(1.0));
    header->add(vgap(8));

    Table::Style style;
    style.lines = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, Qt::black};
    style.cellPadding = QMarginsF(6, 6, 6, 6);
    Table table({3.0, 2.0}, style);
    table.addHeading({text(QStringLiteral("Figure"), TextStyle::bold(10)), text(QStringLiteral("Value"), TextStyle::bold(10), HAlign::Right)});
    // The array order is the order on paper. Values are turned into text here, so a further figure
    // needs only another entry.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Active Inpatients"), QString::number(f.stats.totalInpatients)},
        {QStringLiteral("Admissions Today"), QString::number(f.stats.admissionsToday)},
        {QStringLiteral("Discharges Today"), QString::number(f.stats.dischargesToday)},
        {QStringLiteral("Ward Occupancy"), report::percent1(f.stats.wardOccupancy)},
    };
    for (const auto& [caption, value] : rows)
        table.addRow({text(caption, TextStyle::regular(10)), text(value, TextStyle::bold(10), HAlign::Right)});

    FlowDocument document(writer, header);
    // With no report open, both the line and its gap are left out and the table moves up.
    if (!f.openReport.isEmpty()) {
        document.addBlock(text(QStringLiteral("Report on show: ") + f.openReport, TextStyle::regular(10)));
        document.addGap(10);
    }
    document.addTable(table);
}

} // namespace

PagedDocument overviewDocument(OverviewFacts facts)
{
    // The function owns its facts, since it may run after the caller's copy has gone.
    return {PageFormat::a4Portrait(32.0), QStringLiteral("Hospital Reports Overview"),
            [facts = std::move(facts)](PdfPageWriter& writer) { layOverview(writer, facts); }};
}

QByteArray buildOverviewPdf(const OverviewFacts& facts) { return writePdf(overviewDocument(facts)); }

} // namespace kelvora::hms
