/*
 * Holds the rules for the cells of a purchase line: how typed text becomes a number or date, how
 * values become text again, and how the units a medicine is sold in get their quantities and
 * prices. Unit options are JSON entries whose keys may begin with a capital or a small letter;
 * both are read, and entries written here use capitals. A unit's price is its conversion factor
 * times the selling price, so changes to factors or offered units end in recalculateUnitPrices.
 * The functions that take a whole line pass its fields on to versions that work on the options
 * alone.
 */
#include "features/purchase/logic/purchase_line_rules.h"

#include "core/calc_engine/helpers.h"
#include "core/constants.h"
#include "core/json_readers.h"
#include "core/number_text.h"

namespace kelvora::purchase_lines {

namespace {

// A factor that is missing or cannot be read as a number counts as 1, the same size as the base
// unit.
double conversionOf(const json& entry)
{
    const json* conversion = jsonFirstGiven(entry, {"ConversionToBase", "conversionToBase"});
    return (conversion ? jsonNumber(*conversion) : std::nullopt).value_or(1.0);
}

// The comparison is exact, capitals included, and a value that is not a string matches no unit.
bool isUnit(const json& entry, const char* key, const QString& unit)
{
    const json* v = jsonGiven(entry, key);
    return v && v->is_string() && qs(v->get<std::string>()) == unit;
}

// Where the unit's option stands: the first whose `Unit` is the unit, else the first whose `unit` is.
int optionIndex(const PurchaseUnitOptions& options, const QString& unit)
{
    // The keys form the outer loop, so a "Unit" match late in the list wins over an earlier "unit"
    // match. With {"unit": "Box"} at 0 and {"Unit": "Box"} at 1, the answer for Box is 1.
    for (const char* key : {"Unit", "unit"}) {
        for (size_t i = 0; i < options.size(); ++i) {
            if (isUnit(options[i].entry, key, unit))
                return int(i);
        }
    }
    return -1;
}

json optionEntry(const QString& unit, json price, json conversion)
{
    json entry = json::object();
    entry["Unit"] = ss(unit);
    entry["Price"] = std::move(price);
    entry["ConversionToBase"] = std::move(conversion);
    return entry;
}

// QChar::isDigit also accepts digits of other scripts, hence the limit of 127. An empty text or a
// lone point passes, so the caller still has to deal with those.
bool onlyDigitsAndOnePoint(const QString& text)
{
    int points = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return points <= 1;
}

} // namespace

const QStringList& saleUnits()
{
    static const QStringList units{QStringLiteral("Tablet"), QStringLiteral("Strip"),  QStringLiteral("Box"),
                                   QStringLiteral("Bottle"), QStringLiteral("Vial"),   QStringLiteral("Tube"),
                                   QStringLiteral("Gel"),    QStringLiteral("Sachet"), QStringLiteral("ml"),
                                   QStringLiteral("Capsule")};
    return units;
}

const QStringList& schedules()
{
    static const QStringList list{QStringLiteral("General"), QStringLiteral("H"), QStringLiteral("H1"), QStringLiteral("X")};
    return list;
}

// A unit outside the list is shown as Strip; the stored unit is not changed.
QString shownUnit(const QString& unit)
{
    return saleUnits().contains(unit) ? unit : QStringLiteral("Strip");
}

// An absent or unknown schedule is shown as the first in the list, General, so the order of that
// list matters.
QString shownSchedule(const std::optional<QString>& schedule)
{
    return schedule && schedules().contains(*schedule) ? *schedule : schedules().front();
}

// Signs, exponents, spaces and a second point all make the cell 0: "12.5" gives 12.5, while "-5",
// "1e3" and "1.2.3" give 0.
double cellNumber(const QString& text)
{
    if (text.isEmpty() || !onlyDigitsAndOnePoint(text))
        return 0;
    return realFromText(text.toStdString()).value_or(0.0);
}

// Zero and negative values leave the cell blank.
QString cellText(double value)
{
    return value > 0 ? formatQuantity(value) : QString();
}

// Gives the text a cell should change to, or nothing when it may stay as typed. Numbers are
// compared, not texts: "12." already means 12 and is left alone, so the user can go on typing the
// decimals. With "12" shown and a value of 15 the cell is rewritten; with "5" shown and a value of
// 0 it is emptied.
std::optional<QString> syncedCellText(const QString& shown, double value)
{
    if (value == 0 && shown.isEmpty())
        return std::nullopt;
    if (cellNumber(shown) == value)
        return std::nullopt;
    return cellText(value);
}

// Reads month and year, with or without a slash, as the first day of that month at midnight.
// "05/27" and "052027" both give 1 May 2027; "1327" gives nothing, as there is no month 13.
std::optional<QDateTime> expiryFromEntry(const QString& text)
{
    // One slash at most: 05/27/01 is no month and year (its digits would read as May 2701).
    if (text.count(QLatin1Char('/')) > 1)
        return std::nullopt;
    QString digits = text;
    digits.remove(QLatin1Char('/'));
    if (digits.size() != 4 && digits.size() != 6)
        return std::nullopt;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int month = digits.left(2).toInt();
    // Two year digits are counted from 2000; four are taken as they stand.
    const int year = digits.size() == 4 ? 2000 + digits.mid(2).toInt() : digits.mid(2).toInt();
    if (month < 1 || month > 12 || year < 1)
        return std::nullopt;
    return QDateTime(QDate(year, month, 1), QTime(0, 0));
}

QString expiryCellText(const PurchaseFormItem& line)
{
    return line.expiryDate && line.expiryDate->isValid() ? line.expiryDisplay() : QString();
}

// Text that is not a number falls back to 10.
double minAlertFromText(const QString& text)
{
    return realFromText(text.toStdString()).value_or(10.0);
}

// Only whole days count: " 45 " gives 45, while an empty text or "2.5" gives 30.
int expiryAlertFromText(const QString& text)
{
    bool whole = false;
    const int days = text.trimmed().toInt(&whole);
    return whole ? days : 30;
}

// A whole rate is written without decimals, 18 and not 18.0. Others get at most 15 significant
// digits, which hides binary rounding remainders: 0.1 + 0.2 is written as 0.3.
QString gstCellText(double rate)
{
    return rate == double(qint64(rate)) ? QString::number(qint64(rate)) : QString::number(rate, 'g', 15);
}

// Fills in a selling price that is still 0 and leaves any other untouched. The result tells the
// caller whether the line was changed, and the unit prices are brought up to date with it.
bool takeMrpAsSellingPrice(PurchaseFormItem& line)
{
    if (line.sellingPrice != 0)
        return false;
    line.sellingPrice = line.mrpPrice;
    recalculateUnitPrices(line);
    return true;
}

void recalculateUnitPrices(PurchaseFormItem& line)
{
    recalculateUnitPrices(line.unitOptions, line.sellingPrice);
}

void recalculateUnitPrices(PurchaseUnitOptions& options, double sellingPrice)
{
    // Written as a negation so that NaN stops here too. Without a positive selling price the
    // options keep the prices they have.
    if (!(sellingPrice > 0))
        return;
    for (PurchaseUnitOption& option : options) {
        const double conversion = conversionOf(option.entry);
        // In paise: a tablet of a 79.90 strip of ten is 7.99, not 7.990000000000001.
        if (conversion > 0)
            option.setPrice(roundTo2(conversion * sellingPrice));
    }
}

UnitChip unitChip(const PurchaseFormItem& line, const QString& unit)
{
    return unitChip(line.unitOptions, line.unit, unit);
}

// Describes one unit for display, whether offered or not. A unit without an option shows quantity
// 1 and price 0 and is not selected.
UnitChip unitChip(const PurchaseUnitOptions& options, const QString& baseUnit, const QString& unit)
{
    UnitChip chip;
    chip.unit = unit;
    const int at = optionIndex(options, unit);
    chip.selected = at >= 0;
    const json* entry = chip.selected ? &options[size_t(at)].entry : nullptr;
    const double c = entry ? conversionOf(*entry) : 1.0;
    const bool larger = AppConstants::isLargerUnit(unit, baseUnit);
    // A factor below 1 is shown the other way round, as how many make one base unit: a tablet
    // stored as 0.1 of a strip shows 10. A larger unit shows its factor as stored, so a box of 10
    // strips also shows 10. setUnitQuantity does the reverse.
    if (!larger && c > 0 && c < 1)
        chip.quantityText = formatQuantity(1.0 / c);
    else if (!entry)
        chip.quantityText = QStringLiteral("1");
    else if (const json* stored = jsonFirstGiven(*entry, {"ConversionToBase", "conversionToBase"}))
        chip.quantityText = plainNumberText(*stored);
    else
        chip.quantityText = QStringLiteral("1");
    const json* price = entry ? jsonFirstGiven(*entry, {"Price", "price"}) : nullptr;
    chip.priceText = price ? plainNumberText(*price) : QStringLiteral("0");
    return chip;
}

void setUnitOffered(PurchaseFormItem& line, const QString& unit, bool offered)
{
    setUnitOffered(line.unitOptions, line.sellingPrice, unit, offered);
}

// Adds or withdraws a unit. A new one starts with factor 1, so the recalculation gives it the
// selling price itself: with a selling price of 80 it costs 80. Withdrawing drops each entry that
// names the unit under either key.
void setUnitOffered(PurchaseUnitOptions& options, double sellingPrice, const QString& unit, bool offered)
{
    PurchaseUnitOptions kept;
    if (offered) {
        kept = options;
        kept.push_back(PurchaseUnitOption{optionEntry(unit, 0.0, 1.0)});
    } else {
        for (const PurchaseUnitOption& option : options) {
            if (!isUnit(option.entry, "Unit", unit) && !isUnit(option.entry, "unit", unit))
                kept.push_back(option);
        }
    }
    options = std::move(kept);
    recalculateUnitPrices(options, sellingPrice);
}

bool setUnitQuantity(PurchaseFormItem& line, const QString& unit, const QString& text)
{
    return setUnitQuantity(line.unitOptions, line.unit, line.sellingPrice, unit, text);
}

// Stores a typed quantity as a conversion factor and prices the options again. Returns false, with
// nothing changed, when the unit is not offered.
bool setUnitQuantity(PurchaseUnitOptions& options, const QString& baseUnit, double sellingPrice, const QString& unit,
                     const QString& text)
{
    // Unreadable text counts as 1. For a unit that is not larger than the base, 10 typed becomes
    // the factor 0.1; zero is kept as it is, which avoids a division by zero.
    double number = realFromText(text.toStdString()).value_or(1.0);
    if (!AppConstants::isLargerUnit(unit, baseUnit) && number > 0)
        number = 1.0 / number;
    const int at = optionIndex(options, unit);
    if (at < 0)
        return false;
    json& old = options[size_t(at)].entry;
    const json* price = jsonFirstGiven(old, {"Price", "price"});
    // price points into the entry being replaced, so its value is copied into the new entry before
    // the old one is overwritten.
    old = optionEntry(unit, price ? *price : json(0), number);
    // Prices the whole list again, so a price typed by hand for any unit gives way to the
    // calculated one when its factor and the selling price are positive.
    recalculateUnitPrices(options, sellingPrice);
    return true;
}

bool setUnitPrice(PurchaseFormItem& line, const QString& unit, const QString& text)
{
    return setUnitPrice(line.unitOptions, unit, text);
}

// Sets one price and keeps the factor as stored. No recalculation follows, since that would
// overwrite the typed price at once. Unreadable text sets the price to 0.
bool setUnitPrice(PurchaseUnitOptions& options, const QString& unit, const QString& text)
{
    const int at = optionIndex(options, unit);
    if (at < 0)
        return false;
    json& old = options[size_t(at)].entry;
    const json* conversion = jsonFirstGiven(old, {"ConversionToBase", "conversionToBase"});
    old = optionEntry(unit, realFromText(text.toStdString()).value_or(0.0), conversion ? *conversion : json(1));
    return true;
}

QString plainNumberText(const json& value)
{
    // Floats are tested first because is_number is true for them as well. Whole numbers are
    // written from their stored digits without passing through a double, so large ones lose
    // nothing. Null, booleans, lists and objects give an empty text.
    if (value.is_number_float())
        return formatReal(value.get<double>());
    if (value.is_number())
        return qs(value.dump());
    if (value.is_string())
        return qs(value.get<std::string>());
    return QString();
}

} // namespace kelvora::purchase_lines
