/*
 * Sorts lab orders into stages, describes them for the queue and builds what a save or a specimen
 * collection sends. The stage tabs and the figures above them share inTab, so a count and its tab
 * agree. Search takes two steps: labSearchText makes one lower-case text per order, which the
 * header's matchesSearch then looks through. The walk-in functions work on the test list and the
 * selected ids the caller passes in.
 */
#include "features/hms/logic/lab_rules.h"

#include "core/date_text.h"
#include "core/theme/app_colors.h"
#include "features/hms/logic/hms_texts.h"

#include <algorithm>
#include <cmath>

namespace kelvora::hms {

namespace {

const QColor kAmber = AppColors::amber600;
const QColor kCyan = AppColors::secondary;
const QColor kDarkTeal = AppColors::teal800;
const QColor kGreen = AppColors::green600;
const QColor kTeal = AppColors::primary;

} // namespace

bool inTab(const QString& status, int tab)
{
    switch (tab) {
    case samplePending: return status == QLatin1String("Pending");
    case inProcessing: return status == QLatin1String("SampleCollected") || status == QLatin1String("Processing");
    case verifiedDone: return status == QLatin1String("Verified") || status == QLatin1String("Completed");
    // Covers the tab of all orders and also any number outside the enum.
    default: return true;
    }
}

LabCounts countOrders(const std::vector<LabOrderDto>& orders)
{
    LabCounts c;
    c.total = int(orders.size());
    for (const LabOrderDto& o : orders) {
        // Each bool adds 0 or 1. The three stages share no status, so no order is counted twice,
        // but one with a status outside them counts in the total alone; the stages can add up to
        // less than the total.
        c.pending += inTab(o.status, samplePending);
        c.processing += inTab(o.status, inProcessing);
        c.done += inTab(o.status, verifiedDone);
    }
    return c;
}

QString labSearchText(const LabOrderDto& order)
{
    // Patient, doctor and a result's test can each be missing and then simply add nothing.
    QStringList parts;
    if (order.patient)
        parts << order.patient->fullName << order.patient->mrn;
    if (order.orderingDoctor)
        parts << order.orderingDoctor->fullName;
    parts << order.id;
    for (const LabResultDto& r : order.results)
        if (r.labTestMaster)
            parts << r.labTestMaster->testName << r.labTestMaster->testCode;
    // A separator no search text holds after trimming, so no match spans two values.
    return parts.join(QChar(0x1F)).toLower();
}

Chip labStatusChip(const QString& status)
{
    if (status == QLatin1String("Pending"))
        return {QStringLiteral("Sample Pending"), kAmber};
    if (status == QLatin1String("SampleCollected"))
        return {QStringLiteral("Sample Collected"), kCyan};
    if (status == QLatin1String("Processing"))
        return {QStringLiteral("Processing"), kDarkTeal};
    if (status == QLatin1String("Verified") || status == QLatin1String("Completed"))
        return {QStringLiteral("Verified"), kGreen};
    // An unknown status is shown as its own text, so a new one from the server stays readable.
    return {status, kTeal};
}

QString shortOrderId(const QString& id) { return id.size() > 8 ? id.left(8).toUpper() : id; }

QString orderingDoctor(const LabOrderDto& order)
{
    return order.orderingDoctor ? doctorTitle(order.orderingDoctor->fullName) : QStringLiteral("Attending Clinician");
}

QString testCount(int n) { return QStringLiteral("%1 Test%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")); }

QString patientName(const LabOrderDto& order) { return order.patient ? order.patient->fullName : QStringLiteral("Walk-in Patient"); }

// Looks at stored values only: text typed but not yet saved does not count, and an order without
// results gives false.
bool canAuthorizeAll(const LabOrderDto& order)
{
    return std::any_of(order.results.begin(), order.results.end(),
                       [](const LabResultDto& r) { return !r.verifiedBy && !r.resultValue.isEmpty(); });
}

// Walks the order's results and not the map, so typed ids that do not belong to the order are
// ignored. With "5.1" stored, " 5.1 " is skipped and "5.4" is sent.
std::vector<ResultUpdate> changedResults(const LabOrderDto& order, const std::map<QString, QString>& typed)
{
    std::vector<ResultUpdate> out;
    for (const LabResultDto& r : order.results) {
        if (r.verifiedBy)
            continue;
        const auto it = typed.find(r.id);
        const QString value = it == typed.end() ? QString() : it->second.trimmed();
        // An id without typed text arrives here as empty too. Clearing a field therefore sends
        // nothing and leaves the stored value as it is.
        if (value.isEmpty() || value == r.resultValue)
            continue;
        out.push_back({r.id, value});
    }
    return out;
}

json collectionBody(const QDateTime& localNow, const QString& collector, const QString& sampleType)
{
    // Trimmed before the empty test, so a name of blanks also gets the default.
    const QString by = collector.trimmed();
    json body = json::object();
    body["sampleCollectedAt"] = isoLocal(localNow).toStdString();
    body["sampleCollectedBy"] = (by.isEmpty() ? QStringLiteral("Phlebotomist") : by).toStdString();
    body["sampleType"] = sampleType.toStdString();
    return body;
}

QStringList walkInCategories(const std::vector<LabTestMasterDto>& tests)
{
    // Being in the list from the start, "All" is not added again if a test's category has that
    // same name.
    QStringList out{QStringLiteral("All")};
    for (const LabTestMasterDto& t : tests)
        if (!t.category.isEmpty() && !out.contains(t.category))
            out << t.category;
    return out;
}

bool walkInListed(const LabTestMasterDto& test, const QString& search, const QString& category)
{
    // Search and category must both pass; an empty search leaves the decision to the category.
    if (!search.isEmpty()) {
        const QString needle = search.toLower();
        if (!test.testName.toLower().contains(needle) && !test.testCode.toLower().contains(needle))
            return false;
    }
    return category == QLatin1String("All") || category == test.category;
}

double walkInTotal(const std::vector<LabTestMasterDto>& tests, const std::vector<QString>& selected)
{
    double total = 0;
    // Looping over the tests adds a price once even if its id is selected twice, and a selected id
    // that is not listed adds nothing.
    for (const LabTestMasterDto& t : tests)
        if (std::find(selected.begin(), selected.end(), t.id) != selected.end())
            total += t.price;
    return total;
}

} // namespace kelvora::hms
