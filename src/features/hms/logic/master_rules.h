#pragma once

// Rules of the hospital's master lists and their forms: the code suggested from a name, the check of a
// price or fee, an amount written back into its field exactly, and the tariff list's filter and figures.

#include "features/hms/models/hms_billing_models.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvora::hms {

// The first three ASCII letters of the trimmed name, upper-cased, and the suffix ("GI & Liver Unit",
// "-01" -> "GIL-01"); none when the name has fewer than three such letters.
std::optional<QString> suggestedCode(const QString& name, const QString& suffix);

// An amount typed into a price or fee field: the number, or the message to show under the field.
struct AmountCheck {
    std::optional<double> value;
    QString message;
};
// Blank: `required`; anything but plain digits with at most one decimal point (a sign, a thousands
// comma, an exponent, NaN or infinity): `invalid`.
AmountCheck checkAmount(const QString& text, const QString& required, const QString& invalid);
// A doctor's fee: blank is "Fee required", text that does not read as a number "Invalid number"; any
// number goes as typed (a negative one included: the server decides).
AmountCheck checkFee(const QString& text);

// An amount written into its field as stored, nothing rounded away: 499.5 -> "499.5", 500 -> "500".
QString exactAmountText(double amount);

// The categories the tariff offers, "All" first (for the filter only).
const QStringList& tariffCategories();

// Tariffs passing the search (name, code or category containing the trimmed, lower-cased query), the
// category (exact, letter case included; "All" lets all pass) and the status ("All", "Active",
// "Inactive"), in the list's order.
std::vector<int> filterTariffs(const std::vector<ServiceChargeMasterDto>& tariffs, const QString& query,
                               const QString& category, const QString& status);

struct TariffFigures {
    int total = 0;
    int active = 0;
    int categories = 0; // distinct category texts, an empty one counting too
    double average = 0; // mean base price of all, active or not; 0 for none
};
TariffFigures tariffFigures(const std::vector<ServiceChargeMasterDto>& tariffs);

// A record's day as its card shows it: prefix + "5/3/2024", the day on this machine's clock (a stamp in
// UTC late in the evening is the next day here); `none` without a readable date.
QString dayLine(const std::optional<QDateTime>& moment, const QString& prefix, const QString& none);

// A failure's text as a master screen's toast shows it: every "Exception: " removed.
QString toastError(QString text);

} // namespace kelvora::hms
