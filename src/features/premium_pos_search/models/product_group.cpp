/*
 * Turns one search product into a JSON object, with its batches nested as an array and masterItem
 * written as null when there is none.
 */
#include "features/premium_pos_search/models/product_group.h"

namespace kelvora {

json ProductGroup::toJson() const
{
    json map;
    map["name"] = ss(name);
    map["manufacturer"] = ss(manufacturer);
    map["isMasterData"] = isMasterData;
    map["totalStock"] = totalStock;
    map["batches"] = json::array();
    for (const json& batch : batches)
        map["batches"].push_back(batch);
    map["masterItem"] = masterItem ? *masterItem : json(nullptr);
    return map;
}

} // namespace kelvora
