/*
 * Runs the grouped medicine search and keeps its result list and selection. A change of text
 * queries the database, passes the rows and the current cart through pos_search::buildResults and
 * replaces the whole list. Keys and mouse move the product, expansion and batch indexes of the
 * state; choosing a batch or master item calls a hook and then clears the search. Runs can overlap
 * while they wait, so m_text holds the latest text and m_lane lets overtaken jobs be dropped.
 */
#include "features/premium_pos_search/providers/premium_pos_search_controller.h"
#include "core/guarded.h"

#include "core/exception_text.h"
#include "features/premium_pos_search/providers/search_pipeline.h"
#include "services/database_service.h"
#include "services/local_db/local_search.h"

#include <QDebug>
#include <QPointer>

namespace kelvora {

PremiumPosSearchController::PremiumPosSearchController(DatabaseService& database, Hooks hooks)
    : m_database(database), m_hooks(std::move(hooks))
{
}

// A failed count is swallowed and leaves syncedCount as it was.
QCoro::Task<void> PremiumPosSearchController::fetchSyncCount()
{
    Guarded<PremiumPosSearchController> self(this);
    try {
        const int count = co_await m_database.getInventoryCount();
        if (self)
            update([&](auto& s) { s.syncedCount = count; });
    } catch (...) {
    }
}

QCoro::Task<void> PremiumPosSearchController::onSearchChanged(QString text)
{
    // Set before the first wait, so that a run still waiting can tell that its own text is out of
    // date.
    m_text = text;
    // Text of blanks only counts as empty and starts no query; other text goes on untrimmed.
    if (text.trimmed().isEmpty()) {
        clearSearch();
        co_return;
    }
    if (!state().isSearching)
        update([](auto& s) { s.isSearching = true; });
    // The controller can be destroyed during the wait, so self is tested before a member is
    // touched again. The text is a by-value parameter for a like reason: the coroutine needs its
    // own copy after suspending.
    Guarded<PremiumPosSearchController> self(this);
    try {
        // Read once before the wait, so the query and the later merge agree on whether master
        // items take part.
        const bool showMaster = m_hooks.showMasterData && m_hooks.showMasterData();
        // Both lists in one job of the database worker; a job overtaken by a newer keystroke is dropped.
        std::optional<localdb::CounterHits> hits;
        bool failed = false;
        try {
            hits = co_await m_database.searchStockAndDrugs(text, showMaster, m_lane);
        } catch (...) {
            failed = true;
            const QString why = exceptionText(std::current_exception());
            if (showMaster)
                qDebug().noquote() << QStringLiteral("Master DB Search Error: ") + why;
            qDebug().noquote() << QStringLiteral("Inventory Local Search Error: ") + why;
        }
        // No hits without a failure means the job was dropped. A failed search goes on with empty
        // lists instead, which removes the previous results and resets isSearching.
        if (!hits && !failed)
            co_return; // the newer keystroke shows its own
        const QList<QVariantMap> inventoryRows = hits ? hits->inventory : QList<QVariantMap>{};
        const QList<QVariantMap> masterRows = hits ? hits->drugs : QList<QVariantMap>{};
        if (!self || m_text != text)
            co_return;
        // Read after the wait, so the available stock reflects cart changes made while the query
        // ran.
        const BillingState cart = m_hooks.cart ? m_hooks.cart() : BillingState{};
        std::vector<ProductGroup> groups = pos_search::buildResults(text, inventoryRows, masterRows, showMaster, cart);
        // The old indexes point into the replaced list, so they are reset together with it. The
        // first product starts out selected, which lets Enter act on it at once.
        update([&](auto& s) {
            s.groupedResults = std::move(groups);
            s.resultsText = text;
            s.selectedIndex = s.groupedResults.empty() ? -1 : 0;
            s.expandedIndex = -1;
            s.selectedBatchIndex = -1;
            s.isSearching = false;
        });
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Premium Search error: ") + exceptionText(std::current_exception());
        if (self && m_text == text)
            update([](auto& s) { s.isSearching = false; });
    }
}

// Overtakes the job under way and empties m_text, so a run that still waits fails its text check
// and cannot bring the list back. syncedCount is kept.
void PremiumPosSearchController::clearSearch()
{
    m_lane->supersede();
    m_text.clear();
    update([](auto& s) {
        s.groupedResults.clear();
        s.resultsText.clear();
        s.selectedIndex = s.expandedIndex = s.selectedBatchIndex = -1;
        s.isSearching = false;
    });
}

void PremiumPosSearchController::selectBatch(const MedicineRow& batch)
{
    // The argument may refer into groupedResults, so a copy keeps the row valid even if the hook
    // changes the state.
    const MedicineRow chosen = batch;
    if (m_hooks.onDrugSelected)
        m_hooks.onDrugSelected(chosen);
    clearSearch();
}

void PremiumPosSearchController::selectMaster(const MedicineRow& item)
{
    const MedicineRow chosen = item;
    if (m_hooks.onAdHocItem)
        m_hooks.onAdHocItem(chosen);
    clearSearch();
}

// Returns false for a key it leaves to the caller; with an empty result list that is every key,
// Escape included.
bool PremiumPosSearchController::handleKey(int key)
{
    const PremiumPosSearchState& s = state();
    if (s.groupedResults.empty())
        return false;
    const int count = int(s.groupedResults.size());
    // A product can stay expanded while the mouse selects another one, so batch steps apply only
    // when both indexes agree.
    const bool expanded = s.selectedIndex >= 0 && s.expandedIndex == s.selectedIndex;
    const int batches = s.selectedIndex >= 0 ? int(s.groupedResults[s.selectedIndex].batches.size()) : 0;
    switch (key) {
    case Qt::Key_Down:
        // Walks through the open batches before leaving the product: with three batches the batch
        // index goes -1, 0, 1, 2, and the next press selects the following product, collapsed.
        if (expanded && s.selectedBatchIndex < batches - 1) {
            update([](auto& n) { n.selectedBatchIndex += 1; });
            return true;
        }
        if (s.selectedIndex < count - 1) {
            update([](auto& n) {
                n.selectedIndex += 1;
                n.expandedIndex = -1;
                n.selectedBatchIndex = -1;
            });
            return true;
        }
        return false;
    case Qt::Key_Up:
        if (expanded && s.selectedBatchIndex > 0) {
            update([](auto& n) { n.selectedBatchIndex -= 1; });
            return true;
        }
        // From the first batch the selection returns to the product's own line (-1); only the next
        // press moves to the product above.
        if (expanded && s.selectedBatchIndex == 0) {
            update([](auto& n) { n.selectedBatchIndex = -1; });
            return true;
        }
        if (s.selectedIndex > 0) {
            update([](auto& n) {
                n.selectedIndex -= 1;
                n.expandedIndex = -1;
                n.selectedBatchIndex = -1;
            });
            return true;
        }
        return false;
    // Enter hands over a master item or a sole batch directly. With several batches the first
    // press expands the product and selects batch 0, and the second chooses that batch. If the
    // product is expanded with no batch selected, as after a click, Enter collapses it.
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (s.selectedIndex < 0)
            return false;
        const ProductGroup& group = s.groupedResults[s.selectedIndex];
        if (group.isMasterData) {
            selectMaster(group.masterItem.value_or(MedicineRow{}));
        } else if (group.batches.size() == 1) {
            selectBatch(group.batches.front());
        } else if (!expanded) {
            update([](auto& n) {
                n.expandedIndex = n.selectedIndex;
                n.selectedBatchIndex = 0;
            });
        } else if (s.selectedBatchIndex >= 0 && s.selectedBatchIndex < batches) {
            selectBatch(group.batches[s.selectedBatchIndex]);
        } else {
            update([](auto& n) { n.expandedIndex = -1; });
        }
        return true;
    }
    case Qt::Key_Escape:
        clearSearch();
        if (m_hooks.releaseFocus)
            m_hooks.releaseFocus();
        return true;
    default:
        return false;
    }
}

