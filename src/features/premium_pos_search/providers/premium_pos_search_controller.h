#pragma once

// The state of the grouped medicine search of the billing screen: the result list, the selected and
// expanded product, the selected batch; the search run on every change of the text, the keys, and the
// hand-over of a chosen batch or master item. The view shows this state and forwards its text and keys.

#include "core/container/state_notifier.h"
#include "models/billing_state.h"
#include "features/premium_pos_search/models/product_group.h"
#include "services/local_db/db_worker.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kelvora {

class DatabaseService;

struct PremiumPosSearchState {
    bool isSearching = false;
    std::vector<ProductGroup> groupedResults;
    int selectedIndex = -1;
    int expandedIndex = -1;
    int selectedBatchIndex = -1;
    int syncedCount = 0;
    QString resultsText;       // the text whose search gave groupedResults ("" when none)
};

class PremiumPosSearchController : public StateNotifier<PremiumPosSearchState> {
    Q_OBJECT
public:
    struct Hooks {
        std::function<BillingState()> cart;            // the tab's billing state, read at each search
        std::function<bool()> showMasterData;          // whether master items join the results
        std::function<void(const MedicineRow&)> onDrugSelected;
        std::function<void(const MedicineRow&)> onAdHocItem;
        std::function<void()> releaseFocus;            // Escape takes the focus off the field
    };

    PremiumPosSearchController(DatabaseService& database, Hooks hooks);

    // The field's text changed: searches (overlapping runs allowed; only the run whose text is still in
    // the field shows its outcome).
    QCoro::Task<void> onSearchChanged(QString text);
    void clearSearch();
    // Reads syncedCount once.
    QCoro::Task<void> fetchSyncCount();

    // A key-down or key-repeat of the search field (Qt::Key); true when the search took it.
    bool handleKey(int key);

    // Mouse: select a product (hover) or act on it (click); click a batch.
    void hoverProduct(int index);
    void clickProduct(int index);
    void hoverBatch(int batchIndex);
    void clickBatch(int batchIndex);
    // "Add Missing Item (Ad-Hoc)": an empty item to the ad-hoc popup.
    void addMissingItem();

    // The row for the details panel: the selected batch, a product's first batch, or a master item.
    std::optional<MedicineRow> selectedDetails() const;
    const QString& text() const { return m_text; }

    // Pixel offset of the selection within the list for scrolling: top and height.
    std::pair<int, int> selectionSpan(bool compact) const;

private:
    void selectBatch(const MedicineRow& batch);
    void selectMaster(const MedicineRow& item);

    DatabaseService& m_database;
    Hooks m_hooks;
    QString m_text;
    std::shared_ptr<localdb::LatestOnly> m_lane = std::make_shared<localdb::LatestOnly>();
};

} // namespace kelvora
