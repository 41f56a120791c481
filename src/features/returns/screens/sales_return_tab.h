#pragma once

// The "Process Return" tab: one step of the sales return at a time, from the tab's own flow holder.
// Search: the invoice field (Enter searches, also while a search runs) and its hits. Select items: the
// invoice's returnable lines with their quantity controls, the refund, and "Submit Return" behind a
// confirmation with an optional reason. Then the spinner while the return is sent, and the credit note.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kelvora {

class BusyMark;
class ProcessReturnNotifier;
class ProviderContainer;
class ReturnLineCard;
struct ProcessReturnState;
namespace returns_ui {
class ErrorBox;
}

class SalesReturnTab : public QWidget {
    Q_OBJECT
public:
    SalesReturnTab(ProviderContainer& scope, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    // Opens the quantity dialog of a line's paid (or free) quantity.
    QCoro::Task<void> askQuantity(int line, bool free);
    QCoro::Task<void> confirmReturn();

Q_SIGNALS:
    // "View History": the screen moves to the credit notes.
    void historyRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProcessReturnNotifier& flow() const;
    void render(const ProcessReturnState& state);
    void renderSearch(const ProcessReturnState& state);
    void renderSelect(const ProcessReturnState& state);
    void renderSuccess(const ProcessReturnState& state);
    void focusStep(QWidget* page);
    void doSearch();
    QWidget* buildSearchPage();
    QWidget* buildSelectPage();
    QWidget* buildProcessingPage();
    QWidget* buildSuccessPage();

    ProviderContainer& m_scope;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_searchPage = nullptr;
    QWidget* m_selectPage = nullptr;
    QWidget* m_processingPage = nullptr;
    QWidget* m_successPage = nullptr;
    QWidget* m_newReturn = nullptr;

    QLineEdit* m_search = nullptr;
    QPushButton* m_searchButton = nullptr;
    BusyMark* m_searchBusy = nullptr;
    returns_ui::ErrorBox* m_searchError = nullptr;
    QLabel* m_hitCount = nullptr;
    QWidget* m_hits = nullptr;
    QVBoxLayout* m_hitColumn = nullptr;
    QWidget* m_searchEmpty = nullptr;

    QLabel* m_invoiceNumber = nullptr;
    QLabel* m_invoiceLine = nullptr;
    QLabel* m_headerRefund = nullptr;
    QWidget* m_headerRefundBox = nullptr;
    returns_ui::ErrorBox* m_selectError = nullptr;
    QWidget* m_fullyReturned = nullptr;
    QScrollArea* m_lineScroll = nullptr;
    QVBoxLayout* m_lineColumn = nullptr;
    std::vector<ReturnLineCard*> m_cards;
    QString m_cardsInvoice; // the invoice the cards were made for
    QWidget* m_footer = nullptr;
    QLabel* m_selectedCount = nullptr;
    QLabel* m_footerRefund = nullptr;
    QPushButton* m_submit = nullptr;

    QLabel* m_noteNumber = nullptr;
    QLabel* m_noteInvoice = nullptr;
    QLabel* m_noteType = nullptr;
    QLabel* m_noteReason = nullptr;
    QWidget* m_noteReasonRow = nullptr;
    QLabel* m_noteRefund = nullptr;
    QLabel* m_noteDues = nullptr;
    QLabel* m_notePaidOut = nullptr;
    QLabel* m_noteGst = nullptr;
};

} // namespace kelvora
