#pragma once

// The medicine form's units of sale: one line per unit with a tick box and, while ticked, its price and
// conversion quantity. The lines always show the holder's texts (prices worked out by the form show at
// once); the line being typed in keeps its cursor at the end.

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kelvora {

class MedicineFormNotifier;

class UnitsOfSalePanel : public QWidget {
    Q_OBJECT
public:
    UnitsOfSalePanel(MedicineFormNotifier& form, QWidget* parent = nullptr);

    // The line of a unit: its tick box, price and quantity fields (objects "unit<Name>Tick", "...Price",
    // "...Qty").
    void sync();
    void setEditable(bool editable);

private:
    struct Line {
        QString unit;
        QWidget* row;
        QCheckBox* tick;
        QLineEdit* price;
        QLineEdit* qty;
    };
    void rebuild();

    MedicineFormNotifier& m_form;
    QVBoxLayout* m_rows;
    std::vector<Line> m_lines;
    bool m_editable = true;
};

} // namespace kelvora
