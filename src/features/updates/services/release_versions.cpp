/*
 * Reads a version out of XML text and decides whether one version is newer than another.
 * Unreadable input gives no version or the answer false, so doubt never leads to an update.
 */
#include "features/updates/services/release_versions.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace kelvora::updates {

std::optional<QString> parseVersionFromXml(const QString& xml)
{
    static const QRegularExpression versionElement(QStringLiteral("<version>([^<]+)</version>"));
    const QRegularExpressionMatch match = versionElement.match(xml);
    if (!match.hasMatch())
        return std::nullopt;
    // An element holding only blanks gives an empty string, which isNewerVersion() then answers
    // with false.
    return match.captured(1).trimmed();
}

namespace {

// The dot-separated numbers of a version, padded with zeros to three; nothing when a part is not a whole
// decimal number.
std::optional<std::vector<qulonglong>> versionParts(const QString& version)
{
    std::vector<qulonglong> parts;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        bool ok = false;
        const qulonglong number = part.toULongLong(&ok);
        // Digits alone can still fail, when the number does not fit into 64 bits.
        if (!ok)
            return std::nullopt;
        parts.push_back(number);
    }
    // "1.4" becomes 1, 4, 0 and so equals "1.4.0".
    while (parts.size() < 3)
        parts.push_back(0);
    return parts;
}

} // namespace

bool isNewerVersion(const QString& latest, const QString& installed)
{
    const auto a = versionParts(latest);
    const auto b = versionParts(installed);
    if (!a || !b)
        return false;
    // The first difference decides, by number and not by text: 1.10.0 is newer than 1.9.5 because
    // 10 is greater than 9.
    for (std::size_t i = 0; i < 3; ++i) {
        if ((*a)[i] != (*b)[i])
            return (*a)[i] > (*b)[i];
    }
    return false;
}

} // namespace kelvora::updates
