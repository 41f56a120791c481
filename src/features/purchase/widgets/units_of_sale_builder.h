#pragma once

// The units a purchased medicine may later be sold in: ten chips, one per unit; ticking one offers the
// unit, and a ticked chip takes how many base units it holds (or how many of it make one base unit)
// and its price. Edits the line in place and reports every change through `changed`. Used by the
// purchase grid's details panel and by the compact line sheet.

#include "models/purchase.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace kelvora {

class UnitsOfSaleBuilder : public QWidget {
    Q_OBJECT
public:
    UnitsOfSaleBuilder(PurchaseFormItemPtr line, std::function<void()> changed, QWidget* parent = nullptr);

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

    PurchaseFormItemPtr m_line;
    std::function<void()> m_changed;
    std::vector<Chip> m_chips;
};

} // namespace kelvora
