/*
 * Parses by the C locale's rules, so "1,5" gives nullopt whatever the user's locale.
 */
#include "core/typed_number.h"

#include <cmath>

namespace kelvora {

std::optional<double> typedNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace kelvora
