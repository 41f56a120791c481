/*
 * Turns doubles into text: reals and whole numbers through std::to_chars, which ignores the
 * locale, and two-decimal money through toFixed2. The rupee functions share one path, in which the
 * amount is first rounded to plain digits and rupeeText then takes off the sign, groups the whole
 * digits and puts sign and symbol in front. NaN and the infinities are answered before that path,
 * since grouping expects digits.
 */
#include "core/number_text.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace kelvora {

QString formatReal(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

    char buf[400];
    const double mag = std::fabs(x);
    // Zero lies below 1e-6 too, and is kept out so that it reads "0.0" and not in exponent form.
    if (mag != 0.0 && (mag < 1e-6 || mag >= 1e21)) {
        const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
        QString text = QString::fromLatin1(buf, res.ptr - buf);
        // "1e-07" -> "1e-7": no padding in the exponent
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        // In "1e-07" the sign is at e + 1 and the padding at e + 2; the size test leaves at least
        // one exponent digit.
        while (e >= 0 && text.size() > e + 3 && text.at(e + 2) == QLatin1Char('0'))
            text.remove(e + 2, 1);
        return text;
    }
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString formatMoney2(double x)
{
    return QString::fromStdString(toFixed2(x));
}

QString formatQuantity(double q)
{
    // Below 1e21 a whole number has at most 21 digits and a sign, well within the 64 characters.
    if (std::isfinite(q) && q == std::trunc(q) && std::fabs(q) < 1e21) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, q, std::chars_format::fixed, 0);
        QString text = QString::fromLatin1(buf, res.ptr - buf);
        // -0.0 passes the whole-number test and is written with its sign.
        if (text == QStringLiteral("-0"))
            text = QStringLiteral("0");
        return text;
    }
    return formatMoney2(q);
}

QString groupIndian(const QString& digits)
{
    if (digits.size() <= 3)
        return digits;
    QString head = digits.left(digits.size() - 3);
    QString out;
    // An odd head starts with a single digit: "123456" has head "123", first is 1, and the result
    // is "1,23,456".
    const int first = head.size() % 2;
    for (int i = 0; i < head.size(); ++i) {
        if (i > 0 && (i - first) % 2 == 0)
            out += u',';
        out += head[i];
    }
    return out + u',' + digits.right(3);
}

namespace {

QString groupThousands(const QString& digits)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: "1234567" gets them
        // before i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// "1234.50" / "-1234" -> "₹1,234.50" / "-₹1,234"; a text that is all zeros loses its sign. The whole
// digits grouped by `group`.
QString rupeeText(QString plain, QString (*group)(const QString&) = groupIndian)
{
    bool negative = plain.startsWith(u'-');
    if (negative)
        plain.remove(0, 1);
    const int dot = plain.indexOf(u'.');
    const QString whole = dot < 0 ? plain : plain.left(dot);
    const QString fraction = dot < 0 ? QString() : plain.mid(dot);
    // Tested on the rounded text, so a small negative amount that became "-0.00" reads "₹0.00".
    if (negative && !plain.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        negative = false;
    return (negative ? QStringLiteral("-₹") : QStringLiteral("₹")) + group(whole) + fraction;
}

} // namespace

QString formatRupees(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("₹0.00");
    return rupeeText(formatMoney2(x));
}

QString formatRupeesThousands(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("₹0.00");
    return rupeeText(formatMoney2(x), groupThousands);
}

QString formatRupeesWhole(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("₹0");
    // Rounded before writing, because to_chars without decimals takes a tie to the even digit: 2.5
    // would read "2" where this gives "3".
    const double whole = std::round(x);
    // The largest double has 309 whole digits, so the buffer holds any finite amount with its
    // sign.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    return rupeeText(QString::fromLatin1(buf, res.ptr - buf));
}

} // namespace kelvora
