#pragma once

// "Price History Tracker" for one medicine: what it was bought for and from whom (the purchase price
// history found by the medicine's name, filtered by supplier and dates and sorted by a column), and the
// invoices it was sold in, each opening the invoice's detail over the dialog. Both are fetched afresh at
// each opening, side by side; only the newest purchase fetch is shown.

#include "models/medicine_price_history.h"

#include <QDialog>
#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTabWidget;

namespace kelvora {

class PurchaseHistoryModel;
class ProviderContainer;

// The supplier choices of the unfiltered history: one per supplier id in the order each first occurs,
// named as the last line of that id names it.
std::vector<std::pair<QString, QString>> priceHistorySuppliers(const std::vector<MedicinePriceHistoryDto>& rows);

// Sorts by column 0 (date), 1 (supplier), 2 (purchase number; texts by character codes), 6 (unit cost)
// or 7 (MRP); any other column leaves the rows as they are.
void sortPriceHistory(std::vector<MedicinePriceHistoryDto>& rows, int column, bool ascending);
bool isSortablePriceColumn(int column);

class MedicinePriceHistoryDialog : public QDialog {
    Q_OBJECT
public:
    MedicinePriceHistoryDialog(ProviderContainer& scope, QString medicineId, QString medicineName, QWidget* parent = nullptr);

    // Opens it over parent; it deletes itself when closed.
    static MedicinePriceHistoryDialog* open(ProviderContainer& scope, const QString& medicineId,
                                            const QString& medicineName, QWidget* parent);

    // The filters and the sort, as the controls set them.
    void setSupplier(std::optional<QString> supplierId);
    void setDateRange(QDate start, QDate end);
    void clearFilters();
    void sortBy(int column);

    const std::vector<MedicinePriceHistoryDto>& rows() const { return m_rows; }
    const std::vector<std::pair<QString, QString>>& supplierChoices() const { return m_suppliers; }
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_ascending; }
    QTabWidget* tabs() const { return m_tabs; }
    QTableView* table() const { return m_table; }
    QListWidget* salesList() const { return m_sales; }
    // Opens the detail of the sales row.
    void openSale(int row);

private:
    QCoro::Task<void> loadHistory();
    QCoro::Task<void> loadSales();
    void pickDateRange();
    void showFilters();
    void showRows();

    ProviderContainer& m_scope;
    QString m_medicineId;
    QString m_medicineName;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::vector<MedicinePriceHistoryDto> m_rows;
    std::vector<std::pair<QString, QString>> m_suppliers;
    std::optional<QString> m_supplier;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    int m_sortColumn = 0;
    bool m_ascending = false;
    quint64 m_generation = 0;
    std::vector<json> m_salesRows;

    QTabWidget* m_tabs = nullptr;
    QComboBox* m_supplierBox = nullptr;
    QPushButton* m_range = nullptr;
    QPushButton* m_clear = nullptr;
    QStackedWidget* m_purchaseBody = nullptr;
    QLabel* m_purchaseError = nullptr;
    PurchaseHistoryModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QStackedWidget* m_salesBody = nullptr;
    QLabel* m_salesError = nullptr;
    QListWidget* m_sales = nullptr;
};

} // namespace kelvora
