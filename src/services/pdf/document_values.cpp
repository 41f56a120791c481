/*
 * Turns the values of an invoice record into the text that printed documents show: figures,
 * amounts in words, dates, expiry texts, terms lines and the flags that shape a document. The
 * functions keep no state between calls and can be called in any order. upToTwoDecimals builds on
 * fixed and printedDate on printedDateOf, while rupeesInWords takes a figure such as wholeRupees
 * returns. A date or an amount that cannot be printed throws PdfError instead of leaving a gap.
 */
#include "services/pdf/document_values.h"
#include "core/date_text.h"

#include "core/amount_in_words.h"
#include "core/clock.h"
#include "core/number_text.h"
#include "services/pdf/pdf_error.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kelvora::pdfdoc {

namespace {

QString keyName(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

} // namespace

QDate printedDateOf(const QDateTime& dt)
{
    // Local time marks a text that named no zone, so its date stands as written. A moment of
    // 20:00Z on 31 March prints as 1 April on a machine set to +05:30.
    if (dt.timeSpec() == Qt::LocalTime)
        return dt.date();
    return dt.toLocalTime().date();
}

QString fixed(double x, int decimals)
{
    if (!std::isfinite(x) || std::fabs(x) >= 1e21)
        return formatReal(x);
    // A stored double lies exactly halfway between two steps of 10^-n only when it is an odd
    // multiple of 2^-(n+1); such a tie goes away from zero, everything else is the correctly rounded
    // text of the stored value.
    const double scaled = std::ldexp(x, decimals + 1);
    if (scaled == std::trunc(scaled) && std::fabs(scaled) < 1e15
        && (static_cast<std::int64_t>(std::fabs(scaled)) & 1) != 0) {
        std::int64_t units = static_cast<std::int64_t>(std::fabs(scaled));
        // An odd k stands for k * 5^n / 2 steps of 10^-n, so whole-number arithmetic settles the
        // tie exactly. For 0.125 with two decimals k is 1, units becomes 25, and (25 + 1) / 2
        // gives 13, printed as "0.13".
        for (int i = 0; i < decimals; ++i)
            units *= 5;
        units = (units + 1) / 2;
        std::int64_t pow10 = 1;
        for (int i = 0; i < decimals; ++i)
            pow10 *= 10;
        QString text = std::signbit(x) ? QStringLiteral("-") : QString();
        text += QString::number(units / pow10);
        if (decimals > 0)
            text += QLatin1Char('.') + QString::number(units % pow10).rightJustified(decimals, QLatin1Char('0'));
        return text;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    // A value that rounds to nothing prints without a sign: a discount of -0.001 left by a subtraction is
    // "0.00", never "-0.00".
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) + text.count(QLatin1Char('.')) == text.size() - 1)
        text.remove(0, 1);
    return text;
}

QString upToTwoDecimals(double x)
{
    if (x == std::round(x) && std::fabs(x) < 1e15)
        return fixed(x, 0);
    QString text = fixed(x, 2);
    // The point stops this loop before it reaches zeros of the whole part: 99.999 becomes
    // "100.00", then "100." and finally "100".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

qint64 wholeRupees(double amount)
{
    const double r = std::round(amount);
    // The bound lies below the qint64 maximum of about 9.22e18, which keeps the cast defined. NaN
    // and infinity are refused here as well.
    if (!std::isfinite(r) || std::fabs(r) >= 9.0e18)
        throw PdfError(QStringLiteral("The amount cannot be written in words"));
    return static_cast<qint64>(r);
}

QString rupeesInWords(qint64 rupees)
{
    constexpr qint64 limit = 20'000'000'000LL; // 2,000 crore
    if (rupees >= limit || rupees <= -limit)
        throw PdfError(QStringLiteral("The amount cannot be written in words"));
    return amountInWords(rupees, AmountWordsStyle::Document);
}

QString printedDate(bool missing, const std::optional<QDateTime>& time, std::string_view key, const QString& pattern)
{
    if (missing)
        return Clock::today().toString(pattern);
    if (!time)
        throw PdfError(QStringLiteral("The value of \"%1\" is not a date").arg(keyName(key)));
    return printedDateOf(*time).toString(pattern);
}

QString expiryText(const QString& raw, const std::optional<QDateTime>& time, const QString& pattern, int fallbackChars,
                   bool wholeWhenShorter)
{
    if (raw.isEmpty())
        return {};
    // The qualified name is needed, because an unqualified call would find this function, which
    // hides the outer one.
    if (time)
        return kelvora::expiryText(*time, pattern);
    if (raw.size() >= fallbackChars)
        return raw.left(fallbackChars);
    return wholeWhenShorter ? raw : QString();
}

QStringList termsLines(const std::optional<QString>& invoiceTerms)
{
    // Only absent terms get the default text; terms that are present but empty give no lines.
    const QString terms = invoiceTerms.value_or(QStringLiteral("1. Goods once sold will not be taken back or exchanged.\n"
                                                               "2. All disputes subject to local jurisdiction only."));
    QStringList lines;
    for (const QString& line : terms.split(QLatin1Char('\n'))) {
        QString kept = line;
        if (kept.endsWith(QLatin1Char('\r')))
            kept.chop(1);
        if (!kept.trimmed().isEmpty())
            lines << kept;
    }
    return lines;
}

InvoiceFlags InvoiceFlags::of(const InvoiceDocument& invoice)
{
    InvoiceFlags f;
    f.zeroGst = invoice.strictZeroGst();
    // Zero GST implies an estimate, but not the reverse: an invoice merely excluded from GST is an
    // estimate with zeroGst still false.
    f.estimate = f.zeroGst || invoice.excludeFromGst;
    f.wholesale = invoice.isWholesale;
    return f;
}

} // namespace kelvora::pdfdoc
