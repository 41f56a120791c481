#pragma once

// What the bulk add and bulk edit grids share: the model's view rows over the holder's rows (a details
// row under an expanded one), the cells both grids have (pack, HSN, batch, expiry, the five numbers,
// GST) with their typing rules, and the table view that shows a details panel in the view row under its
// row. Each grid adds its own columns (a remove button, a status cell, the unit) and its looks.

#include "core/theme/app_colors.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/inventory/models/bulk_row_fields.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "providers/gst_rates_provider.h"
#include "widgets/expandable_rows.h"
#include "widgets/line_grid_delegate.h"
#include "widgets/line_grid_view.h"
#include "widgets/resizable_table.h"

#include <QAbstractTableModel>
#include <QBrush>

#include <functional>
#include <set>
#include <vector>

namespace kelvora {

// The cells both grids have, at the same columns.
namespace bulk_cells {
enum Column { Name = 1, Pack, Hsn, Batch, Expiry, Qty, Free, Cost, Mrp, Sell, Gst };
inline constexpr double kCustomGst = -1; // "+ Custom..." among the GST choices
inline const QColor kOddRow = AppColors::grey50;
} // namespace bulk_cells

struct BulkGridHooks {
    std::function<void()> changed;                 // a row changed in place: publish the rows again
    std::function<std::vector<double>()> gstRates; // the slab list
    std::function<void(int item)> customGst;       // "+ Custom..." picked in a row
    std::function<void(int item)> searchRow;       // the name cell's search button (where it has one)
};

template <class Item>
class BulkGridModel : public QAbstractTableModel, public LineGridCells {
public:
    using ItemPtr = std::shared_ptr<Item>;
    using Items = std::vector<ItemPtr>;
    using Hooks = BulkGridHooks;

