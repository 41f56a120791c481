/*
 * Turns the texts of form fields into numbers and into a preview of two consecutive invoice
 * numbers. previewInvoiceNumbers() takes the typed prefix, or defaultInvoicePrefix() when that is
 * blank, and appends the number from parseWholeNumber(). Nothing is kept between calls, and the
 * date comes in from the caller.
 */
#include "features/settings/models/invoice_number_preview.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace kelvora {

QString defaultInvoicePrefix(QDate today)
{
    const int firstYear = today.month() >= 4 ? today.year() : today.year() - 1;
    // The second remainder keeps the result within 0 to 99 for negative years too; 2099 gives "99"
    // and the year after it "00".
    auto twoDigits = [](int year) { return QStringLiteral("%1").arg(((year % 100) + 100) % 100, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("INV/") + twoDigits(firstYear) + twoDigits(firstYear + 1) + QLatin1Char('/');
}

std::optional<qint64> parseWholeNumber(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> parseDecimal(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // The pattern lets "1e999" through, but it does not fit a double and is turned down here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString decimalText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

InvoiceNumberPreview previewInvoiceNumbers(const QString& prefixText, const QString& sequenceText, QDate today)
{
    InvoiceNumberPreview p;
    const QString trimmed = prefixText.trimmed();
    const QString prefix = trimmed.isEmpty() ? defaultInvoicePrefix(today) : trimmed;
    // Blank or unreadable text counts as 1.
    p.number = parseWholeNumber(sequenceText).value_or(1);
    p.first = prefix + QString::number(p.number);
    p.next = prefix + QString::number(p.number + 1);
    p.length = p.first.size();
    // The nine characters of "INV/2627/" leave room for seven digits; an eighth makes 17 and sets
    // the flag.
    p.tooLong = p.length > 16;
    return p;
}

} // namespace kelvora
