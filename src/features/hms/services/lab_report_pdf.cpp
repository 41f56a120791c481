/*
 * Turns the JSON of a lab order into plain facts and lays those facts out as a paged document.
 * LabReportFacts::read does the tolerant parsing once, so the layout code below sees only strings,
 * flags and rows and never touches JSON. labReportDocument wraps the facts and the hospital header
 * in a callback that draws when it is handed a page writer, and buildLabReportPdf runs that same
 * document through writePdf to get bytes. Missing data travels as empty strings and is replaced by
 * a printed fallback such as "N/A" or "-" only while drawing.
 */
#include "features/hms/services/lab_report_pdf.h"

#include "core/date_text.h"
#include "core/theme/app_colors.h"
#include "services/pdf/flow_document.h"
#include "services/pdf/layout.h"
#include "services/pdf/page_writer.h"
#include "services/pdf/table.h"
#include "services/pdf/text_block.h"

namespace kelvora::hms {

namespace {

const QColor kRed = AppColors::abnormalResult;

// A missing key and a JSON null both come back as an empty string, so callers need only an
// isEmpty() test.
QString textOf(const json& o, const char* key)
{
    const json* v = jsonField(o, key);
    return v && !v->is_null() ? jsonText(*v) : QString();
}

const json& objectOr(const json& o, const char* key)
{
    // The fallback is static because the function returns a reference; a local object would be
    // gone by the time the caller reads from it. A field that is found is returned as a reference
    // into the parsed report, so it must not outlive that report.
    static const json empty = json::object();
    const json* v = jsonField(o, key);
    return v && v->is_object() ? *v : empty;
}

QString orNa(const QString& text) { return text.isEmpty() ? QStringLiteral("N/A") : text; }

// A moment of the report as its local day, year-month-day (the server writes UTC: an order placed at
// 00:14 on 25 Dec in India is "2026-12-24T18:44Z"); a text that is no moment by its first 10 characters.
QString dayOf(const json& o, const char* key)
{
    const QString written = textOf(o, key);
    if (const std::optional<QDateTime> moment = parseIsoDateTime(written); moment && moment->isValid())
        return localText(*moment, QStringLiteral("yyyy-MM-dd"));
    return written.left(10);
}

} // namespace

LabReportFacts LabReportFacts::read(const json& report)
{
    LabReportFacts f;
    f.orderId = textOf(report, "id");
    // Only ids longer than 8 characters are cut and upper-cased: "ab12cd34ef" becomes "AB12CD34",
    // while "ab12" stays as written.
    f.shortId = f.orderId.size() > 8 ? f.orderId.left(8).toUpper() : f.orderId;
    f.orderedDate = dayOf(report, "orderedAt");
    f.sampleType = textOf(report, "sampleType");
    const json& patient = objectOr(report, "patient");
    f.patientName = textOf(patient, "fullName");
    f.mrn = textOf(patient, "mrn");
    f.gender = textOf(patient, "gender");
    // A birth date is cut as text and not passed through dayOf, because a conversion to the local
    // clock could move it to a neighbouring day. "1990-05-01T00:00:00Z" gives "1990-05-01"
    // everywhere.
    f.dateOfBirth = textOf(patient, "dateOfBirth").left(10);
    f.doctor = textOf(objectOr(report, "doctor"), "fullName");
    const json* results = jsonField(report, "results");
    bool allVerified = true;
    if (results && results->is_array()) {
        for (const json& r : *results) {
            // Entries that are not objects are skipped before they can add a row or affect the
            // verified flag.
            if (!r.is_object())
                continue;
            // Filled by position, so the order here must follow the member order of Finding.
            Finding row{textOf(r, "testName"), textOf(r, "resultValue"), textOf(r, "unit"), textOf(r, "normalRange"), false};
            const json* abnormal = jsonField(r, "isAbnormal");
            // The type is checked before get<bool>() so that a text or a number in this field
            // counts as not abnormal instead of raising a type error.
            row.abnormal = abnormal && abnormal->is_boolean() && abnormal->get<bool>();
            f.results.push_back(row);
            if (textOf(r, "verifiedBy").isEmpty())
                allVerified = false;
            // The size is tested after the push, so this picks the first row that was kept, even
            // when skipped entries came before it in the array.
            if (f.results.size() == 1) {
                f.verifier = textOf(r, "verifiedBy");
                f.firstVerifiedAt = dayOf(r, "verifiedAt");
            }
        }
    }
    // allVerified starts out true and is only ever cleared, so without the second test a report
    // with no results would count as final.
    f.final = allVerified && !f.results.empty();
    return f;
}

QString LabReportFacts::Finding::judgement() const
{
    // The server's flag is tested first and wins even when the range or the value is blank.
    if (abnormal)
        return QStringLiteral("ABNORMAL");
    // Blank includes text made only of spaces, hence the trimming.
    if (range.trimmed().isEmpty() || value.trimmed().isEmpty())
        return QString();
    return QStringLiteral("NORMAL");
}

QString labContactLine(const QString& phone, const QString& email)
{
    // Joining a list puts the separator only between parts that exist: a phone alone gives "Phone:
    // ..." with no trailing bar.
    QStringList parts;
    if (!phone.trimmed().isEmpty())
        parts << QStringLiteral("Phone: ") + phone.trimmed();
    if (!email.trimmed().isEmpty())
        parts << QStringLiteral("Email: ") + email.trimmed();
    return parts.join(QStringLiteral(" | "));
}

QString labReportJobName(const LabReportFacts& f)
{
    // Falls back to the whole order id and not to shortId, since two orders can share their first
    // 8 characters.
    if (!f.mrn.isEmpty())
        return QStringLiteral("Lab_Report_") + f.mrn;
    return QStringLiteral("Lab_Report_") + (f.orderId.isEmpty() ? QStringLiteral("Order") : f.orderId);
}

namespace {

void layLabReport(PdfPageWriter& writer, const LabReportFacts& f, const LabHeader& h)
{
    auto header = std::make_shared<Column>(Column::Cross::Stretch);
    header->add(text(h.name, TextStyle::bold(18), HAlign::Center));
    // Optional lines are left out altogether when empty, so that they leave no blank band in the
    // header; the contact line takes its own gap with it for the same reason.
    if (!h.address.isEmpty())
        header->add(text(h.address, TextStyle::regular(9), HAlign::Center));
    header->add(text(QStringLiteral("Diagnostic Pathology Laboratory Services"), TextStyle::regular(11), HAlign::Center));
    header->add(vgap(4));
    if (const QString contact = labContactLine(h.phone, h.email); !contact.isEmpty()) {
        header->add(text(contact, TextStyle::regular(9), HAlign::Center));
        header->add(vgap(4));
    }
    header->add(std::make_shared<Rule>(1.0));
    header->add(vgap(8));

    auto left = std::make_shared<Column>(Column::Cross::Start);
    left->add(text(QStringLiteral("Patient: ") + orNa(f.patientName), TextStyle::bold(10)));
    left->add(text(QStringLiteral("MRN: ") + orNa(f.mrn), TextStyle::regular(9)));
    left->add(text(QStringLiteral("Gender/DOB: ") + orNa(f.gender) + QStringLiteral(" / ") + orNa(f.dateOfBirth), TextStyle::regular(9)));
    auto right = std::make_shared<Column>(Column::Cross::End);
    right->add(text(QStringLiteral("Order ID: ") + (f.shortId.isEmpty() ? QStringLiteral("Order") : f.shortId), TextStyle::bold(10), HAlign::Right));
    right->add(text(QStringLiteral("Doctor: ") + orNa(f.doctor), TextStyle::regular(9), HAlign::Right));
    right->add(text(QStringLiteral("Ordered: ") + orNa(f.orderedDate), TextStyle::regular(9), HAlign::Right));
    right->add(text(QStringLiteral("Sample: ") + (f.sampleType.isEmpty() ? QStringLiteral("Blood") : f.sampleType), TextStyle::regular(9), HAlign::Right));
    auto facts = std::make_shared<Row>(Row::Main::SpaceBetween, Row::Cross::Center);
    facts->add(left, 1.0);
    facts->add(right, 1.0);

    Table::Style style;
    style.lines = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, Qt::black};
    style.cellPadding = QMarginsF(5, 5, 5, 5);
    // The five column widths, the five headings and the five cells of each row belong together; a
    // new column has to be added in all three places, in the same order.
    Table table({3.0, 1.6, 1.2, 2.0, 1.4}, style);
    Table::Cells heading;
    for (const char* h2 : {"Test Name", "Result", "Unit", "Reference Range", "Status"})
        heading.push_back(text(QString::fromLatin1(h2), TextStyle::bold(9)));
    table.addHeading(std::move(heading));
    for (const LabReportFacts::Finding& r : f.results) {
        // Red bold follows the abnormal flag in both the result and the status cell, so the two
        // agree. An empty value or judgement prints "-", which keeps a pending test visibly
        // different from a normal one.
        table.addRow({text(r.testName, TextStyle::regular(9)),
                      text(r.value.isEmpty() ? QStringLiteral("-") : r.value, r.abnormal ? TextStyle::bold(9, kRed) : TextStyle::regular(9)),
                      text(r.unit, TextStyle::regular(9)), text(r.range, TextStyle::regular(9)),
                      text(r.judgement().isEmpty() ? QStringLiteral("-") : r.judgement(),
                           r.abnormal ? TextStyle::bold(9, kRed) : TextStyle::regular(9))});
    }

