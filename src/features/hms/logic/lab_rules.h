#pragma once

// The laboratory screens' rules that need no screen: an order's stage and its chip, the queue's filter
// (stage tab and search text), the texts of a queue row, which results a save sends, the specimen
// collection's body, and the walk-in order's test filter, categories and total.

#include "features/hms/models/hms_care_models.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace kelvora::hms {

// Tabs of the queue: 0 every order, 1 "Pending", 2 "SampleCollected" or "Processing", 3 "Verified" or
// "Completed". Statuses are compared exactly.
enum LabTab { allOrders = 0, samplePending = 1, inProcessing = 2, verifiedDone = 3 };
bool inTab(const QString& status, int tab);

struct LabCounts {
    int total = 0;
    int pending = 0;
    int processing = 0;
    int done = 0;
};
LabCounts countOrders(const std::vector<LabOrderDto>& orders);

// What an order is found by: patient name and MRN, doctor, order id, and each result's test name and
// code, lower-cased once.
QString labSearchText(const LabOrderDto& order);
// The search text is trimmed and lower-cased by the caller; empty matches everything.
inline bool matchesSearch(const QString& haystack, const QString& needle) { return needle.isEmpty() || haystack.contains(needle); }

struct Chip {
    QString text;
    QColor colour;
};
Chip labStatusChip(const QString& status);

// "ORDER #" badge: an id longer than 8 characters as its first 8 upper-cased, a shorter one unchanged.
QString shortOrderId(const QString& id);
// The ordering doctor with "Dr. " in front (unless the name begins with "Dr."), "Attending Clinician"
// when the order names none.
QString orderingDoctor(const LabOrderDto& order);
// "1 Test", "3 Tests".
QString testCount(int n);
QString patientName(const LabOrderDto& order); // "Walk-in Patient" when none

// "Authorize All" is offered when a result has a stored value and no verifier.
bool canAuthorizeAll(const LabOrderDto& order);

// The results a save sends, in the order's sequence: the typed text trimmed, skipped when empty or equal
// to the stored value (a verified result is never sent).
struct ResultUpdate {
    QString resultId;
    QString value;
};
std::vector<ResultUpdate> changedResults(const LabOrderDto& order, const std::map<QString, QString>& typed);


inline const QStringList kSpecimenTypes{QStringLiteral("Blood (EDTA / Serum)"), QStringLiteral("Urine Specimen (Midstream)"),
                                        QStringLiteral("Swab / Culture Sample"), QStringLiteral("Stool Specimen"),
                                        QStringLiteral("Synovial / CSF Fluid")};
// `sampleCollectedAt` (the local time, ISO with milliseconds and no zone), `sampleCollectedBy` (trimmed,
// "Phlebotomist" when blank) and `sampleType`, in that order.
json collectionBody(const QDateTime& localNow, const QString& collector, const QString& sampleType);

// Walk-in order: "All", then each distinct non-empty category in order of first appearance.
QStringList walkInCategories(const std::vector<LabTestMasterDto>& tests);
// The search as typed (blanks included), lower-cased, in the name or code; the category "All" or exact.
bool walkInListed(const LabTestMasterDto& test, const QString& search, const QString& category);
// The sum of the selected tests' prices.
double walkInTotal(const std::vector<LabTestMasterDto>& tests, const std::vector<QString>& selected);

} // namespace kelvora::hms
