#pragma once

// The "Master Data" tab of the settings screen: categories and manufacturers, a page at a time, searched
// as typed, added, edited, switched active or inactive, deleted, and each one's ledger. The lists are the
// application's (they outlive the screen); a tab's view is made anew each time it is chosen.

#include "features/master_data/widgets/master_entry_dialog.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTabBar;

namespace kelvora {

class HolderFollower;
class MasterListModel;
class MasterListView;
class ProviderContainer;
struct MasterCardRow;
enum class MasterCardPart;

// One master's view: the tool row (search, "{total} Total" chip, add button; the search above the other
// two below 500 pixels), the body (spinner, error with Retry, empty text or cards) and the pager.
class MasterDataTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 500;

    MasterDataTab(ProviderContainer& scope, MasterKind kind, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    MasterListView* listView() const { return m_list; }
    QLabel* pageLabel() const { return m_pageLabel; }
    bool isWide() const { return m_wide; }

    void openDialog(const MasterCardRow* row);
    void openLedger(const MasterCardRow& row);
    QCoro::Task<void> toggleActive(MasterCardRow row);
    QCoro::Task<void> confirmDelete(MasterCardRow row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct View; // the state shown, whichever the master
    void render(const View& view);
    void onPart(int row, MasterCardPart part);
    void load(int page);
    void placeTools(bool wide);

    ProviderContainer& m_scope;
    MasterKind m_kind;
    HolderFollower* m_follower = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_add = nullptr;
    QGridLayout* m_tools = nullptr;
    bool m_wide = true;
    QStackedLayout* m_body = nullptr;
    QWidget* m_busy = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_empty = nullptr;
    MasterListModel* m_model = nullptr;
    MasterListView* m_list = nullptr;
    QWidget* m_pager = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_pageLabel = nullptr;
    int m_page = 1;
    int m_pages = 0;
};

class MasterDataScreen : public QWidget {
    Q_OBJECT
public:
    MasterDataScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    QTabBar* tabBar() const { return m_tabs; }
    MasterDataTab* currentTab() const { return m_current; }

private:
    void showTab(int index);

    ProviderContainer& m_scope;
    QTabBar* m_tabs = nullptr;
    QBoxLayout* m_column = nullptr;
    MasterDataTab* m_current = nullptr;
};

} // namespace kelvora
