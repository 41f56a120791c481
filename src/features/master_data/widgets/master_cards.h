#pragma once

// The cards of a master list (categories or manufacturers): the name with an "Inactive" badge (and a red
// tinted border) for an inactive entry, one line under it (a category's description, else its medicine
// count; a manufacturer's contact person, phone and e-mail), a "{n} meds" chip and four icon buttons:
// View Ledger, Edit, the active switch and Delete. A click on the card's body opens the ledger.

#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

struct MasterCardRow {
    QString id;
    QString name;
    bool isActive = true;
    qint64 medicineCount = 0;
    QString line;                                  // a category's line; empty for a manufacturer
    std::vector<std::pair<const char*, QString>> details; // a manufacturer's (icon, text), the empty left out
};

enum class MasterCardPart { None = CardListView::noPart, Card = CardListView::cardPart, Ledger, Edit, Toggle, Delete };

class MasterListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void show(std::vector<MasterCardRow> rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    int count() const { return int(m_rows.size()); }
    const MasterCardRow& row(int i) const { return m_rows.at(size_t(i)); }

private:
    std::vector<MasterCardRow> m_rows;
};

class MasterCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 84;
    explicit MasterCardDelegate(const MasterListModel* model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }
    // The card and its four buttons, right to left: Delete, Toggle, Edit, Ledger.
    static QRect card(const QRect& item);
    static QRect button(const QRect& item, MasterCardPart part);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const MasterListModel* m_model;
};

// Besides the mouse: Enter opens the ledger of the current card; E edits it, Space switches it, Delete
// asks to delete it.
class MasterListView : public CardListView {
    Q_OBJECT
public:
    explicit MasterListView(MasterListModel* model, QWidget* parent = nullptr);
    QRect buttonRect(int row, MasterCardPart part) const;
    MasterListModel* rows() const { return m_model; }

Q_SIGNALS:
    void partClicked(int row, kelvora::MasterCardPart part);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int) const override { return false; }
    bool bodyIsClickable() const override { return true; }
    void setSpinnerAngle(int) override {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect itemRect(int row) const;
    MasterListModel* m_model;
};

} // namespace kelvora
