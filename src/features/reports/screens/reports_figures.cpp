/*
 * Pure calculations and texts for the reports screen, free of widgets and state, so the same
 * arguments give the same result. The callers pass in the current day, the highest value or the
 * window width.
 */
#include "features/reports/screens/reports_figures.h"

#include "core/number_text.h"

#include <QLocale>

#include <algorithm>

namespace kelvora::reports {

// Both ends are midnights: on 16 December "7D" runs from the 9th to the 16th, and "Last Month"
// from 1 to 30 November. ReportsHeader finds a preset by its position, so the order must stay
// fixed.
std::vector<QuickPreset> quickPresets(const QDate& today)
{
    const auto at = [](const QDate& day) { return QDateTime(day, QTime(0, 0)); };
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate lastMonthStart = monthStart.addMonths(-1);
    return {{QStringLiteral("Today"), at(today), at(today)},
            {QStringLiteral("7D"), at(today.addDays(-7)), at(today)},
            {QStringLiteral("30D"), at(today.addDays(-30)), at(today)},
            {QStringLiteral("90D"), at(today.addDays(-90)), at(today)},
            {QStringLiteral("This Month"), at(monthStart), at(today)},
            {QStringLiteral("Last Month"), at(lastMonthStart), at(monthStart.addDays(-1))}};
}

QString gstr2bFileName(const QDateTime& from)
{
    return QStringLiteral("GSTR2B_") + from.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".xlsx");
}

QString gstr1JsonFileName(const QDateTime& from)
{
    return QStringLiteral("GSTR1_") + from.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".json");
}

QString periodText(const QDateTime& from, const QDateTime& to)
{
    const QLocale english(QLocale::English);
    return english.toString(from, QStringLiteral("dd MMM")) + QStringLiteral(" - ") + english.toString(to, QStringLiteral("dd MMM"));
}

double trendBarHeight(double revenue, double highest)
{
    if (highest <= 0)
        return 4.0;
    // With a best day of 1000, 500 gives 80 px, and 10 is lifted from 1 % to 3 %, 4.8 px.
    return 160.0 * std::clamp(revenue / highest, 0.03, 1.0);
}

double monthlyBarShare(double value, double scale)
{
    // A loss counts as 0 and then gets the smallest share, 0.015, as does any value when the scale
    // is not positive.
    const double share = scale > 0 ? std::clamp(value / scale, 0.0, 1.0) : 0.0;
    return std::max(share, 0.015);
}

QString paymentShareText(qint64 count, qint64 total)
{
    // 5 of 8 gives 62.5; a total of 0 gives 0 instead of a division by zero.
    const double share = total > 0 ? double(count) / double(total) * 100.0 : 0.0;
    return QString::number(share, 'f', 1) + QStringLiteral("%  (") + QString::number(count) + QLatin1Char(')');
}

double pnlCardWidth(int windowWidth, bool narrow)
{
    // A narrow window of 412 gives 180 per card, a wide one of 800 gives 98.
    return narrow ? (windowWidth - 52) / 2.0 : (windowWidth - 140) / 6.0 - 12;
}

QString rateText(double rate) { return formatReal(rate) + QLatin1Char('%'); }

QString marginText(double margin) { return QString::number(margin, 'f', 1) + QStringLiteral("% margin"); }

} // namespace kelvora::reports
