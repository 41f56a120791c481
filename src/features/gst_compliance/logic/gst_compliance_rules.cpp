/*
 * Works out what the GST screens show from plain values: dates, call counts and operation names go
 * in, and texts, colours and months come out. The current moment is handed in by the caller, and
 * the only thing kept between calls is fixed tables. The usage group keys are meant for
 * usageCount, which lower-cases the names but not the key, so a key has to be lower case to match.
 */
#include "features/gst_compliance/logic/gst_compliance_rules.h"

#include "core/date_text.h"
#include "core/theme/app_colors.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace kelvora::gst {

// A month outside 1 to 12 gives an empty text instead of reading past the table.
QString monthName(int month)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

FilingBanner filingBanner(int month, int year, const QDateTime& now)
{
    FilingBanner b;
    // March 2026 goes to 1 April and then 11 April; December rolls into January of the next year.
    b.dueDate = QDate(year, month, 1).addMonths(1).addDays(10);
    const QDateTime due(b.dueDate, QTime(0, 0), now.timeZone());
    // Whole days, cut towards zero either side of the due moment.
    b.daysLeft = now.secsTo(due) / 86400;
    const QString period = monthName(month) + QLatin1Char(' ') + QString::number(year);
    // At 15:00 on the due day -54000 / 86400 is cut to 0, so the banner still says Pending with 0
    // days left; Overdue starts a full day after the due moment.
    if (b.daysLeft < 0) {
        b.title = QStringLiteral("Filing deadline has passed for ") + period;
        b.line = QStringLiteral("Deadline was %1. File with late fee.").arg(displayDate(b.dueDate));
        b.badge = QStringLiteral("Overdue");
        b.tone = Tone::Red;
    } else {
        b.title = QStringLiteral("GSTR-1 Filing — ") + period;
        b.line = QStringLiteral("Due by %1 (%2 days left)").arg(displayDate(b.dueDate)).arg(b.daysLeft);
        b.badge = QStringLiteral("Pending");
        b.tone = b.daysLeft <= 5 ? Tone::Amber : Tone::Green;
    }
    return b;
}

qint64 usageCount(const Usage& usage, const QString& key)
{
    qint64 sum = 0;
    for (const auto& [name, calls] : usage)
        if (name.toLower().contains(key))
            sum += calls;
    return sum;
}

QString operationName(const QString& operation)
{
    QString spaced = operation;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList pieces = spaced.split(QLatin1Char(' '));
    // split keeps the empty pieces between doubled separators, and piece[0] must not be touched on
    // those.
    for (QString& piece : pieces)
        if (!piece.isEmpty())
            piece[0] = piece[0].toUpper();
    return pieces.join(QLatin1Char(' '));
}

// The first match wins, so the order matters: "cancel_ewaybill" takes the cancel colour, not the
// waybill one.
QColor operationColour(const QString& operation)
{
    const QString name = operation.toLower();
    if (name.contains(QLatin1String("generate")) && name.contains(QLatin1String("invoice")))
        return AppColors::indigo500;
    if (name.contains(QLatin1String("cancel")))
        return AppColors::error;
    if (name.contains(QLatin1String("waybill")))
        return AppColors::success;
    if (name.contains(QLatin1String("auth")))
        return AppColors::violet500;
    if (name.contains(QLatin1String("gstr")))
        return AppColors::cyan500;
    if (name.contains(QLatin1String("pdf")))
        return AppColors::orange500;
    return AppColors::slate500;
}

const std::vector<UsageGroup>& usageGroups()
{
    static const std::vector<UsageGroup> groups{{"E-Invoice", "einvoice", AppColors::indigo500},
                                                {"E-Waybill", "ewaybill", AppColors::success},
                                                {"GSTR-1", "gstr1", AppColors::cyan500},
                                                {"Auth", "auth", AppColors::violet500}};
    return groups;
}

std::vector<QDate> trendMonths(const QDate& today)
{
    // Counting from the first of the month keeps addMonths from clamping days: 31 March 2026 gives
    // 1 October 2025 to 1 March 2026.
    const QDate first(today.year(), today.month(), 1);
    std::vector<QDate> months;
    for (int back = 5; back >= 0; --back)
        months.push_back(first.addMonths(-back));
    return months;
}

} // namespace kelvora::gst
