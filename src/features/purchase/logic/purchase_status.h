#pragma once

// How the purchase screens show a purchase's state: the colours of its status badge (the status compared
// without regard to letter case), its challan and return badges, and the texts of money and dates.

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

inline const BadgeColours kChallanBadge{QColor(0xD9, 0x77, 0x06), QColor(0xFE, 0xF3, 0xC7)};
inline const BadgeColours kReturnBadge{QColor(0xEF, 0x44, 0x44), QColor(0xFE, 0xF2, 0xF2)};

// "05 Mar 2026"; "—" for none.
QString dateText(const std::optional<QDateTime>& date);

} // namespace kelvora::purchase_status
