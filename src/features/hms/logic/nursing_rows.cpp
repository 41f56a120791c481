/*
 * Flattens the wards into one list of beds and counts or words admissions against a day the caller
 * passes in, so nothing here reads the clock.
 */
#include "features/hms/logic/nursing_rows.h"

#include "features/hms/logic/bed_map_view.h"

namespace kelvora::hms {

std::vector<Inpatient> activeInpatients(const std::vector<WardDto>& wards)
{
    std::vector<Inpatient> out;
    for (const WardDto& w : wards)
        for (const BedDto& b : w.beds)
            if (bedState(b.status) == BedState::Occupied && b.patientName)
                out.push_back({w.name, b});
    return out;
}

QString admittedText(const std::optional<QDateTime>& admitted, const QDate& today)
{
    if (!admitted || !admitted->isValid())
        return QStringLiteral("—");
    // Calendar days, not 24-hour spans: admitted at 23:50 yesterday and seen at 00:10 today gives
    // 1.
    const qint64 days = admitted->toLocalTime().date().daysTo(today);
    // An admission dated after `today` gives a negative count and reads "Today" too.
    if (days <= 0)
        return QStringLiteral("Today");
    return days == 1 ? QStringLiteral("1 day ago") : QStringLiteral("%1 days ago").arg(days);
}

int admittedOn(const std::vector<Inpatient>& inpatients, const QDate& today)
{
    int n = 0;
    for (const Inpatient& i : inpatients)
        n += i.bed.admittedDate && i.bed.admittedDate->isValid() && i.bed.admittedDate->toLocalTime().date() == today;
    return n;
}

} // namespace kelvora::hms
