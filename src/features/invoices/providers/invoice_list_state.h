#pragma once

// The rows of the invoice list without its widgets: the sales still waiting in the local queue merged
// with the server's pages, the silent fall back to the local copies when the server cannot be reached,
// the next pages as the user scrolls, and the count of sales waiting to be synced. One per shown list,
// made and ended with its screen.

#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/json_readers.h"
#include "core/result.h"

#include <QCoro/QCoroTask>

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kelvora {

class DatabaseService;
class InvoiceService;
class SyncService;

// The rows of a list state, shared by the copies every state change makes and replaced whole: a change
// of a flag never copies ten thousand rows.
// Thousands of rows are let go on a background thread: freeing them takes longer than a frame.
class InvoiceRows {
public:
    InvoiceRows() : m_rows(std::make_shared<const std::vector<json>>()) {}
    InvoiceRows(std::vector<json> rows);

    const std::vector<json>& get() const { return *m_rows; }
    operator const std::vector<json>&() const { return *m_rows; }
    // The rows kept alive for as long as the caller holds them.
    std::shared_ptr<const std::vector<json>> share() const { return m_rows; }

    std::size_t size() const { return m_rows->size(); }
    bool empty() const { return m_rows->empty(); }
    const json& operator[](std::size_t i) const { return (*m_rows)[i]; }
    std::vector<json>::const_iterator begin() const { return m_rows->begin(); }
    std::vector<json>::const_iterator end() const { return m_rows->end(); }

private:
    std::shared_ptr<const std::vector<json>> m_rows;
};

struct InvoiceListData {
    bool isLoading = true;      // a first-page load runs and nothing of it is shown yet
    bool isLoadingMore = false; // a next page is on its way
    int pendingSyncCount = 0;   // queued sales waiting (pending or failed), as last read
    int currentPage = 1;        // the last server page asked for, from 1
    bool hasMore = true;        // another page may exist
    InvoiceRows invoices;       // every row shown, in display order; rows are never changed, only replaced
};

namespace invoice_list {

inline constexpr int kPageSize = 50;

// The id a row is selected and de-duplicated by: its id, else its queue id (localId), else empty.
QString rowId(const json& row);
// A queued sale not yet accepted by the server: syncStatus "pending" or "failed".
bool isUnsynced(const json& row);
// The keys of unsynced rows that hide their server twin: the id (an offline edit of a server invoice),
// else the queue id; keys of new offline sales ("local_inv_...") have no twin and are left out.
QSet<QString> unsyncedKeys(const std::vector<json>& rows);
// Page 1: the unsynced local rows first, then the server rows not hidden by one of them (moved, not
// copied, out of serverRows).
std::vector<json> mergeFirstPage(std::vector<json> unsynced, json serverRows);
// The rows whose id is among ids, in the list's order.
std::vector<json> rowsWithIds(const std::vector<json>& rows, const QSet<QString>& ids);
// A row's createdAt in local time as "05 Mar 2025, 07:37 PM"; empty when absent, the text as it is when
// it does not read as a date and time.
QString displayDate(const json& row);

} // namespace invoice_list

class InvoiceListState : public StateNotifier<InvoiceListData> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<json>>(int page, QString search)> serverPage; // may throw on a bad reply
        std::function<QCoro::Task<json>(QString search, int offset)> localPage;        // at most 50 rows
        std::function<QCoro::Task<void>(json rows)> cacheServerRows;                   // keep server rows locally
        std::function<QCoro::Task<int>()> pendingCount;
    };
    static Sources liveSources(InvoiceService& invoices, DatabaseService& database, SyncService& sync);

    explicit InvoiceListState(Sources sources);

    // Page 1 again, with the given search term (empty: none). Only the newest load places its rows: one
    // started later overtakes it, whatever order their replies come in.
    QCoro::Task<void> loadInvoices(QString search = {});
    // The next server page with the search field's text, or the next local page when the server fails.
    // Rows already shown (by id, or hidden by a waiting sale) are not listed a second time.
    QCoro::Task<void> loadMore();
    QCoro::Task<void> checkPendingSync();

    // The search field's text changed: it is kept for the next pages, and the list reloads when the text
    // is empty or at least two characters long.
    QCoro::Task<void> onSearchChanged(QString text);
    const QString& searchText() const { return m_searchText; }
    // Whether the scroll position (distance to the end of the list) should ask for the next page.
    bool wantsMore(int pixelsToEnd) const;
    // The list was opened again or came back from another screen: page 1 without a search term, then
    // the waiting count.
    QCoro::Task<void> reload();

private:
    bool isCurrent(quint64 load) const { return m_load.isCurrent(load); }

    Sources m_sources;
    QString m_searchText;
    RequestGeneration m_load; // one per first-page load
};

} // namespace kelvora
