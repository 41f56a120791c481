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

const json* present(const json& map, std::string_view key)
{
    const json* v = jsonField(map, key);
    return v && !v->is_null() ? v : nullptr;
}

std::optional<QDateTime> parseIso(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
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

double number(const json& map, std::string_view key)
{
    const json* v = present(map, key);
    if (!v)
        return 0.0;
    if (v->is_number())
        return v->get<double>();
    throw PdfError(QStringLiteral("The value of \"%1\" is not a number").arg(keyName(key)));
}

double numberEither(const json& map, std::string_view key, std::string_view otherKey)
{
    return present(map, key) ? number(map, key) : number(map, otherKey);
}

bool flag(const json& map, std::string_view key)
{
    const json* v = present(map, key);
    return v && v->is_boolean() && v->get<bool>();
}

QString textOf(const json& map, std::string_view key)
{
    return present(map, key) ? readString(map, key) : QString();
}

QString firstPresentText(const json& map, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        if (present(map, key))
            return textOf(map, key);
    return {};
}

QString firstText(const json& map, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const QString t = textOf(map, key);
        if (!t.isEmpty())
            return t;
    }
    return {};
}

QString quantityText(const json& map, std::string_view key)
{
    const json* v = present(map, key);
    if (!v)
        return QStringLiteral("0");
    if (v->is_number_integer() || v->is_number_unsigned())
        return qs(v->dump());
    if (v->is_number_float())
        return formatReal(v->get<double>());
    throw PdfError(QStringLiteral("The value of \"%1\" is not a number").arg(keyName(key)));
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
    const json* v = present(map, key);
    if (!v)
        return Clock::today().toString(pattern);
    std::optional<QDateTime> dt;
    if (v->is_string())
        dt = parseIso(qs(v->get<std::string>()));
    if (!dt)
        throw PdfError(QStringLiteral("The value of \"%1\" is not a date").arg(keyName(key)));
    return printedDateOf(*dt).toString(pattern);
}

std::optional<QDate> readableDate(const json& map, std::string_view key)
{
    const json* v = present(map, key);
    if (!v || !v->is_string())
        return std::nullopt;
    const auto dt = parseIso(qs(v->get<std::string>()));
    if (!dt)
        return std::nullopt;
    return printedDateOf(*dt);
}

QString expiryText(const json& item, const QString& pattern, int fallbackChars, bool wholeWhenShorter)
{
    const QString raw = textOf(item, "expiryDate");
    if (raw.isEmpty())
        return {};
    if (const auto dt = parseIso(raw))
        return dt->date().toString(pattern);
    if (raw.size() >= fallbackChars)
        return raw.left(fallbackChars);
    return wholeWhenShorter ? raw : QString();
}

QStringList termsLines(const json& invoice)
{
    QString terms = textOf(invoice, "termsAndConditions");
    if (!present(invoice, "termsAndConditions")) {
        terms = textOf(invoice, "termsText");
        if (!present(invoice, "termsText"))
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
        if (present(invoice, key))
            return textOf(invoice, key);
    return {};
}

InvoiceFlags InvoiceFlags::of(const json& invoice)
{
    const json* zero = present(invoice, "isZeroGst");
    if (zero && !zero->is_boolean())
        throw PdfError(QStringLiteral("The value of \"isZeroGst\" is not true or false"));
    InvoiceFlags f;
    f.zeroGst = flag(invoice, "isZeroGst");
    f.estimate = f.zeroGst || flag(invoice, "excludeFromGst");
    f.wholesale = flag(invoice, "isWholesale");
    return f;
}

LineFigures lineFigures(const json& item, double quantity, double gst, bool tradeMode, bool estimate)
{
    const double rate = number(item, "unitPrice");
    const double trade = number(item, "tradeDiscountPercent");
    const double scheme = number(item, "schemeDiscountPercent");
    const double itemDiscount = number(item, "itemDiscountPercent");
    const double discountAmount = number(item, "discountAmount");
    const double totalPrice = number(item, "totalPrice");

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
