#pragma once

// The bulk grids' rows as cards, for windows narrower than 600 px: the name ("New Item" without one)
// with a mark of the row's state (and a bin where rows can be removed), then batch, quantity and MRP,
// then expiry, GST and status. One list view over one model, cards painted by a delegate. A click on the
// bin removes the row at once; on the rest of the card it asks for the row's editor.

#include "features/inventory/models/bulk_row_fields.h"
#include "widgets/card_list_view.h"

#include <QAbstractListModel>

namespace kelvora {

class BulkCardsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, FirstLineRole, SecondLineRole, StateRole };
    // `noBatch`: what "Batch:" shows for a row without one.
    explicit BulkCardsModel(QString noBatch, QObject* parent = nullptr);

    // The holder's rows as published; the same row objects repaint, others reset the list.
    template <class Item>
    void setItems(const std::vector<std::shared_ptr<Item>>& items)
    {
        std::vector<BulkRowFields> rows;
        rows.reserve(items.size());
        for (const auto& item : items)
            rows.push_back(bulkRowFields(item));
        setRows(std::move(rows));
    }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void setRows(std::vector<BulkRowFields> rows);

    QString m_noBatch;
    std::vector<BulkRowFields> m_rows;
};

class BulkCardList : public CardListView {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 96;
    static constexpr int binPart = 2;

    // `removable`: each card has a bin.
    explicit BulkCardList(bool removable, QWidget* parent = nullptr);
    BulkCardsModel& cards() { return *m_model; }
    // Where the bin of a card lies, in the viewport.
    QRect binRect(int row) const;

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int) const override { return false; }
    bool bodyIsClickable() const override { return true; }
    void setSpinnerAngle(int) override {}
    // Up and Down move between the cards; Enter or Space opens the current one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    BulkCardsModel* m_model;
    bool m_removable;
};

} // namespace kelvora
