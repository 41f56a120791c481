/*
 * Reads a medicine record from JSON into a typed list item and formats that item for display. The
 * helpers split the fields in two: a required one without a value throws, an optional one stays
 * empty or takes a default. Since fromJson throws instead of returning a partly filled item, the
 * display methods need to handle only the absent optional fields.
 */
#include "features/inventory/models/medicine_list_item_dto.h"

#include "core/number_text.h"

#include <QLocale>

#include <stdexcept>

namespace kelvora {

namespace {

// Being noreturn, it lets requiredText and requiredNumber end in this call without a return value.
// The key leads the message, as in "mrpPrice is missing".
[[noreturn]] void bad(const char* key, const char* what)
{
    throw std::runtime_error(std::string(key) + " " + what);
}

QString requiredText(const json& o, const char* key)
{
    if (std::optional<QString> v = strictOptText(o, key))
        return *v;
    bad(key, "is missing");
}

double requiredNumber(const json& o, const char* key)
{
    if (std::optional<double> v = strictOptNumber(o, key))
        return *v;
    bad(key, "is missing");
}

std::optional<QString> optionalText(const json& o, const char* key) { return strictOptText(o, key); }
std::optional<double> optionalNumber(const json& o, const char* key) { return strictOptNumber(o, key); }
bool optionalFlag(const json& o, const char* key) { return strictOptFlag(o, key).value_or(false); }

} // namespace

MedicineListItemDto MedicineListItemDto::fromJson(const json& o)
{
    // Checked first, because the field readers below look up keys in an object.
    if (!o.is_object())
        throw std::runtime_error("a medicine is not an object");
    MedicineListItemDto m;
    m.id = requiredText(o, "id");
    m.name = requiredText(o, "name");
    m.genericName = optionalText(o, "genericName");
    m.manufacturer = optionalText(o, "manufacturer");
    m.batchNumber = optionalText(o, "batchNumber");
    m.barcode = optionalText(o, "barcode");
    m.hsnCode = optionalText(o, "hsnCode");
    m.schedule = optionalText(o, "schedule");
    m.mrpPrice = requiredNumber(o, "mrpPrice");
    m.purchasePrice = requiredNumber(o, "purchasePrice");
    // The older of the two keys is not merged in: "price" is read only when "sellingPrice" has no
    // value, so a record with just a price of 42.5 sells at 42.5, and one with neither at 0.
    if (auto selling = optionalNumber(o, "sellingPrice"))
        m.sellingPrice = *selling;
    else
        m.sellingPrice = optionalNumber(o, "price").value_or(0.0);
    m.gstPercent = optionalNumber(o, "gstPercent").value_or(0.0);
    m.stockQuantity = requiredNumber(o, "stockQuantity");
    m.minStockLevel = requiredNumber(o, "minStockLevel");
    m.unit = optionalText(o, "unit");
    m.unitOptions = optionalText(o, "unitOptions");
    m.packSize = optionalText(o, "packSize");
    // No expiry is allowed and later shows as "No expiry", but a text that does not parse, such as
    // "31/03/2026", fails the whole record.
    if (auto expiry = optionalText(o, "expiryDate")) {
        const QDateTime parsed = QDateTime::fromString(*expiry, Qt::ISODateWithMs);
        if (!parsed.isValid())
            bad("expiryDate", "is not an ISO 8601 date");
        m.expiryDate = parsed;
    }
    // Absent or null keeps the member's default. A real such as 30.0 or the text "30" is not an
    // integer to the JSON library and throws.
    if (const json* days = jsonField(o, "expiryAlertDays"); days && !days->is_null()) {
        if (!days->is_number_integer())
            bad("expiryAlertDays", "is not an integer");
        m.expiryAlertDays = days->get<int>();
    }
    m.isLowStock = optionalFlag(o, "isLowStock");
    m.isExpiringSoon = optionalFlag(o, "isExpiringSoon");
    m.isExpired = optionalFlag(o, "isExpired");
    // Read leniently, without throwing: true, 1, 1.0 and "true" allow billing, while other values
    // such as 2, "1" or "True" forbid it. Absent or null leaves the member's default.
    if (const json* allow = jsonField(o, "allowBilling"); allow && !allow->is_null())
        m.allowBilling = (allow->is_number() && allow->get<double>() == 1.0) || (allow->is_boolean() && allow->get<bool>())
                         || (allow->is_string() && allow->get<std::string>() == "true");
    m.categoryId = optionalText(o, "categoryId");
    m.categoryName = optionalText(o, "categoryName");
    m.manufacturerId = optionalText(o, "manufacturerId");
    m.manufacturerName = optionalText(o, "manufacturerName");
    m.supplierName = optionalText(o, "supplierName");
    m.rackNumber = optionalText(o, "rackNumber");
    m.rackRow = optionalText(o, "rackRow");
    m.rackColumn = optionalText(o, "rackColumn");
    // Accepted and not kept.
    optionalText(o, "imageUrl");
    // The result is dropped, but the strict reader still runs on the key, so a value it refuses
    // fails the record.
    optionalFlag(o, "isActive");
    optionalText(o, "supplierId");
    return m;
}

// Blank parts are skipped along with their separator: rack 2 and column 5 without a row give "R2 ·
// Col 5", and no parts give an empty text.
QString MedicineListItemDto::rackDisplay() const
{
    QStringList parts;
    if (rackNumber && !rackNumber->isEmpty())
        parts << QStringLiteral("R") + *rackNumber;
    if (rackRow && !rackRow->isEmpty())
        parts << QStringLiteral("Row ") + *rackRow;
    if (rackColumn && !rackColumn->isEmpty())
        parts << QStringLiteral("Col ") + *rackColumn;
    return parts.join(QStringLiteral(" \u00b7 "));
}

// One decimal at all times: 10 strips without a unit name show as "10.0 units".
QString MedicineListItemDto::stockDisplay() const
{
    return QString::number(stockQuantity, 'f', 1) + QLatin1Char(' ') + unit.value_or(QStringLiteral("units"));
}

QString MedicineListItemDto::expiryDisplay() const
{
    // The C locale keeps the month name English on any system, as in "Exp: 05 Mar 2026".
    if (!expiryDate)
        return QStringLiteral("No expiry");
    return QStringLiteral("Exp: ") + QLocale::c().toString(expiryDate->date(), QStringLiteral("dd MMM yyyy"));
}

QString MedicineListItemDto::priceDisplay() const { return QStringLiteral("₹") + formatMoney2(sellingPrice); }

} // namespace kelvora
