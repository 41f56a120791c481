/*
 * Reads typed amounts by way of typedNumber, refusing negatives, and writes stored ones back as
 * text.
 */
#include "features/hms/logic/amount_text.h"

#include "core/typed_number.h"

#include <cmath>

namespace kelvora::hms {

std::optional<double> readAmount(const QString& text)
{
    const std::optional<double> value = typedNumber(text);
    if (!value || *value < 0)
        return std::nullopt;
    return *value == 0 ? 0.0 : *value; // no "-0"
}

// Fifteen significant digits show 0.1 + 0.2 as "0.3", not "0.30000000000000004".
QString amountField(double amount) { return QString::number(amount, 'g', 15); }

} // namespace kelvora::hms
