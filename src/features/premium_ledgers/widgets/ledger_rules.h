#pragma once

// The ledger pages' rules as pure functions: the periods of the drop-down counted back from a moment,
// the period button's text, the money and number texts, the sorting of a column's keys, and the name
// proposed for a downloaded spreadsheet.

#include "features/premium_ledgers/services/ledger_service.h"

#include <QDateTime>
#include <QString>

#include <variant>
#include <vector>

namespace kelvora {

enum class PeriodChoice { AllTime, LastMonth, Last3Months, CustomRange };

// "All Time", "Last Month", "Last 3 Months", "Custom Range".
QString periodLabel(PeriodChoice choice);

// The period of a choice made at `now`: none for "All Time"; for the last one or three months from local
// midnight of the same day number that many months earlier (a day past the end of that month runs on
// into the next: 31 Mar 2025 less one month starts on 3 Mar 2025) to `now`.
LedgerPeriod periodFor(PeriodChoice choice, const QDateTime& now);

// "All Time" with neither bound, "Custom Range" with one, else "05 Jan 2025 - 05 Feb 2025".
QString periodButtonText(const LedgerPeriod& period);

// Money in whole rupees with Indian grouping (₹12,34,568; -₹500).
QString ledgerMoney(double amount);
// A day as "05 Jan 2025", or "N/A".
QString ledgerDay(const std::optional<QDateTime>& moment);
// A quantity as its shortest text with a fractional part (12 -> "12.0", 2.5 -> "2.5").
QString plainNumber(double value);

// A cell's sort key: texts by their character codes ("B" before "a"), numbers by value; a date is the
// number of its time on the local clock (dateKey), a missing one at local midnight of 1 Jan 2000.
using LedgerKey = std::variant<QString, double>;
LedgerKey dateKey(const std::optional<QDateTime>& moment);
int compareKeys(const LedgerKey& a, const LedgerKey& b);

// The row order after sorting a column by its keys (one per row), equal keys in reply order.
std::vector<int> sortedOrder(const std::vector<LedgerKey>& keys, bool ascending);

// "<prefix><name, each run of blanks one _>_<ms>.xlsx", made safe as a file name.
QString spreadsheetName(const QString& prefix, const QString& partyName, qint64 msSinceEpoch);

} // namespace kelvora
