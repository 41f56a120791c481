/*
 * Decides whether an update feed may be used, by its address and by the signature on its release
 * list. Both checks return an empty string for acceptance and otherwise a reason that can be shown
 * to the user. The host list and key they compare against come from the parsing helpers here,
 * which drop blank or malformed input.
 */
#include "features/updates/services/feed_trust.h"

#include "core/module_loader.h"
#include "core/server_address.h"
#include "modules/signature/signature_module.h"

#ifndef KELVORA_UPDATE_PUBLIC_KEY
#define KELVORA_UPDATE_PUBLIC_KEY ""
#endif

namespace kelvora::updates {

QByteArray releaseKeyFromBase64(const QByteArray& text)
{
    // Abort mode rejects stray characters that Qt would otherwise skip. A 32-byte key is 44
    // characters with padding.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return {};
    return decoded.decoded;
}

QByteArray builtInReleaseKey()
{
    return releaseKeyFromBase64(QByteArray(KELVORA_UPDATE_PUBLIC_KEY));
}

QStringList updateHostsFromText(const QByteArray& text)
{
    QStringList hosts;
    for (const QByteArray& line : text.split('\n')) {
        // Trimming also removes the \r of Windows line ends: " Example.ORG \r" becomes
        // "example.org". A # later in the line stays part of the entry.
        const QString host = QString::fromUtf8(line).trimmed().toLower();
        if (!host.isEmpty() && !host.startsWith(QLatin1Char('#')))
            hosts << host;
    }
    return hosts;
}

QString feedLocationProblem(const QUrl& feed, const QStringList& trustedHosts)
{
    const QString shown = feed.toDisplayString();
    if (!isSecureOrLoopback(feed))
        return QStringLiteral("the update feed %1 is not an https address").arg(shown);
    const QString host = feed.host().toLower();
    // A loopback host needs no entry in the list.
    if (isLoopbackHost(host))
        return {};
    for (const QString& trusted : trustedHosts) {
        // The whole host must match: "example.org" does not admit "cdn.example.org". host() leaves
        // out the port, so an entry with a port never matches.
        if (host == trusted.toLower())
            return {};
    }
    return QStringLiteral("the update feed %1 is not on a trusted update host").arg(shown);
}

QString signatureProblem(const QByteArray& list, const QByteArray& signatureFile, const QByteArray& publicKey)
{
    if (publicKey.size() != 32)
        return QStringLiteral("this build has no key to check updates with");
    const auto decoded =
        QByteArray::fromBase64Encoding(signatureFile.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without error to zero bytes, so this test must precede the size test to
    // report a missing signature rather than an invalid one.
    if (signatureFile.trimmed().isEmpty())
        return QStringLiteral("the release list is not signed");
    if (!decoded || decoded.decoded.size() != 64)
        return QStringLiteral("the release list's signature is not valid");
    const auto verify = moduleFunction<signaturemodule::Verify>(signaturemodule::kModule, signaturemodule::kVerify);
    if (!verify)
        return QStringLiteral("the signature checker is not installed");
    const int verdict = verify(list, decoded.decoded, publicKey);
    // Only exactly 1 accepts; zero, negative and other results count as invalid.
    if (verdict == 1)
        return {};
    return QStringLiteral("the release list's signature is not valid");
}

} // namespace kelvora::updates
