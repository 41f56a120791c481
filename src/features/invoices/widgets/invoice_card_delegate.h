#pragma once

// Paints a row of the invoice list as a card: the label with its wholesale and return badges, the
// customer, date and line count, the GST and e-invoice badges, the "PDF", "View" and "Edit" actions;
// on the right the amount, the sync chip with the sync error, and the payment line. In selection mode
// a checkbox stands before it. The places of the card's controls are given for the clicks too.

#include "features/invoices/models/invoice_row.h"

#include <QRect>
#include <QStyledItemDelegate>

namespace kelvora {

enum class CardPart { None, Card, Checkbox, Pdf, View, Edit, Chip, Error };

struct InvoiceCardGeometry {
    QRect card;
    QRect checkbox; // empty outside selection mode
    QRect pdf, view, edit;
    QRect chip;  // empty for a row without a sync chip
    QRect error; // empty without a sync error
    QRect payment;
    std::vector<QRect> badges;

    CardPart partAt(const QPoint& pos) const;
};

class InvoiceCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kSpinnerRowHeight = 56;

    // Where the card of `view` and its controls stand inside the item rectangle.
    static InvoiceCardGeometry geometry(const QRect& item, const InvoiceRowView& view, bool selectionMode);
    // The card's height at this item width, from the few keys that change it (read without the rest).
    static int cardHeight(const json& row, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The width rows are laid out at (the list's viewport).
    void setWidth(int width) { m_width = width; }
    int width() const { return m_width; }
    // The turn of the end-of-list spinner, 0..359.
    void setSpinnerAngle(int degrees) { m_spinnerAngle = degrees; }

private:
    void paintCard(QPainter* p, const QRect& item, const InvoiceRowView& view, bool selectionMode, bool selected) const;
    void paintSpinner(QPainter* p, const QRect& item) const;

    int m_width = 800;
    int m_spinnerAngle = 0;
};

} // namespace kelvora
