#include "core/text_limits.h"

#include <QLocale>

namespace kelvora::server {

QString characters(qsizetype count)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

QString pastItsLimit(const char* member, qsizetype limit)
{
    return QStringLiteral("%1 must be at most %2 characters").arg(QString::fromLatin1(member), characters(limit));
}

bool longerThan(const std::string& text, qsizetype limit)
{
    if (qsizetype(text.size()) <= limit)
        return false;  // a character takes at least as many bytes as units
    qsizetype units = 0;
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;  // four bytes: a pair of surrogates
        if (units > limit)
            return true;
    }
    return false;
}

}  // namespace kelvora::server
