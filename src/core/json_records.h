#pragma once

// Lists of records in a JSON member, read the one way every record reads its lists.

#include "core/json_readers.h"

#include <vector>

namespace kelvora {

// A list member of records, each element an object read by T::fromJson, in the order sent; absent or
// null an empty list; another kind of member or element throws JsonKindError.
template <class T>
std::vector<T> readRecords(const json& object, std::string_view key)
{
    std::vector<T> records;
    const json* list = strictOptList(object, key);
    if (!list)
        return records;
    records.reserve(list->size());
    for (const json& element : *list) {
        if (!element.is_object())
            throw JsonKindError(key, "a list of objects");
        records.push_back(T::fromJson(element));
    }
    return records;
}

} // namespace kelvora
