#pragma once

// The one way to read JSON text that comes from outside the program: server requests and replies,
// stored documents, files and the local database. Both the client and the stand-in server use it, so
// this file depends on nlohmann/json and Qt Core only.
//
// Arrays and objects nested deeper than kMaxJsonDepth are refused while parsing, before the document is
// built: copying, printing or comparing a document recurses once per level, so a few thousand levels
// from a hostile sender would overflow the stack. No record here needs more than a handful of levels.
//
// A document is read in time linear in its length, whatever its shape: members keep the order they come
// in (callers print them back in that order, and tell 3 from 3.0), but while an object of more members
// than a record has is read, its members are found through an index (a hash table), not by a scan of
// the members so far. A repeated member keeps its first place and takes its last value.
//
// A reader of text from peers it does not trust (the stand-in server reading requests) can also bound
// the members of any one object and the values of the whole document (JsonLimits): past either, the
// text is refused as soon as the bound is passed, before the rest is built.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

inline constexpr int kMaxJsonDepth = 64;

// Bounds beyond the depth; 0 is no bound.
struct JsonLimits {
    std::size_t maxMembers = 0;  // of any one object (a repeated member counts once)
    std::size_t maxValues = 0;   // in the whole document: every text, number, flag, null, list and object
};

struct JsonParseResult {
    enum class Error { None, Malformed, TooDeep, TooManyMembers, TooManyValues };

    // The document; a discarded value (is_discarded()) when parsing failed.
    nlohmann::ordered_json value = nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    Error error = Error::None;
    // Why it failed, in English, for a log line or an error message ("nested deeper than 64 levels",
    // "an object of more than 10,000 members", "more than 1,000,000 values", or the parser's own text
    // with the byte position).
    std::string message;

    bool ok() const { return error == Error::None; }
    bool tooDeep() const { return error == Error::TooDeep; }
};

JsonParseResult parseJson(std::string_view text, const JsonLimits& limits = {});
JsonParseResult parseJson(const QByteArray& text, const JsonLimits& limits = {});
JsonParseResult parseJson(const QString& text, const JsonLimits& limits = {});
inline JsonParseResult parseJson(const std::string& text, const JsonLimits& limits = {})
{
    return parseJson(std::string_view(text), limits);
}
inline JsonParseResult parseJson(const char* text, const JsonLimits& limits = {})
{
    return parseJson(std::string_view(text), limits);
}

namespace detail {
// The two ways parseJson reads a document without bounds, for the tests that hold them equal: the
// direct reader of plain documents (nullopt where it gives up, on anything it is not sure of), and the
// parser's events, which read everything.
std::optional<nlohmann::ordered_json> readPlainJson(std::string_view text);
JsonParseResult parseJsonByEvents(std::string_view text, const JsonLimits& limits = {});
} // namespace detail

// How deeply arrays and objects nest in a document (0 for a scalar, 1 for [1]), counted without recursion;
// the count stops once it passes `stopAbove`.
int jsonDepth(const nlohmann::ordered_json& value, int stopAbove = kMaxJsonDepth);

} // namespace kelvora