    // The holder's rows as published; the same row objects keep their view rows.
    void setItems(const Items& items)
    {
        if (!m_rows.differsFrom(items)) {
            m_rows.set(items);
            // A row typed into is repainted already; anything else (a mapping, a reset, a save) may have
            // changed any.
            if (!m_inOwnEdit && rowCount() > 0)
                Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1));
            return;
        }
        beginResetModel();
        m_rows.set(items);
        std::erase_if(m_badExpiry, [&](const Item* item) { return m_rows.viewRowOf(item) < 0; });
        endResetModel();
    }
    const Items& items() const { return m_rows.items(); }
    int itemAt(int viewRow) const { return m_rows.itemAt(viewRow); }
    int viewRowOf(int item) const { return m_rows.viewRowOf(item); }
    bool isDetailsRow(int viewRow) const { return m_rows.isDetails(viewRow); }
    // A row changed outside the cells (its details panel, a custom rate).
    void noteItemChanged(const Item* item)
    {
        if (const int viewRow = m_rows.viewRowOf(item); viewRow >= 0)
            rowChanged(viewRow);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows.count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Item* row = m_rows.itemOfRow(index.row());
        if (!row)
            return Qt::ItemIsEnabled;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const Kind kind = cellKind(index.column());
        if (!rowLocked(*row) && (kind == Kind::Text || kind == Kind::Number || kind == Kind::Pick))
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override
    {
        Item* row = m_rows.itemOfRow(index.row());
        if (role != Qt::EditRole || !row || rowLocked(*row))
            return false;
        const QString text = value.toString();
        const int column = index.column();
        if (column == bulk_cells::Expiry) {
            const bulk_rows::ExpiryTyping typed = bulk_rows::typeExpiry(text);
            const bool wasBad = m_badExpiry.count(row) > 0;
            if (typed.invalid)
                m_badExpiry.insert(row);
            else
                m_badExpiry.erase(row);
            if (typed.cleared)
                row->expiryDate.reset();
            else if (typed.expiry)
                row->expiryDate = rowKeepsStoredDay(*row) ? bulk_rows::expiryInMonth(row->expiryDate, *typed.expiry) : *typed.expiry;
            else if (wasBad == typed.invalid)
                return true;
        } else if (double* number = numberField(*row, column)) {
            const double read = purchase_lines::cellNumber(text);
            if (*number == read)
                return true;
            *number = read;
            if (column == bulk_cells::Sell)
                purchase_lines::recalculateUnitPrices(row->unitOptions, row->sellingPrice);
        } else if (std::optional<QString>* field = textField(*row, column)) {
            if (*field == text)
                return true;
            *field = text;
        } else if (!setOwnCell(*row, column, text)) {
            return false;
        }
        rowChanged(index.row());
        return true;
    }

    std::optional<QString> editorText(const QModelIndex& index, const QString& shown) const override
    {
        Item* row = m_rows.itemOfRow(index.row());
        if (!row)
            return std::nullopt;
        if (const double* number = numberField(*row, index.column()))
            return purchase_lines::syncedCellText(shown, *number);
        // An expiry the row did not take keeps its text (it is marked instead).
        if (index.column() == bulk_cells::Expiry && m_badExpiry.count(row))
            return std::nullopt;
        const QString expected = cellShown(*row, index.column());
        return expected == shown ? std::nullopt : std::optional<QString>(expected);
    }

    std::vector<std::pair<QString, QVariant>> cellChoices(const QModelIndex& index) const override
    {
        std::vector<std::pair<QString, QVariant>> choices;
        const Item* row = m_rows.itemOfRow(index.row());
        if (row && index.column() == bulk_cells::Gst) {
            for (double rate : getRatesWith(m_hooks.gstRates ? m_hooks.gstRates() : std::vector<double>{}, row->gstPercent))
                choices.emplace_back(formatGstRate(rate), rate);
            choices.emplace_back(QStringLiteral("+ Custom..."), bulk_cells::kCustomGst);
        }
        return choices;
    }

    QString cellPicked(const QModelIndex& index, const QVariant& value) override
    {
        Item* row = m_rows.itemOfRow(index.row());
        if (row && !rowLocked(*row) && index.column() == bulk_cells::Gst) {
            if (value.toDouble() == bulk_cells::kCustomGst) {
                if (m_hooks.customGst)
                    m_hooks.customGst(itemAt(index.row()));
            } else {
                row->gstPercent = value.toDouble();
                rowChanged(index.row());
            }
        }
        return index.data(Qt::EditRole).toString();
    }

    // Enter in MRP gives a row without a selling price the MRP as one.
    void cellEntered(const QModelIndex& index) override
    {
        Item* row = m_rows.itemOfRow(index.row());
        if (!row || rowLocked(*row) || index.column() != bulk_cells::Mrp || row->sellingPrice != 0)
            return;
        row->sellingPrice = rowMrp(*row);
        purchase_lines::recalculateUnitPrices(row->unitOptions, row->sellingPrice);
        rowChanged(index.row());
    }

    std::optional<QString> cellProblem(const QModelIndex& index) const override
    {
        if (index.column() == bulk_cells::Expiry && m_badExpiry.count(m_rows.itemOfRow(index.row())))
            return QString::fromLatin1(bulk_rows::kInvalidExpiry);
        return std::nullopt;
    }

protected:
    BulkGridModel(Hooks hooks, int columns, QObject* parent) : QAbstractTableModel(parent), m_hooks(std::move(hooks)), m_columns(columns) {}

    // What a cell shows (and its editor starts from).
    virtual QString cellShown(const Item& row, int column) const
    {
        auto& r = const_cast<Item&>(row);
        switch (column) {
        case bulk_cells::Name: return row.name;
        case bulk_cells::Expiry: return bulkExpiryText(row.expiryDate);
        case bulk_cells::Gst: return formatGstRate(row.gstPercent);
        default: break;
        }
        if (const double* number = numberField(r, column))
            return purchase_lines::cellText(*number);
        if (const std::optional<QString>* text = textField(r, column))
            return text->value_or(QString());
        return {};
    }
    // A cell of the grid's own typed into (the shared ones are written already); false: not a typed cell.
    virtual bool setOwnCell(Item&, int, const QString&) { return false; }

    // The roles both grids answer alike; none for the others.
    QVariant sharedData(const Item& row, const QModelIndex& index, int role, int expandColumn) const
    {
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return cellShown(row, column);
        case Qt::TextAlignmentRole: {
            const bool right = cellKind(column) == Kind::Number || column == bulk_cells::Gst;
            return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
        }
        case Qt::ToolTipRole:
            if (column == expandColumn)
                return QStringLiteral("More details");
            if (auto problem = cellProblem(index))
                return *problem;
            return {};
        case Qt::UserRole:
            return column == expandColumn ? row.isExpanded : QVariant();
        default:
            return {};
        }
    }
    // The expand button's arrow.
    std::pair<QString, QColor> expandButton(const QModelIndex& index) const
    {
        return {index.data(Qt::UserRole).toBool() ? QStringLiteral("expandLess") : QStringLiteral("expandMore"), AppColors::textGrey};
    }

    void rowChanged(int viewRow)
    {
        // The whole row: SELL filled from MRP, the marks.
        Q_EMIT dataChanged(index(viewRow, 0), index(viewRow, m_columns - 1));
        m_inOwnEdit = true;
        if (m_hooks.changed)
            m_hooks.changed();
        m_inOwnEdit = false;
    }

    static double* numberField(Item& row, int column)
    {
        switch (column) {
        case bulk_cells::Qty: return &row.stockQuantity;
        case bulk_cells::Free: return &row.freeQuantity;
        case bulk_cells::Cost: return &row.purchasePrice;
        case bulk_cells::Mrp: return &rowMrp(row);
        case bulk_cells::Sell: return &row.sellingPrice;
        default: return nullptr;
        }
    }
    static std::optional<QString>* textField(Item& row, int column)
    {
        switch (column) {
        case bulk_cells::Pack: return &row.packSize;
        case bulk_cells::Hsn: return &row.hsnCode;
        case bulk_cells::Batch: return rowBatch(row);
        default: return nullptr;
        }
    }

    Hooks m_hooks;
    ExpandableRows<Item> m_rows;