// Hovering the product already selected does nothing, which preserves its selected batch. The
// expansion is left alone, so the list does not change height under the mouse.
void PremiumPosSearchController::hoverProduct(int index)
{
    if (index < 0 || index >= int(state().groupedResults.size()) || index == state().selectedIndex)
        return;
    update([index](auto& n) {
        n.selectedIndex = index;
        n.selectedBatchIndex = -1;
    });
}

void PremiumPosSearchController::clickProduct(int index)
{
    if (index < 0 || index >= int(state().groupedResults.size()))
        return;
    const ProductGroup& group = state().groupedResults[index];
    if (group.isMasterData) {
        selectMaster(group.masterItem.value_or(MedicineRow{}));
        return;
    }
    if (group.batches.size() == 1) {
        selectBatch(group.batches.front());
        return;
    }
    // A second click on the same product collapses it; a click on another moves the expansion
    // there, since one index allows one open product.
    update([index](auto& n) {
        n.selectedIndex = index;
        n.expandedIndex = n.expandedIndex == index ? -1 : index;
        n.selectedBatchIndex = -1;
    });
}

void PremiumPosSearchController::hoverBatch(int batchIndex)
{
    const auto& s = state();
    if (s.expandedIndex < 0 || s.expandedIndex >= int(s.groupedResults.size()))
        return;
    if (batchIndex < 0 || batchIndex >= int(s.groupedResults[s.expandedIndex].batches.size()))
        return;
    // A batch index has meaning only within the expanded product, so the selection moves to that
    // product too.
    update([batchIndex](auto& n) {
        n.selectedIndex = n.expandedIndex;
        n.selectedBatchIndex = batchIndex;
    });
}

