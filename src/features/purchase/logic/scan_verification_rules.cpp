/*
 * Turns a recognised bill into rows of editable text and the checked rows back into purchase
 * lines. startingRows writes the cells in the order in which defaultColumns hands out the column
 * meanings, and from then on a cell means whatever its column's current type says. Nothing is
 * parsed until linesFromRows walks the rows, with cellNumber and cellExpiry reading the texts. No
 * state is kept beyond constant tables, so the caller holds both rows and columns.
 */
#include "features/purchase/logic/scan_verification_rules.h"

#include "core/number_text.h"
#include "core/typed_number.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace kelvora::scan_verify {

namespace {

struct Meaning {
    const char* name;
    const char* title;
    int width;
};

// Looked up by the enumerator's value, so the entries must stay in the order of FieldType. A
// swapped pair would give each column the other's title, width and name.
constexpr std::array<Meaning, kFieldTypeCount> kMeanings{{
    {"medicineName", "Medicine", 160},
    {"hsnCode", "HSN", 65},
    {"packSize", "Pack", 45},
    {"batchNo", "Batch", 80},
    {"expiryDate", "Expiry", 60},
    {"quantity", "Qty", 45},
    {"freeQty", "Free", 45},
    {"rate", "Rate", 60},
    {"mrp", "MRP", 60},
    {"gstPct", "GST%", 45},
    {"discountPct", "Disc%", 45},
    {"schemeDiscPct", "S.Disc%", 45},
    {"netAmount", "Amount", 70},
    {"skip", "Skip", 45},
}};

const Meaning& meaning(FieldType type)
{
    // There is no bounds check, so the value must be a real enumerator; typeAt ensures that for
    // picker indexes by clamping them.
    return kMeanings[size_t(type)];
}

QString textCell(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    // toInt reports failure for empty text, decimals and values beyond int, so none of these
    // passes as a real 0.
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString title(FieldType type)
{
    return QString::fromLatin1(meaning(type).title);
}

int cellWidth(FieldType type)
{
    return meaning(type).width;
}

QString typeName(FieldType type)
{
    return QStringLiteral("VerifyFieldType.") + QString::fromLatin1(meaning(type).name);
}

FieldType typeAt(int index)
{
    // An index of -1 gives medicineName (0) and 20 gives skip (13), so the table lookup in meaning
    // stays within its bounds.
    return FieldType(std::clamp(index, 0, kFieldTypeCount - 1));
}

ColumnTypes defaultColumns()
{
    ColumnTypes columns;
    // The loop ends one short of the full enumeration, which leaves out skip because it is the
    // last enumerator.
    for (int i = 0; i < kColumnCount; ++i)
        columns.push_back(FieldType(i));
    return columns;
}

QString numberCell(const std::optional<double>& value)
{
    // A zero is left blank like a missing value. linesFromRows passes over blank cells, so the
    // line then keeps its starting value for that field.
    if (!value || *value == 0 || !std::isfinite(*value))
        return QString();
    return formatQuantity(*value);
}

Rows startingRows(const OcrInvoiceData& bill)
{
    Rows rows;
    rows.reserve(bill.items.size());
    for (const OcrInvoiceItem& item : bill.items) {
        // The thirteen texts must follow the enumerators from medicineName to netAmount, because
        // defaultColumns assigns meanings by position alone. A text moved here would be read back
        // as another field.
        rows.push_back(Row{textCell(item.medicineName), textCell(item.hsnCode), textCell(item.packSize),
                           textCell(item.batchNo), textCell(item.expiryDate), numberCell(item.quantity),
                           numberCell(item.freeQty), numberCell(item.rate), numberCell(item.mrp),
                           numberCell(item.gstPct), numberCell(item.discountPct), numberCell(item.schemeDiscountPct),
                           numberCell(item.netAmount)});
    }
    return rows;
}

double cellNumber(const QString& text)
{
    QString plain = text;
    // Commas count as grouping marks, not decimal points: "1,250.50" is read as 1250.50, and
    // "12,5" as 125.
    plain.remove(QLatin1Char(','));
    return typedNumber(plain).value_or(0.0);
}

std::optional<QDateTime> cellExpiry(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[/.\\-]"));
    const QStringList parts = trimmed.split(separators);
    // A month and a year need a separator between them, so "1226" gives no expiry while "12/26"
    // does.
    if (parts.size() < 2)
        return std::nullopt;

    const QString monthText = parts[0].trimmed();
    std::optional<int> month = wholeNumber(monthText);
    // Names are tried when the month is no number, and three letters decide: "Sept-26" is cut to
    // "sep", found at index 8, and becomes month 9.
    if (!month && monthText.size() > 2) {
        static const QStringList names{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
        const int at = names.indexOf(monthText.left(3).toLower());
        if (at >= 0)
            month = at + 1;
    }
    if (!month || *month < 1 || *month > 12)
        return std::nullopt;

    // A year that does not read gives no expiry rather than one in the year 2000: a batch that would
    // show as long expired.
    std::optional<int> year = wholeNumber(parts[1].trimmed());
    if (!year || *year < 0)
        return std::nullopt;
    // Two-digit years move into this century: 26 becomes 2026, and 0 becomes 2000.
    if (*year <= 99)
        *year += 2000;
    const QDate first(*year, *month, 1);
    if (!first.isValid())
        return std::nullopt;
    return QDateTime(first, QTime(0, 0));
}

bool isPdf(const QByteArray& bytes)
{
    return bytes.size() >= 4 && bytes.startsWith("%PDF");
}

int validRowCount(const Rows& rows, const ColumnTypes& columns)
{
    const auto medicine = std::find(columns.begin(), columns.end(), FieldType::medicineName);
    // Without a medicine column linesFromRows would keep no row either, so 0 is the matching
    // count.
    if (medicine == columns.end())
        return 0;
    const size_t at = size_t(medicine - columns.begin());
    int count = 0;
    for (const Row& row : rows) {
        // A row may be shorter than the column list, so its size is checked before the cell is
        // read.
        if (qsizetype(at) < row.size() && !row[at].trimmed().isEmpty())
            ++count;
    }
    return count;
}

// Cells are applied from left to right, so a later column of the same meaning overwrites an
// earlier one, and a blank cell changes nothing. The order also matters between fields: a rate to
// the right of the amount replaces the cost worked out from that amount.
PurchaseLines linesFromRows(const Rows& rows, const ColumnTypes& columns)
{
    PurchaseLines lines;
    for (const Row& row : rows) {
        auto line = blankPurchaseLine();
        bool kept = false;
        for (size_t c = 0; c < columns.size() && qsizetype(c) < row.size(); ++c) {
            const QString text = row[c].trimmed();
            if (text.isEmpty())
                continue;
            switch (columns[c]) {
            case FieldType::medicineName:
                line->itemName = text;
                kept = true;
                break;
            case FieldType::hsnCode:
                line->hsnCode = text;
                break;
            case FieldType::packSize:
                line->packSize = text;
                break;
            case FieldType::batchNo:
                line->batchNumber = text;
                break;
            case FieldType::expiryDate:
                line->expiryDate = cellExpiry(text);
                break;
            case FieldType::quantity:
                line->quantity = cellNumber(text);
                break;
            case FieldType::freeQty:
                line->freeQuantity = cellNumber(text);
                break;
            case FieldType::rate:
                line->unitCost = cellNumber(text);
                break;
            case FieldType::mrp:
                line->mrpPrice = cellNumber(text);
                // The MRP fills the selling price while that is not above 0. With two MRP columns
                // holding 50 and 60, the MRP ends at 60 and a selling price taken from the first
                // stays at 50.
                if (line->sellingPrice <= 0)
                    line->sellingPrice = line->mrpPrice;
                break;
            case FieldType::gstPct:
                line->gstPercent = cellNumber(text);
                break;
            case FieldType::discountPct:
                line->tradeDiscountPct = cellNumber(text);
                break;
            case FieldType::schemeDiscPct:
                line->saleDiscountPct = cellNumber(text);
                break;
            case FieldType::netAmount:
                // The amount gives a cost only without a rate, over a quantity read to its left. The
                // cost is kept unrounded, so the line totals the amount the bill prints (3 for 100.00
                // is 100.00, never 3 x 33.33); the grid shows it in paise.
                if (line->unitCost <= 0 && line->quantity > 0)
                    line->unitCost = cellNumber(text) / line->quantity;
                break;
            case FieldType::skip:
                break;
            }
        }
        if (line->sellingPrice <= 0 && line->mrpPrice > 0)
            line->sellingPrice = line->mrpPrice;
        // A row without a medicine name is dropped whole, whatever its other cells hold, which
        // keeps out a row with nothing but totals.
        if (kept)
            lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace kelvora::scan_verify
