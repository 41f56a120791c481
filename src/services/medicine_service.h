#pragma once

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/medicine.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <list>
#include <unordered_map>

namespace kelvora {

// Searches the tenant's medicines on the server by name and keeps each answer for three minutes, at
// most 100 of them, so a field that searches on every keystroke asks once per distinct query. A QObject
// so that a search still waiting when it goes can tell (Guarded).
class MedicineRepository : public QObject {
public:

    explicit MedicineRepository(ApiClient& api);

    QCoro::Task<Result<QList<Medicine>>> search(QString query);

    // Forgets every answer (a new sign-in or a renewed token).
    void clearCache();
    int cacheSize() const { return int(m_order.size()); }

    static constexpr int kMaxEntries = 100;
    static constexpr qint64 kLifetimeSeconds = 180;

private:
    struct Entry {
        QList<Medicine> hits;
        QDateTime storedAt;
    };
    void store(const QString& key, QList<Medicine> hits);

    QPointer<ApiClient> m_api;
    std::list<QString> m_order; // insertion order, oldest first
    std::unordered_map<QString, std::pair<Entry, std::list<QString>::iterator>> m_cache;
};

extern const Provider<MedicineRepository> medicineRepositoryProvider;

} // namespace kelvora
