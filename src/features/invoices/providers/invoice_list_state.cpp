#include "features/invoices/providers/invoice_list_state.h"

#include "core/background_jobs.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "services/invoice_service.h"
#include "features/sync/services/sync_service.h"
#include "services/database_service.h"


namespace kelvora {

InvoiceRows::InvoiceRows(std::vector<json> rows)
    : m_rows(new std::vector<json>(std::move(rows)), [](const std::vector<json>* gone) {
          if (gone->size() < 1000)
              delete gone;
          else
              backgroundPool().start([gone] { delete gone; });
      })
{
}

namespace invoice_list {

QString rowId(const json& row)
{
    QString id = readString(row, "id");
    return id.isEmpty() ? readString(row, "localId") : id;
}

bool isUnsynced(const json& row)
{
    const QString status = readString(row, "syncStatus");
    return status == QLatin1String("pending") || status == QLatin1String("failed");
}

QSet<QString> unsyncedKeys(const std::vector<json>& rows)
{
    QSet<QString> keys;
    for (const json& row : rows) {
        if (!isUnsynced(row))
            continue;
        const QString key = rowId(row);
        if (!key.isEmpty() && !key.startsWith(QLatin1String("local_inv_")))
            keys.insert(key);
    }
    return keys;
}

std::vector<json> mergeFirstPage(std::vector<json> unsynced, json serverRows)
{
    const QSet<QString> hidden = unsyncedKeys(unsynced);
    if (serverRows.is_array()) {
        unsynced.reserve(unsynced.size() + serverRows.size());
        for (json& row : serverRows) {
            const QString id = readString(row, "id");
            if (id.isEmpty() || !hidden.contains(id))
                unsynced.push_back(std::move(row));
        }
    }
    return unsynced;
}

std::vector<json> rowsWithIds(const std::vector<json>& rows, const QSet<QString>& ids)
{
    std::vector<json> out;
    for (const json& row : rows)
        if (ids.contains(rowId(row)))
            out.push_back(row);
    return out;
}

QString displayDate(const json& row)
{
    if (const std::optional<QDateTime> at = readDateTime(row, "createdAt"))
        return dateTime12h(*at);
    return readString(row, "createdAt");
}

} // namespace invoice_list

namespace {

using namespace invoice_list;

std::vector<json> rowsOf(json page)
{
    std::vector<json> rows;
    if (page.is_array())
        rows.assign(std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    return rows;
}

std::vector<json> unsyncedOf(const json& page)
{
    std::vector<json> rows;
    if (page.is_array())
        for (const json& row : page)
            if (isUnsynced(row))
                rows.push_back(row);
    return rows;
}

// Appends the rows of a next page that are not shown yet: a server row moved down a page by new sales,
// or one whose offline edit is shown first, would otherwise be listed (and exported) twice.
void appendNew(InvoiceListData& s, const json& page)
{
    if (!page.is_array() || page.empty())
        return;
    QSet<QString> shown;
    for (const json& row : s.invoices) {
        const QString id = rowId(row);
        if (!id.isEmpty())
            shown.insert(id);
    }
    shown.unite(unsyncedKeys(s.invoices));
    std::vector<json> rows;
    rows.reserve(s.invoices.size() + page.size());
    rows = s.invoices.get();
    for (const json& row : page) {
        const QString id = rowId(row);
        if (!id.isEmpty() && shown.contains(id))
            continue;
        if (!id.isEmpty())
            shown.insert(id);
        rows.push_back(row);
    }
    s.invoices = std::move(rows);
}

std::size_t sizeOf(const json& page) { return page.is_array() ? page.size() : 0; }

} // namespace

InvoiceListState::Sources InvoiceListState::liveSources(InvoiceService& invoices, DatabaseService& database,
                                                        SyncService& sync)
{
    InvoiceService* service = &invoices;
    DatabaseService* db = &database;
    SyncService* syncer = &sync;
    return Sources{[service](int page, QString search) { return service->getInvoices(page, std::move(search)); },
                   [db](QString search, int offset) { return db->getAllInvoices(std::move(search), offset); },
                   [db](json rows) { return db->cacheServerInvoices(std::move(rows)); },
                   [syncer] { return syncer->getPendingInvoiceCount(); }};
}

InvoiceListState::InvoiceListState(Sources sources) : m_sources(std::move(sources)) {}

QCoro::Task<void> InvoiceListState::loadInvoices(QString search)
{
    const quint64 load = m_load.next();
    update([](InvoiceListData& s) {
        s.currentPage = 1;
        s.hasMore = true;
        s.isLoading = true;
    });
    const Guarded<InvoiceListState> self(this);
    const Sources sources = m_sources; // the load may outlive the list
    // Only the newest load of a list still shown places rows.
    const auto current = [&self, load] { return self && self->isCurrent(load); };

    // The waiting sales first, before the server answers.
    try {
        const json local = co_await sources.localPage(search, 0);
        std::vector<json> unsynced = unsyncedOf(local);
        if (current() && !unsynced.empty())
            self->update([&](InvoiceListData& s) {
                s.invoices = std::move(unsynced);
                s.isLoading = false;
            });
    } catch (const std::exception&) {
        // the server's page follows anyway
    }
    if (!current())
        co_return;

    try {
        Result<json> server = co_await sources.serverPage(1, search);
        if (!current())
            co_return;
        json local = co_await sources.localPage(search, 0);
        if (!current())
            co_return;
        if (server.isSuccess()) {
            json& rows = server.data();
            const bool more = sizeOf(rows) >= std::size_t(kPageSize);
            co_await sources.cacheServerRows(rows);
            if (!current())
                co_return;
            std::vector<json> merged = mergeFirstPage(unsyncedOf(local), std::move(rows));
            self->update([&](InvoiceListData& s) {
                s.invoices = std::move(merged);
                s.hasMore = more;
                s.isLoading = false;
            });
        } else {
            // No connection or a refusal: the local copies, silently.
            const bool more = sizeOf(local) >= std::size_t(kPageSize);
            self->update([&](InvoiceListData& s) {
                s.invoices = rowsOf(std::move(local));
                s.hasMore = more;
                s.isLoading = false;
            });
        }
        co_return;
    } catch (const std::exception&) {
        // a reply of the wrong shape or a failed local read: the local page below
    }
    if (!current())
        co_return;
    bool readFailed = false;
    json local;
    try {
        local = co_await sources.localPage(search, 0);
    } catch (const std::exception&) {
        readFailed = true;
    }
    if (!current())
        co_return;
    self->update([&](InvoiceListData& s) {
        if (!readFailed) {
            s.invoices = rowsOf(local);
            s.hasMore = sizeOf(local) >= std::size_t(kPageSize);
        } else {
            s.hasMore = false;
        }
        s.isLoading = false;
    });
}

QCoro::Task<void> InvoiceListState::loadMore()
{
    if (state().isLoading || state().isLoadingMore || !state().hasMore)
        co_return;
    const quint64 load = m_load.current();
    update([](InvoiceListData& s) {
        s.isLoadingMore = true;
        s.currentPage += 1;
    });
    const int page = state().currentPage;
    const QString search = m_searchText;
    const Guarded<InvoiceListState> self(this);
    const Sources sources = m_sources;
    // A list closed meanwhile changes nothing; one reloaded meanwhile only ends this page's spinner, as
    // its rows belong to the list before the reload.
    const auto finish = [&self, load](auto&& change) {
        if (!self)
            return;
        if (self->isCurrent(load))
            self->update([&](InvoiceListData& s) {
                change(s);
                s.isLoadingMore = false;
            });
        else
            self->update([](InvoiceListData& s) { s.isLoadingMore = false; });
    };

    bool fromServer = false;
    json rows;
    try {
        const Result<json> server = co_await sources.serverPage(page, search);
        if (!self)
            co_return;
        if (server.isSuccess()) {
            rows = server.data();
            co_await sources.cacheServerRows(rows);
            fromServer = true;
        }
    } catch (const std::exception&) {
        // the local page below
    }
    if (fromServer) {
        const bool more = sizeOf(rows) >= std::size_t(kPageSize);
        finish([&](InvoiceListData& s) {
            s.hasMore = more;
            appendNew(s, rows);
        });
        co_return;
    }
    if (!self)
        co_return;

    bool readFailed = false;
    try {
        rows = co_await sources.localPage(search, (page - 1) * kPageSize);
    } catch (const std::exception&) {
        readFailed = true;
    }
    finish([&](InvoiceListData& s) {
        s.hasMore = !readFailed && sizeOf(rows) > 0;
        if (!readFailed)
            appendNew(s, rows);
    });
}

QCoro::Task<void> InvoiceListState::checkPendingSync()
{
    const Guarded<InvoiceListState> self(this);
    const Sources sources = m_sources;
    int count = 0;
    try {
        count = co_await sources.pendingCount();
    } catch (const std::exception&) {
        co_return;
    }
    if (self)
        self->update([count](InvoiceListData& s) { s.pendingSyncCount = count; });
}

QCoro::Task<void> InvoiceListState::onSearchChanged(QString text)
{
    m_searchText = text;
    if (text.isEmpty() || text.size() >= 2)
        co_await loadInvoices(std::move(text));
}

bool InvoiceListState::wantsMore(int pixelsToEnd) const
{
    return pixelsToEnd <= 500 && !state().isLoading && !state().isLoadingMore && state().hasMore;
}

QCoro::Task<void> InvoiceListState::reload()
{
    const Guarded<InvoiceListState> self(this);
    co_await loadInvoices();
    if (self)
        co_await self->checkPendingSync();
}

} // namespace kelvora
