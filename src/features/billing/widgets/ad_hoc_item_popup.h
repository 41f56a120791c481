#pragma once

// "Add Missing Item": a medicine that is not in the inventory, sold on this bill only. The popup builds
// the medicine row the cart takes; what to do with it is the opener's.

#include "models/medicine_row.h"

#include <QDialog>

#include <functional>

class QLineEdit;

namespace kelvora {

class AdHocItemPopup : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const MedicineRow& row)> addToBill;          // "Add to Bill Only", after the popup closed
        std::function<void(const QString& name)> saveToInventory; // "Save to Inventory", after the popup closed
    };

    // item: a master-data row (its `name` and `mrp` fill the fields) or an empty map.
    AdHocItemPopup(const MedicineRow& item, Hooks hooks, QWidget* parent = nullptr);

    // Opens a popup that deletes itself when closed.
    static AdHocItemPopup* launch(const MedicineRow& item, Hooks hooks, QWidget* parent);

    // The cart row of an ad-hoc item; numbers that cannot be read count as 0.
    static MedicineRow row(const QString& name, const QString& purchasePrice, const QString& sellingPrice,
                    const QString& gstPercent);

private:
    Hooks m_hooks;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_purchase = nullptr;
    QLineEdit* m_selling = nullptr;
    QLineEdit* m_gst = nullptr;
};

} // namespace kelvora
