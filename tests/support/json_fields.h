#pragma once

// Reading a reply's members in tests that check figures: a missing member or one of another kind reads as
// empty or 0, so that a comparison names the figure that is wrong instead of throwing.

#include "core/calc_engine/paise.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace kelvora::testing {

inline qint64 paise(double rupees)
{
    return toPaise(rupees);
}

inline std::string text(const nlohmann::ordered_json& doc, const char* key)
{
    const auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline QString qtext(const nlohmann::ordered_json& doc, const char* key)
{
    return QString::fromStdString(text(doc, key));
}

inline double number(const nlohmann::ordered_json& doc, const char* key)
{
    const auto it = doc.find(key);
    return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The rows of a list reply: a bare list, or the "items" of a page; none for anything else.
inline nlohmann::ordered_json listRows(const nlohmann::ordered_json& reply)
{
    if (reply.is_array())
        return reply;
    if (reply.is_object() && reply.contains("items") && reply["items"].is_array())
        return reply["items"];
    return nlohmann::ordered_json::array();
}

} // namespace kelvora::testing
