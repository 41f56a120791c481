#pragma once

// What an update must pass before anything of it is downloaded or run.
//
// - The feed lies on a trusted update host: the built-in one, or one configured on this machine (a line
//   of "update-hosts.txt" in the installation root, beside the installer tool), and is read over https;
//   plain http only from this computer (a development feed).
// - Its release list carries a detached signature, "releases.win.json.sig" beside it: the base64 text
//   of the 64-byte Ed25519 signature of the list's exact bytes, made with the release key, whose public
//   half is built into the client (KELVORA_UPDATE_PUBLIC_KEY when configuring). A build without a key
//   installs no update.
// - The package matches the SHA-256 checksum of that list (package_checksum.h).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kelvora::updates {

inline constexpr char kReleaseList[] = "releases.win.json";
inline constexpr char kReleaseListSignature[] = "releases.win.json.sig";
// The file in the installation root that names further update hosts, one a line.
inline constexpr char kUpdateHostsFile[] = "update-hosts.txt";

// The public release key built into this client (32 bytes); empty when the build was given none.
QByteArray builtInReleaseKey();

// A key given as base64 text (32 bytes once decoded); empty when it is not one.
QByteArray releaseKeyFromBase64(const QByteArray& text);

// The hosts named by an update hosts file's text: one a line, blanks and lines starting with "#" left out.
QStringList updateHostsFromText(const QByteArray& text);

// Empty when the feed may be read; else why not, as the update card says it.
QString feedLocationProblem(const QUrl& feed, const QStringList& trustedHosts);

// Empty when `signatureFile` holds a valid signature of `list` by `publicKey`; else why not.
QString signatureProblem(const QByteArray& list, const QByteArray& signatureFile, const QByteArray& publicKey);

} // namespace kelvora::updates
