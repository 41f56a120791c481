/*
 * Converts challan amounts to field text and back.
 */
#include "features/challans/logic/challan_numbers.h"

#include "core/json_readers.h"

#include <QLocale>

namespace kelvora {

namespace challan_form {

QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Exponent forms such as 1e+20, and nan or inf, are left as they are, since appending ".0"
    // would spoil them; 10 becomes 10.0.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')) &&
        !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

double amountOfText(const QString& text)
{
    return realFromText(text.trimmed().toStdString()).value_or(0.0);
}

} // namespace challan_form

} // namespace kelvora
