#pragma once

// The notification tests' server: the demo pharmacy's medicines replaced by `count` that are all out of
// stock and far from expiry, so that the stand-in answers exactly `count` low-stock alerts.

#include "../inventory/inventory_rig.h"

#include <QtTest>

namespace kelvora::testing {

inline bool seedLowStock(InventoryRig& rig, int count)
{
    // One generated medicine in place of the demo's, then none.
    if (!rig.generateMedicines(1))
        return false;
    const auto listed = rig.get(QStringLiteral("/api/medicine?page=1&pageSize=10"));
    for (const auto& m : listed["items"])
        if (rig.server.send("DELETE", QStringLiteral("/api/medicine/") + QString::fromStdString(m["id"].get<std::string>()),
                            {}, rig.token).status != 200)
            return false;
    for (int i = 0; i < count; ++i) {
        const nlohmann::ordered_json medicine{{"name", QStringLiteral("Medicine %1").arg(i, 3, 10, QLatin1Char('0')).toStdString()},
                                              {"stockQuantity", 0.0},
                                              {"minStockLevel", 10.0},
                                              {"expiryDate", "2099-01-01T00:00:00"}};
        if (rig.server.sendJson("POST", QStringLiteral("/api/medicine"), medicine, rig.token).status != 201)
            return false;
    }
    return true;
}

} // namespace kelvora::testing
