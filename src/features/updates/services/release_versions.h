#pragma once

// Small pure rules of the self-update: reading the installed version, comparing release versions, and
// which release file names the client accepts.

#include <QString>

#include <optional>

namespace kelvora::updates {

// The first "<version>...</version>" of the installation's version file, trimmed; nothing without one.
std::optional<QString> parseVersionFromXml(const QString& xml);

// True when `latest` is newer than `installed`. Only the first three dot-separated numbers count (missing
// ones are 0); a part that is not a whole decimal number (a pre-release suffix) makes the answer false.
bool isNewerVersion(const QString& latest, const QString& installed);

// True for a bare file name that can be joined to the packages folder and put into the feed URL as one
// segment, and that means the same file on Windows: 1 to 255 characters; no path separator, drive or
// stream colon, nor any other character Windows refuses; no control character (C0, DEL, C1) and no
// direction mark or override; without ".."; not ending in a dot or a space; not a Windows device name
// (CON, PRN, AUX, NUL, COM0-9, LPT0-9), with or without an extension.
bool isPlainFileName(const QString& name);

} // namespace kelvora::updates
