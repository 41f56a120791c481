#pragma once

// The small decimal field of a returned line's quantity: the user types a number, which is reported
// clamped to 0 .. the maximum (the text corrected when the clamp changed it, the caret at its end);
// an empty text or a lone "." reports nothing.

#include <QLineEdit>

namespace kelvora {

class DecimalQuantityInput : public QLineEdit {
    Q_OBJECT
public:
    DecimalQuantityInput(double value, double maximum, QWidget* parent = nullptr);

    // The owner's value again: the text stays when it already reads as `value` (a "2." typed for 2),
    // else it shows `value`.
    void setValue(double value, double maximum);

Q_SIGNALS:
    void quantityEdited(double value);

private:
    void onEdited(const QString& text);

    double m_maximum;
    QString m_lastText;
};

} // namespace kelvora
