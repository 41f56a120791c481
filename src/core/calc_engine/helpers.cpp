#include "core/calc_engine/helpers.h"

#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace kelvora {

namespace {

constexpr double kNoRoundingLimit = 1e21;

bool outsideRoundingRange(double x)
{
    return !std::isfinite(x) || std::fabs(x) >= kNoRoundingLimit;
}

// Two-decimal text of a finite x below 1e21 in magnitude.
std::string fixed2Text(double x)
{
    // A stored double lies exactly halfway between two hundredths only when it is an odd multiple
    // of 1/8 (the tie needs x * 200 odd, and a dyadic x * 200 is odd only for x = m / 8, m odd).
    // Such values are below 2^50, so m and the cents fit comfortably in 64 bits.
    const double eighths = x * 8.0;
    if (eighths == std::trunc(eighths) && std::fabs(eighths) < 9.0e15
        && (static_cast<std::int64_t>(std::fabs(eighths)) & 1) != 0) {
        const std::int64_t m = static_cast<std::int64_t>(std::fabs(eighths));
        const std::int64_t cents = (m * 25 + 1) / 2; // m * 12.5, half rounded up in magnitude
        std::string text = std::signbit(x) ? "-" : "";
        text += std::to_string(cents / 100);
        const std::int64_t frac = cents % 100;
        text += '.';
        text += static_cast<char>('0' + frac / 10);
        text += static_cast<char>('0' + frac % 10);
        return text;
    }
    // Everything else: the correctly rounded text of the exact stored value.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
    return std::string(buf, res.ptr);
}

} // namespace

std::string toFixed2(double x)
{
    if (outsideRoundingRange(x))
        return formatReal(x).toStdString();
    return fixed2Text(x);
}

double roundTo2(double x)
{
    if (outsideRoundingRange(x))
        return x;
    const std::string text = fixed2Text(x);
    double out = 0.0;
    const char* begin = text.data();
    // from_chars does not take a leading '-' on "-0.00" any differently: it gives -0.0.
    std::from_chars(begin, begin + text.size(), out);
    return out;
}

} // namespace kelvora
