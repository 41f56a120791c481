#pragma once

// The bulk add rows as cards, for windows narrower than 600 px: the name ("New Item" without one) with a
// mark of the row's state and a bin, then batch, quantity and MRP, then expiry, GST and status. One list
// view over one model, cards painted by a delegate. A click on the bin removes the row at once; on the
// rest of the card it asks for the row's editor.

#include "features/inventory/models/bulk_add_models.h"
#include "widgets/card_list_view.h"

#include <QAbstractListModel>

namespace kelvora {

class BulkAddCardsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, FirstLineRole, SecondLineRole, StateRole };
    using QAbstractListModel::QAbstractListModel;

    void setItems(const BulkAddItems& items);
    const BulkAddItems& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    BulkAddItems m_items;
};

class BulkAddCardList : public CardListView {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 96;
    static constexpr int binPart = 2;

    explicit BulkAddCardList(QWidget* parent = nullptr);
    BulkAddCardsModel& cards() { return *m_model; }
    // Where the bin of a card lies, in the viewport.
    QRect binRect(int row) const;

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int) const override { return false; }
    bool bodyIsClickable() const override { return true; }
    void setSpinnerAngle(int) override {}

private:
    BulkAddCardsModel* m_model;
};

} // namespace kelvora
