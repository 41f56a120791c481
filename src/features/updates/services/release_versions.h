#pragma once

// Small pure rules of the self-update: reading the installed version, comparing release versions, and
// which release file names the client accepts.

#include "core/file_names.h" // isPlainFileName: which release file names the client accepts

#include <QString>

#include <optional>

namespace kelvora::updates {

// The first "<version>...</version>" of the installation's version file, trimmed; nothing without one.
std::optional<QString> parseVersionFromXml(const QString& xml);

// True when `latest` is newer than `installed`. Only the first three dot-separated numbers count (missing
// ones are 0); a part that is not a whole decimal number (a pre-release suffix) makes the answer false.
bool isNewerVersion(const QString& latest, const QString& installed);

} // namespace kelvora::updates
