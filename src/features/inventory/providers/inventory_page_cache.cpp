/*
 * Results sit in a small vector searched from the front by key; its order is insertion order, so
 * the front element is the one to drop.
 */
#include "features/inventory/providers/inventory_page_cache.h"

#include "core/clock.h"

#include <algorithm>

namespace kelvora {

const MedicineRows& noMedicines()
{
    static const MedicineRows empty = std::make_shared<const std::vector<MedicineListItemDto>>();
    return empty;
}

const InventoryPageCache::Entry* InventoryPageCache::fresh(const QString& key) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == key; });
    if (it == m_entries.end())
        return nullptr;
    // A stale entry is passed over but stays in the vector, still counted and still listed by
    // keys().
    if (Clock::elapsed() - it->second.writtenAt > kFreshFor)
        return nullptr;
    // The pointer leads into the vector: copy what is needed before the next write() or clear().
    return &it->second;
}

void InventoryPageCache::write(const QString& key, MedicineRows medicines, qint64 total)
{
    Entry entry{std::move(medicines), total, Clock::elapsed()};
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == key; });
    if (it != m_entries.end()) {
        it->second = std::move(entry);
        return;
    }
    if (int(m_entries.size()) >= kCapacity)
        m_entries.erase(m_entries.begin());
    m_entries.emplace_back(key, std::move(entry));
}

QStringList InventoryPageCache::keys() const
{
    QStringList keys;
    for (const auto& [key, entry] : m_entries)
        keys << key;
    return keys;
}

} // namespace kelvora
