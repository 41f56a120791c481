#pragma once

// The administrator's audit trail: the filters (action, kind of record, a range of days), the page of
// entries in a table, and paging; a row opens the entry's change dialog.

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class HolderFollower;
class ProviderContainer;
class TextTableModel;
class TextTableView;
struct AuditFilters;
struct AuditState;

class AdminAuditScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminAuditScreen(ProviderContainer& container, QWidget* parent = nullptr);

    TextTableView* table() const { return m_table; }
    // The entity types of the filter: shown text and value ("Expense" is "OperatingExpense").
    static const std::vector<std::pair<QString, QString>>& entityTypes();

private:
    void showFilters(const AuditFilters& filters);
    void showState(const AuditState& state);
    void openEntry(int row);
    void pickRange();

    ProviderContainer& m_container;
    HolderFollower* m_filtersFollower = nullptr;
    HolderFollower* m_logFollower = nullptr;
    QComboBox* m_action = nullptr;
    QComboBox* m_entity = nullptr;
    QPushButton* m_range = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_error = nullptr;
    TextTableModel* m_model = nullptr;
    TextTableView* m_table = nullptr;
    QWidget* m_paging = nullptr;
    QComboBox* m_pageSize = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_pageText = nullptr;
};

} // namespace kelvora
