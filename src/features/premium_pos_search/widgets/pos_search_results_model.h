#pragma once

// The result list of the counter's medicine search as rows of a list model: one row per product line
// and, under the expanded product, one row per batch line. The delegate paints each row from the texts
// the model gives.

#include "features/premium_pos_search/providers/premium_pos_search_controller.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace kelvora {

class PosSearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        BadgeRole = Qt::UserRole + 1, // product: "12 in stock" / "Master Data"; batch: "MRP: ₹12.0"
        SubRole,                      // product (compact): "Stock: 12  •  Batches: 2"; batch: "Exp: ..."
        SubEndRole,                   // batch: "Stock: 12.0"
        IsBatchRole,
        IsMasterRole,
        SelectedRole,                 // the highlighted line
        ExpiringRole,                 // batch: expires within 90 days
        ArrowRole,                    // product with more than one batch: 0 none, 1 down, 2 up (expanded)
    };

    struct Line {
        int group = -1;
        int batch = -1; // -1: the product's own line
        bool operator==(const Line&) const = default;
    };

    static constexpr int productHeight = 48;
    static constexpr int compactProductHeight = 65;
    static constexpr int batchHeight = 44;
    static constexpr int batchAreaPadding = 8; // split above the first and below the last batch line

    using QAbstractListModel::QAbstractListModel;

    // Shows the controller's state; rows are replaced only when the lines themselves change.
    void show(const PremiumPosSearchState& state, bool compact);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const Line& line(int row) const { return m_lines[row]; }
    int rowOf(int group, int batch = -1) const;
    int rowHeight(int row) const;
    bool compact() const { return m_compact; }

private:
    PremiumPosSearchState m_state;
    std::vector<Line> m_lines;
    bool m_compact = false;
};

class PosSearchResultsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kelvora
