/*
 * Answers medicine searches from a small in-memory cache and otherwise from the server. A search
 * first normalises its text, then looks for a fresh entry, and sends a request only if there is
 * none. Accepted answers go through store, which keeps the cache map and the insertion-order list
 * in step. The provider ties the cache to the sign-in token and empties it when that token
 * changes.
 */
#include "services/medicine_service.h"
#include "core/guarded.h"

#include "core/clock.h"
#include "providers/api_config_provider.h"

namespace kelvora {

const Provider<MedicineRepository> medicineRepositoryProvider{QStringLiteral("medicineRepository"), [](Ref& ref) {
    auto repository = std::make_unique<MedicineRepository>(ref.watch(httpClientProvider));
    // No answer outlives a sign-in, a sign-out or a renewed token.
    MedicineRepository* self = repository.get();
    // Holds the last token seen, shared with the listener, so a config change that leaves the
    // token alone keeps the cache.
    auto token = std::make_shared<std::optional<QString>>(ref.read(apiConfigProvider)->state().token);
    ref.listen(apiConfigProvider, [self, token](const ApiConfig& config) {
        if (config.token != *token) {
            *token = config.token;
            self->clearCache();
        }
    });
    return repository;
}};

MedicineRepository::MedicineRepository(ApiClient& api) : m_api(&api) {}

void MedicineRepository::clearCache()
{
    m_cache.clear();
    m_order.clear();
}

void MedicineRepository::store(const QString& key, QList<Medicine> hits)
{
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
        // A query already cached keeps its place in the order.
        it->second.first = Entry{std::move(hits), Clock::now()};
        return;
    }
    // With 100 entries held, a new query drops the oldest one. The map entry goes first because
    // its key is read from the front of the list.
    if (int(m_order.size()) >= kMaxEntries) {
        m_cache.erase(m_order.front());
        m_order.pop_front();
    }
    m_order.push_back(key);
    m_cache.emplace(key, std::make_pair(Entry{std::move(hits), Clock::now()}, std::prev(m_order.end())));
}

QCoro::Task<Result<QList<Medicine>>> MedicineRepository::search(QString query)
{
    // " Para" and "para" become the same key, so they share one entry.
    const QString q = query.trimmed().toLower();
    if (q.size() < 2)
        co_return Success{QList<Medicine>{}};
    if (auto it = m_cache.find(q); it != m_cache.end()) {
        const Entry& entry = it->second.first;
        // Age counts in whole seconds: 180 is still served, 181 asks the server again and store
        // then overwrites the entry.
        if (entry.storedAt.secsTo(Clock::now()) <= kLifetimeSeconds) {
            QList<Medicine> hits = entry.hits;
            co_return Success{std::move(hits)};
        }
    }
    if (!m_api)
        co_return Failure(QStringLiteral("Network error searching medicines"));
    ApiQuery params;
    params.add(QStringLiteral("search"), q).add(QStringLiteral("pageSize"), QStringLiteral("30"));
    // Set up before the wait, since the repository may be destroyed while the request runs;
    // members are touched afterwards only if it still exists.
    const Guarded<MedicineRepository> alive(this);
    ApiResponse r;
    try {
        r = co_await m_api->get(ApiPath("/api/medicine"), params);
    } catch (const ApiError& e) {
        const QString message = e.message().isEmpty() ? QStringLiteral("Network error searching medicines") : e.message();
        co_return Failure(message);
    }
    if (r.statusCode != 200 || r.data.is_null())
        co_return Failure(QStringLiteral("Search failed"), r.statusCode);
    const json* list = r.data.is_array() ? &r.data : jsonField(r.data, "items");
    QList<Medicine> hits;
    if (list && list->is_array())
        for (const json& element : *list)
            hits.append(Medicine::fromJson(element));
    if (alive)
        store(q, hits);
    co_return Success{std::move(hits)};
}

} // namespace kelvora
