#pragma once

// The inventory list's cache of loaded results: at most 50, each fresh for 300 seconds of the clock's
// monotonic time, the first inserted leaving first when a new one needs room. Entries share their rows
// with the list state that shows them (nothing is copied to cache or to show a result).

#include "models/medicine_list_item_dto.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace kelvora {

using MedicineRows = std::shared_ptr<const std::vector<MedicineListItemDto>>;

// The one empty list (no allocation for every empty state).
const MedicineRows& noMedicines();

class InventoryPageCache {
public:
    static constexpr int kCapacity = 50;
    static constexpr std::chrono::seconds kFreshFor{300};

    struct Entry {
        MedicineRows medicines;
        qint64 total = 0;
        std::chrono::milliseconds writtenAt{0};
    };

    // The entry under `key` while it is fresh (300 seconds after its writing still is); null otherwise.
    const Entry* fresh(const QString& key) const;
    // Stores under `key`: an existing key keeps its place in the order; a new one first makes room.
    void write(const QString& key, MedicineRows medicines, qint64 total);
    void clear() { m_entries.clear(); }

    // The keys in insertion order.
    QStringList keys() const;

private:
    std::vector<std::pair<QString, Entry>> m_entries;
};

} // namespace kelvora
