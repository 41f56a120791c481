#pragma once

// Lists of records in a JSON member, read the one way every record reads its lists.

#include "core/json_readers.h"

#include <vector>

namespace kelvora {

// A list of records (a reply that is a bare array), each element an object read by T::fromJson, in the
// order sent; anything but a list of objects throws JsonKindError naming `what`.
template <class T>
std::vector<T> readRecordList(const json& list, std::string_view what = "reply")
{
    if (!list.is_array())
        throw JsonKindError(what, "a list");
    std::vector<T> records;
    records.reserve(list.size());
    for (const json& element : list) {
        if (!element.is_object())
            throw JsonKindError(what, "a list of objects");
        records.push_back(T::fromJson(element));
    }
    return records;
}

// A list member of records, each element an object read by T::fromJson, in the order sent; absent or
// null an empty list; another kind of member or element throws JsonKindError.
template <class T>
std::vector<T> readRecords(const json& object, std::string_view key)
{
    const json* list = strictOptList(object, key);
    return list ? readRecordList<T>(*list, key) : std::vector<T>{};
}

} // namespace kelvora
