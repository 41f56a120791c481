/*
 * Turns rows of the local database into search hits of one common type, whether they come from
 * stock or from the master catalogue. Both readers build on small helpers that treat an absent
 * column and a null value alike. Stock rows are read leniently, number by number from text, while
 * a catalogue row with an unusable MRP is refused by an exception.
 */
#include "features/inventory/models/master_drug_search_result.h"

#include "features/inventory/models/unit_rows.h"

#include <stdexcept>

namespace kelvora {

namespace {

bool present(const localdb::Row& row, const char* key)
{
    const auto it = row.constFind(QString::fromLatin1(key));
    return it != row.constEnd() && !it->isNull() && it->isValid();
}

std::optional<QString> textOf(const localdb::Row& row, const char* key)
{
    if (!present(row, key))
        return std::nullopt;
    return row.value(QString::fromLatin1(key)).toString();
}

// A number read from the value's text: 0 when missing, none when it does not read.
std::optional<double> numberOf(const localdb::Row& row, const char* key)
{
    // Missing and unreadable stay apart: no value gives 0, while text that realOfText cannot read
    // gives none, which the caller may turn into its own default.
    if (!present(row, key))
        return 0.0;
    return realOfText(row.value(QString::fromLatin1(key)).toString());
}

} // namespace

MasterDrugSearchResult MasterDrugSearchResult::fromInventory(const localdb::Row& row)
{
    MasterDrugSearchResult r;
    r.id = textOf(row, "id").value_or(QString());
    r.name = textOf(row, "name").value_or(QString());
    r.genericName = textOf(row, "genericName");
    r.manufacturer = textOf(row, "manufacturer");
    r.packSize = textOf(row, "packSize");
    // The column is chosen by presence, not by whether it reads: an unreadable "mrp" gives 0 even
    // when "mrpPrice" holds a number.
    r.mrp = numberOf(row, present(row, "mrp") ? "mrp" : "mrpPrice").value_or(0);
    r.isFromMaster = false;
    r.batchNumber = textOf(row, "batchNumber");
    r.expiryDate = textOf(row, "expiryDate");
    // The same choice by presence, but here an unreadable price stays none instead of becoming 0.
    r.sellingPrice = numberOf(row, present(row, "sellingPrice") ? "sellingPrice" : "price");
    r.purchasePrice = numberOf(row, "purchasePrice");
    r.stockQuantity = numberOf(row, "stockQuantity");
    r.rackNumber = textOf(row, "rackNumber");
    r.rackRow = textOf(row, "rackRow");
    r.rackColumn = textOf(row, "rackColumn");
    r.supplierName = textOf(row, "supplierName");
    r.barcode = textOf(row, "barcode");
    r.hsnCode = textOf(row, "hsnCode");
    r.schedule = textOf(row, "schedule");
    r.gstPercent = numberOf(row, "gstPercent");
    r.unit = textOf(row, "unit");
    r.unitOptions = textOf(row, "unitOptions");
    r.categoryId = textOf(row, "categoryId");
    r.manufacturerId = textOf(row, "manufacturerId");
    r.supplierId = textOf(row, "supplierId");
    return r;
}

MasterDrugSearchResult MasterDrugSearchResult::fromMaster(const localdb::Row& row)
{
    MasterDrugSearchResult r;
    r.id = textOf(row, "id").value_or(QString());
    r.name = textOf(row, "name").value_or(QString());
    r.genericName = textOf(row, "genericName");
    r.manufacturer = textOf(row, "manufacturer");
    r.packSize = textOf(row, "packSize");
    r.isFromMaster = true;
    // An absent or null MRP skips the check and keeps the default 0.
    if (present(row, "mrp")) {
        bool ok = false;
        const QVariant v = row.value(QStringLiteral("mrp"));
        // Text is turned away before any conversion: "12.5" held as a string leaves ok false and
        // so throws, whereas a stored 12.5 passes.
        r.mrp = v.typeId() == QMetaType::QString ? 0 : v.toDouble(&ok);
        if (!ok)
            throw std::runtime_error("mrp is not a number");
    }
    return r;
}

} // namespace kelvora
