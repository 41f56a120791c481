#pragma once

// The details of one purchase line, opened under its grid row: the medicine's master fields (generic
// name, barcode, unit, schedule, category, manufacturer, alert levels, rack place) and its units of
// sale. Edits the line in place and reports every change through `changed`. The bulk add grid opens the
// same panel under its rows, through the fields of its own row.

#include "features/purchase/widgets/units_of_sale_builder.h"
#include "models/purchase.h"
#include "models/supplier.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QGridLayout;
class QLineEdit;

namespace kelvora {

class UnitsOfSaleBuilder;

class PurchaseLineDetails : public QWidget {
    Q_OBJECT
public:
    // The row's fields the panel edits; they live as long as `keep`.
    struct Fields {
        std::shared_ptr<void> keep;
        std::function<QString()> genericName;
        std::function<void(const QString&)> setGenericName;
        std::optional<QString>* barcode = nullptr;
        QString* unit = nullptr; // null: the panel offers no unit (the grid has a cell for it)
        std::optional<QString>* schedule = nullptr;
        std::optional<QString>* categoryId = nullptr;
        std::optional<QString>* manufacturerId = nullptr;
        double* minStockLevel = nullptr;
        int* expiryAlertDays = nullptr;
        std::optional<QString>* rackNumber = nullptr;
        std::optional<QString>* rackRow = nullptr;
        std::optional<QString>* rackColumn = nullptr;
        UnitsOfSaleRow units;
        std::function<bool()> editable; // off: everything only shows
    };

    PurchaseLineDetails(PurchaseFormItemPtr line, std::function<void()> changed, QWidget* parent = nullptr);
    PurchaseLineDetails(Fields fields, std::function<void()> changed, QWidget* parent = nullptr);

    void setPickLists(const std::vector<CategoryItem>& categories, const std::vector<ManufacturerItem>& manufacturers);
    // Shows the line again after it changed elsewhere; the user's own text stays while it reads as the
    // stored value.
    void refresh();


private:
    QLineEdit* addField(const QString& objectName, const QString& label, QGridLayout* grid, int row, int column,
                        int span);
    QComboBox* addPicker(const QString& objectName, const QString& label, QGridLayout* grid, int row, int column, int span);
    void fillPicker(QComboBox* picker, const std::vector<std::pair<QString, QString>>& entries,
                    const std::optional<QString>& current);

    Fields m_fields;
    std::function<void()> m_changed;
    QLineEdit* m_generic = nullptr;
    QLineEdit* m_barcode = nullptr;
    QComboBox* m_unit = nullptr;
    QComboBox* m_schedule = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_manufacturer = nullptr;
    QLineEdit* m_minAlert = nullptr;
    QLineEdit* m_expiryAlert = nullptr;
    QLineEdit* m_rackNumber = nullptr;
    QLineEdit* m_rackRow = nullptr;
    QLineEdit* m_rackColumn = nullptr;
    UnitsOfSaleBuilder* m_units = nullptr;
};

} // namespace kelvora
