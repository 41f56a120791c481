/*
 * Checks rounding to two decimals and the functions that turn numbers into plain, quantity and
 * rupee text. Tables pin down chosen values: ties, decimals a double cannot hold, signed zeros and
 * the limits of the range. A random test then compares toFixed2 and roundTo2 with exactFixed2, a
 * reference that works on the bits of the double in integer arithmetic and so has no rounding
 * error of its own. Doubles are compared by bit pattern, since a tolerance would hide the very
 * errors looked for.
 */
#include <QTest>

#include "core/calc_engine/helpers.h"
#include "core/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

using namespace kelvora;

namespace {

// Reference two-decimal text, computed from the exact binary value with integer arithmetic:
// x = mantissa * 2^exponent, so x * 100 = mantissa * 100 * 2^exponent exactly; round that to an
// integer with halves away from zero and write it as cents. Valid for finite |x| < 1e21.
std::string exactFixed2(double x)
{
    // The sign bit is read instead of testing x < 0, so that -0.0 also gives "-0.00".
    const bool negative = std::signbit(x);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent;
    // Zero and denormals have no implied leading 1 bit and share one fixed exponent, so the
    // mantissa stays as read.
    if (biased == 0) {
        exponent = -1074;
    } else {
        // A normal number has an implied 1 above its 52 stored bits. The 1075 is the exponent bias
        // of 1023 plus 52, because the mantissa is taken as a whole number: 0.125 gives mantissa
        // 2^52 and exponent -55.
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    using u128 = unsigned __int128;
    const u128 scaled = static_cast<u128>(mantissa) * 100; // < 2^60
    u128 cents;
    if (exponent >= 0) {
        cents = scaled << exponent; // |x| < 1e21 keeps this below 2^77
    } else if (-exponent >= 127) {
        // Shifting a 128-bit value by 128 or more is undefined, so tiny numbers are settled before
        // the shift below. As scaled is under 2^60, what is dropped here is less than 2^-67 of a
        // cent.
        cents = 0; // far below half a cent
    } else {
        const int shift = -exponent;
        const u128 whole = scaled >> shift;
        const u128 rest = scaled - (whole << shift);
        const u128 half = static_cast<u128>(1) << (shift - 1);
        // The bits shifted out are compared with exactly one half. For 0.125, scaled is 12.5 *
        // 2^55, so whole is 12, rest equals half and cents becomes 13. The sign was set aside
        // earlier, so rounding the magnitude up means away from zero for negative numbers too.
        cents = whole + (rest >= half ? 1 : 0);
    }
    std::string digits;
    u128 units = cents / 100;
    // The body runs at least once, so amounts below one still get their leading 0.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(units % 10)));
        units /= 10;
    } while (units != 0);
    const int frac = static_cast<int>(cents % 100);
    std::string text = negative ? "-" : "";
    text += digits;
    text += '.';
    text += static_cast<char>('0' + frac / 10);
    text += static_cast<char>('0' + frac % 10);
    return text;
}

// Gives the double nearest to the decimal text, whatever the locale, and keeps the minus of
// "-0.00". Text that does not parse would come back as 0.0, so pass only what exactFixed2 wrote.
double readBack(const std::string& text)
{
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Tells 0.0 from -0.0, which == does not. Two NaNs may differ in their bits, so NaN is tested with
// std::isnan instead.
bool sameDouble(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

class CalcRounding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTo2_cases_data();
    void roundTo2_cases();
    void roundTo2_passesThroughOutOfRange_data();
    void roundTo2_passesThroughOutOfRange();
    void roundTo2_matchesExactReferenceOnRandomSample();
    void formatReal_cases_data();
    void formatReal_cases();
    void formatQuantity_cases_data();
    void formatQuantity_cases();
    void rupees_cases_data();
    void rupees_cases();
};

void CalcRounding::roundTo2_cases_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // exact ties (odd multiples of 1/8) round away from zero
    QTest::newRow("0.125") << 0.125 << "0.13" << 0.13;
    QTest::newRow("-0.125") << -0.125 << "-0.13" << -0.13;
    QTest::newRow("0.375") << 0.375 << "0.38" << 0.38;
    QTest::newRow("-0.625") << -0.625 << "-0.63" << -0.63;
    QTest::newRow("2.875") << 2.875 << "2.88" << 2.88;
    QTest::newRow("1024.625") << 1024.625 << "1024.63" << 1024.63;
    QTest::newRow("large tie") << 1099511627775.875 << "1099511627775.88" << 1099511627775.88;
    // Here x * 100 is 7036874417766412.5, but doubles between 2^52 and 2^53 are whole numbers.
    // Scaling in double arithmetic would lose the half and give .12 instead of .13.
    QTest::newRow("larger tie") << 70368744177664.125 << "70368744177664.13" << 70368744177664.13;
    QTest::newRow("-2^49+0.375") << -562949953421311.625 << "-562949953421311.63" << -562949953421311.63;
    // decimals a double cannot hold go by where the stored value lies
    QTest::newRow("2.675") << 2.675 << "2.67" << 2.67;
    QTest::newRow("1.005") << 1.005 << "1.00" << 1.0;
    QTest::newRow("8.345") << 8.345 << "8.35" << 8.35;
    QTest::newRow("0.025") << 0.025 << "0.03" << 0.03;
    QTest::newRow("0.075") << 0.075 << "0.07" << 0.07;
    QTest::newRow("0.045") << 0.045 << "0.04" << 0.04;
    QTest::newRow("-2.675") << -2.675 << "-2.67" << -2.67;
    QTest::newRow("9.625") << 9.625 << "9.63" << 9.63;
    QTest::newRow("10/3") << 10.0 / 3.0 << "3.33" << 3.33;
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.30" << 0.3;
    QTest::newRow("whole") << 126.0 << "126.00" << 126.0;
    // negative values that round to zero keep their sign
    QTest::newRow("-0.004") << -0.004 << "-0.00" << -0.0;
    QTest::newRow("-0.0") << -0.0 << "-0.00" << -0.0;
    QTest::newRow("0.0049") << 0.0049 << "0.00" << 0.0;
    QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min() << "0.00" << 0.0;
    // at the top of the range the text still rounds the stored value
    QTest::newRow("1e20") << 1e20 << "100000000000000000000.00" << 1e20;
    // Doubles of this size are 0.25 apart, so the value already has two decimals and must come
    // back unchanged.
    QTest::newRow("2^50+0.25") << 1125899906842624.25 << "1125899906842624.25" << 1125899906842624.25;
}

void CalcRounding::roundTo2_cases()
{
    QFETCH(double, input);
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(QString::fromStdString(toFixed2(input)), text);
    QCOMPARE(formatMoney2(input), text);
    const double rounded = roundTo2(input);
    // QCOMPARE on doubles allows a small relative difference and would let a result that is off by
    // a last bit pass.
    QVERIFY2(sameDouble(rounded, expected),
             qPrintable(QStringLiteral("got %1").arg(formatReal(rounded))));
}

void CalcRounding::roundTo2_passesThroughOutOfRange_data()
{
    QTest::addColumn<double>("input");
    // The limit itself is already out of range: from 1e21 up, in either sign, the input comes back
    // bit for bit.
    QTest::newRow("1e21") << 1e21;
    QTest::newRow("-1e21") << -1e21;
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    QTest::newRow("max") << std::numeric_limits<double>::max();
}

void CalcRounding::roundTo2_passesThroughOutOfRange()
{
    QFETCH(double, input);
    QVERIFY(sameDouble(roundTo2(input), input));
    QVERIFY(std::isnan(roundTo2(std::numeric_limits<double>::quiet_NaN())));
}

void CalcRounding::roundTo2_matchesExactReferenceOnRandomSample()
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937_64 rng(20261217);
    std::uniform_int_distribution<std::int64_t> thousandths(-99'999'999'999, 99'999'999'999);
    // up to 2^49: ties on both sides of where the integer path hands over to the text path (4e13)
    std::uniform_int_distribution<std::int64_t> eighths(-(std::int64_t{1} << 52), std::int64_t{1} << 52);
    std::uniform_int_distribution<int> ulps(-3, 3);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    std::uniform_int_distribution<int> decade(-8, 20);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);

    int checked = 0;
    for (int i = 0; i < 400'000; ++i) {
        double x = 0.0;
        switch (i % 5) {
        case 0: // prices typed with three decimals: the classic near-ties
            // Dividing a whole number by 1000.0 yields the double nearest to that decimal, the
            // same one a typed literal gives: 2675 becomes 2.675.
            x = static_cast<double>(thousandths(rng)) / 1000.0;
            break;
        case 1: // exact ties and their neighbours
            // Whole numbers up to 2^52 fit a double, and dividing by 8 changes only the exponent,
            // so nothing is lost. Odd numerators are the ties; even ones already have at most two
            // decimals.
            x = static_cast<double>(eighths(rng)) / 8.0;
            break;
        case 2: { // a few ulps either side of a half-cent
            // The integer division leaves whole cents and the 0.5 puts the value on a half-cent:
            // 12345 becomes 1234, then 12.345. The loop then moves it up to three neighbouring
            // doubles up or down, counting k towards 0.
            double v = (static_cast<double>(thousandths(rng) / 10) + 0.5) / 100.0;
            for (int k = ulps(rng); k != 0; k += (k > 0 ? -1 : 1))
                v = std::nextafter(v, k > 0 ? INFINITY : -INFINITY);
            x = v;
            break;
        }
        case 3:
            x = wide(rng);
            break;
        default: // any magnitude the rounding applies to
            x = unit(rng) * std::pow(10.0, decade(rng));
            break;
        }
        // Keeps exactFixed2 within its valid range should one of the ranges above be widened; the
        // count after the loop shows that values were not skipped in bulk.
        if (std::fabs(x) >= 1e21)
            continue;
        const std::string expected = exactFixed2(x);
        const std::string actual = toFixed2(x);
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("%1: got %2, expected %3")
                                 .arg(formatReal(x), QString::fromStdString(actual),
                                      QString::fromStdString(expected))));
        // The rounded number must be the very double that the exact two-decimal text reads back
        // to, not merely one close to it.
        if (!sameDouble(roundTo2(x), readBack(expected)))
            QFAIL(qPrintable(QStringLiteral("%1: roundTo2 gave %2")
                                 .arg(formatReal(x), formatReal(roundTo2(x)))));
        ++checked;
    }
    QVERIFY(checked > 390'000);
}

