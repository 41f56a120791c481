#pragma once

// A strict reader of whole numbers, beside the readers of core/json_readers.h.

#include "core/json_readers.h"

namespace kelvora {

// A whole number, written as an integer or as a real without a fraction (30 and 30.0 read 30): records
// stored through some paths carry their counts as reals. Absent or null nullopt; a real with a fraction,
// or another kind, throws JsonKindError ("a whole number").
std::optional<qint64> strictOptWhole(const json& object, std::string_view key);

} // namespace kelvora
