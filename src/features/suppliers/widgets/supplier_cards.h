#pragma once

// The supplier list's cards: the model (the loaded suppliers, then a spinner row while a page loads), the
// delegate that paints a card and says where its controls stand, and the list view that reports clicks
// on them. A card: in selection mode a checkbox; the avatar (accent for an active supplier, grey for an
// inactive one); the name with the contact person under it; the "Active"/"Inactive" badge; the menu
// button; under a divider the phone, email and GST number, then what was purchased, paid and is
// outstanding (red above 0) in whole rupees, and at the right how many medicines come from the supplier.

#include "features/suppliers/models/supplier_models.h"
#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QRect>
#include <QSet>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

enum class SupplierCardPart { None = CardListView::noPart, Card = CardListView::cardPart, Checkbox, Menu };

struct SupplierCardGeometry {
    QRect card;
    QRect checkbox; // empty outside selection mode
    QRect avatar;
    QRect menu;

    SupplierCardPart partAt(const QPoint& pos) const;
};

class SupplierListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void show(std::vector<SupplierResponse> suppliers, bool spinner, QSet<QString> selected, bool selectionMode);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int supplierCount() const { return int(m_suppliers.size()); }
    bool isSpinner(int row) const { return m_spinner && row == int(m_suppliers.size()); }
    const SupplierResponse& supplier(int row) const { return m_suppliers.at(size_t(row)); }
    bool selectionMode() const { return m_selectionMode; }
    bool isSelected(int row) const;

private:
    std::vector<SupplierResponse> m_suppliers;
    bool m_spinner = false;
    QSet<QString> m_selected;
    bool m_selectionMode = false;
};

class SupplierCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 156; // a card and the gap under it
    static constexpr int spinnerRowHeight = 56;

    explicit SupplierCardDelegate(const SupplierListModel* model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    static SupplierCardGeometry geometry(const QRect& item, bool selectionMode);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setSpinnerAngle(int degrees) { m_spinnerAngle = degrees; }

private:
    void paintCard(QPainter* p, const QRect& item, const SupplierResponse& s, bool selected, bool current) const;

    const SupplierListModel* m_model;
    int m_spinnerAngle = 0;
};

// The cards of the supplier list. Besides the mouse: Up and Down move between cards, Enter does what a
// click on the card does, Space selects the card, and the menu key (or Shift+F10) opens its menu.
class SupplierListView : public CardListView {
    Q_OBJECT
public:
    explicit SupplierListView(SupplierListModel* model, QWidget* parent = nullptr);

    SupplierCardGeometry cardGeometry(int row) const;
    SupplierListModel* suppliers() const { return m_model; }

Q_SIGNALS:
    void partClicked(int row, kelvora::SupplierCardPart part);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int row) const override { return m_model->isSpinner(row); }
    bool bodyIsClickable() const override { return m_model->selectionMode(); }
    void setSpinnerAngle(int degrees) override { m_delegate->setSpinnerAngle(degrees); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    SupplierListModel* m_model;
    SupplierCardDelegate* m_delegate;
};

} // namespace kelvora
