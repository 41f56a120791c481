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
        if (!ok)
            return std::nullopt;
        parts.push_back(number);
    }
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
    for (std::size_t i = 0; i < 3; ++i) {
        if ((*a)[i] != (*b)[i])
            return (*a)[i] > (*b)[i];
    }
    return false;
}

namespace {

// Characters no file name of ours may hold: every one Windows refuses, control characters (C0, DEL, C1)
// and the direction marks, embeddings, overrides and isolates that make a name read other than it is.
bool isRefusedCharacter(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    switch (c) {
    case u'/': case u'\\': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
    case 0x061C: case 0x200E: case 0x200F:
        return true;
    default:
        return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    }
}

// CON, PRN, AUX, NUL, COM0-9 and LPT0-9 (also with a superscript digit): Windows opens the device whatever
// extension follows ("CON.nupkg", "nul .txt").
bool isWindowsDeviceName(const QString& name)
{
    QString stem = name.left(name.indexOf(u'.')).toUpper();
    while (stem.endsWith(u' '))
        stem.chop(1);
    if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL")
        return true;
    if (stem.size() != 4 || !(stem.startsWith(u"COM") || stem.startsWith(u"LPT")))
        return false;
    const char16_t digit = stem.at(3).unicode();
    return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}

constexpr qsizetype kMaxFileNameLength = 255;

} // namespace

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxFileNameLength || name.contains(QLatin1String("..")))
        return false;
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    for (const QChar c : name) {
        if (isRefusedCharacter(c.unicode()))
            return false;
    }
    return !isWindowsDeviceName(name);
}

} // namespace kelvora::updates
