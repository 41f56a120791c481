#pragma once

// The bulk edit grid's page of existing medicines and its save: pages of 50 read from the server, rows
// edited in place by the grid's editors, and every changed row sent as one update, one after the other.
// A saved row is replaced by a row read from what was sent, which is then its baseline.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/inventory/models/bulk_edit_models.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace kelvora {

struct PaginatedMedicinesDto;

class BulkEditNotifier : public StateNotifier<BulkEditState> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    static constexpr int kMostPages = 9999;

    struct Sources {
        // A page of medicines (page, page size, search; an empty search lists everything).
        std::function<QCoro::Task<Result<PaginatedMedicinesDto>>(int, int, QString)> loadPage;
        std::function<QCoro::Task<Result<json>>(QString, json)> updateMedicine;
        // After a save that saved a row: what shows the stock and its figures loads them afresh.
        std::function<void()> medicinesChanged;
    };
    static Sources liveSources(Ref& ref);

    explicit BulkEditNotifier(Sources sources);

    // ceil(total / 50), kept within 1 … 9999.
    static int pagesFor(qint64 total);

    // Loads a page; without a search, the one of the loaded page. The rows are replaced: unsaved edits go.
    QCoro::Task<void> loadMedicines(int page = 1, std::optional<QString> search = std::nullopt);
    QCoro::Task<void> nextPage();
    QCoro::Task<void> prevPage();
    // An editor changed a row in place: the rows are published again and the message goes.
    void notifyItemChanged();
    // Every row of the page back to its baseline.
    void resetChanges();
    // Sends every changed row of the page, in page order, one at a time.
    QCoro::Task<void> saveAllChanges();

private:
    Sources m_sources;
    quint64 m_loadTicket = 0;
};

std::unique_ptr<BulkEditNotifier> createBulkEditNotifier(Ref& ref);

// The bulk edit page is opened over the whole window and reads the root container's holder (a tab's scope
// holds its own). Its rows outlive the page, and signing in or out keeps them.
inline const Provider<BulkEditNotifier> bulkEditProvider{QStringLiteral("bulkEdit"), createBulkEditNotifier,
                                                         Lifetime::perTab};

} // namespace kelvora
