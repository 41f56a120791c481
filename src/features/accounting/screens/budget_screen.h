#pragma once

// The tenant's budgets: a grid of cards (financial year, name, end date, active or closed), and for a
// chosen budget its accounts beside what was actually posted, with each line's use of its budget as a
// bar. When the server has no budgets the list shows two sample budgets, and a comparison that comes
// back empty or cannot be had shows sample lines; both are marked "Sample figures". A list that cannot
// be had shows the server's text with "Retry". The back arrow returns to the list without asking again.
// Budgets cannot be created from here yet: the "New Budget" form says so, and the list is asked again.

#include "features/accounting/models/advanced_records.h"
#include "widgets/floating_button.h"

#include <QCoro/QCoroTask>

#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;

// The use of a budget line: a bar 8 px high and the percentage, 150 px together.
class UtilisationDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    std::vector<Utilisation> rows;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class BudgetScreen : public QWidget {
    Q_OBJECT
public:
    explicit BudgetScreen(ProviderContainer& container, QWidget* parent = nullptr);

    LoadStateStack* body() const { return m_body; }
    QLabel* title() const { return m_title; }
    QPushButton* backButton() const { return m_back; }
    FloatingButton* newBudgetButton() const { return m_new; }
    // The budgets' cards in list order; the empty list's text.
    QList<QWidget*> cards() const;
    QLabel* emptyText() const { return m_empty; }
    // "Sample figures", shown while the list or the details are the fixed examples.
    QLabel* sampleMark() const { return m_sampleMark; }
    bool detailsShown() const;
    // The details: the three figures and the lines' table.
    QLabel* figure(int i) const { return m_figures[i]; }
    TextTableModel* lines() const { return m_lines; }
    const std::vector<Utilisation>& utilisations() const { return m_use->rows; }

    void select(const Budget& budget);
    void showList();
    void showCreateDialog();

private:
    QCoro::Task<void> loadBudgets();
    QCoro::Task<void> loadComparison();
    void fillList();
    void fillDetails(const BudgetComparison& comparison);
    void showSampleMark();

    ProviderContainer& m_container;
    QLabel* m_title = nullptr;
    QLabel* m_sampleMark = nullptr;
    QPushButton* m_back = nullptr;
    FloatingButton* m_new = nullptr;
    LoadStateStack* m_body = nullptr;
    QStackedWidget* m_views = nullptr;
    QWidget* m_cardsArea = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_figures[3] = {};
    TextTableModel* m_lines = nullptr;
    TextTableView* m_table = nullptr;
    UtilisationDelegate* m_use = nullptr;
    std::vector<Budget> m_budgets;
    bool m_sampleBudgets = false;
    std::optional<Budget> m_selected;
    bool m_sampleComparison = false;
    int m_generation = 0; // a reply of a superseded request changes nothing
};

} // namespace kelvora
