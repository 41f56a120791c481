#pragma once

// Budgets, fixed assets and the aging of what is owed, as the server's advanced books send them, and the
// few figures the screens derive from them (a budget line's use, an asset's money text).
//
// Reading is strict like the other books' records: a member that is there must have its own JSON kind
// (the text "120" where a number belongs fails the record), an absent or null member takes its default.

#include "core/json_readers.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kelvora {

struct AgingBucket {
    double total = 0;
    qint64 count = 0;

    static AgingBucket fromJson(const json& j);
    friend bool operator==(const AgingBucket&, const AgingBucket&) = default;
};

// What is owed by age: the five buckets in the order of `bucketKinds()`.
struct AgingReport {
    struct Kind {
        const char* key;
        QString label;
        QColor colour;
    };
    // "current", "days30", "days60", "days90", "days90Plus" with their labels and colours.
    static const std::array<Kind, 5>& bucketKinds();

    std::array<AgingBucket, 5> buckets{};

    static AgingReport fromJson(const json& j);
};

struct Budget {
    std::optional<QString> id;
    QString name;
    QString financialYear;
    std::optional<QDateTime> endDate;
    bool isActive = false;

    static Budget fromJson(const json& j);
    // "Sep 30, 2026" in local time, or "N/A".
    QString endText() const;
};

struct BudgetLine {
    QString accountName;
    double budget = 0;
    double actual = 0;

    static BudgetLine fromJson(const json& j);
};

struct BudgetComparison {
    double totalBudget = 0;
    double totalActual = 0;
    std::vector<BudgetLine> lines;
    bool emptyReply = false; // the reply was an empty object

    static BudgetComparison fromJson(const json& j);
};

// How much of a budget line is used: the ratio actual / budget (0 when the budget is not above 0), the
// bar's filled share (the ratio held to 0..1), red when the actual is over the budget, and the text of
// the unheld ratio with one decimal ("120.0%").
struct Utilisation {
    double ratio = 0;
    double filled = 0;
    bool over = false;
    QString text;
};
Utilisation utilisationOf(double budget, double actual);

struct FixedAsset {
    QString id;
    QString assetCode;
    QString name;
    QString category;
    std::optional<QDateTime> purchaseDate;
    double purchaseCost = 0;
    double accumulatedDepreciation = 0;
    double currentBookValue = 0; // the purchase cost when the reply has none
    QString status;              // "Active" when the reply has none

    static FixedAsset fromJson(const json& j);
    bool isActive() const { return status == QLatin1String("Active"); }
};

// The asset table's money: "₹" and two decimals without grouping (80000.5 -> "₹80000.50").
QString assetMoney(double amount);

// The fields of the new-asset form as typed.
struct NewAssetFields {
    QString assetCode;
    QString name;
    QString category;
    QString purchaseCost;
    QString salvageValue;
    QString usefulLifeYears;
};

// The body of a new asset bought at `moment`, or the text of the first number field that does not read
// ("Purchase Cost (₹) is not a number"). The useful life must be a whole number of years.
struct NewAssetBody {
    std::optional<json> body;
    QString error;
};
NewAssetBody newAssetBody(const NewAssetFields& fields, const QDateTime& moment);

} // namespace kelvora
