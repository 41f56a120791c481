#include "features/hms/logic/hms_texts.h"

#include "core/date_text.h"
#include "features/hms/services/hms_replies.h"

#include <QLocale>

namespace kelvora::hms {

QString mrnBadge(const QString& mrn)
{
    if (mrn.isEmpty())
        return QStringLiteral("N/A");
    if (mrn.size() > 14)
        return QStringLiteral("MRN..") + mrn.right(6);
    return mrn;
}

QString doctorTitle(const QString& name)
{
    return name.startsWith(QLatin1String("Dr.")) ? name : QStringLiteral("Dr. ") + name;
}

QString timeOfDay(const QDateTime& moment)
{
    return timeOfDay(moment.toLocalTime().time());
}

QString timeOfDay(QTime time)
{
    return QLocale(QLocale::English).toString(time, QStringLiteral("h:mm AP"));
}

QString localText(const QDateTime& moment, const QString& pattern)
{
    return kelvora::localText(moment, pattern);
}

QString shownError(const QString& text) { return withoutExceptionPrefix(text); }

QString statusText(const QString& status)
{
    if (status == AppointmentStatus::checkedIn)
        return QStringLiteral("Checked In");
    if (status == AppointmentStatus::inConsultation)
        return QStringLiteral("In Consultation");
    return status;
}

StatusColors statusColors(const QString& status)
{
    if (status == AppointmentStatus::checkedIn)
        return {QColor(0x1B, 0x5E, 0x20), QColor(0xE8, 0xF5, 0xE9)};
    if (status == AppointmentStatus::inConsultation)
        return {QColor(0xE6, 0x51, 0x00), QColor(0xFF, 0xF3, 0xE0)};
    if (status == AppointmentStatus::completed)
        return {QColor(0x0D, 0x47, 0xA1), QColor(0xE3, 0xF2, 0xFD)};
    return {QColor(0x0F, 0x76, 0x6E), QColor(0xEC, 0xEF, 0xF1)};
}

} // namespace kelvora::hms
