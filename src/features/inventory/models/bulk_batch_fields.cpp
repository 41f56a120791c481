/*
 * Writes the request body that both bulk grids send, from the fields they share and the parts each
 * grid prepares itself. Keeping this in one function gives both requests the same keys and the
 * same treatment of absent values.
 */
#include "features/inventory/models/bulk_batch_fields.h"

namespace kelvora {

namespace {

json textOrEmpty(const std::optional<QString>& v)
{
    return ss(v.value_or(QString()));
}

json idOrNull(const std::optional<QString>& v)
{
    // An empty id counts as none and goes out as null, never as "".
    return v && !v->isEmpty() ? json(ss(*v)) : json(nullptr);
}

} // namespace

json bulkBatchPayload(const BulkBatchFields& f, const BulkBatchPayloadParts& parts)
{
    json j = json::object();
    j["name"] = ss(f.name);
    j["genericName"] = ss(f.genericName);
    j["manufacturer"] = ss(parts.manufacturer);
    j["manufacturerId"] = idOrNull(f.manufacturerId);
    j["batchNumber"] = ss(parts.batchNumber);
    j["barcode"] = textOrEmpty(f.barcode);
    j["hsnCode"] = textOrEmpty(f.hsnCode);
    // Only an absent schedule becomes "General"; an empty one is sent as "".
    j["schedule"] = ss(f.schedule.value_or(QStringLiteral("General")));
    j["mrpPrice"] = parts.mrpPrice;
    j["purchasePrice"] = f.purchasePrice;
    j["sellingPrice"] = f.sellingPrice;
    j["gstPercent"] = f.gstPercent;
    j["stockQuantity"] = f.stockQuantity;
    j["freeQuantity"] = f.freeQuantity;
    j["minStockLevel"] = parts.minStockLevel;
    j["unit"] = ss(f.unit);
    j["packSize"] = textOrEmpty(f.packSize);
    // Taken from `parts` ready-made: the row's own expiryDate and unitOptions aren't read here.
    j["expiryDate"] = parts.expiryDate;
    j["expiryAlertDays"] = f.expiryAlertDays;
    j["unitOptions"] = parts.unitOptions;
    j["categoryId"] = idOrNull(f.categoryId);
    j["rackNumber"] = textOrEmpty(f.rackNumber);
    j["rackRow"] = textOrEmpty(f.rackRow);
    j["rackColumn"] = textOrEmpty(f.rackColumn);
    return j;
}

} // namespace kelvora
