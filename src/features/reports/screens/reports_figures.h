#pragma once

// The reports screen's rules that need no widget: the quick periods, the file names that carry a month,
// the heights and shares of its bars, the summary cards' width, and its texts of shares and rates.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace kelvora::reports {

// Below this width the screen lays itself out for a narrow window.
inline constexpr int kNarrowBelow = 800;

struct QuickPreset {
    QString label;
    QDateTime start; // local midnight
    QDateTime end;
};
// "Today", "7D", "30D", "90D", "This Month", "Last Month" for the day `today`.
std::vector<QuickPreset> quickPresets(const QDate& today);

// "GSTR2B_122026.xlsx", "GSTR1_122026.json": the month and year of the period's start.
QString gstr2bFileName(const QDateTime& from);
QString gstr1JsonFileName(const QDateTime& from);

// "16 Nov - 16 Dec".
QString periodText(const QDateTime& from, const QDateTime& to);

// A sales trend bar: 160 px for the best day, never below 3 % of it; 4 px each when nothing was sold.
double trendBarHeight(double revenue, double highest);
// A monthly bar's share of the bar height: 0..1 of the scale, and never below 1.5 %.
double monthlyBarShare(double value, double scale);
// "62.5%  (5)".
QString paymentShareText(qint64 count, qint64 total);
// The width of a profit-and-loss summary card for a window `windowWidth` wide.
double pnlCardWidth(int windowWidth, bool narrow);
// "5.0%", "12.5%".
QString rateText(double rate);
// "12.3% margin" with one decimal.
QString marginText(double margin);

} // namespace kelvora::reports
