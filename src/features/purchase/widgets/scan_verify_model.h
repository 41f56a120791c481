#pragma once

// The scan verification grid as a table model: "#", the 13 columns of recognised text under their
// current meanings, and a narrow column holding each row's delete control. Cells are plain texts,
// written as they are typed; a remapped column keeps its texts.

#include "features/purchase/logic/scan_verification_rules.h"

#include <QAbstractTableModel>

namespace kelvora {

class ScanVerifyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kNumberColumn = 0;
    static constexpr int kFirstDataColumn = 1;
    static constexpr int kDeleteColumn = kFirstDataColumn + scan_verify::kColumnCount;
    static constexpr int kNumberWidth = 36;
    static constexpr int kDeleteWidth = 36;

    explicit ScanVerifyModel(scan_verify::Rows rows, QObject* parent = nullptr);

    const scan_verify::Rows& rows() const { return m_rows; }
    const scan_verify::ColumnTypes& columnTypes() const { return m_columns; }
    // The meaning of data column `column` (0..12).
    void setColumnType(int column, scan_verify::FieldType type);
    void removeRowAt(int row);
    int validCount() const { return scan_verify::validRowCount(m_rows, m_columns); }
    // The data column of a grid column, or -1.
    static int dataColumn(int gridColumn);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A cell, a row or a column's meaning changed.
    void contentChanged();

private:
    scan_verify::Rows m_rows;
    scan_verify::ColumnTypes m_columns = scan_verify::defaultColumns();
};

} // namespace kelvora
