/*
 * Checks one field's text at a time and gives back the first rule it breaks as a message, or
 * nullopt. The functions keep no state between calls and leave the text unchanged, so trimming or
 * lowering case here serves the check alone. Blank is tested first, so an empty field gets the
 * "required" wording and not a format complaint.
 */
#include "screens/auth/auth_validators.h"

#include <QRegularExpression>

namespace kelvora::authRules {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

Message loginEmail(const QString& text)
{
    if (blank(text))
        return QStringLiteral("Email is required");
    // Tests just that both characters occur, in any order: "a.b@c" passes and "a@b" does not.
    if (!text.contains(QLatin1Char('@')) || !text.contains(QLatin1Char('.')))
        return QStringLiteral("Enter a valid email");
    return std::nullopt;
}

Message loginPassword(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Password is required");
    return std::nullopt;
}

Message required(const QString& text)
{
    if (blank(text))
        return QStringLiteral("Required");
    return std::nullopt;
}

Message domain(const QString& text)
{
    if (blank(text))
        return QStringLiteral("Required");
    // One leading letter or digit plus 2 to 30 more gives the 3 to 31 in total. " My-Shop " passes
    // as "my-shop"; "ab" is too short. Being static, the pattern is set up once.
    static const QRegularExpression rule(QStringLiteral("^[a-z0-9][a-z0-9-]{2,30}$"));
    if (!rule.match(text.trimmed().toLower()).hasMatch())
        return QStringLiteral("Invalid format");
    return std::nullopt;
}

Message signupEmail(const QString& text)
{
    if (blank(text))
        return QStringLiteral("Required");
    if (!text.contains(QLatin1Char('@')) || !text.contains(QLatin1Char('.')))
        return QStringLiteral("Invalid email");
    return std::nullopt;
}

Message phone(const QString& text)
{
    if (blank(text))
        return QStringLiteral("Required");
    qsizetype digits = 0;
    // Signs and spaces are skipped, not refused: "+1 (555) 010-0199" counts as 11 digits and
    // passes.
    for (const QChar c : text)
        digits += (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? 1 : 0;
    if (digits < 10 || digits > 15)
        return QStringLiteral("10-15 digits");
    return std::nullopt;
}

Message newPassword(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Required");
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() < 6)
        return QStringLiteral("Min 6 chars");
    return std::nullopt;
}

Message confirmPassword(const QString& text, const QString& password)
{
    if (text.isEmpty())
        return QStringLiteral("Required");
    if (text != password)
        return QStringLiteral("Does not match");
    return std::nullopt;
}

Message otp(const QString& text)
{
    if (blank(text))
        return QStringLiteral("OTP is required");
    // Blanks around a pasted code do not count: " 123456 " has length 6 here.
    if (text.trimmed().size() != 6)
        return QStringLiteral("Enter exactly 6 digits");
    return std::nullopt;
}

Message resetCode(const QString& text)
{
    if (blank(text))
        return QStringLiteral("Required");
    if (text.trimmed().size() != 6)
        return QStringLiteral("Must be 6 digits");
    return std::nullopt;
}

} // namespace kelvora::authRules
