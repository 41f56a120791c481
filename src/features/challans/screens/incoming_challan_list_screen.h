#pragma once

// The "Incoming" tab of the challans screen: the value of the listed challans and how many wait for
// their bill, the status chips, and the challans as painted cards, either as they come or with the
// pending ones grouped by supplier. A pending challan opens its reconciliation (a supplier's group of
// several, the bulk one); a reconciled one shows its result with Delete, Unreconcile and Edit.

#include "features/challans/logic/incoming_challan_groups.h"
#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelvora {

class BusyMark;
class IncomingChallanNotifier;
class ProviderContainer;
struct IncomingChallanState;

class IncomingChallanCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { Heading, Group, Challan };
    struct Row {
        Kind kind;
        QString heading; // Heading
        int index = -1;  // Group: into groups(); Challan: into challans()
    };

    using QAbstractListModel::QAbstractListModel;
    void show(std::vector<IncomingChallanListItem> challans, bool grouped);
    const Row& row(int at) const { return m_rows[size_t(at)]; }
    const std::vector<IncomingChallanListItem>& challans() const { return m_challans; }
    const std::vector<SupplierChallanGroup>& groups() const { return m_groups.pending; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<IncomingChallanListItem> m_challans;
    IncomingChallanGroups m_groups;
    std::vector<Row> m_rows;
};

class IncomingChallanCardDelegate : public QStyledItemDelegate {
public:
    static constexpr int kCardHeight = 124;
    static constexpr int kHeadingHeight = 40;
    static constexpr int kGap = 10;

    IncomingChallanCardDelegate(const IncomingChallanCardModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a challan card's Edit and Delete sit, for an item's rectangle.
    static QRect editRect(const QRect& item);
    static QRect deleteRect(const QRect& item);

private:
    void paintChallan(QPainter* p, const QRect& card, const IncomingChallanListItem& c, bool current) const;
    void paintGroup(QPainter* p, const QRect& card, const SupplierChallanGroup& g, bool current) const;

    const IncomingChallanCardModel* m_model;
};

class IncomingChallanCardList : public PlainCardListView {
    Q_OBJECT
public:
    static constexpr int editPart = 2;
    static constexpr int deletePart = 3;

    IncomingChallanCardList(IncomingChallanCardModel* model, QWidget* parent);

protected:
    int partAt(int row, const QPoint& pos) const override;
};

// What a reconciled challan came to, with what can be done with it next.
class ReconciledChallanDialog : public QDialog {
    Q_OBJECT
public:
    enum class Next { None, Delete, Unreconcile, Edit };
    ReconciledChallanDialog(const IncomingChallanListItem& challan, QWidget* parent);
    Next next() const { return m_next; }
    // The lines under the status: "Challan Total: ₹…", …, "Reconciled: …".
    static QStringList detailLines(const IncomingChallanListItem& challan);

private:
    Next m_next = Next::None;
};

class IncomingChallanListScreen : public QWidget {
    Q_OBJECT
public:
    // Opens the reconciliation of one challan, or of a supplier's challans together; `closed` runs once
    // the page has gone.
    using ReconcileOpener = std::function<void(const std::vector<IncomingChallanListItem>& challans, QWidget* over,
                                               std::function<void()> closed)>;

    explicit IncomingChallanListScreen(ProviderContainer& scope, QWidget* parent = nullptr, ReconcileOpener reconcile = {});

    IncomingChallanCardList* list() const { return m_list; }
    IncomingChallanCardModel* model() const { return m_model; }
    bool isGrouped() const { return m_grouped; }

private:
    IncomingChallanNotifier& holder();
    void showState(const IncomingChallanState& s);
    void openRow(int row, int part);
    void openReconcile(std::vector<IncomingChallanListItem> challans);
    void showReconciled(const IncomingChallanListItem& challan);
    void openEdit(const IncomingChallanListItem& challan);
    QCoro::Task<void> confirmDelete(IncomingChallanListItem challan);
    QCoro::Task<void> confirmUnreconcile(IncomingChallanListItem challan);
    void hardRefresh();

    ProviderContainer& m_scope;
    ReconcileOpener m_reconcile;
    bool m_grouped = false;
    QLabel* m_value = nullptr;
    QLabel* m_pending = nullptr;
    QToolButton* m_refresh = nullptr;
    BusyMark* m_refreshBusy = nullptr;
    std::vector<QPushButton*> m_chips;
    QPushButton* m_groupChip = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_empty = nullptr;
    IncomingChallanCardModel* m_model = nullptr;
    IncomingChallanCardList* m_list = nullptr;
    int m_lastIndex = -1;
};

} // namespace kelvora
