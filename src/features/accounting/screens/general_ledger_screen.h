#pragma once

// The ledger of one account, opened as a page over the profit and loss statement or the balance sheet:
// the opening balance, every posting with its running balance, and the closing balance, for all time
// or for a picked range of days. It keeps its own state and asks the books' service itself. A range
// picked while a load runs wins: the reply of the earlier request is dropped.

#include "features/accounting/models/accounting_records.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace kelvora {

class PageWindow;
class ProviderContainer;
class StatementBody;

// A debit or credit as the ledger shows it: rupees when above 0, else "-".
QString ledgerAmountText(double amount);

// The ledger's postings: Date, Voucher, Description, Debit, Credit, Balance; texts made when asked for.
class GeneralLedgerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GeneralLedgerModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setEntries(std::vector<GeneralLedgerEntryDto> entries);
    const std::vector<GeneralLedgerEntryDto>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<GeneralLedgerEntryDto> m_entries;
};

class GeneralLedgerScreen : public QWidget {
    Q_OBJECT
public:
    GeneralLedgerScreen(ProviderContainer& container, QString accountId, QWidget* parent = nullptr);

    // The ledger as a page over opener's window.
    static PageWindow* open(ProviderContainer& container, const QString& accountId, QWidget* opener);

    StatementBody* body() const { return m_body; }
    QLabel* title() const { return m_title; }
    QPushButton* rangeButton() const { return m_range; }
    QPushButton* backButton() const { return m_back; }
    QTableView* table() const { return m_table; }
    GeneralLedgerModel* model() const { return m_model; }
    QLabel* openingLabel() const { return m_opening; }
    QLabel* closingLabel() const { return m_closing; }
    const std::optional<GeneralLedgerDto>& ledger() const { return m_ledger; }

    void selectDateRange();
    // Loads the ledger for the range held (all time when none).
    void fetchData();
    void setRange(QDate first, QDate last);

private:
    void showLedger();

    ProviderContainer& m_container;
    QString m_accountId;
    QPushButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_range = nullptr;
    StatementBody* m_body = nullptr;
    QLabel* m_opening = nullptr;
    QLabel* m_closing = nullptr;
    QTableView* m_table = nullptr;
    GeneralLedgerModel* m_model = nullptr;
    std::optional<GeneralLedgerDto> m_ledger;
    std::optional<QString> m_error;
    bool m_loading = false;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    quint64 m_load = 0;
};

} // namespace kelvora
