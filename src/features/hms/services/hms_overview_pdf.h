#pragma once

// The reports hub's overview on paper: A4 portrait, the hospital's name, "Hospital Reports Overview"
// and the day, then the live figures (inpatients, admissions and discharges of the day, ward
// occupancy) in a ruled table, and the report open when it was printed, if any.

#include "features/hms/models/hms_report_reader.h"
#include "services/pdf/paged_document.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace kelvora::hms {

struct OverviewFacts {
    QString hospital;   // the store settings' name; left out when empty
    QDate day;
    report::QuickStats stats;
    QString openReport; // the title of the report on show; empty on the directory
};

// "Hospital_Reports_Overview_" + the day (yyyy-MM-dd).
QString overviewJobName(const OverviewFacts& facts);

// The overview as pages to print (or write).
PagedDocument overviewDocument(OverviewFacts facts);
// The PDF's bytes; throws PdfError when the document cannot be written.
QByteArray buildOverviewPdf(const OverviewFacts& facts);

} // namespace kelvora::hms
