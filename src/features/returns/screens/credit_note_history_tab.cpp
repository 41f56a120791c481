#include "features/returns/screens/credit_note_history_tab.h"

#include "core/container/holder_follower.h"
#include "core/theme/app_colors.h"
#include "core/widgets/busy_mark.h"
#include "features/returns/providers/note_list_provider.h"
#include "features/returns/services/note_printing.h"
#include "features/returns/widgets/note_history_list.h"
#include "features/returns/widgets/returns_ui.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelvora {

using namespace returns_ui;

CreditNoteHistoryTab::CreditNoteHistoryTab(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("creditNoteHistory"));
    m_states = new QStackedLayout(this);

    m_busy = new QWidget(this);
    auto* busyColumn = new QVBoxLayout(m_busy);
    busyColumn->addWidget(new BusyMark(m_busy, 32), 0, Qt::AlignCenter);

    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("creditNoteError"));
    m_error = centredMessage(QStringLiteral("error"), AppColors::error, m_errorText, nullptr, this);
    auto* retry = filledButton(QStringLiteral("Retry"), AppColors::primary, m_error, QStringLiteral("refresh"));
    retry->setObjectName(QStringLiteral("creditNoteRetry"));
    static_cast<QVBoxLayout*>(m_error->layout())->insertWidget(3, retry, 0, Qt::AlignHCenter);

    m_empty = centredMessage(QStringLiteral("receipt"), AppColors::hint, new QLabel(QStringLiteral("No credit notes yet")),
                             new QLabel(QStringLiteral("Return history will appear here")), this);
    m_empty->setObjectName(QStringLiteral("creditNoteEmpty"));
    auto* refresh = outlinedButton(QStringLiteral("Refresh"), AppColors::primary, m_empty, QStringLiteral("refresh"));
    refresh->setObjectName(QStringLiteral("creditNoteRefresh"));
    static_cast<QVBoxLayout*>(m_empty->layout())->insertWidget(4, refresh, 0, Qt::AlignHCenter);

    auto* listArea = new QWidget(this);
    auto* listColumn = new QVBoxLayout(listArea);
    listColumn->setContentsMargins(16, 8, 16, 8);
    m_model = new NoteListModel(listArea);
    m_list = new NoteListView(m_model, listArea);
    m_list->setObjectName(QStringLiteral("creditNoteList"));
    listColumn->addWidget(m_list);

    for (QWidget* w : {m_busy, m_error, m_empty, listArea})
        m_states->addWidget(w);

    const auto list = [this]() -> CreditNoteListNotifier& { return m_scope.read(creditNoteListProvider); };
    connect(retry, &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(refresh, &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(m_list, &CardListView::scrolled, this, [list](int toEnd) {
        const auto& s = list().state();
        if (toEnd <= nextPageDistance && !s.isLoading && s.hasMore)
            list().loadNextPage();
    });
    connect(m_list, &NoteListView::pdfClicked, this,
            [this](const QString& id) { printNote(m_scope, NoteKind::credit, id, this); });

    HolderFollower::follow(scope, creditNoteListProvider, [this, listArea](const CreditNoteListState& s) {
        m_model->show(s.items, s.isLoading && !s.items.empty());
        if (s.isLoading && s.items.empty())
            m_states->setCurrentWidget(m_busy);
        else if (s.errorMessage && s.items.empty()) {
            m_errorText->setText(*s.errorMessage);
            m_states->setCurrentWidget(m_error);
        } else if (!s.items.empty())
            m_states->setCurrentWidget(listArea);
        else
            m_states->setCurrentWidget(m_empty);
    }, this);
}

} // namespace kelvora
