#pragma once

// How the purchase screens show a purchase's state: the colours of its status badge (the status compared
// without regard to letter case), its challan and return badges, and the texts of money and dates.

#include "core/theme/app_colors.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvora::purchase_status {

struct BadgeColours {
    QColor text;
    QColor ground;
    friend bool operator==(const BadgeColours&, const BadgeColours&) = default;
};

// Paid and completed green, partially paid amber, overdue and cancelled red, anything else grey.
BadgeColours badgeColours(const QString& status);
// A status that names a delivery challan ("Challan", "Delivery Challan").
bool isChallan(const QString& status);
// The return badge: "Full Return", "Partial Return", or nothing without a returned amount.
std::optional<QString> returnBadge(double returnedAmount, bool fullyReturned);

inline const BadgeColours kChallanBadge{AppColors::amber600, AppColors::amber100};
inline const BadgeColours kReturnBadge{AppColors::error, AppColors::red50};

// "05 Mar 2026"; "—" for none.
QString dateText(const std::optional<QDateTime>& date);

} // namespace kelvora::purchase_status
