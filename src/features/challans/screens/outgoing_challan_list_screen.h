#pragma once

// The "Outgoing" tab of the challans screen: the count and value of the active challans loaded, a
// search sent with every keystroke, the status chips, and the challans as painted cards, the next page
// asked for within 200 pixels of the end. A card opens the challan's detail; the list is read again when
// that page closes and whenever the workspace turns to the challans screen.

#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include "features/challans/models/challan_models.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class ChallanListNotifier;
class ProviderContainer;
struct ChallanListState;

class ChallanCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void show(std::vector<ChallanListItem> rows);
    const ChallanListItem& row(int index) const { return m_rows[size_t(index)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ChallanListItem> m_rows;
};

class ChallanCardDelegate : public QStyledItemDelegate {
public:
    ChallanCardDelegate(const ChallanCardModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ChallanCardModel* m_model;
};

class ChallanCardList : public PlainCardListView {
    Q_OBJECT
public:
    // The list paints the model's rows with its own delegate.
    ChallanCardList(ChallanCardModel* model, QWidget* parent);

protected:
    int partAt(int row, const QPoint& pos) const override;
};

class OutgoingChallanListScreen : public QWidget {
    Q_OBJECT
public:
    explicit OutgoingChallanListScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    ChallanCardList* list() const { return m_list; }

private:
    void showState(const ChallanListState& s);
    void openDetail(int row);
    void openNew();

    ProviderContainer& m_scope;
    ChallanListNotifier& m_holder;
    QLabel* m_count = nullptr;
    QLabel* m_value = nullptr;
    QLineEdit* m_search = nullptr;
    std::vector<QPushButton*> m_chips;
    QStackedWidget* m_body = nullptr;
    QLabel* m_empty = nullptr;
    ChallanCardModel* m_model = nullptr;
    ChallanCardList* m_list = nullptr;
    int m_lastIndex = -1;
};

} // namespace kelvora
