/*
 * Lays out the credit-note history and ties it to the shared list in the provider container.
 * Buttons and scrolling ask that list for pages; its state changes come back through the follower,
 * which fills the model and picks the face to show. Building the tab requests no page itself.
 */
#include "features/returns/screens/credit_note_history_tab.h"

#include "core/container/holder_follower.h"
#include "core/theme/app_colors.h"
#include "features/returns/providers/note_list_provider.h"
#include "features/returns/widgets/note_printing.h"
#include "features/returns/widgets/note_history_list.h"
#include "features/returns/widgets/returns_ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

using namespace returns_ui;

CreditNoteHistoryTab::CreditNoteHistoryTab(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("creditNoteHistory"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* listArea = new QWidget;
    auto* listColumn = new QVBoxLayout(listArea);
    listColumn->setContentsMargins(16, 8, 16, 8);
    m_model = new NoteListModel(listArea);
    m_list = new NoteListView(m_model, listArea);
    m_list->setObjectName(QStringLiteral("creditNoteList"));
    // Over the notes: a way to read them again while they are listed.
    auto* listBar = new QHBoxLayout;
    listBar->addStretch(1);
    auto* reload = outlinedButton(QStringLiteral("Refresh"), AppColors::primary, listArea, QStringLiteral("refresh"));
    reload->setObjectName(QStringLiteral("creditNoteListRefresh"));
    listBar->addWidget(reload);
    listColumn->addLayout(listBar);
    listColumn->addWidget(m_list);
    auto* faces = new HistoryFaces(QStringLiteral("creditNote"), QStringLiteral("receipt"), QStringLiteral("No credit notes yet"),
                                   QStringLiteral("Return history will appear here"), listArea, this);
    auto* refresh = outlinedButton(QStringLiteral("Refresh"), AppColors::primary, this, QStringLiteral("refresh"));
    refresh->setObjectName(QStringLiteral("creditNoteRefresh"));
    // The 4 is a position in the column that HistoryFaces builds, so it depends on what that
    // column already holds.
    faces->emptyColumn()->insertWidget(4, refresh, 0, Qt::AlignHCenter);
    column->addWidget(faces);

    // Looks the list up at each use instead of keeping a reference. The connections below copy
    // this lambda, as it is gone once the constructor ends.
    const auto list = [this]() -> CreditNoteListNotifier& { return m_scope.read(creditNoteListProvider); };
    connect(faces->retryButton(), &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(refresh, &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(reload, &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(m_list, &CardListView::scrolled, this, [list](int toEnd) {
        // At 150 from the end a page is requested, at 250 none. The isLoading test keeps the many
        // scroll signals from asking again while a page is on its way.
        const auto& s = list().state();
        if (toEnd <= nextPageDistance && !s.isLoading && s.hasMore)
            list().loadNextPage();
    });
    connect(m_list, &NoteListView::pdfClicked, this,
            [this](const QString& id) { printNote(m_scope, NoteKind::credit, id, this); });

    HolderFollower::follow(scope, creditNoteListProvider, [this, faces](const CreditNoteListState& s) {
        // A further page on its way shows as a spinner row under the notes.
        m_model->show(s.items, s.isLoading && !s.items.empty());
        // A first load has no notes yet, so the spinner row stays off and the faces receive
        // loading together with an empty list.
        faces->show(s.isLoading, s.errorMessage, s.items.empty());
    }, this);
}

} // namespace kelvora
