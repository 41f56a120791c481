#pragma once

// How the front desk writes what it shows of a patient, a doctor and an appointment, the same on every
// hospital screen.

#include "features/hms/models/hms_models.h"

#include <QColor>
#include <QString>

namespace kelvora::hms {

// The record number for the badge: "N/A" when empty, "MRN.." and the last 6 characters when longer
// than 14.
QString mrnBadge(const QString& mrn);
// "Dr. " in front of a doctor's name unless it already begins with "Dr.".
QString doctorTitle(const QString& name);
// A moment from the server shown on the local clock in 12-hour time ("10:30 AM").
QString timeOfDay(const QDateTime& moment);
// A time of day picked on this machine, written the same way ("6:00 PM").
QString timeOfDay(QTime time);
// A moment from the server on the local clock, written with a Qt pattern in English whatever the
// machine's language ("MMM d, hh:mm AP" -> "Mar 5, 09:30 AM"). The server's times carry their zone, so
// 04:00 UTC reads 09:30 AM on a machine in India. An invalid moment gives "".
QString localText(const QDateTime& moment, const QString& pattern);
// "Failed to ..." style text of a failure without its first "Exception: ".
QString shownError(const QString& text);

struct StatusColors {
    QColor text;
    QColor background;
};
// "CheckedIn" green, "InConsultation" orange, "Completed" blue, anything else teal on blue-grey.
StatusColors statusColors(const QString& status);

} // namespace kelvora::hms