void CalcRounding::formatReal_cases_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("18") << 18.0 << "18.0";
    QTest::newRow("12.5") << 12.5 << "12.5";
    QTest::newRow("0") << 0.0 << "0.0";
    QTest::newRow("-0") << -0.0 << "-0.0";
    QTest::newRow("0.1") << 0.1 << "0.1";
    // The text carries as many digits as are needed to read back the same double, here seventeen.
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("-126.59") << -126.59 << "-126.59";
    QTest::newRow("1e20") << 1e20 << "100000000000000000000.0";
    // Plain digits end at 1e21, where exponent form takes over and the ".0" of whole numbers is no
    // longer added.
    QTest::newRow("1e21") << 1e21 << "1e+21";
    QTest::newRow("1e-7") << 1e-7 << "1e-7";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "NaN";
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "Infinity";
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "-Infinity";
}

void CalcRounding::formatReal_cases()
{
    QFETCH(double, input);
    QFETCH(QString, text);
    QCOMPARE(kelvora::formatReal(input), text);
}

void CalcRounding::formatQuantity_cases_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 2.0 << "2";
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("-3") << -3.0 << "-3";
    // Only whole quantities drop the decimals; others get two, rounded by the stored value as
    // money is.
    QTest::newRow("1.5") << 1.5 << "1.50";
    QTest::newRow("0.125") << 0.125 << "0.13";
    QTest::newRow("2.675") << 2.675 << "2.67";
}

