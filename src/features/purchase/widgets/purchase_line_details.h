#pragma once

// The details of one purchase line, opened under its grid row: the medicine's master fields (generic
// name, barcode, unit, schedule, category, manufacturer, alert levels, rack place) and its units of
// sale. Edits the line in place and reports every change through `changed`.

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
    PurchaseLineDetails(PurchaseFormItemPtr line, std::function<void()> changed, QWidget* parent = nullptr);

    void setPickLists(const std::vector<CategoryItem>& categories, const std::vector<ManufacturerItem>& manufacturers);
    // Shows the line again after it changed elsewhere; the user's own text stays while it reads as the
    // stored value.
    void refresh();

    const PurchaseFormItem& line() const { return *m_line; }

private:
    QLineEdit* addField(const QString& objectName, const QString& label, QGridLayout* grid, int row, int column,
                        int span);
    QComboBox* addPicker(const QString& objectName, const QString& label, QGridLayout* grid, int row, int column, int span);
    void fillPicker(QComboBox* picker, const std::vector<std::pair<QString, QString>>& entries,
                    const std::optional<QString>& current);

    PurchaseFormItemPtr m_line;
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
