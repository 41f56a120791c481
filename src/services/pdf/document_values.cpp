#include "services/pdf/document_values.h"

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

// The calendar date a parsed timestamp prints as: a moment (with a zone) in the machine's local time,
// a text without a zone as written.
QDate printedDateOf(const QDateTime& dt)
{
    if (dt.timeSpec() == Qt::LocalTime)
        return dt.date();
    return dt.toLocalTime().date();
}

} // namespace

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
    return text;
}

QString upToTwoDecimals(double x)
{
    if (x == std::round(x) && std::fabs(x) < 1e15)
        return fixed(x, 0);
    QString text = fixed(x, 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

qint64 wholeRupees(double amount)
{
    const double r = std::round(amount);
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

QString printedDate(const json& map, std::string_view key, const QString& pattern)
{
    if (jsonIsMissing(map, key))
        return Clock::today().toString(pattern);
    const std::optional<QDateTime> dt = readDateTime(map, key);
    if (!dt)
        throw PdfError(QStringLiteral("The value of \"%1\" is not a date").arg(keyName(key)));
    return printedDateOf(*dt).toString(pattern);
}

std::optional<QDate> readableDate(const json& map, std::string_view key)
{
    const auto dt = readDateTime(map, key);
    if (!dt)
        return std::nullopt;
    return printedDateOf(*dt);
}

QString expiryText(const json& item, const QString& pattern, int fallbackChars, bool wholeWhenShorter)
{
    const QString raw = readString(item, "expiryDate");
    if (raw.isEmpty())
        return {};
    if (const auto dt = readDateTime(item, "expiryDate"))
        return dt->date().toString(pattern);
    if (raw.size() >= fallbackChars)
        return raw.left(fallbackChars);
    return wholeWhenShorter ? raw : QString();
}

QStringList termsLines(const json& invoice)
{
    QString terms = readString(invoice, "termsAndConditions");
    if (jsonIsMissing(invoice, "termsAndConditions")) {
        terms = readString(invoice, "termsText");
        if (jsonIsMissing(invoice, "termsText"))
            terms = QStringLiteral("1. Goods once sold will not be taken back or exchanged.\n"
                                   "2. All disputes subject to local jurisdiction only.");
    }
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

QString documentNumber(const json& invoice)
{
    for (std::string_view key : {"invoiceNumber", "localId", "creditNoteNumber", "debitNoteNumber"})
        if (!jsonIsMissing(invoice, key))
            return readString(invoice, key);
    return {};
}

InvoiceFlags InvoiceFlags::of(const json& invoice)
{
    InvoiceFlags f;
    f.zeroGst = strictFlag(invoice, "isZeroGst");
    f.estimate = f.zeroGst || readFlag(invoice, "excludeFromGst");
    f.wholesale = readFlag(invoice, "isWholesale");
    return f;
}

LineFigures lineFigures(const json& item, double quantity, double gst, bool tradeMode, bool estimate)
{
    const double rate = strictNumber(item, "unitPrice");
    const double trade = strictNumber(item, "tradeDiscountPercent");
    const double scheme = strictNumber(item, "schemeDiscountPercent");
    const double itemDiscount = strictNumber(item, "itemDiscountPercent");
    const double discountAmount = strictNumber(item, "discountAmount");
    const double totalPrice = strictNumber(item, "totalPrice");

    LineFigures f;
    f.discountPercent = tradeMode ? trade : itemDiscount;
    if (f.discountPercent == 0.0 && discountAmount > 0.0 && rate * quantity > 0.0)
        f.discountPercent = discountAmount / (rate * quantity) * 100.0;
    f.netRate = rate * (1.0 - f.discountPercent / 100.0);
    if (tradeMode)
        f.netRate *= 1.0 - scheme / 100.0;
    if (f.discountPercent > 0.0 || scheme > 0.0)
        f.amount = estimate ? f.netRate * quantity : f.netRate * quantity * (1.0 + gst / 100.0);
    else
        f.amount = totalPrice > 0.0 ? totalPrice : rate * quantity;
    return f;
}

} // namespace kelvora::pdfdoc
