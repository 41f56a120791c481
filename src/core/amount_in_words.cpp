/*
 * Turns a whole number into Indian-style words by peeling off crores, lakhs and thousands and then
 * reading the rest below 1,000. amountInWords settles zero and the sign, magnitudeWords collects
 * the parts, and group and twoDigits read the pieces. Only the crore count can be too large for
 * one piece, and magnitudeWords then calls itself on it.
 */
#include "core/amount_in_words.h"

#include <QStringList>

#include <array>

namespace kelvora {

namespace {

constexpr std::array<const char*, 20> Below20 = {
    "", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten",
    "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
constexpr std::array<const char*, 10> Tens = {
    "", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// 1 to 99 (0 gives the empty text).
QString twoDigits(quint64 k)
{
    if (k < 20)
        return QString::fromLatin1(Below20[k]);
    QString words = QString::fromLatin1(Tens[k / 10]);
    if (k % 10 != 0)
        words += QLatin1Char(' ') + QString::fromLatin1(Below20[k % 10]);
    return words;
}

// 0 to 1999: hundreds counted up to nineteen.
QString group(quint64 k, AmountWordsStyle style)
{
    if (k < 100)
        return twoDigits(k);
    QString words = QString::fromLatin1(Below20[k / 100]) + QStringLiteral(" Hundred");
    if (k % 100 != 0)
        words += (style == AmountWordsStyle::Document ? QStringLiteral(" and ") : QStringLiteral(" "))
            + twoDigits(k % 100);
    return words;
}

QString magnitudeWords(quint64 n, AmountWordsStyle style)
{
    constexpr quint64 Crore = 10'000'000, Lakh = 100'000, Thousand = 1'000;
    QStringList parts;
    if (n >= Crore) {
        const quint64 crores = n / Crore;
        // 1,500 crore reads "Fifteen Hundred Crore" in Document, but goes through the recursion in
        // DotMatrix and reads "One Thousand Five Hundred Crore". The limit cannot pass 2000,
        // because group looks up the hundreds in Below20.
        const quint64 oneGroupLimit = style == AmountWordsStyle::Document ? 2000 : 100;
        parts << (crores < oneGroupLimit ? group(crores, style) : magnitudeWords(crores, style))
                     + QStringLiteral(" Crore");
        n %= Crore;
    }
    if (n >= Lakh) {
        // n is below one crore here, so the count is at most 99, as twoDigits needs.
        parts << twoDigits(n / Lakh) + QStringLiteral(" Lakh");
        n %= Lakh;
    }
    if (n >= Thousand) {
        parts << twoDigits(n / Thousand) + QStringLiteral(" Thousand");
        n %= Thousand;
    }
    if (n > 0)
        parts << group(n, style);
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString amountInWords(qint64 n, AmountWordsStyle style)
{
    if (n == 0)
        return QStringLiteral("Zero");
    // Subtracting as unsigned gives the right magnitude even for the lowest qint64, whose signed
    // negation would overflow.
    if (n < 0)
        return QStringLiteral("Minus ") + magnitudeWords(0 - static_cast<quint64>(n), style);
    return magnitudeWords(static_cast<quint64>(n), style);
}

} // namespace kelvora
