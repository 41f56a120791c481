/*
 * Pure helpers that turn a period choice into bounds, values into display texts, and a column's
 * keys into a row order. Sorting runs in two steps: cells become LedgerKey values, with dates
 * passing through dateKey(), and sortedOrder() then arranges row indices by compareKeys() without
 * moving any data. The current moment is passed in by the caller, so the same arguments give the
 * same period or file name.
 */
#include "features/premium_ledgers/widgets/ledger_rules.h"

#include "core/date_text.h"
#include "core/file_names.h"
#include "core/number_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace kelvora {

QString periodLabel(PeriodChoice choice)
{
    switch (choice) {
    case PeriodChoice::AllTime:
        return QStringLiteral("All Time");
    case PeriodChoice::LastMonth:
        return QStringLiteral("Last Month");
    case PeriodChoice::Last3Months:
        return QStringLiteral("Last 3 Months");
    case PeriodChoice::CustomRange:
        break;
    }
    return QStringLiteral("Custom Range");
}

LedgerPeriod periodFor(PeriodChoice choice, const QDateTime& now)
{
    const int months = choice == PeriodChoice::LastMonth ? 1 : choice == PeriodChoice::Last3Months ? 3 : 0;
    if (months == 0)
        return {};
    const QDate today = now.toLocalTime().date();
    int year = today.year();
    int month = today.month() - months;
    // Carries into earlier years: January 2025 less three months gives month -2, which becomes 10
    // with the year at 2024.
    while (month < 1) {
        month += 12;
        --year;
    }
    // Counting days from the first of the month avoids building an invalid date such as 31
    // February. For 31 May 2025 less three months, 1 Feb plus 30 days gives 3 Mar.
    const QDate first = QDate(year, month, 1).addDays(today.day() - 1);
    return {first.startOfDay(), now};
}

QString periodButtonText(const LedgerPeriod& period)
{
    if (!period.start && !period.end)
        return QStringLiteral("All Time");
    if (!period.start || !period.end)
        return QStringLiteral("Custom Range");
    return displayDate(period.start->toLocalTime().date()) + QStringLiteral(" - ") +
           displayDate(period.end->toLocalTime().date());
}

QString ledgerMoney(double amount)
{
    return formatRupeesWhole(amount);
}

namespace {

// The moment on the machine's clock. A moment read without a zone already is; converting it anyway
// asks the system's time zone for every row.
QDateTime onLocalClock(const QDateTime& moment)
{
    return moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
}

} // namespace

QString ledgerDay(const std::optional<QDateTime>& moment)
{
    return moment && moment->isValid() ? displayDate(onLocalClock(*moment).date()) : QStringLiteral("N/A");
}

QString plainNumber(double value)
{
    return formatReal(value);
}

LedgerKey dateKey(const std::optional<QDateTime>& moment)
{
    // The wall-clock time on the local calendar, in milliseconds.
    const auto wallClock = [](const QDateTime& local) {
        // The products stay near 2e14, well inside the range where a double holds whole numbers
        // exactly, so no millisecond is lost.
        return double(local.date().toJulianDay()) * 86400000.0 + double(local.time().msecsSinceStartOfDay());
    };
    static const double missing = wallClock(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    return moment && moment->isValid() ? wallClock(onLocalClock(*moment)) : missing;
}

// Keys of different kinds compare as equal, which is not a consistent order across a mixed list. A
// column must therefore give keys of one kind only, all texts or all numbers.
int compareKeys(const LedgerKey& a, const LedgerKey& b)
{
    if (const auto* x = std::get_if<double>(&a)) {
        const auto* y = std::get_if<double>(&b);
        return y ? (*x < *y ? -1 : *x > *y ? 1 : 0) : 0;
    }
    const auto* y = std::get_if<QString>(&b);
    return y ? QString::compare(std::get<QString>(a), *y, Qt::CaseSensitive) : 0;
}

std::vector<int> sortedOrder(const std::vector<LedgerKey>& keys, bool ascending)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending tests c > 0 instead of reversing an ascending result, which would also reverse
    // the ties. Keys 5, 7, 5 give the order 0, 2, 1 ascending and 1, 0, 2 descending.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareKeys(keys[size_t(a)], keys[size_t(b)]);
        return ascending ? c < 0 : c > 0;
    });
    return order;
}

QString spreadsheetName(const QString& prefix, const QString& partyName, qint64 msSinceEpoch)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString name = partyName;
    name.replace(blanks, QStringLiteral("_"));
    return safeFileName(prefix + name + QLatin1Char('_') + QString::number(msSinceEpoch) + QStringLiteral(".xlsx"));
}

} // namespace kelvora
