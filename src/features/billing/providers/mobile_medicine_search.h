#pragma once

// The medicine search of the compact billing screen without its widgets: a flat list of batch rows of
// the local inventory (every batch, with its stock after what the cart holds), followed by master-list
// drugs when the store shows them; the selected row and its keys; the rule that only the search of the
// text still in the field shows its rows. Also the texts of its rows and the add-or-update decision.

#include "core/clock.h"
#include "core/container/state_notifier.h"
#include "core/json_readers.h"
#include "models/billing_item_dto.h"
#include "models/medicine_row.h"
#include "services/local_db/local_search.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace kelvora {

class BillingNotifier;
class DatabaseService;

struct MobileMedicineSearchState {
    std::vector<MedicineRow> results;
    int selectedIndex = -1;
    bool isSearching = false;
};

namespace mobile_pos {

// Base units of medicineId that the cart holds beyond what the invoice being edited held.
double heldByCart(const std::vector<BillingItemDto>& cart, const QString& medicineId);
// One row of the local inventory search as an inventory row: originalStock the stored stock,
// stockQuantity what is left of it after the cart.
MedicineRow inventoryRow(const QVariantMap& stored, const std::vector<BillingItemDto>& cart);

// A chosen row goes straight to the cart (true) or through the quick stock update first (false): no
// stock, the cart already holds it all, or expired.
bool canAddDirectly(const MedicineRow& row, const std::vector<BillingItemDto>& cart,
                    const QDateTime& now = Clock::now());

// The second text of a row in the drop-down: "Stock: 6.0 • Batch: B1 • Exp: 01/28\nRack: A1 · Row 2 • Pack: 10"
// for a batch, "Acme • MRP: ₹12.0" for a master drug.
QString rowDetails(const MedicineRow& row);

// The medicine map that the quick stock update of a cart line opens with: the row of the local search
// (limit 50) with the line's medicine id, else one made from the line.
json stockUpdateMedicine(const QList<QVariantMap>& rows, const BillingItemDto& line);

} // namespace mobile_pos

class MobileMedicineSearch : public StateNotifier<MobileMedicineSearchState> {
    Q_OBJECT
public:
    using Rows = QList<QVariantMap>;
    struct Sources {
        // One keystroke: the local inventory (at most 20 rows) and, when asked, the master list (at most
        // 20); nothing when a newer keystroke overtook it.
        std::function<QCoro::Task<std::optional<localdb::CounterHits>>(QString, bool withDrugs)> search;
        std::function<std::vector<BillingItemDto>()> cart;           // read once the inventory rows are in
        std::function<bool()> showMasterData;                        // "Show Master Data in Billing"
    };
    // The tenant's local store and the billing state.
    static Sources localSources(DatabaseService& database, BillingNotifier& billing, std::function<bool()> showMasterData);

    explicit MobileMedicineSearch(Sources sources);

    // The field's text changed: a search of the store (one still waiting for the worker when a newer
    // one starts is dropped; only the text still in the field shows its rows).
    QCoro::Task<void> onSearchChanged(QString text);
    // The field was emptied by the screen: no results, nothing selected.
    void clear();
    const QString& text() const { return m_text; }

    enum class Key { Passed, Consumed, Act };
    // A key-down of the field: arrows move the selection (and are always consumed); Enter asks to act on
    // the selected row (Act, see selectedRow) when there is one, else passes.
    Key handleKey(int key);
    std::optional<MedicineRow> selectedRow() const;
    // The drop-down shows: rows, or "No results" while a search of a typed text runs.
    bool showsList() const;

private:
    Sources m_sources;
    QString m_text;
};

} // namespace kelvora
