#pragma once

// The audit tests' server: the demo pharmacy with `edits` changes of one medicine's stock made through
// the API by its administrator, so that the log holds that many "Modified" medicine entries.

#include "../inventory/inventory_rig.h"

namespace kelvora::testing {

// The id of the medicine edited; empty when the set-up failed.
inline QString editOneMedicine(InventoryRig& rig, int edits)
{
    const auto created = rig.server.sendJson("POST", QStringLiteral("/api/medicine"),
                                             nlohmann::ordered_json{{"name", "Audited Syrup"}, {"stockQuantity", 1.0}},
                                             rig.token);
    if (created.status != 201)
        return {};
    const QString id = QString::fromStdString(created.json()["id"].get<std::string>());
    for (int i = 0; i < edits; ++i)
        if (rig.server.sendJson("PUT", QStringLiteral("/api/medicine/") + id,
                                nlohmann::ordered_json{{"stockQuantity", double(i + 2)}}, rig.token).status != 200)
            return {};
    return id;
}

} // namespace kelvora::testing
