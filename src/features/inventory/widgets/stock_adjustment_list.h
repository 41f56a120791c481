#pragma once

// The stock adjustments as painted cards: the type's badge, the medicine, the type's tag and the reason,
// the stock before and after with the time, and the signed quantity at the right (green in, red out);
// then a loader row while the server holds more.

#include "features/inventory/models/stock_adjustment.h"
#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

// "+5" for stock in, "-2.5" for stock out: a whole quantity without decimals, any other with one.
QString signedQuantity(const StockAdjustment& a);

class StockAdjustmentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void show(std::vector<StockAdjustment> rows, bool loaderRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int adjustmentCount() const { return int(m_rows.size()); }
    const StockAdjustment& adjustment(int row) const { return m_rows.at(size_t(row)); }
    bool isLoader(int row) const { return m_loader && row == adjustmentCount(); }

private:
    std::vector<StockAdjustment> m_rows;
    bool m_loader = false;
};

class StockAdjustmentDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 92;
    static constexpr int loaderHeight = 48;

    explicit StockAdjustmentDelegate(const StockAdjustmentListModel* model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setSpinnerAngle(int degrees) { m_spinnerAngle = degrees; }

private:
    const StockAdjustmentListModel* m_model;
    int m_spinnerAngle = 0;
};

class StockAdjustmentList : public CardListView {
    Q_OBJECT
public:
    explicit StockAdjustmentList(StockAdjustmentListModel* model, QWidget* parent = nullptr);
    // Whether the loader row stands in the visible part of the list.
    bool loaderShown() const;

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int row) const override { return m_model->isLoader(row); }
    void setSpinnerAngle(int degrees) override { m_delegate->setSpinnerAngle(degrees); }

private:
    StockAdjustmentListModel* m_model;
    StockAdjustmentDelegate* m_delegate;
};

} // namespace kelvora
