#pragma once

// The rows of the invoice list without its widgets: the sales still waiting in the local queue merged
// with the server's pages, the silent fall back to the local copies when the server cannot be reached,
// the next pages as the user scrolls, and the count of sales waiting to be synced. One per shown list,
// made and ended with its screen.

#include "core/json_readers.h"
#include "core/result.h"
#include "providers/paged_list.h"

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
// of a flag never copies ten thousand rows. Thousands of rows let go are freed on a pool thread.
class InvoiceRows {
public:
    InvoiceRows() : m_rows(std::make_shared<const std::vector<json>>()) {}
    InvoiceRows(std::vector<json> rows);

    const std::vector<json>& get() const { return *m_rows; }
    operator const std::vector<json>&() const { return *m_rows; }
    // The rows kept alive for as long as the caller holds them.
    std::shared_ptr<const std::vector<json>> share() const { return m_rows; }

    // These rows followed by `more`, as a new set (copies made before keep the rows they had).
    void append(std::vector<json> more);

    std::size_t size() const { return m_rows->size(); }
    bool empty() const { return m_rows->empty(); }
    const json& operator[](std::size_t i) const { return (*m_rows)[i]; }
    std::vector<json>::const_iterator begin() const { return m_rows->begin(); }
    std::vector<json>::const_iterator end() const { return m_rows->end(); }

private:
    std::shared_ptr<const std::vector<json>> m_rows;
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

// The rows (items) are every row shown, in display order; rows are never changed, only replaced.
struct InvoiceListData : PagedListState<json, InvoiceRows> {
    // Page 1 is due from the start: the spinner shows until a first page is placed.
    InvoiceListData()
    {
        isLoading = true;
        loadingPage = 1;
        pageSize = invoice_list::kPageSize;
    }

    int pendingSyncCount = 0; // queued sales waiting (pending or failed), as last read

    // Page 1 is on its way and nothing of it shows yet: the spinner stands in for the rows held.
    bool waitsForFirstPage() const { return isLoading && loadingPage == 1 && !showsLead; }
    bool isLoadingMore() const { return isLoading && loadingPage > 1; }
    // Another page may follow (so the list ends in a spinner row): also while page 1 is on its way.
    bool mayHaveMore() const { return hasMore || (isLoading && loadingPage == 1); }
};

class InvoiceListState : public PagedList<json, InvoiceListData> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<json>>(int page, QString search)> serverPage; // may throw on a bad reply
        std::function<QCoro::Task<json>(QString search, int offset)> localPage;        // at most 50 rows
        // Keep server rows locally; the page is shared, never changed, and may be kept past the task.
        std::function<QCoro::Task<void>(std::shared_ptr<const json> rows)> cacheServerRows;
        std::function<QCoro::Task<int>()> pendingCount;
    };
    static Sources liveSources(InvoiceService& invoices, DatabaseService& database, SyncService& sync);

    explicit InvoiceListState(Sources sources);

    // Page 1 again, with the given search term (empty: none). Only the newest load places its rows: one
    // started later overtakes it, whatever order their replies come in.
    QCoro::Task<void> loadInvoices(QString search = {});
    // The next server page with the search page 1 was asked with, or the next local page when the server
    // fails.
    // Rows already shown (by id, or hidden by a waiting sale) are not listed a second time. Nothing while
    // page 1 is on its way (also when its waiting sales are shown already) or when no page follows.
    QCoro::Task<void> loadMore();
    QCoro::Task<void> checkPendingSync();

    // The search field's text changed: it is kept for a reload, and the list reloads when the text is
    // empty or at least two characters long.
    QCoro::Task<void> onSearchChanged(QString text);
    const QString& searchText() const { return m_searchText; }
    // Whether the scroll position (distance to the end of the list) should ask for the next page.
    bool wantsMore(int pixelsToEnd) const;
    // The list was opened again or came back from another screen: page 1 with the search the field
    // shows, then the waiting count.
    QCoro::Task<void> reload();

private:
    // The page asked for: page 1 with the waiting sales first (merged, as mergeFirstPage does), a next
    // page as it came; each from the local store when the server cannot give it.
    static QCoro::Task<Result<PageReply<json>>> fetchPage(Sources sources, int page, QString search,
                                                          std::function<bool()> current);
    // A server page kept locally, then given back for the list.
    static QCoro::Task<json> cached(Sources sources, json rows);
    // The sales waiting in the local queue, shown while the server's page 1 is on its way.
    static QCoro::Task<Result<std::vector<json>>> waitingSales(Sources sources, QString search);

    Sources m_sources;
    QString m_searchText;
};

} // namespace kelvora
