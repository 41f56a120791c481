// The hospital's reports below /api/hms/reports/, computed when asked from the stored wards and beds,
// admissions, appointments, lab orders, surgeries and payments; and the demo's month of stays and
// payments behind them.
//
// Dates: stored moments are UTC texts; the query's dates are the client's local date-times without a
// zone (or with one), and a range takes both ends as given, the last moment included. Days are local.

#include "core/server_clock.h"
#include "core/tenant_clock.h"
#include "routes/hms_shared.h"

#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

#include <cmath>

namespace kelvora::server {

namespace {

using namespace hms;

// Source of the stays that the census, daily and bed occupancy reports count, read through
// stays(), which decides which records qualify. The demo seeding at the end writes to the same
// collection.
const QString kAdmissions = QStringLiteral("hms_admissions");

// A missing or unreadable text gives an invalid QDateTime, not an error, so callers test isValid
// or go through within().
QDateTime moment(const json& doc, const char* key)
{
    return QDateTime::fromString(textField(doc, key), Qt::ISODateWithMs);
}

// The day on the tenant's clock, which can differ from the UTC date in the text: 20:00Z is already
// the next day at +05:30. Without a readable moment the result is a null QDate, which equals no
// real day, so such records drop out of the daily counts.
QDate localDay(const json& doc, const char* key)
{
    const QDateTime m = moment(doc, key);
    return m.isValid() ? tenantDay(m) : QDate();
}

// Halves round away from zero: 9.25 becomes 92.5, then 93, then 9.3.
double oneDecimal(double v) { return std::round(v * 10.0) / 10.0; }

// A ward without beds gives 0.0 instead of a division by zero. 7 of 30 gives 23.3.
double percent(qint64 part, qint64 whole) { return whole > 0 ? oneDecimal(100.0 * double(part) / double(whole)) : 0.0; }

QString lowered(const json& doc, const char* key) { return textField(doc, key).toLower(); }

// A stay: an admission record (the admit step's, or one without steps), with its bed's ward.
struct Stay {
    json doc;
    QDateTime admitted;
    QDateTime discharged; // invalid while the patient is in
};

// Reads the admissions into stays with parsed moments, skipping records of other steps and those
// without a readable admission date. Callers may therefore rely on `admitted` being valid, but
// must test `discharged`.
std::vector<Stay> stays(ServerContext& ctx, const QString& tenant)
{
    std::vector<Stay> out;
    for (json& doc : all(ctx, tenant, kAdmissions)) {
        // The collection also holds records of steps other than the admission; counting those
        // would count one patient's stay more than once.
        const QString step = textField(doc, "step");
        if (!step.isEmpty() && step != QLatin1String("admit"))
            continue;
        Stay stay{doc, moment(doc, "admittedDate"), moment(doc, "dischargedDate")};
        if (!stay.admitted.isValid())
            continue;
        // Marked as discharged but without a readable date: the stay is closed at its admission.
        // Left open, it would count as a patient still in and grow longer with each day.
        if (!stay.discharged.isValid() && lowered(doc, "status") == QLatin1String("discharged"))
            stay.discharged = stay.admitted;
        out.push_back(std::move(stay));
    }
    return out;
}

struct WardFigures {
    QString name;
    // `total` counts each bed, whatever its status, so the other three can add up to less.
    qint64 total = 0, occupied = 0, available = 0, cleaning = 0;
};

// Counts the beds of each ward from the list kept inside the ward's record. A ward without `beds`
// still gets an entry, with zeros.
std::vector<WardFigures> wardFigures(ServerContext& ctx, const QString& tenant)
{
    std::vector<WardFigures> out;
    for (const json& ward : all(ctx, tenant, kWards)) {
        WardFigures f;
        f.name = textField(ward, "name");
        for (const json& bed : ward.value("beds", json::array())) {
            ++f.total;
            const QString status = lowered(bed, "status");
            // Each comparison adds 0 or 1. A bed without a status counts as available, and one
            // with a status not named here appears in `total` alone.
            f.occupied += status == QLatin1String("occupied");
            f.available += status == QLatin1String("available") || status.isEmpty();
            f.cleaning += status == QLatin1String("cleaning");
        }
        out.push_back(f);
    }
    return out;
}

// The name of the ward holding the bed, or empty.
QString wardOfBed(ServerContext& ctx, const QString& tenant, const QString& bedId)
{
    // Reads the wards anew at each call and stops at the first match. bedOccupancy calls it just
    // for the long stays, not for each stay.
    for (const json& ward : all(ctx, tenant, kWards))
        for (const json& bed : ward.value("beds", json::array()))
            if (textField(bed, "id") == bedId)
                return textField(ward, "name");
    return {};
}

QString patientName(ServerContext& ctx, const QString& tenant, const QString& patientId)
{
    if (auto patient = ctx.store.get(tenant, kPatients, patientId)) {
        const QString full = textField(*patient, "fullName");
        // Without a full name the two parts are joined, and trimming removes the space left over
        // when one of them is empty.
        return full.isEmpty() ? (textField(*patient, "firstName") + QLatin1Char(' ') + textField(*patient, "lastName")).trimmed() : full;
    }
    return {};
}

// The query's date-time `key`; `fallback` when absent; nullopt (refused) when it does not parse.
std::optional<QDateTime> queryMoment(Request& request, const char* key, const QDateTime& fallback)
{
    // Two kinds of absence are kept apart: no text gives the fallback, an unreadable text gives
    // nullopt, which the routes turn into a 400. The fallback is returned untouched, so it must
    // already be on the tenant's clock.
    const QString text = request.queryValue(QString::fromLatin1(key)).trimmed();
    if (text.isEmpty())
        return fallback;
    QDateTime m = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!m.isValid())
        m = QDateTime::fromString(text, Qt::ISODate);
    if (!m.isValid())
        return std::nullopt;
    // Puts the parsed moment on the tenant's clock, so that the client's local times and the
    // stored UTC moments can be compared.
    return onTenantClock(m);
}

// Both ends count. An invalid moment is never within, and a range whose start lies after its end
// matches nothing.
bool within(const QDateTime& m, const QDateTime& from, const QDateTime& to)
{
    return m.isValid() && m >= from && m <= to;
}

// Mixes two sources: inpatients and occupancy come from the beds' status, admissions and
// discharges of today from the stays. The number of inpatients is thus the number of occupied
// beds, not of open stays.
json census(ServerContext& ctx, const QString& tenant)
{
    const QDate today = serverToday();
    qint64 admissions = 0, discharges = 0;
    for (const Stay& stay : stays(ctx, tenant)) {
        // A patient admitted and discharged on the same day counts in both figures.
        admissions += tenantDay(stay.admitted) == today;
        discharges += stay.discharged.isValid() && tenantDay(stay.discharged) == today;
    }
    json wards = json::array();
    qint64 beds = 0, occupied = 0;
    for (const WardFigures& f : wardFigures(ctx, tenant)) {
        beds += f.total;
        occupied += f.occupied;
        wards.push_back(json{{"wardName", toStd(f.name)}, {"totalBeds", f.total}, {"occupied", f.occupied},
                             {"available", f.available}, {"occupancyPercent", percent(f.occupied, f.total)}});
    }
    // The overall percentage is taken over all beds and is not the mean of the wards: 9 of 10 and
    // 1 of 30 give 10 of 40, so 25.0.
    return json{{"totalInpatients", occupied}, {"admissionsToday", admissions}, {"dischargesToday", discharges},
                {"occupancyPercent", percent(occupied, beds)}, {"wardWise", std::move(wards)}};
}

// The figures of one local day, except for the beds: these are counted as they stand when the
// report is asked for, whatever `day` is.
json dailyMis(ServerContext& ctx, const QString& tenant, const QDate& day)
{
    // Counts a collection's records whose moment under `key` falls on the day. `keep` may be
    // empty, as for surgeries and lab orders; it is tested before the call because calling an
    // empty std::function throws.
    const auto onDay = [&](const QString& collection, const char* key, const std::function<bool(const json&)>& keep) {
        qint64 n = 0;
        for (const json& doc : all(ctx, tenant, collection))
            n += localDay(doc, key) == day && (!keep || keep(doc));
        return n;
    };
    qint64 admitted = 0, discharged = 0;
    for (const Stay& stay : stays(ctx, tenant)) {
        admitted += tenantDay(stay.admitted) == day;
        discharged += stay.discharged.isValid() && tenantDay(stay.discharged) == day;
    }
    double total = 0, cash = 0, card = 0, upi = 0, insurance = 0;
    for (const json& payment : all(ctx, tenant, kPayments)) {
        if (localDay(payment, "paidAt") != day)
            continue;
        const double amount = num(payment, "amount");
        const QString mode = lowered(payment, "paymentMode");
        // The total takes in each payment of the day, while a mode other than the four below is
        // added nowhere else. The four can therefore add up to less than the total.
        total += amount;
        cash += mode == QLatin1String("cash") ? amount : 0;
        card += mode == QLatin1String("card") ? amount : 0;
        upi += mode == QLatin1String("upi") ? amount : 0;
        insurance += mode == QLatin1String("insurance") ? amount : 0;
    }
    // One WardFigures without a name serves as the sum over the wards.
    WardFigures beds;
    for (const WardFigures& f : wardFigures(ctx, tenant)) {
        beds.total += f.total;
        beds.occupied += f.occupied;
        beds.available += f.available;
        beds.cleaning += f.cleaning;
    }
    return json{
        {"date", toStd(day.toString(Qt::ISODate))},
        {"opdVisits", onDay(kAppointments, "scheduledTime", [](const json& a) { return textField(a, "status") != QLatin1String("Cancelled"); })},
        {"newAdmissions", admitted},
        {"discharges", discharged},
        {"surgeries", onDay(kSurgeries, "scheduledStartTime", {})},
        {"labOrders", onDay(kLabOrders, "orderedAt", {})},
        {"revenue", {{"total", total}, {"cash", cash}, {"card", card}, {"upi", upi}, {"insurance", insurance}}},
        {"bedStatus", {{"total", beds.total}, {"occupied", beds.occupied}, {"available", beds.available}, {"cleaning", beds.cleaning}}}};
}

json bedOccupancy(ServerContext& ctx, const QString& tenant)
{
    // Read once, so that the open stays are all measured up to the same moment.
    const QDateTime now = serverNowUtc();
    double daysSum = 0;
    qint64 count = 0;
    json longStay = json::array();
    for (const Stay& stay : stays(ctx, tenant)) {
        const QDateTime end = stay.discharged.isValid() ? stay.discharged : now;
        // Length in fractions of a day: from 10:00 to 16:00 four days later is 4.25. An open stay
        // runs up to now.
        const double days = double(stay.admitted.msecsTo(end)) / 86400000.0;
        daysSum += days;
        ++count;
        // The average above has already taken this stay in; from here on it is about the long stay
        // list, which wants patients still in for more than seven days. Exactly 7.0 is not enough.
        if (stay.discharged.isValid() || days <= 7.0)
            continue;
        // The current bed goes before the bed of the admission, so a patient who was moved is
        // listed in the ward where they are now.
        const QString bedId = textField(stay.doc, "currentBedId").isEmpty() ? textField(stay.doc, "bedId")
                                                                              : textField(stay.doc, "currentBedId");
        json row{{"name", toStd(patientName(ctx, tenant, textField(stay.doc, "patientId")))},
                 {"admittedDate", stay.doc.value("admittedDate", json())},
                 {"days", oneDecimal(days)}};
        const QString ward = wardOfBed(ctx, tenant, bedId);
        // If no ward holds the bed, the member is present but null.
        row["ward"] = ward.isEmpty() ? json(nullptr) : json(toStd(ward));
        longStay.push_back(std::move(row));
    }
    json wards = json::array();
    for (const WardFigures& f : wardFigures(ctx, tenant))
        wards.push_back(json{{"wardName", toStd(f.name)}, {"totalBeds", f.total}, {"occupied", f.occupied},
                             {"occupancyPercent", percent(f.occupied, f.total)}});
    // Rounded to two decimals, and 0.0 when there are no stays to divide by. Stays of 4.25 and
    // 9.25 days give 6.75.
    return json{{"averageLengthOfStay", count ? std::round(daysSum / double(count) * 100.0) / 100.0 : 0.0},
                {"wardWise", std::move(wards)},
                {"longStayPatients", std::move(longStay)}};
}

// Adds up the payments in the range once in total, once by mode and once by local day, in a single
// pass.
json revenue(ServerContext& ctx, const QString& tenant, const QDateTime& from, const QDateTime& to)
{
    double total = 0;
    // Remembers the modes in the order they first occur, which the answer keeps; the QMap alone
    // would give them alphabetically.
    QStringList modes;
    QMap<QString, double> byMode;
    QMap<QDate, double> byDay;
    for (const json& payment : all(ctx, tenant, kPayments)) {
        const QDateTime paid = moment(payment, "paidAt");
        if (!within(paid, from, to))
            continue;
        const double amount = num(payment, "amount");
        // Modes are grouped as written here, whereas the daily report lowers them first: "Cash"
        // and "cash" are two categories. A payment without a mode joins "Other".
        QString mode = textField(payment, "paymentMode");
        if (mode.isEmpty())
            mode = QStringLiteral("Other");
        if (!modes.contains(mode))
            modes << mode;
        total += amount;
        byMode[mode] += amount;
        byDay[tenantDay(paid)] += amount;
    }
    json categories = json::array();
    for (const QString& mode : modes)
        categories.push_back(json{{"category", toStd(mode)}, {"amount", byMode.value(mode)}});
    json daily = json::array();
    // QMap runs through its keys in order, so the days come out from earliest to latest. Days
    // without a payment have no entry.
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
        daily.push_back(json{{"date", toStd(it.key().toString(Qt::ISODate))}, {"amount", it.value()}});
    return json{{"totalRevenue", total}, {"byCategory", std::move(categories)}, {"daily", std::move(daily)}};
}

// Per doctor of the roster: the appointments in the range that were not cancelled, their distinct
// patients, and the consultation fees of those completed.
json doctorPerformance(ServerContext& ctx, const QString& tenant, const QDateTime& from, const QDateTime& to)
{
    json out = json::array();
    // Loaded once before the loop, so that the store is not read again for each doctor.
    const std::vector<json> appointments = all(ctx, tenant, kAppointments);
    for (const json& doctor : all(ctx, tenant, kDoctors)) {
        const QString id = textField(doctor, "id");
        qint64 count = 0, completed = 0;
        QSet<QString> patients;
        for (const json& a : appointments) {
            if (textField(a, "doctorId") != id || textField(a, "status") == QLatin1String("Cancelled")
                || !within(moment(a, "scheduledTime"), from, to))
                continue;
            ++count;
            // The set keeps one entry per patient: three appointments of two patients give an
            // appointmentsCount of 3 and a patientsCount of 2.
            patients.insert(textField(a, "patientId"));
            completed += textField(a, "status") == QLatin1String("Completed");
        }
        // A doctor without appointments still gets a row, with zeros. The revenue is reckoned from
        // the fee in the doctor's record today and not from payments: 3 completed at a fee of 500
        // give 1500, whatever was collected.
        out.push_back(json{{"doctorId", toStd(id)},
                           {"doctorName", doctor.value("fullName", json())},
                           {"specialty", doctor.value("specialty", json())},
                           {"patientsCount", qint64(patients.size())},
                           {"appointmentsCount", count},
                           {"revenue", double(completed) * num(doctor, "standardConsultationFee")}});
    }
    return out;
}

void registerHmsReportRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/hms/reports/census"), Access::Tenant,
                   [&ctx](Request& request) { return Response::ofJson(census(ctx, request.tenantId())); });
    ctx.router.get(QStringLiteral("/api/hms/reports/bed-occupancy"), Access::Tenant,
                   [&ctx](Request& request) { return Response::ofJson(bedOccupancy(ctx, request.tenantId())); });
    ctx.router.get(QStringLiteral("/api/hms/reports/daily-mis"), Access::Tenant, [&ctx](Request& request) {
        // Without a date the report is for today. Any time within the given date is dropped by
        // tenantDay below.
        const auto date = queryMoment(request, "date", serverNow());
        if (!date)
            return Response::error(400, QStringLiteral("Invalid date"));
        return Response::ofJson(dailyMis(ctx, request.tenantId(), tenantDay(*date)));
    });
    // The period of a range report: from the first day of this month to now, unless given.
    const auto period = [](Request& request) -> std::optional<std::pair<QDateTime, QDateTime>> {
        // One reading of the clock serves both defaults, so start and end belong to the same month
        // even when the month turns during the request.
        const QDateTime now = serverNow();
        // Midnight on the first of the month in the tenant's zone. Each end has its own default,
        // so a request may give just one of them.
        const auto from = queryMoment(request, "from", QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0), tenantZone()));
        const auto to = queryMoment(request, "to", now);
        if (!from || !to)
            return std::nullopt;
        return std::pair{*from, *to};
    };
    // `period` is captured by value because it is a local of this function, which has returned by
    // the time a request arrives; `ctx` is held by reference and must live on.
    ctx.router.get(QStringLiteral("/api/hms/reports/revenue"), Access::Tenant, [&ctx, period](Request& request) {
        const auto range = period(request);
        if (!range)
            return Response::error(400, QStringLiteral("Invalid date range"));
        return Response::ofJson(revenue(ctx, request.tenantId(), range->first, range->second));
    });
    ctx.router.get(QStringLiteral("/api/hms/reports/doctor-performance"), Access::Tenant, [&ctx, period](Request& request) {
        const auto range = period(request);
        if (!range)
            return Response::error(400, QStringLiteral("Invalid date range"));
        return Response::ofJson(doctorPerformance(ctx, request.tenantId(), range->first, range->second));
    });
}

