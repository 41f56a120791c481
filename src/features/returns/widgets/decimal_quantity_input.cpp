/*
 * Keeps the text and the owner's number in step without disturbing someone in the middle of
 * typing. Edits by the user go through onEdited(), which clamps and reports them; values from the
 * owner come in through setValue(). Both use m_maximum and m_lastText, the text last dealt with.
 */
#include "features/returns/widgets/decimal_quantity_input.h"

#include "core/number_text.h"
#include "core/typed_number.h"
#include "features/returns/models/sales_return.h"
#include "core/theme/css_colors.h"

#include <QRegularExpressionValidator>

namespace kelvora {

DecimalQuantityInput::DecimalQuantityInput(double value, double maximum, QWidget* parent)
    : QLineEdit(formatQuantity(value), parent), m_maximum(maximum), m_lastText(text())
{
    setAlignment(Qt::AlignCenter);
    // Digits and one point: no sign.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*\\.?[0-9]*$")), this));
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid " CSS_BORDER "; border-radius: 6px; padding: 2px 4px;"
                                 " background: white; } QLineEdit:focus { border-color: " CSS_PRIMARY "; }"));
    // textEdited is not sent for setText(), so the corrections made in code do not come back into
    // onEdited().
    connect(this, &QLineEdit::textEdited, this, &DecimalQuantityInput::onEdited);
}

void DecimalQuantityInput::setValue(double value, double maximum)
{
    // Stored before the early return, so a changed limit applies to the next edit even when the
    // text stays.
    m_maximum = maximum;
    if (typedNumber(text()) == value)
        return;
    const QString wanted = formatQuantity(value);
    if (text() != wanted)
        setText(wanted);
    m_lastText = wanted;
}

void DecimalQuantityInput::onEdited(const QString& typed)
{
    if (typed == m_lastText)
        return;
    m_lastText = typed;
    if (typed.isEmpty() || typed == QLatin1String("."))
        return;
    const std::optional<double> read = typedNumber(typed);
    if (!read)
        return;
    const double number = *read;
    const double clamped = clampQuantity(number, m_maximum);
    // With a maximum of 5, a typed 12 is replaced in the field by 5, and 5 is what gets reported.
    if (clamped != number) {
        const QString corrected = formatQuantity(clamped);
        setText(corrected);
        m_lastText = corrected;
        setCursorPosition(int(corrected.size()));
    }
    // Sent after the text is corrected, so an owner that answers with setValue() finds the field
    // already up to date.
    Q_EMIT quantityEdited(clamped);
}

} // namespace kelvora
