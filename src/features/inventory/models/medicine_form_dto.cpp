/*
 * Turns the medicine form's texts and choices into the body of a save request.
 * missingRequiredField looks for blanks, of() trims and reads the texts into typed values, and
 * toJson() writes these out under the request's keys. The blank check belongs before of(), which
 * replaces a blank price or stock with 0 and so hides that it was never filled in.
 */
#include "features/inventory/models/medicine_form_dto.h"

namespace kelvora {

// The starting texts equal the fallbacks in of(), so an untouched field and an unreadable one both
// end as 10 and 30.
MedicineFormFields::MedicineFormFields()
{
    (*this)[MedicineField::minStock] = QStringLiteral("10");
    (*this)[MedicineField::expiryAlertDays] = QStringLiteral("30");
}

namespace {

// A field of spaces only counts as blank, and the null tells the server there is no value, unlike
// an empty text.
std::optional<QString> orNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

MedicineFormDto MedicineFormDto::of(const MedicineFormFields& f, const MedicineFormChoices& c)
{
    using F = MedicineField;
    MedicineFormDto d;
    d.name = f[F::name].trimmed();
    d.genericName = f[F::genericName].trimmed();
    d.manufacturer = f[F::manufacturer].trimmed();
    d.batchNumber = f[F::batchNumber].trimmed();
    d.barcode = f[F::barcode].trimmed();
    d.hsnCode = f[F::hsnCode].trimmed();
    d.unit = c.baseUnit;
    d.packSize = f[F::packSize].trimmed();
    // None when no unit is switched on.
    d.unitOptions = buildUnitOptionsJson(c.units, c.baseUnit);
    d.schedule = c.schedule;
    d.mrpPrice = realOfText(f[F::mrp]).value_or(0);
    d.purchasePrice = realOfText(f[F::purchasePrice]).value_or(0);
    d.sellingPrice = realOfText(f[F::sellingPrice]).value_or(0);
    d.gstPercent = c.gstPercent;
    // Each part falls back to 0 on its own: stock "100" with free "10" gives 110, and a blank free
    // quantity leaves 100.
    d.stockQuantity = realOfText(f[F::stock]).value_or(0) + realOfText(f[F::freeQty]).value_or(0);
    d.minStockLevel = realOfText(f[F::minStock]).value_or(10);
    d.expiryDate = c.expiryDate.toString(Qt::ISODateWithMs);
    // Whole days only: "45" gives 45, while "45.5" or a blank fails toInt and gives 30.
    bool whole = false;
    const int days = f[F::expiryAlertDays].trimmed().toInt(&whole);
    d.expiryAlertDays = whole ? days : 30;
    d.categoryId = c.categoryId;
    d.manufacturerId = c.manufacturerId;
    d.supplierId = c.supplierId;
    d.rackNumber = orNull(f[F::rackNumber]);
    d.rackRow = orNull(f[F::rackRow]);
    d.rackColumn = orNull(f[F::rackColumn]);
    return d;
}

json MedicineFormDto::toJson() const
{
    json j = json::object();
    j["name"] = ss(name);
    j["genericName"] = ss(genericName);
    j["manufacturer"] = ss(manufacturer);
    j["batchNumber"] = ss(batchNumber);
    j["barcode"] = ss(barcode);
    j["hsnCode"] = ss(hsnCode);
    j["unit"] = ss(unit);
    j["packSize"] = ss(packSize);
    // The list goes out as one JSON text, not as a nested array.
    j["unitOptions"] = jsonTextOrNull(unitOptions);
    j["schedule"] = ss(schedule);
    j["mrpPrice"] = mrpPrice;
    j["purchasePrice"] = purchasePrice;
    j["sellingPrice"] = sellingPrice;
    j["gstPercent"] = gstPercent;
    j["stockQuantity"] = stockQuantity;
    j["minStockLevel"] = minStockLevel;
    j["expiryDate"] = ss(expiryDate);
    j["expiryAlertDays"] = expiryAlertDays;
    j["categoryId"] = jsonTextOrNull(categoryId);
    j["manufacturerId"] = jsonTextOrNull(manufacturerId);
    j["supplierId"] = jsonTextOrNull(supplierId);
    j["rackNumber"] = jsonTextOrNull(rackNumber);
    j["rackRow"] = jsonTextOrNull(rackRow);
    j["rackColumn"] = jsonTextOrNull(rackColumn);
    return j;
}

std::optional<QString> missingRequiredField(const MedicineFormFields& f)
{
    using F = MedicineField;
    // Only blankness counts here, so a typed "0" is a filled field.
    for (F field : {F::name, F::mrp, F::sellingPrice, F::stock})
        if (f[field].trimmed().isEmpty())
            return QStringLiteral("Please fill Name, MRP, Selling Price, and Stock");
    return std::nullopt;
}

} // namespace kelvora
