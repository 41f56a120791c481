/*
 * Matches ranges against one pattern, but parses results as C-locale numbers after removing any
 * comparison sign.
 */
#include "core/lab_values.h"

#include <QRegularExpression>

#include <cmath>

namespace kelvora {

bool isNumericRange(const QString& range)
{
    // Anchored at both ends, so "< 1:80" fails at the colon.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:-?\\d*\\.?\\d+\\s*-\\s*-?\\d*\\.?\\d+|[<>]=?\\s*\\d*\\.?\\d+)\\s*$"));
    return pattern.match(range).hasMatch();
}

bool isNumericResult(const QString& value)
{
    QString t = value.trimmed();
    // Two-character signs lose both characters: ">= 60" leaves "60".
    if (t.startsWith(QLatin1Char('<')) || t.startsWith(QLatin1Char('>')))
        t = t.mid(t.startsWith(QStringLiteral("<=")) || t.startsWith(QStringLiteral(">=")) ? 2 : 1).trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v);
}

} // namespace kelvora
