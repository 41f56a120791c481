#pragma once

// The purchase's lines as cards, for the entry page below 600 pixels: the line's number in a circle, its
// name ("Unnamed Medicine" without one), "Qty: 10.0 · MRP: ₹33.60 · Total: ₹224.00", a red bin and a
// chevron. Painted rows in one list as tall as its cards (the page around it scrolls). The bin asks for
// the line's removal, anywhere else on a card for its editor.

#include "features/purchase/widgets/purchase_lines_list_model.h"
#include "widgets/card_list_view.h"

#include <QStyledItemDelegate>

namespace kelvora {

class PurchaseLineCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kCardHeight = 64;

    // "Qty: 10.0 · MRP: ₹33.60 · Total: ₹224.00".
    static QString figuresLine(const PurchaseFormItem& line);
    static constexpr int kGap = 8;

    // Where the bin of a card drawn in `card` stands.
    static QRect binRect(const QRect& card);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class PurchaseLineCards : public CardListView {
    Q_OBJECT
public:
    static constexpr int binPart = 2;

    explicit PurchaseLineCards(PurchaseLinesListModel* model, QWidget* parent = nullptr);

    QRect cardRect(int row) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void removeRequested(int row);
    void openRequested(int row);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int) const override { return false; }
    bool bodyIsClickable() const override { return true; }
    void setSpinnerAngle(int) override {}

private:
    PurchaseLinesListModel* m_model;
};

} // namespace kelvora
