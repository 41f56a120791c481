#pragma once

// The lines of a stored purchase as the overview shows them, painted rows in one list: a check mark, the
// name, "Qty: " with the unit cost and the expiry, a line of free quantity, sale discount and GST when
// any of them is above 0, and the line's total at the right. The list is as tall as its rows: the page
// around it scrolls.

#include "features/purchase/widgets/purchase_lines_list_model.h"

#include <QListView>
#include <QStyledItemDelegate>

namespace kelvora {

class PurchaseItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kRowHeight = 56;
    static constexpr int kExtrasHeight = 18;

    // "Qty: 10.0  •  ₹24.50  •  Dec 2026".
    static QString quantityLine(const PurchaseFormItem& line);
    // "Free: 2.0 | Disc: 0.0% | GST: 12.0%", or empty when free quantity, sale discount and GST are all 0.
    static QString extrasLine(const PurchaseFormItem& line);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class PurchaseItemsList : public QListView {
    Q_OBJECT
public:
    explicit PurchaseItemsList(PurchaseLinesListModel* model, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace kelvora
