/*
 * Formats names, record numbers, times and status colours for display; nothing is stored, and
 * moments are converted to the machine's time zone before they are written.
 */
#include "features/hms/logic/hms_texts.h"

#include "core/date_text.h"
#include "core/theme/app_colors.h"
#include "features/hms/services/hms_replies.h"

#include <QLocale>

namespace kelvora::hms {

QString mrnBadge(const QString& mrn)
{
    if (mrn.isEmpty())
        return QStringLiteral("N/A");
    // Fourteen characters still fit whole; the fifteen of "MRN-2024-000123" become "MRN..000123".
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
    // The conversion has to come before time(), which would otherwise give the clock reading of
    // the moment's own zone.
    return timeOfDay(moment.toLocalTime().time());
}

QString timeOfDay(QTime time)
{
    // The fixed English locale keeps AM and PM the same whatever language the machine uses.
    return QLocale(QLocale::English).toString(time, QStringLiteral("h:mm AP"));
}

QString localText(const QDateTime& moment, const QString& pattern)
{
    return kelvora::localText(moment, pattern);
}

QString shownError(const QString& text) { return withoutExceptionPrefix(text); }

StatusColors statusColors(const QString& status)
{
    if (status == AppointmentStatus::checkedIn)
        return {AppColors::appointmentCheckedIn, AppColors::appointmentCheckedInGround};
    if (status == AppointmentStatus::inConsultation)
        return {AppColors::appointmentConsulting, AppColors::appointmentConsultingGround};
    if (status == AppointmentStatus::completed)
        return {AppColors::appointmentCompleted, AppColors::appointmentCompletedGround};
    return {AppColors::primaryDark, AppColors::appointmentOtherGround};
}

} // namespace kelvora::hms
