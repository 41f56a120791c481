#pragma once

// What the party list screens (customers, suppliers) share: the frame (PartyListFrame) over the party's
// cards, fed by the application's one list of the party (a PagedSelectionList); Refresh, Retry, the
// search, the selection bar and the next page at the end of the list; a click on a card's checkbox,
// body or menu, and a long press; the card's menu, the delete questions and the bulk deletion. What a
// party does besides (its form, its history, its activation, its ledger, what it says of a deletion)
// its screen adds.
//
//   class SupplierScreen : public PartyListScreen<SupplierListNotifier, SupplierCardDelegate> {...};
//
// The cards are a PartyListView over a PartyItemModel of the list's items, painted by the party's
// delegate (made with the model). Objects are named after the party: "supplierScreen", "supplierList",
// "supplierMenu", "deleteSupplierDialog", "deleteSuppliersDialog".

#include "core/container/holder_follower.h"
#include "core/container/provider.h"
#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "providers/paged_selection_list.h"
#include "widgets/party_cards.h"
#include "widgets/party_list_frame.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;

namespace kelvora {

struct PartyScreenTexts {
    PartyListTexts frame;
    QString loaded;              // "%1 customers loaded"
    QString emptyHint;           // under the empty list's title
    QString emptySearchHint;     // instead while a search is in force; empty: emptyHint stays
    QString deleteTitle;         // "Delete Customer"
    QString deleteMessage;       // %1: the party's name
    QString bulkDeleteTitle;     // "Delete Selected Customers"
    QString bulkDeleteMessage;   // %1: how many
    QString bulkDeleted;         // "Successfully deleted %1 of %2 customer(s)."
    bool cardOpens = false;      // a click on a card's body opens the party also outside selection mode
};

class PartyListScreenBase : public QWidget {
public:
    // A next page is asked for once the end of the list is this close.
    static constexpr int nextPageDistance = 200;

    QLineEdit* searchField() const { return m_frame->searchField(); }
    QLabel* countLabel() const { return m_frame->countLabel(); }

protected:
    PartyListScreenBase(PartyScreenTexts texts, QWidget* parent);

    // The frame around `list`, filling the screen.
    void buildFrame(CardListView* list);
    PartyListFrame* frame() const { return m_frame; }
    const PartyScreenTexts& texts() const { return m_texts; }

    // The card's menu, its first entry the ledger; the screen adds the others and pops it up.
    QMenu* partyMenu(std::function<void()> openLedger);
    void addMenuEntry(QMenu* menu, const QString& icon, const QColor& colour, const QString& text,
                      std::function<void()> act);
    void popUp(QMenu* menu, PartyListView* list, int row);

    // The questions before a deletion: true when the user confirmed.
    QCoro::Task<bool> askDelete(QString name);
    QCoro::Task<bool> askBulkDelete(int count);
    void showBulkDeleted(int deleted, int asked);

private:
    QString capitalisedParty() const;

    PartyScreenTexts m_texts;
    PartyListFrame* m_frame = nullptr;
};

template <class Notifier, class Delegate>
class PartyListScreen : public PartyListScreenBase {
public:
    using State = typename Notifier::State;
    using Item = typename decltype(State::items)::value_type;
    using Model = PartyItemModel<Item>;

    PartyListView* listView() const { return m_list; }
    // The parties on the cards, in order.
    Model* model() const { return m_model; }

    QCoro::Task<void> confirmBulkDelete()
    {
        const Guarded<QWidget> self(this);
        const bool yes = co_await askBulkDelete(int(list().state().selectedIds.size()));
        if (!self || !yes)
            co_return;
        const QList<QString> ids = list().state().selectedIds.values();
        // Every deletion starts at once; only how many worked matters.
        std::vector<QCoro::Task<bool>> deletions;
        deletions.reserve(size_t(ids.size()));
        for (const QString& id : ids)
            deletions.push_back(deleteParty(id));
        int deleted = 0;
        for (QCoro::Task<bool>& deletion : deletions)
            deleted += (co_await deletion) ? 1 : 0;
        if (!self)
            co_return;
        Notifier& shown = list();
        shown.clearSelection();
        shown.loadFirstPage();
        showBulkDeleted(deleted, int(ids.size()));
    }

protected:
    enum class Deletion { declined, deleted, failed };

    // The question for one party, then its deletion through deleteParty; a party deleted, the list is
    // loaded again from page 1. `declined` also when the screen went meanwhile.
    QCoro::Task<Deletion> askAndDelete(QString name, QString id)
    {
        const Guarded<QWidget> self(this);
        const bool yes = co_await askDelete(std::move(name));
        if (!self || !yes)
            co_return Deletion::declined;
        const bool deleted = co_await deleteParty(std::move(id));
        if (!self)
            co_return Deletion::declined;
        if (!deleted)
            co_return Deletion::failed;
        list().loadFirstPage();
        co_return Deletion::deleted;
    }

