#include "core/date_text.h"

#include <QLocale>

namespace kelvora {

QString isoUtcText(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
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

} // namespace kelvora
