#include "features/billing/widgets/pos_fields.h"

#include "core/number_text.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace kelvora {

QLineEdit* posNumberField(const QString& objectName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    static const QRegularExpression pattern(QStringLiteral("(\\d+\\.?\\d{0,2})?"));
    field->setValidator(new QRegularExpressionValidator(pattern, field));
    return field;
}

std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString trimmedReal(double x)
{
    QString text = formatReal(x);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

QString rupees(double x)
{
    return QStringLiteral("₹") + formatMoney2(x);
}

} // namespace kelvora
