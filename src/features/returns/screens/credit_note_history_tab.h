#pragma once

// The "Credit Notes" tab: the application's credit-note history, a page at a time as the list nears its
// end, refreshed by F5 or by Refresh (over the notes, and in the empty view); each note's "PDF" prints it.

#include <QWidget>

namespace kelvora {

class NoteListModel;
class NoteListView;
class ProviderContainer;

class CreditNoteHistoryTab : public QWidget {
    Q_OBJECT
public:
    // The next page is asked for once the end of the list is this close.
    static constexpr int nextPageDistance = 200;

    CreditNoteHistoryTab(ProviderContainer& scope, QWidget* parent = nullptr);
    NoteListView* listView() const { return m_list; }

private:
    ProviderContainer& m_scope;
    NoteListModel* m_model;
    NoteListView* m_list;
};

} // namespace kelvora
