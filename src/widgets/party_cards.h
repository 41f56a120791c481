#pragma once

// What the cards of a party list (customers, suppliers) share: the parts a click lands on and where the
// card's controls stand, the model of the loaded parties (then a spinner row while a page loads), the
// delegate that paints a card's frame (its border, the selection's fill and checkbox) around what each
// party's delegate paints inside it, and the list view that reports clicks and keys. Besides the mouse:
// Up and Down move between cards, Enter does what a click on the card does, Space selects the card, and
// the menu key (or Shift+F10) opens its menu.
//
//   class SupplierCardDelegate : public PartyItemDelegate<SupplierResponse> { ... };
//
// An item is selected by `selectionIdOf(item)` and named by `partyCardName(item)`, functions beside its
// type.

#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

enum class PartyCardPart { None = CardListView::noPart, Card = CardListView::cardPart, Checkbox, Menu };

struct PartyCardGeometry {
    QRect card;
    QRect checkbox; // empty outside selection mode
    QRect avatar;
    QRect menu;

    PartyCardPart partAt(const QPoint& pos) const;
};

// The card of a row `rowHeight` high (the card and the gap under it) in `item`.
QRect partyCardRect(const QRect& item, int rowHeight);
// The checkbox (in selection mode), the 44 px avatar after it and the menu button at the right, each
// centred on the line `controlsY` of `card`.
PartyCardGeometry partyCardControls(const QRect& card, int controlsY, bool selectionMode);

class PartyCardModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;

    virtual int partyCount() const = 0;
    bool isSpinner(int row) const { return m_spinner && row == partyCount(); }
    bool selectionMode() const { return m_selectionMode; }
    bool isSelected(int row) const;

protected:
    virtual QString partyId(int row) const = 0;

    bool m_spinner = false;
    QSet<QString> m_selected;
    bool m_selectionMode = false;
};

template <class Item>
class PartyItemModel : public PartyCardModel {
public:
    using PartyCardModel::PartyCardModel;

    void show(std::vector<Item> items, bool spinner, QSet<QString> selected, bool selectionMode)
    {
        beginResetModel();
        m_items = std::move(items);
        m_spinner = spinner;
        m_selected = std::move(selected);
        m_selectionMode = selectionMode;
        endResetModel();
    }

    int partyCount() const override { return int(m_items.size()); }
    const Item& party(int row) const { return m_items.at(size_t(row)); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || isSpinner(index.row()) || role != Qt::DisplayRole)
            return {};
        return partyCardName(party(index.row()));
    }

protected:
    QString partyId(int row) const override { return selectionIdOf(party(row)); }

private:
    std::vector<Item> m_items;
};

class PartyCardDelegate : public QStyledItemDelegate {
public:
    static constexpr int spinnerRowHeight = 56;

    PartyCardDelegate(const PartyCardModel* model, int rowHeight, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model), m_rowHeight(rowHeight)
    {
    }

    // Where the controls of the card in `item` stand.
    virtual PartyCardGeometry cardGeometry(const QRect& item, bool selectionMode) const = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setSpinnerAngle(int degrees) { m_spinnerAngle = degrees; }

protected:
    // What the card of `row` shows inside its frame.
    virtual void paintContent(QPainter* p, const PartyCardGeometry& g, int row) const = 0;

private:
    const PartyCardModel* m_model;
    int m_rowHeight;
    int m_spinnerAngle = 0;
};

// The delegate of the cards of parties that are Items: what it paints of a row reads `party(row)`.
template <class Item>
class PartyItemDelegate : public PartyCardDelegate {
public:
    PartyItemDelegate(const PartyItemModel<Item>* model, int rowHeight, QObject* parent)
        : PartyCardDelegate(model, rowHeight, parent), m_items(model)
    {
    }

protected:
    const Item& party(int row) const { return m_items->party(row); }

private:
    const PartyItemModel<Item>* m_items;
};

class PartyListView : public CardListView {
    Q_OBJECT
public:
    // `delegate` is the view's from now on; `bodyAlwaysClickable`: a click on a card's body does
    // something also outside selection mode.
    PartyListView(PartyCardModel* model, PartyCardDelegate* delegate, const QString& objectName,
                  bool bodyAlwaysClickable, QWidget* parent = nullptr);

    PartyCardGeometry cardGeometry(int row) const;

Q_SIGNALS:
    void partClicked(int row, kelvora::PartyCardPart part);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int row) const override { return m_model->isSpinner(row); }
    bool bodyIsClickable() const override { return m_bodyAlwaysClickable || m_model->selectionMode(); }
    void setSpinnerAngle(int degrees) override { m_delegate->setSpinnerAngle(degrees); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    PartyCardModel* m_model;
    PartyCardDelegate* m_delegate;
    bool m_bodyAlwaysClickable;
};

} // namespace kelvora
