#pragma once

// The customer list's cards: the model (the loaded customers, then a spinner row while a page loads),
// the delegate that paints a card and says where its controls stand, and the list view that reports
// clicks on them. A card: in selection mode a checkbox; the avatar (purple for wholesale customers); the
// name with its "B2B" and "Inactive" badges, the phone and email, the business; at the right the total
// bought, the invoice count and "Since" the date the customer was made; the menu button.

#include "models/customer.h"
#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QRect>
#include <QSet>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

enum class CustomerCardPart { None = CardListView::noPart, Card = CardListView::cardPart, Checkbox, Menu };

struct CustomerCardGeometry {
    QRect card;
    QRect checkbox; // empty outside selection mode
    QRect avatar;
    QRect menu;

    CustomerCardPart partAt(const QPoint& pos) const;
};

class CustomerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void show(std::vector<Customer> customers, bool spinner, QSet<QString> selected, bool selectionMode);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int customerCount() const { return int(m_customers.size()); }
    bool isSpinner(int row) const { return m_spinner && row == int(m_customers.size()); }
    const Customer& customer(int row) const { return m_customers.at(size_t(row)); }
    bool selectionMode() const { return m_selectionMode; }
    bool isSelected(int row) const;

private:
    std::vector<Customer> m_customers;
    bool m_spinner = false;
    QSet<QString> m_selected;
    bool m_selectionMode = false;
};

class CustomerCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 104; // a card and the gap under it
    static constexpr int spinnerRowHeight = 56;

    explicit CustomerCardDelegate(const CustomerListModel* model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    static CustomerCardGeometry geometry(const QRect& item, bool selectionMode);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setSpinnerAngle(int degrees) { m_spinnerAngle = degrees; }

private:
    void paintCard(QPainter* p, const QRect& item, const Customer& c, bool selected, bool current) const;

    const CustomerListModel* m_model;
    int m_spinnerAngle = 0;
};

// The cards of the customer list. Besides the mouse: Up and Down move between cards, Enter does what a
// click on the card does, Space selects the card, and the menu key (or Shift+F10) opens its menu.
class CustomerListView : public CardListView {
    Q_OBJECT
public:
    explicit CustomerListView(CustomerListModel* model, QWidget* parent = nullptr);

    CustomerCardGeometry cardGeometry(int row) const;
    CustomerListModel* customers() const { return m_model; }

Q_SIGNALS:
    void partClicked(int row, kelvora::CustomerCardPart part);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int row) const override { return m_model->isSpinner(row); }
    bool bodyIsClickable() const override { return true; }
    void setSpinnerAngle(int degrees) override { m_delegate->setSpinnerAngle(degrees); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    CustomerListModel* m_model;
    CustomerCardDelegate* m_delegate;
};

} // namespace kelvora
