#pragma once

// The units a purchased medicine may later be sold in: ten chips, one per unit; ticking one offers the
// unit, and a ticked chip takes how many base units it holds (or how many of it make one base unit)
// and its price. Edits the line in place and reports every change through `changed`. Used by the
// purchase grid's details panel, the compact line sheet and the bulk add grid's details panel (any row
// with a units-of-sale list, a base unit and a selling price).

#include "models/purchase.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace kelvora {

// The row whose units of sale the builder edits.
struct UnitsOfSaleRow {
    std::function<PurchaseUnitOptions&()> options;
    std::function<QString()> baseUnit;
    std::function<double()> sellingPrice;
    // Off: the chips only show (a row already saved).
    std::function<bool()> editable;
};

class UnitsOfSaleBuilder : public QWidget {
    Q_OBJECT
public:
    UnitsOfSaleBuilder(PurchaseFormItemPtr line, std::function<void()> changed, QWidget* parent = nullptr);
    UnitsOfSaleBuilder(UnitsOfSaleRow row, std::function<void()> changed, QWidget* parent = nullptr);

    // Shows the line's options again (after the line was changed elsewhere); a field whose number
    // already equals the option's keeps the user's text.
    void refresh();

private:
    struct Chip {
        QString unit;
        QWidget* box = nullptr;
        QCheckBox* check = nullptr;
        QWidget* fields = nullptr;
        QLineEdit* quantity = nullptr;
        QLineEdit* price = nullptr;
    };
    void showChip(Chip& chip);

    UnitsOfSaleRow m_row;
    std::function<void()> m_changed;
    std::vector<Chip> m_chips;
};

} // namespace kelvora
