#pragma once

// The frame of the ledger pages (a customer's, a supplier's, a category's or manufacturer's): a title
// bar with the back arrow and, where the page has one, "Download Excel"; then, following the shared
// ledger state, a spinner while any ledger loads, the failure with "Retry", "No data available", or the
// ledger: a filter bar with the period, summary cards (in a row from 800 px, else stacked), a heading
// and one table sorted by clicking its headers, with an optional totals row under it that never moves.
//
// A page derives from the frame and says which ledger it shows, how to load it and what its cards,
// columns and rows are.

#include "features/premium_ledgers/providers/ledger_provider.h"
#include "features/premium_ledgers/widgets/ledger_rules.h"
#include "widgets/text_table.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;

struct LedgerCard {
    QString label;
    QString icon;
    QColor colour;
};

struct LedgerColumn {
    QString header;
    QString toolTip;
};

class LedgerScreenFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardsInARowFrom = 800;

    struct Texts {
        QString name; // shown before " - Ledger & Analytics"
        QString heading;
        QString emptyTable;
    };

    LedgerScreenFrame(ProviderContainer& container, Texts texts, std::vector<LedgerCard> cards,
                      std::vector<LedgerColumn> columns, bool canDownload, QWidget* parent = nullptr);

    // Parts for tests and the pages.
    LoadStateStack* body() const { return m_body; }
    QLabel* title() const { return m_title; }
    QPushButton* downloadButton() const { return m_download; }
    QComboBox* periodBox() const { return m_periodBox; }
    QPushButton* periodButton() const { return m_periodButton; }
    TextTableModel* table() const { return m_model; }
    TextTableView* tableView() const { return m_view; }
    TextTableModel* totals() const { return m_totalsModel; }
    QLabel* emptyText() const { return m_emptyTable; }
    QLabel* noData() const { return m_noData; }
    QStringList cardValues() const;
    bool cardsInARow() const;
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_ascending; }
    const LedgerPeriod& period() const { return m_period; }
    QString periodText() const;

    // The drop-down's choices, as choosing them would; "Custom Range" opens the range picker.
    void choosePeriod(PeriodChoice choice);

    // What the page shows of a ledger besides its rows: the cards' figures, how many rows, the totals.
    struct Shown {
        std::vector<double> cardValues;
        int rowCount = 0;
        std::optional<TableRow> totals;
    };
    // How a page turns a ledger into what it shows, as plain functions of the state (no page members):
    // the summary, the cells of the row of one record (made only while the row is on screen), and the
    // sort key of one record's column (a record's value, not its text).
    struct Shaper {
        Shown (*summary)(const LedgerState& state);
        TableRow (*row)(const LedgerState& state, int record);
        LedgerKey (*key)(const LedgerState& state, int record, int column);
    };
    // A picked range, as the range picker hands it on (both days at local midnight).
    void pickRange(QDate first, QDate last);
    // Sorts by a column as a click on its header would.
    void sortBy(int column);
    // Runs the page's load with the current period.
    void reload();

protected:
    // The page's own part: its load, whether the state holds its kind of ledger, and what it shows.
    virtual void load() = 0;
    virtual bool holdsLedger(const LedgerState& state) const = 0;
    virtual Shaper shaper() const = 0;

    // Called by the page's constructor once it is built: follows the state and loads after the first frame.
    void start();
    // Widgets the page adds to the left of the filter bar, and whether the period controls show.
    void addFilterWidget(QWidget* widget);
    void setPeriodShown(bool shown);
    // Runs a spreadsheet download: the toasts, the bytes of `path`, the save dialog and the file.
    QCoro::Task<void> download(ApiPath path, ApiQuery query, QString dialogTitle, QString prefix,
                               std::function<QString(const QString& path)> successMessage);

    ProviderContainer& m_container;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(const LedgerState& state);
    void showLedger(std::shared_ptr<const LedgerState> state);
    void showRows();
    void openRangePicker();

    Texts m_texts;
    std::vector<LedgerCard> m_cards;
    LoadStateStack* m_body = nullptr;
    QStackedWidget* m_contentPages = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_download = nullptr;
    QBoxLayout* m_filterLeft = nullptr;
    QComboBox* m_periodBox = nullptr;
    QPushButton* m_periodButton = nullptr;
    QBoxLayout* m_cardsLayout = nullptr;
    std::vector<QLabel*> m_cardValues;
    QLabel* m_noData = nullptr;
    QLabel* m_emptyTable = nullptr;
    TextTableModel* m_model = nullptr;
    TextTableView* m_view = nullptr;
    TextTableModel* m_totalsModel = nullptr;
    TextTableView* m_totalsView = nullptr;
    QString m_periodLabel = QStringLiteral("All Time");
    LedgerPeriod m_period;
    int m_sortColumn = 0;
    bool m_ascending = false;
    // The ledger shown, as the page followed it, and the sort keys of each column sorted by so far
    // (per record, in the reply's order).
    std::shared_ptr<const LedgerState> m_shown;
    std::vector<std::vector<LedgerKey>> m_columnKeys;
};

} // namespace kelvora
