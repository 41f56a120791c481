#pragma once

// The price dashboard of the workspace: "Purchase History (Suppliers)", a page of purchase lines across
// all medicines filtered by medicine name (on Enter), supplier and dates, sorted by a column's heading and
// paged; and "Sales History (Invoices)", the invoices that sold one chosen medicine. Filters, page and
// sort live in the application's price history holder and outlast the screen.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kelvora {

class HolderFollower;
class LoadStateStack;
class MedicineSalesHistoryTab;
class ProviderContainer;
class TextTableModel;
class TextTableView;
struct PriceHistoryState;

class PriceHistoryDashboardScreen : public QWidget {
    Q_OBJECT
public:
    // `salesTab`: the sales side (tests hand one over stand-in services); null: the live one.
    PriceHistoryDashboardScreen(ProviderContainer& scope, QWidget* parent = nullptr,
                                MedicineSalesHistoryTab* salesTab = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* supplierPicker() const { return m_supplier; }
    TextTableView* table() const { return m_table; }
    QLabel* pageLabel() const { return m_pageLabel; }
    QPushButton* clearButton() const { return m_clear; }

    // The date range button's flow: the first day, then the last (2020-01-01 to today).
    void pickDateRange();
    void clearFilters();

private:
    void render(const PriceHistoryState& s);
    void fillSuppliers();
    void onHeading(int column);

    ProviderContainer& m_scope;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_supplier = nullptr;
    QPushButton* m_dates = nullptr;
    QPushButton* m_clear = nullptr;
    LoadStateStack* m_body = nullptr;
    QLabel* m_empty = nullptr;
    TextTableModel* m_model = nullptr;
    TextTableView* m_table = nullptr;
    QWidget* m_footer = nullptr;
    QComboBox* m_pageSize = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_pageLabel = nullptr;
    bool m_filling = false; // the pickers are being set from the state
};

} // namespace kelvora
