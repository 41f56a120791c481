#include "features/hms/logic/amount_text.h"

#include <cmath>

namespace kelvora::hms {

std::optional<double> readAmount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value == 0 ? 0.0 : value; // no "-0"
}

QString amountField(double amount) { return QString::number(amount, 'g', 15); }

} // namespace kelvora::hms
