/*
 * Turns typed or stored text into values for a bulk row and keeps the conversions of its units of
 * sale consistent. The expiry and GST functions answer with an empty optional for text they can't
 * use, so the caller decides what the row keeps. The ratio functions share one view of the units,
 * the order from largestFirst(), in which each unit is measured against the one before it.
 */
#include "features/inventory/logic/bulk_row_rules.h"
#include "core/date_text.h"

#include "core/constants.h"
#include "core/json_parse.h"
#include "core/number_text.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "models/medicine.h"

#include <cmath>
#include <numeric>

namespace kelvora::bulk_rows {

namespace {

// A lone "." fails for want of a digit, while ".5" and "5." pass; signs, exponents and digits
// outside 0 to 9 are refused.
bool digitsWithOnePoint(const QString& text)
{
    int points = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

// The conversion the compact editors work with: the stored one, 1 when absent or unreadable (0 stays 0).
double ratioConversion(const json& entry)
{
    const json* v = jsonFirstGiven(entry, {"ConversionToBase", "conversionToBase"});
    return (v ? jsonNumber(*v) : std::nullopt).value_or(1.0);
}

// The lower-case spelling is updated only where the entry already has it, so the two never
// disagree and no new key appears.
void setConversion(json& entry, double conversion)
{
    entry["ConversionToBase"] = conversion;
    if (entry.contains("conversionToBase"))
        entry["conversionToBase"] = conversion;
}

// The place in the unit order, or -1 for a unit that isn't in it.
int sizeRank(const QString& unit)
{
    return int(AppConstants::unitOrder().indexOf(unit));
}

} // namespace

ExpiryTyping typeExpiry(const QString& text)
{
    ExpiryTyping out;
    QString digits = text;
    digits.remove(QLatin1Char('/'));
    if (text.trimmed().isEmpty()) {
        out.cleared = true;
        return out;
    }
    if (digits.size() == 2 && !text.contains(QLatin1Char('/')))
        out.text = digits + QLatin1Char('/');
    // Reads the text as typed, not the replacement put in `out.text` above.
    out.expiry = purchase_lines::expiryFromEntry(text);
    out.invalid = !out.expiry;
    return out;
}

QDateTime expiryInMonth(const std::optional<QDateTime>& current, const QDateTime& typed)
{
    // Compares year and month only, so a stored 31 May stays the 31st when the same month is
    // retyped, although the typed date is the 1st.
    if (current && current->isValid() && expiryDay(*current).year() == expiryDay(typed).year()
        && expiryDay(*current).month() == expiryDay(typed).month())
        return *current;
    return typed;
}

std::optional<QDateTime> editSheetExpiry(const QString& text)
{
    // Separators are simply dropped: "05/26" becomes "0526", read as month 5 and year 2026, and
    // gives 28 May 2026.
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    if (digits.size() != 4 && digits.size() != 6)
        return std::nullopt;
    const int month = digits.left(2).toInt();
    const int year = digits.size() == 4 ? 2000 + digits.mid(2).toInt() : digits.mid(2).toInt();
    if (month < 1 || month > 12 || year < 1)
        return std::nullopt;
    // Day 28 exists in every month, so no month that passed the check above can give an invalid
    // date.
    return QDateTime(QDate(year, month, 28), QTime(0, 0));
}

std::optional<double> customGstRate(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Checked before parsing, so forms such as "1e2" never reach the number parser.
    if (!digitsWithOnePoint(trimmed))
        return std::nullopt;
    const std::optional<double> rate = realFromText(trimmed.toStdString());
    if (!rate || *rate < 0 || *rate > 100)
        return std::nullopt;
    // Scales to hundredths and back: 12.346 becomes 1234.6, then 1235, then 12.35.
    return std::round(*rate * 100.0) / 100.0;
}

QString unitOfPack(const std::optional<QString>& pack)
{
    const QString text = pack.value_or(QString()).toLower();
    // The first word in this order wins, not the first in the text: "box of 5 vials" gives Vial,
    // because vial is tried before box.
    const std::pair<const char*, const char*> words[] = {
        {"bottle", "Bottle"}, {"tube", "Tube"}, {"vial", "Vial"}, {"sachet", "Sachet"}, {"box", "Box"}};
    for (const auto& [word, unit] : words)
        if (text.contains(QLatin1String(word)))
            return QString::fromLatin1(unit);
    return QStringLiteral("Strip");
}

PurchaseUnitOptions readUnitsOfSale(const json& source, const QString& baseUnit, double sellingPrice)
{
    PurchaseUnitOptions options;
    // Owns the parsed list for as long as `list` points at it, so it must live until the loop
    // below ends.
    json decoded;
    const json* list = &source;
    if (source.is_string()) {
        const QString text = qs(source.get<std::string>()).trimmed();
        if (text.isEmpty() || text == QLatin1String("[]"))
            return options;
        JsonParseResult parsed = parseJson(text.toStdString());
        if (!parsed.ok())
            return options;
        decoded = std::move(parsed.value);
        list = &decoded;
    }
    if (!list->is_array())
        return options;
    for (const json& element : *list) {
        if (!element.is_object())
            continue;
        const QString unit = unitOptionUnit(element).value_or(QString()).trimmed();
        if (unit.isEmpty())
            continue;
        double price = unitOptionPrice(element);
        if (price <= 0)
            price = unit == baseUnit ? sellingPrice : 0.0;
        options.push_back(PurchaseUnitOption::make(unit, price, unitOptionConversion(element)));
    }
    return options;
}

void ensureBaseUnit(PurchaseUnitOptions& options, const QString& baseUnit, double sellingPrice)
{
    for (const PurchaseUnitOption& option : options)
        if (jsonGiven(option.entry, "Unit") && option.unit() == baseUnit)
            return;
    options.insert(options.begin(), PurchaseUnitOption::make(baseUnit, sellingPrice, 1.0));
}

std::vector<size_t> largestFirst(const PurchaseUnitOptions& options)
{
    std::vector<size_t> order(options.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The sort is stable, so units of equal rank, among them all those outside the order, stay as
    // they stood in `options`.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int ra = sizeRank(options[a].unit());
        const int rb = sizeRank(options[b].unit());
        if ((ra < 0) != (rb < 0))
            return rb < 0; // units outside the order come last
        // A later place in unitOrder() counts as larger.
        return ra > rb;
    });
    return order;
}

// Divides the conversion of the unit just before this one by the unit's own: with Box at 10 and
// Strip at 1, Strip shows "10" and Box, having nothing before it, "1".
QString ratioText(const PurchaseUnitOptions& options, const QString& unit)
{
    const std::vector<size_t> order = largestFirst(options);
    for (size_t k = 0; k < order.size(); ++k) {
        if (options[order[k]].unit() != unit)
            continue;
        if (k == 0)
            return QStringLiteral("1");
        const double own = ratioConversion(options[order[k]].entry);
        // Also catches a conversion of 0, which would otherwise be divided by.
        if (!(own > 0))
            return QStringLiteral("1");
        // Rounded so that 0.05 / 0.005 shows 10, not 10.00.
        const double ratio = std::round(ratioConversion(options[order[k - 1]].entry) / own * 1e6) / 1e6;
        return formatQuantity(ratio);
    }
    return QStringLiteral("1");
}

// Works on a sorted copy that replaces `options` only at the end, so a false result leaves both
// the conversions and the order untouched.
bool setRatio(PurchaseUnitOptions& options, const QString& baseUnit, const QString& unit, double ratio)
{
    // Written as a negation so that NaN is refused too.
    if (!(ratio > 0))
        return false;
    const std::vector<size_t> order = largestFirst(options);
    PurchaseUnitOptions s;
    for (size_t at : order)
        s.push_back(options[at]);
    // The size stands for "not found"; 0 is the largest unit, which has no larger neighbour to
    // hold a ratio.
    size_t k = s.size();
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].unit() == unit) {
            k = i;
            break;
        }
    if (k == 0 || k == s.size())
        return false;
    const size_t i = k - 1; // the next larger unit
    // Stays 0 when the row's unit isn't offered, so the largest unit is then the one that keeps
    // its conversion.
    size_t b = 0;
    for (size_t j = 0; j < s.size(); ++j)
        if (s[j].unit() == baseUnit) {
            b = j;
            break;
        }
    if (i < b) {
        // Above the row's unit: the larger unit grows, and every unit above it with it.
        const double old = ratioConversion(s[i].entry);
        const double now = ratioConversion(s[i + 1].entry) * ratio;
        setConversion(s[i].entry, now);
        // Scaling by now / old keeps the other ratios: with 100, 10, 1 and the row's unit last, a
        // ratio of 15 for the last makes the middle 15 and the first 150, still 10 of the middle.
        // An old conversion of 0 gives no factor, so the units beyond stay as they are.
        if (old > 0)
            for (size_t j = i; j-- > 0;)
                setConversion(s[j].entry, ratioConversion(s[j].entry) * now / old);
    } else {
        // At or below the row's unit: the smaller unit shrinks, and every unit below it with it.
        const double old = ratioConversion(s[i + 1].entry);
        const double now = ratioConversion(s[i].entry) / ratio;
        setConversion(s[i + 1].entry, now);
        // The same scaling downwards: with 1, 0.1, 0.01 and the row's unit first, a ratio of 20
        // for the second makes it 0.05 and the third 0.005.
        if (old > 0)
            for (size_t j = i + 2; j < s.size(); ++j)
                setConversion(s[j].entry, ratioConversion(s[j].entry) * now / old);
    }
    options = std::move(s);
    return true;
}

} // namespace kelvora::bulk_rows
