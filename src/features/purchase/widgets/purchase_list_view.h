#pragma once

// The purchase list's cards: a list model over the loaded rows (with one spinner row after them while a
// page loads), a delegate that paints each row as a card (supplier, number, notes; the challan, return
// and status badges; Total, Remaining and Due), and the scrolling view whose whole card is one control.

#include "models/purchase_summary.h"
#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

class PurchaseListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The rows to show, and whether a spinner row follows them.
    void show(const std::vector<PurchaseSummary>& rows, bool loading);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int cardCount() const { return int(m_rows.size()); }
    bool isSpinner(int row) const { return m_spinner && row == cardCount(); }
    const PurchaseSummary& row(int row) const { return m_rows[size_t(row)]; }

private:
    std::vector<PurchaseSummary> m_rows;
    bool m_spinner = false;
};

class PurchaseCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kCardHeight = 132;
    static constexpr int kNotesHeight = 18; // a card with notes is this much taller
    static constexpr int kGap = 10;         // between cards
    static constexpr int kSpinnerRowHeight = 56;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setSpinnerAngle(int degrees) { m_spinnerAngle = degrees; }
    // Narrow cards write smaller figures.
    void setCompact(bool compact) { m_compact = compact; }

private:
    void paintCard(QPainter* p, const QRect& card, const PurchaseSummary& row) const;

    int m_spinnerAngle = 0;
    bool m_compact = false;
};

class PurchaseListView : public CardListView {
    Q_OBJECT
public:
    PurchaseListView(PurchaseListModel* model, QWidget* parent = nullptr);

    PurchaseCardDelegate* cardDelegate() const { return m_delegate; }
    // Where the card of `row` stands in the viewport.
    QRect cardRect(int row) const;

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int row) const override { return m_model->isSpinner(row); }
    bool bodyIsClickable() const override { return true; }
    void setSpinnerAngle(int degrees) override { m_delegate->setSpinnerAngle(degrees); }

private:
    PurchaseListModel* m_model;
    PurchaseCardDelegate* m_delegate;
};

} // namespace kelvora
