#pragma once

// The bulk add grid's rows and their save: many new batches typed in one sitting, each created on the
// server by one call, one row after the other. A row can be filled from a search hit (the local stock or
// the master catalogue) and is then completed in the background from the server's record.
//
// A saved row is never sent again; it can still be edited and mapped onto, and stays saved. A row whose
// create is on the way takes no edit until the answer: a mapping aimed at it fills the first empty row.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/inventory/models/bulk_add_models.h"
#include "features/inventory/models/master_drug_search_result.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <functional>
#include <optional>

namespace kelvora {

class BulkAddNotifier : public StateNotifier<BulkAddState> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<json>>(json)> createMedicine;
        // The server's record of a medicine, as it sent it.
        std::function<QCoro::Task<Result<json>>(QString)> medicineRecord;
        // The id of the manufacturer of that name (letter case aside) in the loaded master list.
        std::function<std::optional<QString>(QString)> manufacturerNamed;
        // After a run that saved a row: what shows the stock loads it afresh.
        std::function<void()> inventoryChanged;
    };
    static Sources liveSources(Ref& ref);

    explicit BulkAddNotifier(Sources sources);

    void addItem();
    void addItems(); // five
    void removeItem(const QString& id);
    void reset();
    // Keeps the unsaved rows (five new ones when none is left); the counts and the message go.
    void clearSaved();
    // An editor changed a row in place: the rows are published again and the message goes.
    void notifyItemChanged();

    // Fills a row from the hit: the row at `targetRowIndex` when there is one and it is not being sent, else
    // the first empty row, else a new one. Returns the toast to show. A hit with an id is then completed
    // from the server's record: only fields still empty take its values (the units of sale are replaced).
    QString addOrMapDrug(const MasterDrugSearchResult& hit, std::optional<int> targetRowIndex = std::nullopt);
    // The compact sheet's own fill of its row (chosen as above): the hit's values alone. A master hit
    // looks up no manufacturer by name, a stock hit keeps the row's free quantity, and no server record
    // is fetched afterwards (one still on its way for the row is dropped).
    QString fillRowFromSheet(const MasterDrugSearchResult& hit, int rowIndex);

    // Creates every valid unsaved row, in grid order, one at a time. A second call while one runs does
    // nothing.
    QCoro::Task<void> saveAll();

private:
    QString mapDrug(const MasterDrugSearchResult& hit, std::optional<int> targetRowIndex, bool fromSheet);
    QCoro::Task<void> enrichFromServer(BulkAddItemPtr row, QString id, quint64 ticket);
    void publishRows(bool clearMessage);

    Sources m_sources;
    QHash<QString, quint64> m_mapTickets; // the latest mapping of each row, by id
    quint64 m_nextTicket = 0;
};

std::unique_ptr<BulkAddNotifier> createBulkAddNotifier(Ref& ref);

// The bulk add page is opened over the whole window and reads the root container's holder (a tab's
// scope holds its own). Its rows outlive the page, and signing in or out keeps them.
inline const Provider<BulkAddNotifier> bulkAddProvider{QStringLiteral("bulkAdd"), createBulkAddNotifier,
                                                       Lifetime::perTab};

} // namespace kelvora
