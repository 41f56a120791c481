/*
 * Holds the fixed ranking of sale units and compares two units by their positions in it.
 */
#include "core/constants.h"

namespace kelvora {

const QStringList& AppConstants::unitOrder()
{
    static const QStringList order{
        QStringLiteral("ml"),     QStringLiteral("gm"),      QStringLiteral("mg"),     QStringLiteral("Drop"),
        QStringLiteral("Tablet"), QStringLiteral("Capsule"), QStringLiteral("Pill"),   QStringLiteral("Sachet"),
        QStringLiteral("Tube"),   QStringLiteral("Gel"),     QStringLiteral("Vial"),   QStringLiteral("Ampoule"),
        QStringLiteral("Strip"),  QStringLiteral("Blister"), QStringLiteral("Bottle"), QStringLiteral("Box"),
        QStringLiteral("Carton"), QStringLiteral("Case"),
    };
    return order;
}

bool AppConstants::isLargerUnit(const QString& a, const QString& b)
{
    const auto ia = unitOrder().indexOf(a);
    const auto ib = unitOrder().indexOf(b);
    // indexOf gives -1 for an unknown unit, which makes the answer false whichever side it is on.
    // Strip (12) is larger than Tablet (4); a unit is not larger than itself.
    return ia >= 0 && ib >= 0 && ia > ib;
}

} // namespace kelvora
