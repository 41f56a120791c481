#include "core/calc_engine/helpers.h"
#include "core/calc_engine/paise.h"

#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kelvora {

namespace {

constexpr double kNoRoundingLimit = 1e21;
// Below this, |x| * 100 and its floor are exact in a double's integer range.
constexpr double kFastLimit = 4.0e13;

bool outsideRoundingRange(double x)
{
    return !std::isfinite(x) || std::fabs(x) >= kNoRoundingLimit;
}

// The whole number of hundredths in the two-decimal text of |x| (x finite, |x| < kFastLimit): the
// exact value of |x| * 100 rounded to an integer, an exact half upwards.
std::int64_t centsOfMagnitude(double x)
{
    const double a = std::fabs(x);
    if (a < 0.001)
        return 0; // far below half a cent (and clear of subnormal products)
    const double y = a * 100.0;
    const double e = std::fma(a, 100.0, -y); // a * 100 == y + e exactly
    const double f = std::floor(y);
    const double t = (y - f) - 0.5;          // exact: y - f is exact, and so is subtracting 0.5 near 0.5
    // exact a * 100 - f - 0.5 == t + e; at or above zero the half rounds up, away from zero
    const auto whole = static_cast<std::int64_t>(f);
    return t >= -e ? whole + 1 : whole;
}

// Two-decimal text of a finite x below 1e21 in magnitude.
std::string fixed2Text(double x)
{
    if (std::fabs(x) < kFastLimit) {
        const std::int64_t cents = centsOfMagnitude(x);
        char buf[32];
        char* p = buf;
        if (std::signbit(x))
            *p++ = '-';
        p = std::to_chars(p, buf + sizeof buf, cents / 100).ptr;
        *p++ = '.';
        *p++ = static_cast<char>('0' + (cents % 100) / 10);
        *p++ = static_cast<char>('0' + cents % 10);
        return std::string(buf, p);
    }
    // Large values: a stored double holds at most 1/8 here, and lies exactly halfway between two
    // hundredths only as an odd multiple of 1/8 below 2^50; those tie and round away from zero.
    const double eighths = x * 8.0;
    if (eighths == std::trunc(eighths) && std::fabs(eighths) < 9.0e15
        && (static_cast<std::int64_t>(std::fabs(eighths)) & 1) != 0) {
        const std::int64_t m = static_cast<std::int64_t>(std::fabs(eighths));
        const std::int64_t cents = (m * 25 + 1) / 2; // m * 12.5, the half rounded up in magnitude
        std::string text = std::signbit(x) ? "-" : "";
        text += std::to_string(cents / 100);
        text += '.';
        text += static_cast<char>('0' + (cents % 100) / 10);
        text += static_cast<char>('0' + cents % 10);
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

long long toPaise(double rupees)
{
    if (!std::isfinite(rupees))
        return 0;
    constexpr double kBound = 1e14; // rupees: 10^16 paise
    if (std::fabs(rupees) >= kBound)
        return std::signbit(rupees) ? -10'000'000'000'000'000LL : 10'000'000'000'000'000LL;
    if (std::fabs(rupees) < kFastLimit) {
        const auto cents = static_cast<long long>(centsOfMagnitude(rupees));
        return std::signbit(rupees) ? -cents : cents;
    }
    return std::llround(roundTo2(rupees) * 100.0);
}

double roundTo2(double x)
{
    if (outsideRoundingRange(x))
        return x;
    if (std::fabs(x) < kFastLimit) {
        // The double nearest to cents / 100 is what reading the text back gives: the division of two
        // exact integers is correctly rounded.
        const double magnitude = static_cast<double>(centsOfMagnitude(x)) / 100.0;
        return std::copysign(magnitude, x);
    }
    const std::string text = fixed2Text(x);
    double out = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

} // namespace kelvora
