/*
 * Reads one inventory record strictly and formats it for the list. fromJson fills a local record
 * and throws at the first member that breaks its rule, so one bad member rejects the whole record.
 * The display methods work only from the members it filled and change nothing.
 */
#include "models/medicine_list_item_dto.h"

#include "core/date_text.h"
#include "core/json_whole.h"
#include "core/number_text.h"

#include <QLocale>

#include <stdexcept>

namespace kelvora {

MedicineListItemDto MedicineListItemDto::fromJson(const json& o)
{
    if (!o.is_object())
        throw std::runtime_error("a medicine is not an object");
    MedicineListItemDto m;
    m.id = requiredText(o, "id");
    m.name = requiredText(o, "name");
    m.genericName = strictOptText(o, "genericName");
    m.manufacturer = strictOptText(o, "manufacturer");
    m.batchNumber = strictOptText(o, "batchNumber");
    m.barcode = strictOptText(o, "barcode");
    m.hsnCode = strictOptText(o, "hsnCode");
    m.schedule = strictOptText(o, "schedule");
    m.mrpPrice = requiredNumber(o, "mrpPrice");
    m.purchasePrice = requiredNumber(o, "purchasePrice");
    // The `price` key is consulted only when sellingPrice is absent or null: {"price": 45} gives
    // 45, while a sellingPrice of 0 stays 0. With neither, the price is 0.
    if (auto selling = strictOptNumber(o, "sellingPrice"))
        m.sellingPrice = *selling;
    else
        m.sellingPrice = strictOptNumber(o, "price").value_or(0.0);
    // Kept as an optional first, because after value_or a stated rate of 0 and a missing rate look
    // the same; hasGstPercent keeps them apart.
    const std::optional<double> gst = strictOptNumber(o, "gstPercent");
    m.gstPercent = gst.value_or(0.0);
    m.hasGstPercent = gst.has_value();
    m.stockQuantity = requiredNumber(o, "stockQuantity");
    m.minStockLevel = requiredNumber(o, "minStockLevel");
    m.unit = strictOptText(o, "unit");
    m.unitOptions = strictOptText(o, "unitOptions");
    m.packSize = strictOptText(o, "packSize");
    if (auto expiry = strictOptText(o, "expiryDate")) {
        // The server's own form ("2027-03-01T00:00:00") by the short path, the same value Qt gives (its
        // ISO reader took a fifth of the reading); any other by Qt's ISO reader, as before.
        const std::optional<QDateTime> quick =
            expiry->trimmed().size() == expiry->size() ? parseIsoDateTime(*expiry) : std::nullopt;
        // Text with spaces around it skips the short path and goes to Qt's reader, as does text
        // the short path cannot read. A date neither can read rejects the record instead of
        // passing for one without expiry.
        const QDateTime parsed = quick ? *quick : QDateTime::fromString(*expiry, Qt::ISODateWithMs);
        if (!parsed.isValid())
            throw std::runtime_error("expiryDate is not an ISO 8601 date");
        m.expiryDate = parsed;
    }
    // A whole number, as the server writes it: some records carry 30.0.
    if (const auto days = strictOptWhole(o, "expiryAlertDays"))
        m.expiryAlertDays = int(*days);
    m.isLowStock = strictFlag(o, "isLowStock");
    m.isExpiringSoon = strictFlag(o, "isExpiringSoon");
    m.isExpired = strictFlag(o, "isExpired");
    // Unlike the flags above, this accepts several kinds and does not throw on an unexpected one.
    // The number 1, true and the exact text "true" allow billing; 0, "1" and "True" do not. Absent
    // or null leaves the default, false.
    if (const json* allow = jsonField(o, "allowBilling"); allow && !allow->is_null())
        m.allowBilling = (allow->is_number() && allow->get<double>() == 1.0) || (allow->is_boolean() && allow->get<bool>())
                         || (allow->is_string() && allow->get<std::string>() == "true");
    m.categoryId = strictOptText(o, "categoryId");
    m.categoryName = strictOptText(o, "categoryName");
    m.manufacturerId = strictOptText(o, "manufacturerId");
    m.manufacturerName = strictOptText(o, "manufacturerName");
    m.supplierName = strictOptText(o, "supplierName");
    m.rackNumber = strictOptText(o, "rackNumber");
    m.rackRow = strictOptText(o, "rackRow");
    m.rackColumn = strictOptText(o, "rackColumn");
    // Accepted and not kept.
    strictOptText(o, "imageUrl");
    // Called only for its check: the result is dropped, but a value of the wrong kind still
    // rejects the record.
    strictFlag(o, "isActive");
    m.supplierId = strictOptText(o, "supplierId");
    return m;
}

// Joins only the parts that have text, so rack "3" with row "2" and no column gives "R3 · Row 2".
// With no parts the result is empty, which hasRackInfo relies on.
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

QString MedicineListItemDto::stockDisplay() const
{
    // One decimal is always shown, so a stock of 12 in unit "Strip" reads "12.0 Strip"; "units"
    // stands in only when the unit is absent.
    return QString::number(stockQuantity, 'f', 1) + QLatin1Char(' ') + unit.value_or(QStringLiteral("units"));
}

QString MedicineListItemDto::expiryDisplay() const
{
    if (!expiryDate)
        return QStringLiteral("No expiry");
    return QStringLiteral("Exp: ") + expiryText(*expiryDate, QStringLiteral("dd MMM yyyy"));
}

QString MedicineListItemDto::priceDisplay() const { return QStringLiteral("₹") + formatMoney2(sellingPrice); }

} // namespace kelvora