    PartyListScreen(ProviderContainer& scope, const Provider<Notifier>& provider, PartyScreenTexts screenTexts,
                    QWidget* parent)
        : PartyListScreenBase(std::move(screenTexts), parent), m_scope(scope), m_provider(provider)
    {
        m_model = new Model(this);
        m_list = new PartyListView(m_model, new Delegate(m_model), texts().frame.party + QStringLiteral("List"),
                                   texts().cardOpens);
        buildFrame(m_list);

        PartyListFrame* f = frame();
        if (f->refreshButton())
            QObject::connect(f->refreshButton(), &QPushButton::clicked, this, [this] { list().loadFirstPage(); });
        QObject::connect(f->retryButton(), &QPushButton::clicked, this, [this] { list().loadFirstPage(); });
        QObject::connect(f->addButton(), &QPushButton::clicked, this, [this] { addParty(); });
        QObject::connect(f->searchField(), &QLineEdit::textChanged, this,
                         [this](const QString& text) { list().search(text); });
        QObject::connect(f->selectAllButton(), &QPushButton::clicked, this, [this] { list().selectAll(); });
        QObject::connect(f->cancelSelectionButton(), &QPushButton::clicked, this, [this] { list().clearSelection(); });
        QObject::connect(f->bulkDeleteButton(), &QPushButton::clicked, this, [this] { confirmBulkDelete(); });
        QObject::connect(m_list, &PartyListView::partClicked, this,
                         [this](int row, PartyCardPart part) { onPart(row, part); });
        QObject::connect(m_list, &CardListView::longPressed, this, [this](int row) { onLongPress(row); });
        QObject::connect(m_list, &CardListView::scrolled, this, [this](int pixelsToEnd) {
            const State& s = list().state();
            if (pixelsToEnd <= nextPageDistance && !s.isLoading && s.hasMore)
                list().loadNextPage();
        });
    }

    // Follows the list; the screen calls it once its own holders are wired.
    void followList()
    {
        m_follower = HolderFollower::follow(m_scope, m_provider, [this](const State& s) { render(s); }, this);
    }

    Notifier& list() const { return m_scope.read(m_provider); }

    // The add button.
    virtual void addParty() = 0;
    // A click on the card's body outside selection mode (or Enter on it).
    virtual void openParty(int row) { Q_UNUSED(row); }
    virtual void showMenu(int row) = 0;
    // One deletion (of a bulk one, started at once); true when it worked.
    virtual QCoro::Task<bool> deleteParty(QString id) = 0;

    ProviderContainer& m_scope;

private:
    void render(const State& s)
    {
        PartyListFrame* f = frame();
        f->countLabel()->setText(texts().loaded.arg(s.items.size()));
        const bool none = s.items.empty();
        if (none)
            m_model->show({}, false, {}, s.isSelectionMode);
        if (none && s.isLoading) {
            f->showBusy();
        } else if (none && s.errorMessage) {
            f->showError(*s.errorMessage);
        } else if (none) {
            f->showEmpty(s.searchQuery.isEmpty() || texts().emptySearchHint.isEmpty() ? texts().emptyHint
                                                                                     : texts().emptySearchHint);
        } else {
            const int scroll = m_list->verticalScrollBar()->value();
            const QModelIndex current = m_list->currentIndex();
            m_model->show(s.items, s.isLoading, s.selectedIds, s.isSelectionMode);
            // Laid out now, so that the place the user scrolled to can be kept.
            m_list->doItemsLayout();
            if (current.isValid() && current.row() < m_model->partyCount())
                m_list->setCurrentIndex(m_model->index(current.row()));
            m_list->verticalScrollBar()->setValue(scroll);
            f->showList();
        }
        f->showSelection(s.isSelectionMode, int(s.selectedIds.size()));
    }

    void onPart(int row, PartyCardPart part)
    {
        if (row < 0 || row >= m_model->partyCount())
            return;
        const QString id = selectionIdOf(m_model->party(row));
        Notifier& shown = list();
        switch (part) {
        case PartyCardPart::Checkbox:
            shown.toggleSelection(id);
            break;
        case PartyCardPart::Menu:
            showMenu(row);
            break;
        case PartyCardPart::Card:
            if (shown.state().isSelectionMode)
                shown.toggleSelection(id);
            else
                openParty(row);
            break;
        case PartyCardPart::None:
            break;
        }
    }

    void onLongPress(int row)
    {
        if (row < 0 || row >= m_model->partyCount())
            return;
        Notifier& shown = list();
        if (shown.state().isSelectionMode)
            return;
        shown.toggleSelectionMode();
        shown.toggleSelection(selectionIdOf(m_model->party(row)));
    }

    const Provider<Notifier>& m_provider;
    HolderFollower* m_follower = nullptr;
    Model* m_model = nullptr;
    PartyListView* m_list = nullptr;
};

} // namespace kelvora
