#pragma once

// The nursing station's inpatients: every occupied bed with a patient's name, ward by ward in the list's
// order, and when each was admitted as the table says it.

#include "features/hms/models/hms_care_models.h"

#include <QDate>

#include <vector>

namespace kelvora::hms {

struct Inpatient {
    QString wardName;
    BedDto bed;
};

// Occupied beds (any letter case) that carry a patient's name.
std::vector<Inpatient> activeInpatients(const std::vector<WardDto>& wards);

// "Today", "1 day ago", "3 days ago" by the local calendar; "—" without a date.
QString admittedText(const std::optional<QDateTime>& admitted, const QDate& today);

// How many were admitted on the local day `today`.
int admittedOn(const std::vector<Inpatient>& inpatients, const QDate& today);

} // namespace kelvora::hms