const QString kTenant = QStringLiteral("carewell");

// Goes back by calendar days and then sets the hour on the tenant's clock, so the local hour stays
// the same across a clock change. The result is a UTC text that moment() can read.
std::string daysAgo(int days, int hour)
{
    const QDate day = serverToday().addDays(-days);
    return toStd(QDateTime(day, QTime(hour, 0), tenantZone()).toUTC().toString(Qt::ISODateWithMs));
}

// A month of stays (two patients still in, one of them for nine days) and of payments.
void seedHmsReportsDemo(ServerContext& ctx)
{
    // Runs for a tenant that has patients but no admissions yet. The patients must therefore be
    // seeded first, and a second run adds nothing.
    if (ctx.store.list(kTenant, kAdmissions).total > 0 || ctx.store.list(kTenant, kPatients).total == 0)
        return;
    // Stays, bills and payments go into one transaction; the guard looks at admissions alone and
    // would not notice missing payments later.
    ctx.store.transaction([&] {
        struct StayDemo {
            const char* patient;
            const char* bed;
            const char* doctor;
            int admittedDaysAgo;
            int dischargedDaysAgo; // -1: still in
        };
        // Rows that share a bed or a patient do not overlap in time, which should hold for added
        // rows too. The stay of pat-4, open for nine days, passes the seven-day limit and fills
        // the long stay list; that of pat-1, open for two, does not.
        const StayDemo demo[] = {
            {"pat-2", "bed-g3", "doc-2", 29, 25}, {"pat-3", "bed-i2", "doc-1", 27, 24}, {"pat-5", "bed-g4", "doc-3", 24, 22},
            {"pat-6", "bed-g5", "doc-6", 21, 18}, {"pat-1", "bed-i3", "doc-2", 18, 12}, {"pat-3", "bed-g6", "doc-1", 14, 11},
            {"pat-2", "bed-g3", "doc-5", 10, 6},  {"pat-5", "bed-g4", "doc-3", 6, 4},   {"pat-6", "bed-i2", "doc-7", 3, 0},
            {"pat-4", "bed-g1", "doc-1", 9, -1},  {"pat-1", "bed-g2", "doc-2", 2, -1},
        };
        for (const StayDemo& s : demo) {
            // No `step` is written, so stays() takes the record as an admission.
            json doc{{"patientId", s.patient}, {"bedId", s.bed}, {"currentBedId", s.bed},
                     {"attendingDoctorId", s.doctor}, {"admittedDate", daysAgo(s.admittedDaysAgo, 10)}};
            doc["status"] = s.dischargedDaysAgo < 0 ? "Admitted" : "Discharged";
            doc["dischargedDate"] = s.dischargedDaysAgo < 0 ? json(nullptr) : json(daysAgo(s.dischargedDaysAgo, 16));
            const json stored = ctx.store.insert(kTenant, kAdmissions, doc);
            // Open stays also have to take their bed, because the census counts inpatients from
            // the beds. The stored record is passed on, not the local `doc`.
            if (s.dischargedDaysAgo < 0)
                occupyBed(ctx, kTenant, stored);
        }
        // Each payment settles a bill of its own, raised the same morning.
        const char* modes[] = {"Cash", "UPI", "Card", "Insurance"};
        // Runs on across the days, so invoice and receipt numbers do not repeat within the
        // seeding.
        int number = 0;
        // One to three payments a day, 60 over the 30 days. Counting starts at yesterday, so today
        // shows no seeded revenue.
        for (int day = 1; day <= 30; ++day)
            for (int n = 0; n < 1 + day % 3; ++n) {
                ++number;
                // Cycles through pat-1 to pat-6; day 1 with n = 0 gives pat-2.
                const std::string patient = "pat-" + std::to_string(1 + (day + n) % 6);
                // Varied but repeatable, between 350 and 1605. Day 1 with n = 0 gives 7 % 11 = 7,
                // so 350 + 878.5 = 1228.5.
                const double amount = 350.0 + 125.5 * double((day * 7 + n * 3) % 11);
                // The bill is inserted before the payment, which refers to it by the id the store
                // returns. The number is padded to five digits, as in HINV-M00001.
                const json invoice = ctx.store.insert(
                    kTenant, kInvoices,
                    json{{"patientId", patient}, {"encounterId", ""},
                         {"invoiceNumber", toStd(QStringLiteral("HINV-M%1").arg(number, 5, 10, QLatin1Char('0')))},
                         {"totalAmount", amount}, {"patientCoPay", amount}, {"insuranceClaimAmount", 0.0},
                         {"status", "Paid"}, {"createdAt", daysAgo(day, 8)}, {"lines", json::array()}});
                // Paid in full between 9:00 and 11:00, after the bill of 8:00. The mode follows
                // from day and n, so the month contains all four.
                ctx.store.insert(kTenant, kPayments,
                                 json{{"patientInvoiceId", invoice["id"]}, {"patientId", patient}, {"amount", amount},
                                      {"paymentMode", modes[(day + n) % 4]}, {"transactionReference", nullptr},
                                      {"receiptNumber", toStd(QStringLiteral("RCPT-M%1").arg(number, 5, 10, QLatin1Char('0')))},
                                      {"paidAt", daysAgo(day, 9 + n)}});
            }
        return 0;
    });
}

} // namespace

KELVORA_ROUTE_FAMILY(hms_reports, registerHmsReportRoutes, seedHmsReportsDemo)

} // namespace kelvora::server
