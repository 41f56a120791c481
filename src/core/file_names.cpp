/*
 * Decides which file names are acceptable and rewrites the others. safeFileName() replaces refused
 * characters, alters device names, cuts the length and replaces trailing dots and spaces, in that
 * order. isPlainFileName() uses it as a test: a name passes if the rewrite leaves it unchanged and
 * two further checks agree.
 */
#include "core/file_names.h"

#include <QList>

namespace kelvora {

bool isRefusedFileNameChar(char16_t c)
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

bool isWindowsDeviceName(const QString& name)
{
    // Without a dot indexOf() gives -1, and left(-1) keeps the whole name. "nul .txt" ends up as
    // "NUL" once the space is dropped.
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

QString safeFileName(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("_");
    QString safe = name;
    for (QChar& c : safe)
        if (isRefusedFileNameChar(c.unicode()))
            c = u'_';
    // The underscore goes before the first dot, where the device check stops reading: "con.txt"
    // becomes "con_.txt", while "con.txt_" would still match.
    if (isWindowsDeviceName(safe))
        safe.insert(safe.contains(u'.') ? safe.indexOf(u'.') : safe.size(), u'_');
    if (safe.size() > kMaxFileNameLength) {
        const qsizetype dot = safe.lastIndexOf(u'.');
        const QString extension = dot > 0 && safe.size() - dot <= 16 ? safe.mid(dot) : QString();
        safe = safe.left(kMaxFileNameLength - extension.size()) + extension;
    }
    // Runs after the cut, which can leave a dot or space at the end. Replacing one for one keeps
    // the length.
    for (qsizetype i = safe.size() - 1; i >= 0 && (safe.at(i) == u'.' || safe.at(i) == u' '); --i)
        safe[i] = u'_';
    return safe;
}

bool isInvisibleChar(char32_t c)
{
    if (QChar::category(c) == QChar::Other_Format)
        return true;
    // The default-ignorable code points of other categories.
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")) || safeFileName(name) != name)
        return false;
    for (const char32_t c : name.toUcs4())
        if (isInvisibleChar(c))
            return false;
    return true;
}

} // namespace kelvora
