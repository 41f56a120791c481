/*
 * Holds the rows of the bulk add grid, fills them from search hits and creates them on the server
 * one after the other. Rows are shared objects changed in place, so a change is shown by
 * publishing a new list that holds the same rows. Each mapping writes the hit's values at once and
 * gives the row a new ticket; a server record that arrives later is taken only while that ticket
 * is still the row's latest. The save run and the background completion both outlast a suspension,
 * so each checks its guard before touching the notifier again.
 */
#include "features/inventory/providers/bulk_add_provider.h"

#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/inventory/models/bulk_row_fields.h"
#include "features/inventory/providers/inventory_provider.h"
#include "services/inventory_service.h"
#include "features/master_data/providers/master_list_provider.h"

#include <algorithm>

namespace kelvora {

namespace {

constexpr int kRowsAtOnce = 5;
// The failure count is complete, the quoted reasons are not: with 7 failed rows the message says 7
// and names the first three in grid order.
constexpr int kErrorsNamed = 3;

// The text of a record's member when it has one that is not empty.
std::optional<QString> filledText(const json& record, std::string_view key)
{
    std::optional<QString> v = readOptAnyText(record, key);
    return v && !v->isEmpty() ? v : std::nullopt;
}

// Absent and empty both count as unfilled, because mapDrug writes an empty text, not an absent
// one, into the barcode and HSN code of a row.
bool isBlank(const std::optional<QString>& v)
{
    return !v || v->isEmpty();
}

} // namespace

// The functions keep the service handle and a bare pointer to the container, not the Ref, so they
// may be called only while that container lives. The manufacturer list is read at each call, so a
// mapping sees the list as it stands at that moment; the first name that matches wins.
BulkAddNotifier::Sources BulkAddNotifier::liveSources(Ref& ref)
{
    ProviderHandle<InventoryService> inventory = ref.read(inventoryServiceProvider);
    ProviderContainer* container = &ref.container();
    Sources s;
    s.createMedicine = [inventory](json body) { return inventory->createMedicine(std::move(body)); };
    s.medicineRecord = [inventory](QString id) { return inventory->getMedicineRecord(std::move(id)); };
    s.manufacturerNamed = [container](QString name) -> std::optional<QString> {
        for (const ManufacturerResponse& m : container->read(manufacturerListProvider).state().items)
            if (m.name.compare(name, Qt::CaseInsensitive) == 0)
                return m.id;
        return std::nullopt;
    };
    s.inventoryChanged = [container] { discardMedicineFigures(*container); };
    return s;
}

std::unique_ptr<BulkAddNotifier> createBulkAddNotifier(Ref& ref)
{
    return std::make_unique<BulkAddNotifier>(BulkAddNotifier::liveSources(ref));
}

BulkAddNotifier::BulkAddNotifier(Sources sources) : m_sources(std::move(sources)) {}

void BulkAddNotifier::addItem()
{
    update([](BulkAddState& s) { s.items.push_back(newBulkAddRow()); });
}

void BulkAddNotifier::addItems()
{
    update([](BulkAddState& s) {
        for (BulkAddItemPtr& row : emptyBulkAddRows(kRowsAtOnce))
            s.items.push_back(std::move(row));
    });
}

void BulkAddNotifier::removeItem(const QString& id)
{
    const BulkAddItems& items = state().items;
    const auto row = std::find_if(items.begin(), items.end(), [&](const BulkAddItemPtr& r) { return r->id == id; });
    if (row != items.end() && (*row)->isSending)
        return; // its create is on the way: the row stays to show the answer
    // A record still on its way for this row then finds ticket 0, which no mapping was ever given,
    // since the numbers start at 1.
    m_mapTickets.remove(id);
    update([&](BulkAddState& s) {
        std::erase_if(s.items, [&](const BulkAddItemPtr& row) { return row->id == id; });
    });
}

void BulkAddNotifier::reset()
{
    // The counter itself is not set back, so a number handed out before the reset cannot come up
    // again for a later mapping.
    m_mapTickets.clear();
    setState(BulkAddState{});
}

void BulkAddNotifier::clearSaved()
{
    update([](BulkAddState& s) {
        std::erase_if(s.items, [](const BulkAddItemPtr& row) { return row->isSaved; });
        if (s.items.empty())
            s.items = emptyBulkAddRows(kRowsAtOnce);
        s.savedCount = 0;
        s.failedCount = 0;
        s.statusMessage.reset();
    });
}

void BulkAddNotifier::notifyItemChanged()
{
    publishRows(true);
}

// With `clearMessage` false the status text stays. saveAll uses that when it locks a row, so the
// "Saving" text is still there while the first create is on its way.
void BulkAddNotifier::publishRows(bool clearMessage)
{
    update([&](BulkAddState& s) {
        s.items = BulkAddItems(s.items); // a new list of the same rows
        if (clearMessage)
            s.statusMessage.reset();
    });
}

QString BulkAddNotifier::addOrMapDrug(const MasterDrugSearchResult& hit, std::optional<int> targetRowIndex)
{
    return mapDrug(hit, targetRowIndex, false);
}

QString BulkAddNotifier::fillRowFromSheet(const MasterDrugSearchResult& hit, int rowIndex)
{
    return mapDrug(hit, rowIndex, true);
}

QString BulkAddNotifier::mapDrug(const MasterDrugSearchResult& hit, std::optional<int> targetRowIndex, bool fromSheet)
{
    BulkAddItemPtr row;
    const BulkAddItems& items = state().items;
    // A negative index, one past the end (7 in a grid of 5) or one of a locked row is no error:
    // the choice falls through to the first empty row, then to a new one.
    if (targetRowIndex && *targetRowIndex >= 0 && *targetRowIndex < int(items.size()) && !rowLocked(*items[size_t(*targetRowIndex)]))
        row = items[size_t(*targetRowIndex)];
    if (!row) {
        const auto empty = std::find_if(items.begin(), items.end(), [](const BulkAddItemPtr& r) { return r->isEmptyRow(); });
        if (empty != items.end())
            row = *empty;
    }
    if (!row) {
        row = newBulkAddRow();
        update([&](BulkAddState& s) { s.items.push_back(row); });
    }

    BulkAddItem& r = *row;
    r.name = hit.name;
    r.genericName = hit.genericName.value_or(QString());
    r.packSize = hit.packSize.value_or(QString());
    r.mrp = hit.mrp > 0 ? hit.mrp : 0;
    if (hit.isFromMaster || !fromSheet)
        r.freeQuantity = 0;
    // A catalogue hit clears the stock values an earlier mapping may have left in the row. With an
    // MRP of 120 the selling price becomes 120 and the units of sale a single entry at 120 with
    // factor 1. Rack, category and expiry date are not touched and keep what the row held.
    if (hit.isFromMaster) {
        r.sellingPrice = r.mrp;
        r.purchasePrice = 0;
        r.stockQuantity = 0;
        r.batchNumber = QString();
        r.barcode = QString();
        r.hsnCode = QString();
        r.schedule = QStringLiteral("General");
        r.gstPercent = 12;
        r.unit = bulk_rows::unitOfPack(hit.packSize);
        r.unitOptions = {PurchaseUnitOption::make(r.unit, r.sellingPrice, 1.0)};
        if (!fromSheet && hit.manufacturer && !hit.manufacturer->isEmpty() && m_sources.manufacturerNamed) {
            try {
                if (std::optional<QString> id = m_sources.manufacturerNamed(*hit.manufacturer))
                    r.manufacturerId = id;
            } catch (...) {
                // an unreadable list leaves the manufacturer as it was
            }
        }
    } else {
        // A selling price that is absent or not above 0 gives way to the MRP: 0 with an MRP of 45
        // sells at 45. This has to come before the units of sale are read below, which take the
        // row's unit and selling price.
        r.sellingPrice = hit.sellingPrice && *hit.sellingPrice > 0 ? *hit.sellingPrice : r.mrp;
        r.purchasePrice = hit.purchasePrice.value_or(0);
        r.stockQuantity = hit.stockQuantity.value_or(0);
        r.batchNumber = hit.batchNumber.value_or(QString());
        r.barcode = hit.barcode.value_or(QString());
        r.hsnCode = hit.hsnCode.value_or(QString());
        r.schedule = hit.schedule.value_or(QStringLiteral("General"));
        r.gstPercent = hit.gstPercent.value_or(12);
        r.rackNumber = hit.rackNumber;
        r.rackRow = hit.rackRow;
        r.rackColumn = hit.rackColumn;
        r.categoryId = hit.categoryId;
        r.manufacturerId = hit.manufacturerId;
        // A missing or unreadable date leaves the row's own expiry date in place.
        if (hit.expiryDate && !hit.expiryDate->isEmpty())
            if (const QDateTime read = QDateTime::fromString(*hit.expiryDate, Qt::ISODateWithMs); read.isValid())
                r.expiryDate = read;
        r.unit = hit.unit.value_or(QStringLiteral("Strip"));
        r.unitOptions = bulk_rows::readUnitsOfSale(json(ss(hit.unitOptions.value_or(QString()))), r.unit, r.sellingPrice);
        bulk_rows::ensureBaseUnit(r.unitOptions, r.unit, r.sellingPrice);
    }
    notifyItemChanged();

    // Every mapping takes a new ticket, even one that fetches nothing, so that an older fetch for
    // the same row loses its claim. If a row is mapped with ticket 4 and again with 5, the record
    // fetched under 4 is dropped on arrival.
    const quint64 ticket = ++m_nextTicket;
    m_mapTickets.insert(r.id, ticket);
    // The fetch is not awaited: the toast is returned at once and the record completes the row
    // later.
    if (!fromSheet && !hit.id.isEmpty())
        enrichFromServer(row, hit.id, ticket);
    return (hit.isFromMaster ? QStringLiteral("Auto-filled from Master Database: ") : QStringLiteral("Mapped from existing Inventory: "))
           + hit.name;
}

// The row, id and ticket are taken by value because they must outlive the caller across the
// suspension. The shared pointer keeps the row alive even when it leaves the grid meanwhile.
QCoro::Task<void> BulkAddNotifier::enrichFromServer(BulkAddItemPtr row, QString id, quint64 ticket)
{
    const Guarded<BulkAddNotifier> self(this);
    const Result<json> reply = co_await settled(m_sources.medicineRecord(id));
    if (!self || reply.isFailure() || !reply.data().is_object())
        co_return;
    // A row removed, mapped again meanwhile, or being sent (what is sent must stay what it shows) takes
    // nothing of this record.
    const BulkAddItems& items = state().items;
    if (rowLocked(*row) || m_mapTickets.value(row->id) != ticket || std::find(items.begin(), items.end(), row) == items.end())
        co_return;
    const json& record = reply.data();
    BulkAddItem& r = *row;
    bool took = false;
    if (r.genericName.isEmpty())
        if (std::optional<QString> v = filledText(record, "genericName")) {
            r.genericName = *v;
            took = true;
        }
    // These fields are filled by one loop through member pointers; a further text field of the
    // same type needs only another entry here.
    const std::pair<std::optional<QString> BulkAddItem::*, const char*> texts[] = {
        {&BulkAddItem::barcode, "barcode"},       {&BulkAddItem::hsnCode, "hsnCode"}, {&BulkAddItem::rackNumber, "rackNumber"},
        {&BulkAddItem::rackRow, "rackRow"},       {&BulkAddItem::rackColumn, "rackColumn"}};
    for (const auto& [field, key] : texts)
        if (isBlank(r.*field))
            if (std::optional<QString> v = filledText(record, key)) {
                r.*field = v;
                took = true;
            }
    // Only an absent id is filled, so a manufacturer that mapDrug already found by name stays.
    for (const auto& [field, key] : {std::pair{&BulkAddItem::categoryId, "categoryId"}, std::pair{&BulkAddItem::manufacturerId, "manufacturerId"}})
        if (!(r.*field))
            if (std::optional<QString> v = filledText(record, key)) {
                r.*field = v;
                took = true;
            }
    // The stored units replace the row's list as a whole, read with the unit and selling price the
    // row has now, which may have been edited since the mapping. A list that reads as empty
    // changes nothing.
    if (const json* stored = jsonField(record, "unitOptions")) {
        PurchaseUnitOptions units = bulk_rows::readUnitsOfSale(*stored, r.unit, r.sellingPrice);
        if (!units.empty()) {
            r.unitOptions = std::move(units);
            took = true;
        }
    }
    // Publishing also removes the status message, so it is done only when the record gave the row
    // something.
    if (took)
        notifyItemChanged();
}

QCoro::Task<void> BulkAddNotifier::saveAll()
{
    // The flag is set before the first suspension below, so a second call made during the run
    // stops here.
    if (state().isSaving)
        co_return;
    // The rows to send are fixed now; one added or made valid during the run waits for the next
    // save.
    BulkAddItems toSave;
    for (const BulkAddItemPtr& row : state().items)
        if (row->isValid() && !row->isSaved)
            toSave.push_back(row);
    if (toSave.empty()) {
        update([](BulkAddState& s) { s.statusMessage = QStringLiteral("No valid unsaved items to save."); });
        co_return;
    }
    update([&](BulkAddState& s) {
        s.isSaving = true;
        s.statusMessage = QStringLiteral("Saving %1 items...").arg(toSave.size());
    });

    // Holds its holder only through the guard: a holder discarded meanwhile (a sign-out) ends the run
    // before its next row is sent.
    const Guarded<BulkAddNotifier> self(this);
    int saved = 0;
    int failed = 0;
    for (const BulkAddItemPtr& row : toSave) {
        // What is sent is what the row shows: it takes no edit until the reply (a row edited meanwhile
        // was marked saved with values the server never got).
        row->isSending = true;
        publishRows(false);
        // The payload is built only when the row's turn comes, so edits made while earlier rows
        // were being sent go along.
        const Result<json> reply = co_await settled(m_sources.createMedicine(row->toApiPayload()));
        if (!self)
            co_return;
        row->isSending = false;
        if (reply.isSuccess()) {
            row->isSaved = true;
            row->errorMessage.reset();
            ++saved;
        } else {
            // A failed row stays unsaved and is tried again by the next run if it is still valid.
            row->isSaved = false;
            row->errorMessage = reply.failure().message;
            ++failed;
        }
        publishRows(true);
    }

    // The reasons are read from the grid as it is now, so a row removed after its failure is
    // counted but not quoted.
    QStringList errors;
    for (const BulkAddItemPtr& row : state().items)
        if (row->errorMessage && errors.size() < kErrorsNamed)
            errors << row->name + QStringLiteral(": ") + *row->errorMessage;
    // The error texts go in with the last `arg`, so a "%1" inside a server message is not taken
    // for a placeholder.
    const QString message = failed == 0
                                ? QStringLiteral("Save complete: %1 saved successfully.").arg(saved)
                                : QStringLiteral("Save complete: %1 saved, %2 failed. %3").arg(saved).arg(failed).arg(errors.join(QStringLiteral("; ")));
    update([&](BulkAddState& s) {
        s.isSaving = false;
        // The counts add up over runs until clearSaved or reset: 3 saved and 1 failed, then a
        // successful retry, gives 4 and 1.
        s.savedCount += saved;
        s.failedCount += failed;
        s.statusMessage = message;
    });
    if (saved > 0 && m_sources.inventoryChanged)
        m_sources.inventoryChanged();
}

} // namespace kelvora
