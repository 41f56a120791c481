#include "features/purchase/logic/purchase_status.h"

#include "core/date_text.h"

namespace kelvora::purchase_status {

BadgeColours badgeColours(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("completed") || s == QLatin1String("paid"))
        return {QColor(0x16, 0xA3, 0x4A), QColor(0xDC, 0xFC, 0xE7)};
    if (s == QLatin1String("partiallypaid"))
        return {QColor(0xD9, 0x77, 0x06), QColor(0xFE, 0xF3, 0xC7)};
    if (s == QLatin1String("overdue") || s == QLatin1String("cancelled"))
        return {QColor(0xEF, 0x44, 0x44), QColor(0xFE, 0xF2, 0xF2)};
    return {QColor(0x6B, 0x72, 0x80), QColor(0xF3, 0xF4, 0xF6)};
}

bool isChallan(const QString& status)
{
    return status.toLower().contains(QLatin1String("challan"));
}

std::optional<QString> returnBadge(double returnedAmount, bool fullyReturned)
{
    if (!(returnedAmount > 0))
        return std::nullopt;
    return fullyReturned ? QStringLiteral("Full Return") : QStringLiteral("Partial Return");
}

QString dateText(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return QStringLiteral("—");
    return localText(*date, QStringLiteral("dd MMM yyyy"));
}

} // namespace kelvora::purchase_status
