#pragma once

// The GST compliance screen's reckonings, apart from any view: the GSTR-1 filing banner of a month at a
// moment, the usage groups' counts, an operation's shown name and colour, and the trend's months.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

namespace kelvora::gst {

enum class Tone { Green, Amber, Red };

struct FilingBanner {
    QDate dueDate;     // the 11th of the next month
    qint64 daysLeft;   // whole days to the due date, cut towards zero
    QString title;
    QString line;
    QString badge;     // "Pending" or "Overdue"
    Tone tone;
};

// The banner of the filing month `month`/`year` at the local moment `now`.
FilingBanner filingBanner(int month, int year, const QDateTime& now);

// "January" .. "December".
QString monthName(int month);

using Usage = std::vector<std::pair<QString, qint64>>;

// The calls of every operation whose name, in lower case, contains `key`.
qint64 usageCount(const Usage& usage, const QString& key);
// "einvoice_generate" -> "Einvoice Generate"; "a--b" -> "A  B".
QString operationName(const QString& operation);
QColor operationColour(const QString& operation);

// The four groups of the usage tab: label, key and colour.
struct UsageGroup {
    const char* label;
    const char* key;
    QColor colour;
};
const std::vector<UsageGroup>& usageGroups();

// The six months of the trend ending with today's, oldest first (each the first day of its month).
std::vector<QDate> trendMonths(const QDate& today);

} // namespace kelvora::gst
