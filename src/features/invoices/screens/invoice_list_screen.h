#pragma once

// The invoice list (navigation index 2): every sale found again, from the server or still waiting in the
// local queue. The header counts the loaded rows and carries the sync button, the cloud download and
// "New"; the search reloads the list; the chips filter it by the application-wide status filter; the
// rows are cards with their "PDF", "View" and "Edit" actions; a long press (press and hold, or the
// context menu) starts selection mode with its bar.
//
// The sync details, the manual sync, the cloud download and the PDF exports are asked for through the
// signals below and run by InvoiceSyncActions and InvoicePdfExport (connectActions; the screen made over
// a scope connects them itself), which tell the screen back (setSyncing, reload, clearSelection). While
// nothing listens, the sync button (and the return of the connection) only reloads the list. "View"
// opens the invoice's detail as a page (Deps::detailScreen) and reads the list again when it closes.

#include "features/invoices/models/invoice_row.h"
#include "features/invoices/providers/invoice_list_state.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelvora {

class ConnectivityNotifier;
class SyncService;
class InvoiceListHeader;
class InvoiceListModel;
class InvoiceListView;
class InvoicePdfExport;
class InvoiceSelectionBar;
class InvoiceSyncActions;
class ProviderContainer;
template <class S>
class StateController;
enum class CardPart;

class InvoiceListScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        InvoiceListState::Sources sources;
        StateController<QString>& filter;              // the status filter, application-wide
        StateController<int>* navigation = nullptr;     // reloads when it turns to the list; "New" turns it to billing
        ConnectivityNotifier* connectivity = nullptr;   // the return of the connection starts a sync
        std::function<QCoro::Task<Result<json>>(QString id)> fetchInvoice; // the full invoice, for "Edit"
        std::function<void()> newInvoice;               // the tab's counter to a new invoice
        std::function<QWidget*(json invoice)> editScreen; // the counter editing that invoice, as a page
        std::function<QWidget*(json row)> detailScreen;   // a row's "View": the invoice's detail, as a page
        SyncService* sync = nullptr;                      // the sales it sends in the background reload the list
    };

    // Over the tab's scope: its services, the application-wide filter and navigation.
    explicit InvoiceListScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    explicit InvoiceListScreen(Deps deps, QWidget* parent = nullptr);
    ~InvoiceListScreen() override;

    InvoiceListState& list() const { return *m_list; }
    const InvoiceSelection& selection() const { return m_selection; }
    // The loaded rows whose id is chosen, in the list's order (rows hidden by the filter included).
    std::vector<json> selectedRows() const;

    InvoiceListHeader* header() const { return m_header; }
    QLineEdit* searchField() const;
    InvoiceListView* listView() const { return m_view; }
    InvoiceListModel* model() const { return m_model; }
    InvoiceSelectionBar* selectionBar() const { return m_bar; }
    // What the body shows: the spinner, "No invoices found." or the rows.
    QWidget* shownBody() const;

    // Hands the sync details, the manual sync, the cloud download and the PDF exports to the classes
    // that run them, and takes back the syncing state and the end of a bulk export. The screen made
    // over a scope does this itself.
    void connectActions(InvoiceSyncActions* sync, InvoicePdfExport* pdf);
    // The counter editing invoice, as a page over the window; ends when the page has closed.
    QCoro::Task<void> editInPage(json invoice);

public Q_SLOTS:
    // Page 1 without a search term, then the waiting count.
    void reload();
    void clearSelection();
    void selectAllVisible();
    void toggleSelection(const QString& id);
    // A manual sync runs (the sync button turns into a disabled spinner) or has ended.
    void setSyncing(bool syncing);

Q_SIGNALS:
    // The sync chip or the sync error of a waiting row.
    void syncDetailsRequested(const kelvora::json& row);
    // The sync button, or the connection back after an outage.
    void syncRequested();
    // "Download all cloud invoices".
    void downloadAllRequested();
    // A row's "PDF".
    void pdfRequested(const kelvora::json& row);
    // The selection bar's PDF: the chosen rows in the list's order.
    void bulkPdfRequested(const std::vector<kelvora::json>& rows);
    // A row's "View" (before its detail opens).
    void viewRequested(const kelvora::json& row);
    // A page opened from a row (the invoice being edited, its detail) has closed.
    void pageReturned();

private:
    void build();
    void follow();
    void showState();
    void showSelection();
    void onPart(int row, CardPart part);
    void onLongPress(int row);
    QCoro::Task<void> openView(json row);
    QCoro::Task<void> openEdit(json row);
    void requestSync();

    Deps m_deps;
    std::unique_ptr<InvoiceListState> m_list;
    InvoiceSelection m_selection;
    bool m_syncing = false;
    int m_lastNavigation = -1;
    bool m_wasOnline = true;

    InvoiceListHeader* m_header = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_empty = nullptr;
    InvoiceListModel* m_model = nullptr;
    InvoiceListView* m_view = nullptr;
    InvoiceSelectionBar* m_bar = nullptr;
};

} // namespace kelvora
