/*
 * Turns moments into days and texts on one of three clocks: UTC, the machine's local one, or a
 * fixed UTC+05:30 for expiries. The expiry functions build on one another, from stored text to
 * moment to day to pattern, so the zone is chosen in expiryDay() alone.
 */
#include "core/date_text.h"

#include "core/json_readers.h"

#include <QLocale>
#include <QTimeZone>

namespace kelvora {

QString isoUtcText(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    // The pattern writes no zone, so the Z is true only because toUTC() ran first.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString dateTime12h(const QDateTime& moment)
{
    return QLocale::c().toString(moment.toLocalTime(), QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

QString isoLocal(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString displayDate(const QDate& day)
{
    return QLocale::c().toString(day, QStringLiteral("dd MMM yyyy"));
}

QDate localDay(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    return moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toLocalTime().date();
}

QString localText(const QDateTime& moment, const QString& pattern)
{
    if (!moment.isValid())
        return {};
    return QLocale::c().toString(moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime(), pattern);
}

QDate expiryDay(const QDateTime& expiry)
{
    if (!expiry.isValid())
        return {};
    // Converting a local moment could change its month: midnight on 1 June on a machine at
    // UTC+09:00 is 20:30 on 31 May in India.
    if (expiry.timeSpec() == Qt::LocalTime)
        return expiry.date();
    static const QTimeZone india(5 * 3600 + 30 * 60); // India keeps no summer time
    return expiry.toTimeZone(india).date();
}

QString expiryText(const QDateTime& expiry, const QString& pattern)
{
    const QDate day = expiryDay(expiry);
    return day.isValid() ? QLocale::c().toString(day, pattern) : QString();
}

QString expiryText(const QString& stored, const QString& pattern)
{
    if (stored.isEmpty())
        return {};
    const std::optional<QDateTime> moment = parseIsoDateTime(stored);
    return moment && moment->isValid() ? expiryText(*moment, pattern) : stored;
}

} // namespace kelvora
