#pragma once

// What the records of a sales return and of a purchase return read alike: a document's lines, what is
// left of a line to take back, and whether anything of it can still come back.

#include "core/json_readers.h"

#include <algorithm>
#include <vector>

namespace kelvora {

// Each element of the document's `items` as `Line::fromJson` reads it; none when `items` is absent or
// null. Throws JsonKindError when `items` is no list or holds anything but objects.
template <class Line>
std::vector<Line> readDocumentLines(const json& document)
{
    std::vector<Line> lines;
    if (jsonIsMissing(document, "items"))
        return lines;
    for (const json& line : requiredList(document, "items")) {
        if (!line.is_object())
            throw JsonKindError("items", "a list of objects");
        lines.push_back(Line::fromJson(line));
    }
    return lines;
}

// What is left of `quantity` after `returned`, never below 0.
inline double leftToReturn(double quantity, double returned)
{
    return std::max(0.0, quantity - returned);
}

// A line the user chooses quantities on that still has paid or free units to take back.
template <class Item>
bool canComeBack(const Item& item)
{
    return item.maxQuantity > 0 || item.maxFreeQuantity > 0;
}

} // namespace kelvora