void PremiumPosSearchController::clickBatch(int batchIndex)
{
    const auto& s = state();
    if (s.expandedIndex < 0 || s.expandedIndex >= int(s.groupedResults.size()))
        return;
    const auto& batches = s.groupedResults[s.expandedIndex].batches;
    if (batchIndex >= 0 && batchIndex < int(batches.size()))
        selectBatch(batches[batchIndex]);
}

// Takes the same path as a chosen master item, so the search is cleared afterwards.
void PremiumPosSearchController::addMissingItem() { selectMaster(MedicineRow{}); }

std::optional<MedicineRow> PremiumPosSearchController::selectedDetails() const
{
    const auto& s = state();
    if (s.selectedIndex < 0 || s.selectedIndex >= int(s.groupedResults.size()))
        return std::nullopt;
    const ProductGroup& group = s.groupedResults[s.selectedIndex];
    if (group.isMasterData)
        return group.masterItem;
    if (group.batches.empty())
        return std::nullopt;
    // The batch index counts only while the selected product is the expanded one; otherwise the
    // first batch stands for the product.
    if (s.expandedIndex == s.selectedIndex && s.selectedBatchIndex >= 0 &&
        s.selectedBatchIndex < int(group.batches.size()))
        return group.batches[s.selectedBatchIndex];
    return group.batches.front();
}

// Adds up fixed row heights, which must match what the view draws. Not compact, with product 2
// selected and product 0 expanded to three batches, top is 48 + (3 * 44 + 8) + 48 = 236 and the
// height is 48. Without a selection the result is the first line's span.
std::pair<int, int> PremiumPosSearchController::selectionSpan(bool compact) const
{
    const auto& s = state();
    const int lineHeight = compact ? 65 : 48;
    auto batchArea = [&](int index) {
        return s.expandedIndex == index ? int(s.groupedResults[index].batches.size()) * 44 + 8 : 0;
    };
    int top = 0;
    for (int i = 0; i < s.selectedIndex; ++i)
        top += lineHeight + batchArea(i);
    return {top, lineHeight + (s.selectedIndex >= 0 ? batchArea(s.selectedIndex) : 0)};
}

} // namespace kelvora
