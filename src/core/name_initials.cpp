/*
 * Splits the trimmed name at runs of white space and joins the first character of at most two
 * words, so a third word never counts.
 */
#include "core/name_initials.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelvora {

QString nameInitials(const QString& fullName, const QString& none)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = fullName.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return none;
    QString initials = words[0].left(1);
    if (words.size() > 1)
        initials += words[1].left(1);
    return initials.toUpper();
}

} // namespace kelvora