void CalcRounding::formatQuantity_cases()
{
    QFETCH(double, input);
    QFETCH(QString, text);
    QCOMPARE(kelvora::formatQuantity(input), text);
}

void CalcRounding::rupees_cases_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<QString>("twoDecimals");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("thousands");
    // The first two forms group the last three digits and then pairs, the third groups in threes
    // throughout.
    QTest::newRow("lakh") << 123456.5 << "₹1,23,456.50" << "₹1,23,457" << "₹123,456.50";
    QTest::newRow("crore") << 12345678.9 << "₹1,23,45,678.90" << "₹1,23,45,679" << "₹12,345,678.90";
    QTest::newRow("thousand") << 1000.0 << "₹1,000.00" << "₹1,000" << "₹1,000.00";
    // Separators are placed after rounding: as a whole amount 999.994 becomes 1000 and gains a
    // comma, while the two-decimal forms stay at 999.99.
    QTest::newRow("three digits") << 999.994 << "₹999.99" << "₹1,000" << "₹999.99";
    QTest::newRow("thousands, fraction down") << 1234.4 << "₹1,234.40" << "₹1,234" << "₹1,234.40";
    QTest::newRow("rounds up into a lakh") << 99999.99 << "₹99,999.99" << "₹1,00,000" << "₹99,999.99";
    QTest::newRow("ten lakh") << 1234567.4 << "₹12,34,567.40" << "₹12,34,567" << "₹1,234,567.40";
    QTest::newRow("zero") << 0.0 << "₹0.00" << "₹0" << "₹0.00";
    QTest::newRow("negative") << -500.0 << "-₹500.00" << "-₹500" << "-₹500.00";
    QTest::newRow("negative lakh") << -123456.7 << "-₹1,23,456.70" << "-₹1,23,457" << "-₹123,456.70";
    // Rupee text drops the minus when the amount rounds to zero, whereas formatMoney2 keeps it and
    // writes "-0.00".
    QTest::newRow("rounds to zero") << -0.004 << "₹0.00" << "₹0" << "₹0.00";
    QTest::newRow("negative zero") << -0.0 << "₹0.00" << "₹0" << "₹0.00";
    QTest::newRow("half rupee") << 0.5 << "₹0.50" << "₹1" << "₹0.50";
    QTest::newRow("paise rule") << 2.675 << "₹2.67" << "₹3" << "₹2.67";
    // NaN is shown as a zero amount here, while formatReal spells it out.
    QTest::newRow("not a number") << std::nan("") << "₹0.00" << "₹0" << "₹0.00";
    QTest::newRow("million, in thousands") << 1234567.5 << "₹12,34,567.50" << "₹12,34,568" << "₹1,234,567.50";
}

void CalcRounding::rupees_cases()
{
    QFETCH(double, input);
    QFETCH(QString, twoDecimals);
    QFETCH(QString, whole);
    QFETCH(QString, thousands);
    QCOMPARE(kelvora::formatRupees(input), twoDecimals);
    QCOMPARE(kelvora::formatRupeesWhole(input), whole);
    QCOMPARE(kelvora::formatRupeesThousands(input), thousands);
}

QTEST_GUILESS_MAIN(CalcRounding)
#include "tst_calc_rounding.moc"
