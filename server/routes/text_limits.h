#pragma once

// How long the texts of a stored record may be. A route that stores what a user typed holds each text
// to what the client's form lets a user type, so that one request cannot make the server hold, store
// and then send with every list megabytes of a name. The medicine's limits are one table, used by its
// routes and by the spreadsheet import alike.

#include "core/http.h"

#include <optional>
#include <span>
#include <string>

namespace kelvora::server {

// A one-line field of the client's forms takes at most this many characters.
inline constexpr qsizetype kTypedTextLimit = 32767;

struct TextLimit {
    const char* member;
    qsizetype limit;  // characters, as the client counts them (UTF-16 units)
};

// Every text a medicine's form, its edit and the bulk add send.
inline constexpr TextLimit kMedicineTextLimits[] = {
    {"name", kTypedTextLimit},         {"genericName", kTypedTextLimit}, {"manufacturer", kTypedTextLimit},
    {"batchNumber", kTypedTextLimit},  {"barcode", kTypedTextLimit},     {"hsnCode", kTypedTextLimit},
    {"unit", kTypedTextLimit},         {"packSize", kTypedTextLimit},    {"unitOptions", kTypedTextLimit},
    {"schedule", kTypedTextLimit},     {"expiryDate", kTypedTextLimit},  {"categoryId", kTypedTextLimit},
    {"manufacturerId", kTypedTextLimit}, {"supplierId", kTypedTextLimit}, {"rackNumber", kTypedTextLimit},
    {"rackRow", kTypedTextLimit},      {"rackColumn", kTypedTextLimit},
};

// 32767 as the messages write it: "32,767".
QString characters(qsizetype count);

// The limit of a medicine's member; kTypedTextLimit for one the table does not name.
qsizetype medicineTextLimit(const char* member);

// Whether a UTF-8 text is longer than `limit` characters as the client counts them, without making a
// copy of a text that may be megabytes.
bool longerThan(const std::string& text, qsizetype limit);

// "<member> must be at most 32,767 characters" for the first text member of `record` past its limit;
// none when all are within.
std::optional<QString> textPastItsLimit(const json& record, std::span<const TextLimit> limits);

}  // namespace kelvora::server