private:
    int m_columns;
    std::set<const Item*> m_badExpiry; // rows whose expiry cell names no month
    bool m_inOwnEdit = false;
};

// The view of a bulk grid: the model's rows with the details panel of an expanded row in the view row
// under it.
template <class Model>
class BulkGridView : public LineGridView {
public:
    using ItemPtr = typename Model::ItemPtr;
    static constexpr int kRowHeight = 40;

    void setItems(const typename Model::Items& items) { m_model->setItems(items); }
    Model& rows() { return *m_model; }
    // Opens the editor of a row's cell (a grid column).
    void editCell(int item, int column) { editIndex(m_model->index(m_model->viewRowOf(item), column)); }

protected:
    // `detailsFor` makes the panel of an expanded row.
    BulkGridView(Model* model, std::function<QWidget*(ItemPtr)> detailsFor, QWidget* parent)
        : LineGridView(parent), m_model(model), m_detailsFor(std::move(detailsFor))
    {
        m_model->setParent(this);
        // The buttons take the header's 28-px end cells with their 8-px margins.
        setLineModel(m_model, *m_model, kRowHeight, ResizableTableHeader::padding + ResizableTableHeader::edgeGap);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        QObject::connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
            attachDetailRows([this](int row) -> QWidget* {
                if (!m_model->isDetailsRow(row) || !m_detailsFor)
                    return nullptr;
                return m_detailsFor(m_model->items()[size_t(m_model->itemAt(row))]);
            });
        });
    }

    Model* m_model;

private:
    std::function<QWidget*(ItemPtr)> m_detailsFor;
};

} // namespace kelvora
