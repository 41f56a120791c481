#pragma once

// The one way to read JSON text that comes from outside the program: server requests and replies,
// stored documents, files and the local database. Both the client and the stand-in server use it, so
// this file depends on nlohmann/json and Qt Core only.
//
// Arrays and objects nested deeper than kMaxJsonDepth are refused while parsing, before the document is
// built: copying, printing or comparing a document recurses once per level, so a few thousand levels
// from a hostile sender would overflow the stack. No record here needs more than a handful of levels.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace kelvora {

inline constexpr int kMaxJsonDepth = 64;

struct JsonParseResult {
    enum class Error { None, Malformed, TooDeep };

    // The document; a discarded value (is_discarded()) when parsing failed.
    nlohmann::ordered_json value = nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    Error error = Error::None;
    // Why it failed, in English, for a log line or an error message ("nested deeper than 64 levels",
    // or the parser's own text with the byte position).
    std::string message;

    bool ok() const { return error == Error::None; }
    bool tooDeep() const { return error == Error::TooDeep; }
};

JsonParseResult parseJson(std::string_view text);
JsonParseResult parseJson(const QByteArray& text);
JsonParseResult parseJson(const QString& text);
inline JsonParseResult parseJson(const std::string& text) { return parseJson(std::string_view(text)); }
inline JsonParseResult parseJson(const char* text) { return parseJson(std::string_view(text)); }

// How deeply arrays and objects nest in a document (0 for a scalar, 1 for [1]), counted without recursion;
// the count stops once it passes `stopAbove`.
int jsonDepth(const nlohmann::ordered_json& value, int stopAbove = kMaxJsonDepth);

} // namespace kelvora
