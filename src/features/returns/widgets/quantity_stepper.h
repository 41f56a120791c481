#pragma once

// The quantity controls of a returned line: a minus step, the chosen quantity (a figure that opens the
// quantity dialog, or a decimal field), a plus step and, when asked for, "All". Every control asks for
// a value through `requested`; the owner's holder clamps it and the owner shows the result again.

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace kelvora {

class DecimalQuantityInput;

class QuantityStepper : public QWidget {
    Q_OBJECT
public:
    enum class Entry { dialog, field };
    enum class Tint { paid, free }; // teal / red for paid units, orange for free ones

    QuantityStepper(Entry entry, Tint tint, bool withAll, QWidget* parent = nullptr);

    void show(double chosen, double maximum, bool lineSelected);
    // The field's size (Entry::field).
    void setFieldSize(int width, int height);

    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }
    QPushButton* allButton() const { return m_all; }
    QPushButton* figure() const { return m_figure; }
    DecimalQuantityInput* field() const { return m_field; }

Q_SIGNALS:
    void requested(double value);
    // The figure was clicked (Entry::dialog): the owner asks for a quantity.
    void figureClicked();

private:
    Tint m_tint;
    double m_chosen = 0;
    double m_maximum = 0;
    QToolButton* m_minus;
    QToolButton* m_plus;
    QPushButton* m_all = nullptr;
    QPushButton* m_figure = nullptr;
    DecimalQuantityInput* m_field = nullptr;
};

} // namespace kelvora
