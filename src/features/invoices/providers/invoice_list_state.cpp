#include "features/invoices/providers/invoice_list_state.h"

#include "core/background_jobs.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "services/invoice_service.h"
#include "features/sync/services/sync_service.h"
#include "services/database_service.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <string>
#include <unordered_set>


namespace kelvora {

void InvoiceRows::append(std::vector<json> more)
{
    std::vector<json> rows;
    rows.reserve(size() + more.size());
    rows.insert(rows.end(), m_rows->begin(), m_rows->end());
    rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    *this = InvoiceRows(std::move(rows));
}

InvoiceRows::InvoiceRows(std::vector<json> rows)
    : m_rows(new std::vector<json>(std::move(rows)), [](const std::vector<json>* gone) {
          // Thousands of rows take longer to free than a frame (10,000 rows some 20 ms): they are freed
          // on a pool thread, nothing else holding them once the last copy of the state let them go. The
          // free starts once the UI thread is done with the change that let them go (a posted event):
          // freed while the UI thread still allocates, each would wait on the other for the allocator.
          // Once the application has ended (its pool waited for), where they go they are freed.
          QCoreApplication* app = QCoreApplication::instance();
          if (gone->size() < 1000 || !app) {
              delete gone;
              return;
          }
          // Held on the way, so that rows whose posted event never runs (the application ends first)
          // are still freed.
          auto held = std::shared_ptr<const std::vector<json>>(gone);
          QMetaObject::invokeMethod(
              app, [held = std::move(held)]() mutable {
                  backgroundPool().start([rows = std::move(held)]() mutable { rows.reset(); });
              },
              Qt::QueuedConnection);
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
    // The hidden keys as bytes: a server id of ASCII text is looked up as it is stored, without being
    // made a QString (a page can hold ten thousand rows).
    std::unordered_set<std::string> hiddenBytes;
    for (const QString& key : hidden)
        hiddenBytes.insert(key.toStdString());
    const auto isHidden = [&](const json& row) {
        if (hidden.isEmpty())
            return false;
        if (const json* id = jsonField(row, "id"); id && id->is_string()) {
            const std::string& bytes = id->get_ref<const std::string&>();
            if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                return hiddenBytes.count(bytes) > 0;
        }
        const QString id = readString(row, "id");
        return !id.isEmpty() && hidden.contains(id);
    };
    if (serverRows.is_array()) {
        unsynced.reserve(unsynced.size() + serverRows.size());
        for (json& row : serverRows)
            if (!isHidden(row))
                unsynced.push_back(std::move(row));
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

std::size_t sizeOf(const json& page) { return page.is_array() ? page.size() : 0; }

PageReply<json> pageOf(std::vector<json> rows, bool more)
{
    PageReply<json> reply;
    reply.items = std::move(rows);
    reply.more = more;
    return reply;
}

} // namespace

InvoiceListState::Sources InvoiceListState::liveSources(InvoiceService& invoices, DatabaseService& database,
                                                        SyncService& sync)
{
    InvoiceService* service = &invoices;
    DatabaseService* db = &database;
    SyncService* syncer = &sync;
    return Sources{[service](int page, QString search) { return service->getInvoices(page, std::move(search)); },
                   [db](QString search, int offset) { return db->getAllInvoices(std::move(search), offset); },
                   [db](std::shared_ptr<const json> rows) { return db->cacheServerInvoices(std::move(rows)); },
                   [syncer] { return syncer->getPendingInvoiceCount(); }};
}

// The fetch and the lead read the sources when they are asked, the list made by then.
InvoiceListState::InvoiceListState(Sources sources)
    : PagedList(
          [this](Ask ask) {
              // Every page with the search its page 1 was asked with (the one in force), never the field's
              // text of the moment: a single letter, or text not yet searched, would list another
              // search's rows under these and leave out the rest of this one.
              return fetchPage(m_sources, ask.page, std::move(ask.search), std::move(ask.current));
          },
          {.pageSize = kPageSize,
           .end = PageEnd::fullPage,
           .loadAtOnce = false,
           .failureEnds = true,
           // A server row moved down a page by new sales, or one whose offline edit is shown first,
           // would otherwise be listed (and exported) twice.
           .key = rowId,
           .lead = [this](Ask ask) { return waitingSales(m_sources, std::move(ask.search)); }}),
      m_sources(std::move(sources))
{
}

QCoro::Task<Result<std::vector<json>>> InvoiceListState::waitingSales(Sources sources, QString search)
{
    std::vector<json> unsynced;
    try {
        unsynced = unsyncedOf(co_await sources.localPage(search, 0));
    } catch (const std::exception&) {
        // the server's page follows anyway
    }
    co_return Success{std::move(unsynced)};
}

QCoro::Task<json> InvoiceListState::cached(Sources sources, json rows)
{
    // The page is handed to the store shared, not copied; once the store is done with it, it is this
    // load's alone again and its rows are moved on (a store that kept it gets a copy instead).
    auto page = std::make_shared<json>(std::move(rows));
    co_await sources.cacheServerRows(page);
    json out = page.use_count() == 1 ? std::move(*page) : json(*page);
    co_return out;
}

QCoro::Task<Result<PageReply<json>>> InvoiceListState::fetchPage(Sources sources, int page, QString search,
                                                                 std::function<bool()> current)
{
    // What an ask overtaken meanwhile returns: its reply is dropped unseen.
    const Failure overtaken(QStringLiteral("Overtaken by a newer load"));
    try {
        Result<json> server = co_await sources.serverPage(page, search);
        if (!current())
            co_return overtaken;
        if (page == 1) {
            json local = co_await sources.localPage(search, 0);
            if (!current())
                co_return overtaken;
            if (!server.isSuccess()) {
                // No connection or a refusal: the local copies, silently.
                const bool more = sizeOf(local) >= std::size_t(kPageSize);
                co_return Success{pageOf(rowsOf(std::move(local)), more)};
            }
            const bool more = sizeOf(server.data()) >= std::size_t(kPageSize);
            json rows = co_await cached(sources, std::move(server.data()));
            if (!current())
                co_return overtaken;
            co_return Success{pageOf(mergeFirstPage(unsyncedOf(local), std::move(rows)), more)};
        }
        if (server.isSuccess()) {
            json rows = co_await cached(sources, std::move(server.data()));
            const bool more = sizeOf(rows) >= std::size_t(kPageSize);
            co_return Success{pageOf(rowsOf(std::move(rows)), more)};
        }
    } catch (const std::exception&) {
        // a reply of the wrong shape or a failed local read: the local page below
    }
    if (!current())
        co_return overtaken;
    // Page 1 comes from the local store when a step above raised; a next page whenever the server did
    // not give it. The local pages go on until one comes back empty.
    bool readFailed = false;
    json local;
    try {
        local = co_await sources.localPage(search, (page - 1) * kPageSize);
    } catch (const std::exception&) {
        readFailed = true;
    }
    if (readFailed)
        co_return Failure(QStringLiteral("The invoices kept here could not be read"));
    const bool more = page == 1 ? sizeOf(local) >= std::size_t(kPageSize) : sizeOf(local) > 0;
    co_return Success{pageOf(rowsOf(std::move(local)), more)};
}

QCoro::Task<void> InvoiceListState::loadInvoices(QString search)
{
    return setSearchQuery(std::move(search));
}

QCoro::Task<void> InvoiceListState::loadMore()
{
    return loadNextPage();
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
    return pixelsToEnd <= 500 && !state().isLoading && state().hasMore;
}

QCoro::Task<void> InvoiceListState::reload()
{
    const Guarded<InvoiceListState> self(this);
    // The search the field shows (a single letter searches nothing, as when typed).
    co_await loadInvoices(m_searchText.size() >= 2 ? m_searchText : QString());
    if (self)
        co_await self->checkPendingSync();
}

} // namespace kelvora
