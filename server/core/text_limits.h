#pragma once

// How long the texts of a stored record may be. A route that stores what a user typed holds each text
// to what the client's form lets a user type, so that one request cannot make the server hold, store
// and then send with every list megabytes of a name. The records the client creates and edits have their
// members' limits in the tables of server/records/ (core/record_shape.h).

#include "core/http.h"

#include <string>

namespace kelvora::server {

// A one-line field of the client's forms takes at most this many characters.
inline constexpr qsizetype kTypedTextLimit = 32767;

// 32767 as the messages write it: "32,767".
QString characters(qsizetype count);

// Whether a UTF-8 text is longer than `limit` characters as the client counts them, without making a
// copy of a text that may be megabytes.
bool longerThan(const std::string& text, qsizetype limit);

// "<member> must be at most 32,767 characters".
QString pastItsLimit(const char* member, qsizetype limit);

}  // namespace kelvora::server
