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
// "Failed to ..." style text of a failure without its first "Exception: ".
QString shownError(const QString& text);

struct StatusColors {
    QColor text;
    QColor background;
};
// "CheckedIn" green, "InConsultation" orange, "Completed" blue, anything else teal on blue-grey.
StatusColors statusColors(const QString& status);

} // namespace kelvora::hms
