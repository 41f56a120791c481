/*
 * Turns a purchase's status, returned amount and dates into the colours and short texts its badges
 * show, each function working alone and keeping no state.
 */
#include "features/purchase/logic/purchase_status.h"

#include "core/date_text.h"
#include "core/theme/app_colors.h"

namespace kelvora::purchase_status {

BadgeColours badgeColours(const QString& status)
{
    // Lowered once here, so the literals compared below must stay in lower case or they can never
    // match.
    const QString s = status.toLower();
    if (s == QLatin1String("completed") || s == QLatin1String("paid"))
        return {AppColors::green600, AppColors::green100};
    if (s == QLatin1String("partiallypaid"))
        return {AppColors::amber600, AppColors::amber100};
    if (s == QLatin1String("overdue") || s == QLatin1String("cancelled"))
        return {AppColors::error, AppColors::red50};
    return {AppColors::textGrey, AppColors::greyBar};
}

bool isChallan(const QString& status)
{
    return status.toLower().contains(QLatin1String("challan"));
}

std::optional<QString> returnBadge(double returnedAmount, bool fullyReturned)
{
    // Written as a negated test so that NaN, like 0 and negative amounts, gives no badge, even
    // when fullyReturned is true.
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
