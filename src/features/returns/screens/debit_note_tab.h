/*
 * Declares a tab that keeps raw pointers to its widgets and to a container it doesn't own; Qt's
 * parent tree deletes the widgets. Types from the providers and widgets are only declared ahead,
 * so including this header doesn't pull in theirs.
 */
#pragma once

// The "Debit Notes" tab: the purchase-return wizard of the tab's own flow holder (search a purchase,
// choose what goes back, confirm with a reason, the note made) above the application's debit-note
// history with "Load More" and each note's "PDF".

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace kelvora {

class BusyMark;
class DebitLineCard;
class NoteListModel;
class NoteListView;
class ProcessDebitNoteNotifier;
class ProviderContainer;
struct DebitNoteResponse;
// Declared as a template because renderHistory takes the debit-note instance of it. The source
// file writes DebitNoteListState for the same type, so the two must stay the same.
template <class Note>
struct NoteListState;
struct ProcessDebitNoteState;
namespace returns_ui {
class ErrorBox;
class HistoryFaces;
}

class DebitNoteTab : public QWidget {
    Q_OBJECT
public:
    DebitNoteTab(ProviderContainer& scope, QWidget* parent = nullptr);

    // The margins of a screen narrower than 800 pixels.
    void setCompact(bool compact);
    QLineEdit* searchField() const { return m_search; }
    NoteListView* historyView() const { return m_history; }
    // Starts running when called and finishes after the dialog closes; a caller needn't wait for
    // it.
    QCoro::Task<void> confirmDebitNote();

private:
    ProcessDebitNoteNotifier& flow() const;
    void showPage(QWidget* page);
    void render(const ProcessDebitNoteState& state);
    void renderSearch(const ProcessDebitNoteState& state);
    void renderItems(const ProcessDebitNoteState& state);
    void renderResult(const ProcessDebitNoteState& state);
    void renderHistory(const NoteListState<DebitNoteResponse>& state);
    void buildSearchPage();
    void buildItemsPage();
    void buildProcessingPage();
    void buildResultPage();
    QWidget* buildHistory();

    // Kept by reference and read at every action, so the container must outlive the tab.
    ProviderContainer& m_scope;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_searchPage = nullptr;
    QWidget* m_itemsPage = nullptr;
    QWidget* m_processingPage = nullptr;
    QWidget* m_resultPage = nullptr;

    QLineEdit* m_search = nullptr;
    BusyMark* m_searchBusy = nullptr;
    returns_ui::ErrorBox* m_searchError = nullptr;
    QVBoxLayout* m_hitColumn = nullptr;

    QLabel* m_purchaseTitle = nullptr;
    QLabel* m_purchaseLine = nullptr;
    QPushButton* m_returnAll = nullptr;
    returns_ui::ErrorBox* m_itemsError = nullptr;
    QVBoxLayout* m_lineColumn = nullptr;
    // Cards are children of the items page; this vector doesn't own them.
    std::vector<DebitLineCard*> m_cards;
    // Id of the purchase the cards were made for; cleared on leaving the items step so that the
    // next purchase starts with fresh cards.
    QString m_cardsPurchase;
    QWidget* m_summary = nullptr;
    QLabel* m_summaryCount = nullptr;
    QLabel* m_summaryTotal = nullptr;
    QPushButton* m_confirm = nullptr;

    QLabel* m_resultNumber = nullptr;
    QWidget* m_resultRows = nullptr;
    QVBoxLayout* m_resultColumn = nullptr;

    returns_ui::HistoryFaces* m_historyFaces = nullptr;
    NoteListModel* m_historyModel = nullptr;
    NoteListView* m_history = nullptr;
    QPushButton* m_loadMore = nullptr;
    BusyMark* m_loadMoreBusy = nullptr;
};

} // namespace kelvora
