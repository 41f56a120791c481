/*
 * Loads stored batches into editable rows, detects what was changed and writes the update request.
 * fromApi() fills the fields and then freezes a copy of them as the baseline; isDirty() compares
 * against that copy and resetToOriginal() restores from it. Absent or wrongly typed values get
 * defaults while loading, so the baseline holds the same defaults and a freshly loaded row doesn't
 * count as changed because of them.
 */
#include "features/inventory/models/bulk_edit_models.h"

#include "core/date_text.h"

namespace kelvora {

namespace {

// Text is taken as it stands and an integer is mapped to its name, with General for any integer
// but 1, 2 and 3. Other JSON kinds, a fraction among them, give no schedule.
std::optional<QString> scheduleOf(const json& record)
{
    const json* v = jsonGiven(record, "schedule");
    if (!v)
        return std::nullopt;
    if (v->is_string())
        return qs(v->get_ref<const std::string&>());
    if (v->is_number_integer() || v->is_number_unsigned()) {
        switch (v->get<qint64>()) {
        case 1: return QStringLiteral("H");
        case 2: return QStringLiteral("H1");
        case 3: return QStringLiteral("X");
        default: return QStringLiteral("General");
        }
    }
    return std::nullopt;
}

// Only a JSON number is accepted; a number held as text gives the fallback.
double numberOr(const json& record, std::string_view key, double fallback)
{
    const json* v = jsonGiven(record, key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

const json& member(const PurchaseUnitOption& option, const char* key)
{
    // Static because a reference to it is returned, which must outlive the call.
    static const json none;
    const auto it = option.entry.find(key);
    return it == option.entry.end() ? none : *it;
}

// The first of the two spellings that is there, else `fallback`; the value keeps its JSON kind.
json eitherKey(const PurchaseUnitOption& option, const char* upper, const char* lower, json fallback)
{
    // A key that holds null counts as absent, so the other spelling gets its turn.
    if (const json& v = member(option, upper); !v.is_null())
        return v;
    if (const json& v = member(option, lower); !v.is_null())
        return v;
    return fallback;
}

// Compares position by position, so the same units in another order count as a change.
bool sameUnits(const PurchaseUnitOptions& a, const PurchaseUnitOptions& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (const char* key : {"Unit", "Price", "ConversionToBase"})
            if (member(a[i], key) != member(b[i], key)) // 1 and 1.0 are equal here
                return false;
    return true;
}

bool sameMoment(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Equal QDateTime values may be one instant in UTC and in local time. The kind is compared as
    // well, because bulkEditExpiryText() writes the two differently.
    return !a || (*a == *b && (a->timeSpec() == Qt::UTC) == (b->timeSpec() == Qt::UTC));
}

} // namespace

BulkEditFields BulkEditFields::fromApi(const json& r)
{
    BulkEditFields f;
    f.id = readAnyText(r, "id");
    f.name = readAnyText(r, "name");
    f.batchNumber = readAnyText(r, "batchNumber");
    f.genericName = readAnyText(r, "genericName");
    f.unit = readOptAnyText(r, "unit").value_or(QStringLiteral("Strip"));
    f.hsnCode = readOptAnyText(r, "hsnCode");
    f.packSize = readOptAnyText(r, "packSize");
    f.barcode = readOptAnyText(r, "barcode");
    f.schedule = scheduleOf(r);
    // An expiry that isn't text leaves the row without one.
    if (const json* v = jsonGiven(r, "expiryDate"); v && v->is_string())
        f.expiryDate = parseIsoDateTime(qs(v->get_ref<const std::string&>()));
    f.stockQuantity = numberOr(r, "stockQuantity", 0);
    f.freeQuantity = numberOr(r, "freeQuantity", 0);
    f.purchasePrice = numberOr(r, "purchasePrice", 0);
    f.mrpPrice = numberOr(r, "mrpPrice", 0);
    f.sellingPrice = numberOr(r, "sellingPrice", 0);
    f.gstPercent = numberOr(r, "gstPercent", 0);
    f.minStockLevel = numberOr(r, "minStockLevel", 0);
    // The cast drops a fraction: 30.9 becomes 30.
    f.expiryAlertDays = int(numberOr(r, "expiryAlertDays", 30));
    f.categoryId = readOptAnyText(r, "categoryId");
    f.manufacturerId = readOptAnyText(r, "manufacturerId");
    f.manufacturer = readOptAnyText(r, "manufacturer");
    // An empty text is treated like a missing list and never reaches the reader.
    if (const json* v = jsonGiven(r, "unitOptions"); v && (v->is_array() || (v->is_string() && !v->get_ref<const std::string&>().empty())))
        f.unitOptions = readUnitOptions(*v);
    f.rackNumber = readOptAnyText(r, "rackNumber");
    f.rackRow = readOptAnyText(r, "rackRow");
    f.rackColumn = readOptAnyText(r, "rackColumn");
    return f;
}

BulkEditItem BulkEditItem::fromApi(const json& record)
{
    BulkEditItem row;
    // Assigns only the fields part of the row; what the row adds to it keeps its defaults.
    static_cast<BulkEditFields&>(row) = BulkEditFields::fromApi(record);
    row.sourceJson = record.is_object() ? record : json::object();
    // Taken after the fields are complete. It is const, so copies of the row can share it without
    // an edit to one showing in another.
    row.m_baseline = std::make_shared<const BulkEditFields>(static_cast<const BulkEditFields&>(row));
    return row;
}

// Compares values rather than recording edits, so typing the old value back makes the row clean
// again. The id, name, batch number and manufacturer name are left out: a change to one of these
// alone doesn't make the row dirty.
bool BulkEditItem::isDirty() const
{
    const BulkEditFields& b = *m_baseline;
    return genericName != b.genericName || unit != b.unit || hsnCode != b.hsnCode || packSize != b.packSize
           || barcode != b.barcode || schedule != b.schedule || !sameMoment(expiryDate, b.expiryDate)
           || stockQuantity != b.stockQuantity || freeQuantity != b.freeQuantity || purchasePrice != b.purchasePrice
           || mrpPrice != b.mrpPrice || sellingPrice != b.sellingPrice || gstPercent != b.gstPercent
           || minStockLevel != b.minStockLevel || expiryAlertDays != b.expiryAlertDays || categoryId != b.categoryId
           || manufacturerId != b.manufacturerId || rackNumber != b.rackNumber || rackRow != b.rackRow
           || rackColumn != b.rackColumn || !sameUnits(unitOptions, b.unitOptions);
}

QString bulkEditExpiryText(const QDateTime& moment)
{
    if (moment.timeSpec() == Qt::UTC)
        return isoUtcText(moment);
    // Any other moment is written by its own clock with no offset, so local midnight on 1 May
    // stays 1 May at 00:00:00.000 instead of shifting to a UTC time.
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

json BulkEditItem::toApiPayload() const
{
    json units = json::array();
    // Rebuilds each unit with just these three keys, whichever spelling the entry used; other keys
    // it holds aren't sent.
    for (const PurchaseUnitOption& o : unitOptions)
        units.push_back(json{{"Unit", eitherKey(o, "Unit", "unit", "")},
                             {"Price", eitherKey(o, "Price", "price", 0.0)},
                             {"ConversionToBase", eitherKey(o, "ConversionToBase", "conversionToBase", 1.0)}});
    // The units go out as JSON text, and a row without any sends the text "[]" rather than null.
    return bulkBatchPayload(*this, {.manufacturer = manufacturer.value_or(QString()),
                                    .batchNumber = batchNumber,
                                    .mrpPrice = mrpPrice,
                                    .minStockLevel = minStockLevel,
                                    .expiryDate = expiryDate && expiryDate->isValid() ? json(ss(bulkEditExpiryText(*expiryDate))) : json(nullptr),
                                    .unitOptions = units.dump()});
}

void BulkEditItem::resetToOriginal()
{
    // Both are saved first because the assignment below overwrites every field, so an edited batch
    // number survives the reset.
    const QString keepId = id;
    const QString keepBatch = batchNumber;
    static_cast<BulkEditFields&>(*this) = *m_baseline; // the options are copied: edits never reach the baseline
    id = keepId;
    batchNumber = keepBatch;
    isSaved = false;
    saveError.reset();
}

int BulkEditState::dirtyCount() const
{
    // Counted afresh on each call, with a full comparison for every row, so there is no stored
    // count to keep in step with the edits.
    int n = 0;
    for (const BulkEditItemPtr& row : items)
        n += row->isDirty() ? 1 : 0;
    return n;
}

} // namespace kelvora
