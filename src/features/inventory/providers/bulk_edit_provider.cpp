/*
 * Loads one page of medicines at a time into an editable grid and sends the changed rows back one
 * by one. Edits happen in place on shared rows, so a new list of the same rows is published to
 * show them. A successful update swaps the row for a fresh one built from the payload sent; a
 * failed one leaves the edited row with its error. Loads are numbered so that only the latest
 * fills the grid, and the save finds its rows by id because a load may replace the list during the
 * run.
 */
#include "features/inventory/providers/bulk_edit_provider.h"

#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/inventory/providers/inventory_provider.h"
#include "services/inventory_service.h"

#include <QStringList>

#include <algorithm>

namespace kelvora {

namespace {

constexpr int kErrorsNamed = 3;

} // namespace

BulkEditNotifier::Sources BulkEditNotifier::liveSources(Ref& ref)
{
    ProviderHandle<InventoryService> inventory = ref.read(inventoryServiceProvider);
    ProviderContainer* container = &ref.container();
    Sources s;
    s.loadPage = [inventory](int page, int size, QString search) {
        MedicineFilters filters;
        filters.search = std::move(search);
        return inventory->getMedicines(page, size, std::move(filters));
    };
    s.updateMedicine = [inventory](QString id, json body) { return inventory->updateMedicine(std::move(id), std::move(body)); };
    s.medicinesChanged = [container] { discardMedicineFigures(*container); };
    return s;
}

std::unique_ptr<BulkEditNotifier> createBulkEditNotifier(Ref& ref)
{
    return std::make_unique<BulkEditNotifier>(BulkEditNotifier::liveSources(ref));
}

BulkEditNotifier::BulkEditNotifier(Sources sources) : m_sources(std::move(sources)) {}

// Rounds up by adding 49 before dividing: 50 medicines give 1 page, 51 give 2. An empty result
// still counts as one page, and clamping before the cast keeps the value within an int.
int BulkEditNotifier::pagesFor(qint64 total)
{
    const qint64 pages = total <= 0 ? 1 : (total + kPageSize - 1) / kPageSize;
    return int(std::clamp<qint64>(pages, 1, kMostPages));
}

QCoro::Task<void> BulkEditNotifier::loadMedicines(int page, std::optional<QString> search)
{
    const QString text = search.value_or(state().searchQuery);
    // The page number moves before the reply is there, so two quick calls of nextPage on page 1 of
    // 3 ask for pages 2 and 3, and only the reply for 3 lands. An outdated reply leaves
    // `isLoading` alone, since the newer load will clear it.
    const quint64 ticket = ++m_loadTicket;
    update([&](BulkEditState& s) {
        s.isLoading = true;
        s.currentPage = page;
        s.searchQuery = text;
        s.statusMessage.reset();
    });
    const Guarded<BulkEditNotifier> self(this);
    Result<PaginatedMedicinesDto> reply = co_await settled(m_sources.loadPage(page, kPageSize, text));
    // Only the newest load lands: an older page answering late would show rows of another page.
    if (!self || ticket != m_loadTicket)
        co_return;
    if (reply.isFailure()) {
        update([&](BulkEditState& s) {
            s.isLoading = false;
            s.statusMessage = reply.failure().message;
        });
        co_return;
    }
    // A body whose items are no list gives an empty page, while the totals are still taken from
    // it.
    BulkEditItems rows;
    const PaginatedMedicinesDto& body = reply.data();
    if (body.items.is_array())
        for (const json& record : body.items)
            rows.push_back(std::make_shared<BulkEditItem>(BulkEditItem::fromApi(record)));
    update([&](BulkEditState& s) {
        s.items = std::move(rows);
        s.totalItems = body.total;
        s.totalPages = pagesFor(body.total);
        s.isLoading = false;
    });
}

QCoro::Task<void> BulkEditNotifier::nextPage()
{
    if (state().currentPage < state().totalPages)
        co_await loadMedicines(state().currentPage + 1);
}

QCoro::Task<void> BulkEditNotifier::prevPage()
{
    if (state().currentPage > 1)
        co_await loadMedicines(state().currentPage - 1);
}

void BulkEditNotifier::notifyItemChanged()
{
    update([](BulkEditState& s) {
        s.items = BulkEditItems(s.items); // a new list of the same rows
        s.statusMessage.reset();
    });
}

void BulkEditNotifier::resetChanges()
{
    for (const BulkEditItemPtr& row : state().items)
        row->resetToOriginal();
    update([](BulkEditState& s) {
        s.items = BulkEditItems(s.items);
        s.savedCount = 0;
        s.failedCount = 0;
        s.statusMessage.reset();
    });
}

QCoro::Task<void> BulkEditNotifier::saveAllChanges()
{
    if (state().isSaving)
        co_return;
    // Collected once at the start: a row first changed during the run is left for the next save.
    BulkEditItems dirty;
    for (const BulkEditItemPtr& row : state().items)
        if (row->isDirty())
            dirty.push_back(row);
    if (dirty.empty()) {
        update([](BulkEditState& s) { s.statusMessage = QStringLiteral("No changes to save."); });
        co_return;
    }
    update([](BulkEditState& s) {
        s.isSaving = true;
        s.statusMessage = QStringLiteral("Saving changes...");
        // Unlike the counts of the bulk add grid, these start from 0 with each run.
        s.savedCount = 0;
        s.failedCount = 0;
    });

    // Holds its holder only through the guard: a holder discarded meanwhile (a sign-out) ends the run
    // before its next row is sent.
    const Guarded<BulkEditNotifier> self(this);
    int saved = 0;
    int failed = 0;
    for (const BulkEditItemPtr& row : dirty) {
        const QString id = row->id;
        json payload;
        Result<json> reply = Failure(QString());
        // An exception from building the payload or from the call becomes this row's failure, and
        // the run goes on with the next row.
        try {
            payload = row->toApiPayload();
            reply = co_await settled(m_sources.updateMedicine(id, payload));
        } catch (const std::exception& e) {
            reply = Failure(QString::fromUtf8(e.what()));
        }
        if (!self)
            co_return;
        if (reply.isFailure()) {
            ++failed;
            // The error is written into the row in place and not published here; the next list
            // published shows it.
            row->saveError = reply.failure().message;
            continue;
        }
        ++saved;
        // The saved row is read back from what was sent: clean at once, its panel closed. It goes in
        // place of the row with its id in the list of the moment (a page loaded meanwhile has none).
        // What was typed into the row while its update was on the way is kept on the new row, which is
        // then not saved but changed, and goes with the next save.
        const bool editedMeanwhile = row->toApiPayload() != payload;
        // The id is added only after the comparison above, which must see the payload exactly as
        // it was sent.
        payload["id"] = ss(id);
        auto fresh = std::make_shared<BulkEditItem>(BulkEditItem::fromApi(payload));
        // Only the editable part is copied over, so the fresh row keeps what was sent as its
        // baseline. If a price went out as 10 and 12 was typed meanwhile, the row shows 12 and
        // counts as changed against 10.
        if (editedMeanwhile)
            static_cast<BulkEditFields&>(*fresh) = static_cast<const BulkEditFields&>(*row);
        fresh->isSaved = !editedMeanwhile;
        update([&](BulkEditState& s) {
            s.items = BulkEditItems(s.items);
            // When another page was loaded meanwhile and the id is not found, the fresh row is
            // dropped, but the update still counts as saved.
            const auto at = std::find_if(s.items.begin(), s.items.end(), [&](const BulkEditItemPtr& r) { return r->id == id; });
            if (at != s.items.end())
                *at = std::move(fresh);
        });
    }

    QStringList errors;
    for (const BulkEditItemPtr& row : state().items)
        if (row->saveError && errors.size() < kErrorsNamed)
            errors << row->name + QStringLiteral(": ") + *row->saveError;
    const QString message = failed == 0 ? QStringLiteral("Saved %1 items successfully.").arg(saved)
                                        : QStringLiteral("Saved %1 items. %2 failed: %3").arg(saved).arg(failed).arg(errors.join(QStringLiteral("; ")));
    update([&](BulkEditState& s) {
        s.isSaving = false;
        // Publishes the list once more, as rows that failed after the last success have not been
        // shown with their errors yet.
        s.items = BulkEditItems(s.items);
        s.savedCount = saved;
        s.failedCount = failed;
        s.statusMessage = message;
    });
    // Done once after the whole run, not per row, and left out when nothing was saved.
    if (saved > 0 && m_sources.medicinesChanged)
        m_sources.medicinesChanged();
}

} // namespace kelvora
