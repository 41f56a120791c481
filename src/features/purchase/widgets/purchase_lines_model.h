#pragma once

// The lines of the purchase grid as one table model: a view row per line (and one under each line whose
// details are open), a remove column, the fourteen cells and an expand column. Typing in a cell writes
// the line in place and repaints only that row's cells; publishing the form again with the same line
// objects repaints nothing more, and added or removed lines insert or remove only their rows.

#include "models/purchase.h"
#include "widgets/line_grid_delegate.h"

#include <QAbstractTableModel>

#include <functional>
#include <set>
#include <vector>

namespace kelvora {

namespace purchase_grid {

// View columns: the remove button, the fourteen cells, the expand button.
enum Column {
    Remove = 0,
    Medicine,
    Pack,
    Hsn,
    Batch,
    Expiry,
    Qty,
    Free,
    Cost,
    Mrp,
    Sell,
    Gst,
    TradeDiscount,
    SaleDiscount,
    Total,
    Expand,
    ColumnCount
};

inline constexpr int kFirstCell = Medicine;
inline constexpr int kCellCount = 14;

bool isNumberColumn(int column);
// A cell the user types in (TOTAL and the two buttons are not).
bool isEditable(int column);

} // namespace purchase_grid

class PurchaseLinesModel : public QAbstractTableModel, public LineGridCells {
    Q_OBJECT
public:
    // Role of a view row: true for the details row under a line.
    static constexpr int DetailsRowRole = Qt::UserRole + 1;

    // `changed` is called after every change the grid makes to a line (the form publishes it again).
    explicit PurchaseLinesModel(std::function<void()> changed, QObject* parent = nullptr);

    // The form's lines as published; rows follow the line objects, so unchanged lines keep their rows.
    void setLines(const PurchaseLines& lines);
    const PurchaseLines& lines() const { return m_lines; }

    int lineAt(int row) const;     // the line's index for a view row; -1 for none
    int rowOfLine(int line) const; // the view row of a line
    bool isDetailsRow(int row) const;

    bool isExpanded(const PurchaseFormItem* line) const { return m_expanded.count(line) > 0; }
    void setExpanded(int line, bool expanded);

    // A line changed by an editor outside the cells (its details panel): its row repaints and the form
    // publishes again.
    void noteLineChanged(const PurchaseFormItem* line);
    // Enter in the MRP cell: a line without a selling price takes the MRP.
    void completeMrp(int row);
    // A rate picked from the GST list.
    void pickGst(int row, double rate);
    // The text a cell's editor should hold now: for a number cell the user's own `shown` text while it
    // reads as the value; nullopt when the editor is to keep what it holds.
    std::optional<QString> editorText(const QModelIndex& index, const QString& shown) const override;
    // The rates the GST cell offers.
    void setGstRates(std::function<std::vector<double>()> rates) { m_gstRates = std::move(rates); }

    Kind cellKind(int column) const override;
    QString cellPlaceholder(int column) const override;
    std::pair<QString, QColor> cellButton(const QModelIndex& index) const override;
    std::vector<std::pair<QString, QVariant>> cellChoices(const QModelIndex& index) const override;
    QString cellPicked(const QModelIndex& index, const QVariant& value) override;
    void cellEntered(const QModelIndex& index) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        const PurchaseFormItem* line;
        bool details;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rowsFor(const PurchaseLines& lines) const;
    void applyRows(const PurchaseLines& lines);
    void lineChanged(int row);

    std::function<void()> m_changed;
    std::function<std::vector<double>()> m_gstRates;
    PurchaseLines m_lines;
    std::vector<Row> m_rows;
    std::vector<int> m_lineOfRow;
    std::vector<int> m_rowOfLine;
    std::set<const PurchaseFormItem*> m_expanded;
    bool m_inOwnEdit = false;
};

} // namespace kelvora