    auto signedBy = std::make_shared<Column>(Column::Cross::End);
    signedBy->add(text(QStringLiteral("Electronically Verified By Pathologist"), TextStyle::regular(8), HAlign::Right));
    signedBy->add(vgap(4));
    signedBy->add(text(f.verifier.isEmpty() ? QStringLiteral("Verified") : f.verifier, TextStyle::bold(9), HAlign::Right));
    auto foot = std::make_shared<Row>(Row::Main::SpaceBetween, Row::Cross::Bottom);
    foot->add(text(f.final ? QStringLiteral("Report Status: FINAL / VERIFIED") : QStringLiteral("Report Status: PRELIMINARY"), TextStyle::bold(9)));
    foot->add(signedBy);

    // From here on the order of the calls is the order on paper: facts, title, table, then the
    // status and signature after a wider gap.
    FlowDocument document(writer, header);
    document.addBlock(facts);
    document.addGap(16);
    document.addBlock(text(QStringLiteral("LABORATORY INVESTIGATION REPORT"), TextStyle::bold(14), HAlign::Center));
    document.addGap(12);
    document.addTable(table);
    document.addGap(32);
    document.addBlock(foot);
}

} // namespace

PagedDocument labReportDocument(LabReportFacts facts, LabHeader header)
{
    // The title is built before facts is moved into the callback below; afterwards shortId could
    // no longer be relied on.
    QString title = QStringLiteral("Lab Report ") + facts.shortId;
    return {PageFormat::a4Portrait(32.0), std::move(title),
            [facts = std::move(facts), header = std::move(header)](PdfPageWriter& writer) {
                layLabReport(writer, facts, header);
            }};
}

QByteArray buildLabReportPdf(const LabReportFacts& facts, const LabHeader& header)
{
    // Both arguments are copied into the document, which leaves the caller's facts and header
    // untouched.
    return writePdf(labReportDocument(facts, header));
}

} // namespace kelvora::hms
