/*
 * Turns the server's JSON into budget, asset and aging records, works out a budget line's use, and
 * builds the request for a new asset. Each record checks that it was given an object before it
 * reads any member, and a wrong kind throws, so a caller gets a whole record or none. Lists are
 * read element by element through the same functions. The new-asset form goes the other way and
 * reports bad input as a text instead of throwing.
 */
#include "features/accounting/models/advanced_records.h"

#include "core/date_text.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/typed_number.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kelvora {
namespace {

void requireObject(const json& j, const char* what)
{
    if (!j.is_object())
        throw std::runtime_error(std::string(what) + " is not an object");
}

// An absent list gives an empty vector. An element that throws ends the whole read, so a shortened
// list is never returned.
template <class T>
std::vector<T> readObjects(const json& j, std::string_view key)
{
    std::vector<T> out;
    const json* list = strictOptList(j, key);
    if (!list)
        return out;
    out.reserve(list->size());
    for (const json& element : *list)
        out.push_back(T::fromJson(element));
    return out;
}

// Converted here so that the day shown is the local one: 20:00 UTC is already 01:30 of the next
// day at +05:30.
std::optional<QDateTime> localMoment(const json& j, std::string_view key)
{
    std::optional<QDateTime> moment = strictOptDateTime(j, key);
    if (moment)
        moment = moment->toLocalTime();
    return moment;
}

} // namespace

// Null reads as a bucket of zeros, while any other value that is not an object throws.
AgingBucket AgingBucket::fromJson(const json& j)
{
    AgingBucket b;
    if (j.is_null())
        return b;
    requireObject(j, "aging bucket");
    b.total = strictNumber(j, "total");
    b.count = strictOptInt(j, "count").value_or(0);
    return b;
}

// A row's position here is also its index in AgingReport::buckets, so the order of the rows
// decides which key fills which bucket. The table is built on the first call and shared
// afterwards.
const std::array<AgingReport::Kind, 5>& AgingReport::bucketKinds()
{
    static const std::array<Kind, 5> kinds{{
        {"current", QStringLiteral("Current"), AppColors::green600},
        {"days30", QStringLiteral("1-30 Days"), AppColors::amber600},
        {"days60", QStringLiteral("31-60 Days"), AppColors::orange600},
        {"days90", QStringLiteral("61-90 Days"), AppColors::red600},
        {"days90Plus", QStringLiteral("90+ Days"), AppColors::red800},
    }};
    return kinds;
}

AgingReport AgingReport::fromJson(const json& j)
{
    requireObject(j, "aging reply");
    AgingReport report;
    for (size_t i = 0; i < report.buckets.size(); ++i) {
        // A missing bucket keeps its place as zeros, so the later ones still line up with their
        // labels.
        const json* bucket = jsonField(j, bucketKinds()[i].key);
        report.buckets[i] = bucket ? AgingBucket::fromJson(*bucket) : AgingBucket{};
    }
    return report;
}

Budget Budget::fromJson(const json& j)
{
    requireObject(j, "budget");
    Budget b;
    b.id = strictOptText(j, "id");
    b.name = strictText(j, "name");
    b.financialYear = strictText(j, "financialYear");
    b.endDate = localMoment(j, "endDate");
    b.isActive = readFlag(j, "isActive"); // exactly true; anything else is a closed budget
    return b;
}

QString Budget::endText() const
{
    if (!endDate)
        return QStringLiteral("N/A");
    // The locale is fixed, so the month's name does not follow the system's language.
    return QLocale(QLocale::English).toString(localDay(*endDate), QStringLiteral("MMM dd, yyyy"));
}

BudgetLine BudgetLine::fromJson(const json& j)
{
    requireObject(j, "budget line");
    BudgetLine line;
    line.accountName = strictText(j, "accountName");
    line.budget = strictNumber(j, "budget");
    line.actual = strictNumber(j, "actual");
    return line;
}

BudgetComparison BudgetComparison::fromJson(const json& j)
{
    requireObject(j, "budget comparison");
    BudgetComparison c;
    c.totalBudget = strictNumber(j, "totalBudget");
    c.totalActual = strictNumber(j, "totalActual");
    c.lines = readObjects<BudgetLine>(j, "lines");
    // Tells an empty object apart from a reply that states zero totals and has no lines, which
    // would otherwise read the same.
    c.emptyReply = j.empty();
    return c;
}

// A budget of 1000 with 1200 spent gives ratio 1.2, filled 1.0 and "120.0%". Over compares the
// amounts and not the ratio, so 500 spent on a budget of 0 shows "0.0%" and still counts as over.
Utilisation utilisationOf(double budget, double actual)
{
    Utilisation u;
    u.ratio = budget > 0 ? actual / budget : 0.0;
    u.over = actual > budget;
    u.filled = std::clamp(u.ratio, 0.0, 1.0);
    u.text = QString::number(u.ratio * 100.0, 'f', 1) + QLatin1Char('%');
    return u;
}

FixedAsset FixedAsset::fromJson(const json& j)
{
    requireObject(j, "fixed asset");
    FixedAsset a;
    a.id = requiredText(j, "id"); // the depreciation request names it
    a.assetCode = readAnyText(j, "assetCode");
    a.name = readAnyText(j, "name");
    a.category = readAnyText(j, "category");
    a.purchaseDate = localMoment(j, "purchaseDate");
    a.purchaseCost = strictNumber(j, "purchaseCost");
    a.accumulatedDepreciation = strictNumber(j, "accumulatedDepreciation");
    // Uses the cost read above as its default, so purchaseCost must be read first.
    a.currentBookValue = strictNumber(j, "currentBookValue", a.purchaseCost);
    a.status = readAnyTextOr(j, "status", QStringLiteral("Active"));
    return a;
}

QString assetMoney(double amount)
{
    return QStringLiteral("₹") + formatMoney2(amount);
}

// The number fields are checked one after another and the first failure returns without a body, so
// one error is reported at a time. The purchase date is the moment passed in, as the form has no
// field for it.
NewAssetBody newAssetBody(const NewAssetFields& fields, const QDateTime& moment)
{
    const auto real = [](const QString& text) { return typedNumber(text); };
    const std::optional<double> cost = real(fields.purchaseCost);
    if (!cost)
        return {std::nullopt, QStringLiteral("Purchase Cost (₹) is not a number")};
    const std::optional<double> salvage = real(fields.salvageValue);
    if (!salvage)
        return {std::nullopt, QStringLiteral("Salvage Value (₹) is not a number")};
    bool ok = false;
    // Spaces around the number are accepted, but an empty text or "2.5" fails.
    const int life = fields.usefulLifeYears.trimmed().toInt(&ok);
    if (!ok)
        return {std::nullopt, QStringLiteral("Useful Life (Years) is not a whole number")};
    json body{{"assetCode", ss(fields.assetCode)},
              {"name", ss(fields.name)},
              {"category", ss(fields.category)},
              {"purchaseDate", ss(isoLocal(moment))},
              {"purchaseCost", *cost},
              {"salvageValue", *salvage},
              {"usefulLifeYears", life},
              {"depreciationMethod", "StraightLine"}};
    return {std::move(body), {}};
}

} // namespace kelvora
