#pragma once

// The printed laboratory report of one order: A4 portrait with 32-point margins, the hospital's own
// name, address and contact line at the top, the patient and the order, "LABORATORY INVESTIGATION
// REPORT", the results in a ruled table (a long table runs on to further pages with its heading row),
// and at the foot the report status and who verified it. The status is "FINAL / VERIFIED" only when
// every result has been verified, "PRELIMINARY" otherwise; the verifier named is the first result's
// (else "Verified"). The order's and the verification's days are on the local clock.
//
// The report is the server's object as it came (`id`, `orderedAt`, `sampleType`, `patient`, `doctor`,
// `results`); values that are not texts are written in their text form.

#include "core/json_readers.h"
#include "services/pdf/paged_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelvora::hms {

struct LabHeader {
    QString name;
    QString address;
    QString phone;
    QString email;
};

// The readings both the screen and the PDF show.
struct LabReportFacts {
    QString orderId;       // empty when absent
    QString shortId;       // the first 8 characters upper-cased when longer
    QString orderedDate;   // the local day of `orderedAt` as year-month-day; its first 10 characters when no moment
    QString sampleType;    // empty when absent
    QString patientName, mrn, gender, dateOfBirth, doctor;
    bool final = false;    // every result verified (and at least one result)
    QString verifier;        // the first result's `verifiedBy`; empty when none
    QString firstVerifiedAt; // the local day of the first result's `verifiedAt`, as `orderedDate`
    struct Finding {
        QString testName, value, unit, range;
        bool abnormal = false; // only the value true

        // "ABNORMAL" when the server flagged the value; "NORMAL" only for a value judged against a
        // reference range; nothing for a test without a range or a value not entered yet, where no
        // judgement can be made.
        QString judgement() const;
    };
    std::vector<Finding> results;

    static LabReportFacts read(const json& report);
};

// The hospital's contact line under its name: "Phone: ... | Email: ...", with only the parts the store
// settings hold; empty when they hold neither.
QString labContactLine(const QString& phone, const QString& email);

// "Lab_Report_" + the patient's MRN, else the whole order id, else "Order".
QString labReportJobName(const LabReportFacts& facts);

// The report as pages to print (or write).
PagedDocument labReportDocument(LabReportFacts facts, LabHeader header);
// The PDF's bytes; throws PdfError when the document cannot be written.
QByteArray buildLabReportPdf(const LabReportFacts& facts, const LabHeader& header);

} // namespace kelvora::hms
