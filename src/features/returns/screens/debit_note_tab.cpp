/*
 * Runs the purchase-return wizard and, below it in the same scrolling column, the list of debit
 * notes already made. User actions call the notifier behind flow() or the list's own notifier; the
 * state that comes back drives render and renderHistory, which write it into widgets built in the
 * constructor. The step in the state decides which of the four pages is visible, so the click
 * handlers never switch pages themselves. The build methods need m_column and the render methods
 * need the finished widgets, which fixes the order of construction. Confirming waits for a dialog
 * in a coroutine, so it has to allow for the tab being destroyed meanwhile.
 */
#include "features/returns/screens/debit_note_tab.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "features/returns/providers/note_list_provider.h"
#include "features/returns/providers/process_debit_note_provider.h"
#include "features/returns/widgets/note_printing.h"
#include "features/returns/widgets/debit_confirm_dialog.h"
#include "features/returns/widgets/debit_line_card.h"
#include "features/returns/widgets/note_history_list.h"
#include "features/returns/widgets/return_flow_parts.h"
#include "features/returns/widgets/returns_icons.h"
#include "features/returns/widgets/returns_ui.h"
#include "widgets/confirm_dialog.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelvora {

using namespace returns_ui;

namespace {

// "Paid" green, "Partial" amber, anything else "Unpaid" red, whatever the letter case.
std::pair<QString, QColor> paymentBadge(const QString& status)
{
    // The status is lowered first, so the texts compared with must stay in lower case:
    // "PartiallyPaid" becomes "partiallypaid" and gives "Partial", while an empty status falls
    // through to "Unpaid".
    const QString s = status.toLower();
    if (s == QLatin1String("paid"))
        return {QStringLiteral("Paid"), kGreen};
    if (s == QLatin1String("partiallypaid"))
        return {QStringLiteral("Partial"), kAmber};
    return {QStringLiteral("Unpaid"), AppColors::error};
}

QLabel* pill(const QString& value, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setFont(interFont(11, QFont::DemiBold));
    // The background is the text's own colour at alpha 28 of 255, about 11%. HexArgb writes the
    // alpha first, which is how Qt style sheets read eight-digit colours: #ff0000 becomes
    // #1cff0000.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 1px 8px; }")
                             .arg(colour.name(), QColor(colour.red(), colour.green(), colour.blue(), 28).name(QColor::HexArgb)));
    return label;
}

// The build methods cast the layout of the returned widget to QVBoxLayout without a check, so this
// must go on installing exactly that kind of layout.
QWidget* page(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return w;
}

} // namespace

DebitNoteTab::DebitNoteTab(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("debitNoteTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const CentredScroll scroll = centredScroll(this, outer, 900, 0);
    scroll.scroll->setObjectName(QStringLiteral("debitNoteScroll"));
    QWidget* content = scroll.content;
    // Set before anything else is built: setCompact writes its margins, and the build methods take
    // their parent widget from it.
    m_column = scroll.column;
    m_column->setSpacing(12);
    setCompact(false);

    // The step's page alone is shown, and the column is as tall as that page.
    buildSearchPage();
    buildItemsPage();
    buildProcessingPage();
    buildResultPage();
    // Pages stay in the column for the tab's whole life and are switched by visibility. A hidden
    // widget takes no room in a box layout, so the divider and the history move up under the page
    // shown.
    for (QWidget* p : {m_searchPage, m_itemsPage, m_processingPage, m_resultPage})
        m_column->addWidget(p);

    m_column->addWidget(divider(content));
    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(iconLabel(QStringLiteral("history"), AppColors::textSecondary, 20, content));
    headerRow->addWidget(textLabel(QStringLiteral("Debit Note History"), 16, QFont::Bold, AppColors::text, content), 1);
    auto* refresh = outlinedButton(QStringLiteral("Refresh"), AppColors::primary, content, QStringLiteral("refresh"));
    refresh->setObjectName(QStringLiteral("debitHistoryRefresh"));
    connect(refresh, &QPushButton::clicked, this, [this] { m_scope.read(debitNoteListProvider).loadFirstPage(); });
    headerRow->addWidget(refresh);
    m_column->addLayout(headerRow);
    m_column->addWidget(buildHistory());
    m_column->addStretch(1);

    // Followed last, because render and renderHistory write through the widget pointers set above
    // without testing them for null.
    HolderFollower::follow(scope, processDebitNoteProvider, [this](const ProcessDebitNoteState& s) { render(s); }, this);
    HolderFollower::follow(scope, debitNoteListProvider, [this](const DebitNoteListState& s) { renderHistory(s); }, this);
}

// Looks the notifier up in the container at every call, so the tab keeps no reference of its own
// to it.
ProcessDebitNoteNotifier& DebitNoteTab::flow() const
{
    return m_scope.read(processDebitNoteProvider);
}

// Touches nothing but the margins of the shared column, so the wizard and the history move
// together: 16 pixels on every side when compact, 24 otherwise. The owner of the tab decides when
// to call it.
void DebitNoteTab::setCompact(bool compact)
{
    const int margin = compact ? 16 : 24;
    m_column->setContentsMargins(margin, margin, margin, margin);
}

void DebitNoteTab::buildSearchPage()
{
    m_searchPage = page(m_column->parentWidget());
    auto* column = static_cast<QVBoxLayout*>(m_searchPage->layout());
    column->addWidget(textLabel(QStringLiteral("Create Debit Note"), 18, QFont::Bold, AppColors::text, m_searchPage));
    column->addWidget(textLabel(QStringLiteral("Search for a purchase to return goods to supplier."), 13, QFont::Normal,
                           AppColors::textGrey, m_searchPage));
    m_search = makeSearchField(QStringLiteral("purchaseSearch"), QStringLiteral("Search by purchase number or supplier name..."),
                               QStringLiteral("search"), m_searchPage);
    m_search->setClearButtonEnabled(true);
    m_searchBusy = BusyMark::inside(m_search);
    // Searches as the user types, with no button. textChanged also fires when code changes the
    // text, so m_search->clear() on a filled field sends an empty query to the flow; the handlers
    // that clear the field rely on the order this gives.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) { flow().searchPurchases(t); });
    column->addWidget(m_search);
    m_searchError = new ErrorBox(m_searchPage, QStringLiteral("purchaseSearchError"));
    column->addWidget(m_searchError);
    // The hits get a container and a layout of their own, so renderSearch can empty that layout
    // without touching the field and the error box above it.
    auto* hits = new QWidget(m_searchPage);
    m_hitColumn = new QVBoxLayout(hits);
    m_hitColumn->setContentsMargins(0, 0, 0, 0);
    m_hitColumn->setSpacing(8);
    column->addWidget(hits);
}

void DebitNoteTab::buildItemsPage()
{
    m_itemsPage = page(m_column->parentWidget());
    auto* column = static_cast<QVBoxLayout*>(m_itemsPage->layout());
    auto* header = new QHBoxLayout;
    QPushButton* back = backButton(QStringLiteral("debitBack"), m_itemsPage);
    connect(back, &QPushButton::clicked, this, [this] {
        // Cleared before the step goes back: the empty query that clearing sends is handled
        // synchronously, so goBackToSearch is the last call the flow gets. In the other order the
        // query would arrive after the step change.
        m_search->clear();
        flow().goBackToSearch();
    });
    header->addWidget(back);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_purchaseTitle = textLabel(QString(), 16, QFont::Bold, AppColors::text, m_itemsPage);
    m_purchaseTitle->setObjectName(QStringLiteral("debitPurchaseTitle"));
    m_purchaseLine = textLabel(QString(), 12, QFont::Normal, AppColors::textGrey, m_itemsPage);
    titles->addWidget(m_purchaseTitle);
    titles->addWidget(m_purchaseLine);
    header->addLayout(titles, 1);
    m_returnAll = outlinedButton(QStringLiteral("Return All"), AppColors::primary, m_itemsPage, QStringLiteral("selectAll"));
    m_returnAll->setObjectName(QStringLiteral("debitReturnAll"));
    // Quantities are changed in the flow, not in the cards; the cards and the summary follow when
    // the new state reaches renderItems.
    connect(m_returnAll, &QPushButton::clicked, this, [this] { flow().setAllMax(); });
    header->addWidget(m_returnAll);
    column->addLayout(header);
    // Separate from the search page's error box: both are fed from the same errorMessage of the
    // state, and the current step decides which one is written.
    m_itemsError = new ErrorBox(m_itemsPage, QStringLiteral("debitItemsError"));
    column->addWidget(m_itemsError);
    auto* lines = new QWidget(m_itemsPage);
    m_lineColumn = new QVBoxLayout(lines);
    m_lineColumn->setContentsMargins(0, 0, 0, 0);
    m_lineColumn->setSpacing(8);
    column->addWidget(lines);

    m_summary = new QFrame(m_itemsPage);
    m_summary->setObjectName(QStringLiteral("debitSummary"));
    // The selector names the frame by its object name, so the border and background don't spread
    // to the labels and the button inside. Renaming the object means changing the sheet too.
    m_summary->setStyleSheet(QStringLiteral("QFrame#debitSummary { background: " CSS_PRIMARY_TINT "; border: 1px solid " CSS_TEAL_200 "; border-radius: 10px; }"));
    auto* summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(14, 10, 14, 10);
    auto* figures = new QVBoxLayout;
    m_summaryCount = textLabel(QString(), 13, QFont::DemiBold, AppColors::text, m_summary);
    m_summaryCount->setObjectName(QStringLiteral("debitSummaryCount"));
    m_summaryTotal = textLabel(QString(), 14, QFont::Bold, AppColors::primary, m_summary);
    m_summaryTotal->setObjectName(QStringLiteral("debitSummaryTotal"));
    figures->addWidget(m_summaryCount);
    figures->addWidget(m_summaryTotal);
    summaryRow->addLayout(figures, 1);
    m_confirm = filledButton(QStringLiteral("Confirm Return"), AppColors::primary, m_summary, QStringLiteral("check"));
    m_confirm->setObjectName(QStringLiteral("debitConfirm"));
    // The task returned is dropped on purpose by this lambda: a QCoro task starts at once and goes
    // on by itself after its first wait.
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirmDebitNote(); });
    summaryRow->addWidget(m_confirm);
    column->addWidget(m_summary);
}

// Holds nothing that depends on the state, which is why render has no method to fill it. The fixed
// spacing above and below gives it height, since the column is as tall as the page shown.
void DebitNoteTab::buildProcessingPage()
{
    m_processingPage = page(m_column->parentWidget());
    auto* column = static_cast<QVBoxLayout*>(m_processingPage->layout());
    column->addSpacing(40);
    addProcessingMark(column, QStringLiteral("Processing debit note..."), m_processingPage);
    column->addSpacing(40);
}

void DebitNoteTab::buildResultPage()
{
    m_resultPage = page(m_column->parentWidget());
    auto* column = static_cast<QVBoxLayout*>(m_resultPage->layout());
    auto* box = new QWidget(m_resultPage);
    box->setMaximumWidth(420);
    auto* inBox = new QVBoxLayout(box);
    inBox->setSpacing(8);
    inBox->addWidget(successMark(32, 60, box), 0, Qt::AlignHCenter);
    auto* title = textLabel(QStringLiteral("Debit Note Created!"), 19, QFont::Bold, AppColors::text, box);
    title->setAlignment(Qt::AlignCenter);
    inBox->addWidget(title);
    m_resultNumber = textLabel(QString(), 15, QFont::Bold, AppColors::primary, box);
    m_resultNumber->setObjectName(QStringLiteral("debitNoteNumber"));
    m_resultNumber->setAlignment(Qt::AlignCenter);
    inBox->addWidget(m_resultNumber);
    m_resultRows = new QFrame(box);
    m_resultRows->setObjectName(QStringLiteral("debitResultRows"));
    m_resultRows->setStyleSheet(QStringLiteral("QFrame#debitResultRows { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"));
    // Starts empty. The rows are made by renderResult for the note at hand, while the frame around
    // them stays.
    m_resultColumn = new QVBoxLayout(m_resultRows);
    m_resultColumn->setContentsMargins(14, 10, 14, 10);
    m_resultColumn->setSpacing(0);
    inBox->addWidget(m_resultRows);
    auto* again = filledButton(QStringLiteral("New Debit Note"), AppColors::primary, box, QStringLiteral("add"));
    again->setObjectName(QStringLiteral("debitNew"));
    // The field is cleared first so that the empty query it sends comes before reset, which then
    // has the last word on the flow's state. The history is read again from its first page so that
    // the note just made can appear in it.
    connect(again, &QPushButton::clicked, this, [this] {
        m_search->clear();
        flow().reset();
        m_scope.read(debitNoteListProvider).loadFirstPage();
    });
    inBox->addWidget(again);
    column->addWidget(box, 0, Qt::AlignHCenter);
}

// Builds the list with its "Load More" button in one area and hands that area to HistoryFaces,
// which is what the caller puts into the column. renderHistory later tells HistoryFaces about
// loading, error and emptiness, and writes the list itself directly.
QWidget* DebitNoteTab::buildHistory()
{
    auto* listArea = new QWidget;
    auto* listColumn = new QVBoxLayout(listArea);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_historyModel = new NoteListModel(listArea);
    m_history = new NoteListView(m_historyModel, listArea);
    m_history->setObjectName(QStringLiteral("debitNoteList"));
    // The list is as tall as its cards: the tab's column scrolls.
    m_history->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_history, &NoteListView::pdfClicked, this,
            [this](const QString& id) { printNote(m_scope, NoteKind::debit, id, this); });
    listColumn->addWidget(m_history);
    m_loadMore = outlinedButton(QStringLiteral("Load More"), AppColors::primary, listArea);
    m_loadMore->setObjectName(QStringLiteral("debitLoadMore"));
    m_loadMoreBusy = new BusyMark(m_loadMore, 18);
    m_loadMoreBusy->setObjectName(QStringLiteral("debitLoadMoreBusy"));
    // A layout on the button itself keeps the spinner centred over it. The button's text is
    // emptied while the spinner shows, so the two don't overlap.
    auto* busyRow = new QHBoxLayout(m_loadMore);
    busyRow->addWidget(m_loadMoreBusy, 0, Qt::AlignCenter);
    m_loadMoreBusy->hide();
    connect(m_loadMore, &QPushButton::clicked, this, [this] { m_scope.read(debitNoteListProvider).loadNextPage(); });
    listColumn->addWidget(m_loadMore, 0, Qt::AlignHCenter);

    m_historyFaces = new HistoryFaces(QStringLiteral("debitHistory"), QStringLiteral("note"), QStringLiteral("No debit notes yet"),
                                      QStringLiteral("Create your first debit note by searching for a purchase above."),
                                      listArea, m_column->parentWidget());
    // Retry after a failure starts again at the first page, as the Refresh button does, rather
    // than repeating the page that failed.
    connect(m_historyFaces->retryButton(), &QPushButton::clicked, this,
            [this] { m_scope.read(debitNoteListProvider).loadFirstPage(); });
    return m_historyFaces;
}

// Expects one of the four pages. Any other pointer, null included, would match none of them and
// hide the whole wizard, leaving the history alone in the column.
void DebitNoteTab::showPage(QWidget* shown)
{
    for (QWidget* p : {m_searchPage, m_itemsPage, m_processingPage, m_resultPage})
        p->setVisible(p == shown);
}

// Fills a page before showing it, so the user doesn't see the figures of an earlier purchase or
// note for a moment. The switch has no default, so a new step needs a case here or the previous
// page stays up.
void DebitNoteTab::render(const ProcessDebitNoteState& state)
{
    switch (state.step) {
    case DebitNoteFlowStep::search:
        renderSearch(state);
        showPage(m_searchPage);
        break;
    case DebitNoteFlowStep::selectItems:
        renderItems(state);
        showPage(m_itemsPage);
        break;
    case DebitNoteFlowStep::processing:
        showPage(m_processingPage);
        break;
    case DebitNoteFlowStep::success:
        renderResult(state);
        showPage(m_resultPage);
        break;
    }
}

void DebitNoteTab::renderSearch(const ProcessDebitNoteState& state)
{
    // Forgets which purchase the line cards belong to, so that opening the same purchase again
    // after a search doesn't count as a mere update of the cards already there.
    m_cardsPurchase.clear();
    m_searchBusy->setVisible(state.isSearching);
    // The spinner sits inside the field as the clear button does, so the button is taken away
    // while a search runs.
    m_search->setClearButtonEnabled(!state.isSearching);
    m_searchError->setMessage(state.errorMessage.value_or(QString()));
    clearLater(m_hitColumn); // the card clicked may be the one asking for this change
    for (const PurchaseSearchItem& hit : state.searchResults) {
        // Filled by hitCard through the pointer and used below without a test, so hitCard has to
        // set it for every card.
        QHBoxLayout* line = nullptr;
        ClickableCard* row = hitCard(QStringLiteral("purchaseHit"), QStringLiteral("bag"), m_searchPage, &line);
        auto* middle = new QVBoxLayout;
        middle->setSpacing(3);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(textLabel(hit.purchaseNumber, 14, QFont::Bold, AppColors::text, row));
        const auto [badge, colour] = paymentBadge(hit.status);
        QLabel* badgeLabel = pill(badge, colour, row);
        badgeLabel->setObjectName(QStringLiteral("purchaseHitBadge"));
        top->addWidget(badgeLabel);
        // An empty payment mode gets no pill; otherwise a coloured shape without text would stand
        // beside the status.
        if (!hit.paymentMode.isEmpty())
            top->addWidget(pill(hit.paymentMode, AppColors::textGrey, row));
        top->addStretch(1);
        middle->addLayout(top);
        // The due part is added only for an amount above zero, so a purchase paid in full shows
        // just the supplier and the total.
        QString under = hit.supplierName + QStringLiteral("  •  ") + formatRupees(hit.totalAmount);
        if (hit.amountRemaining > 0)
            under += QStringLiteral("  •  Due: ") + formatRupees(hit.amountRemaining);
        auto* underLabel = textLabel(under, 12, QFont::Normal, AppColors::textGrey, row);
        underLabel->setObjectName(QStringLiteral("purchaseHitLine"));
        middle->addWidget(underLabel);
        line->addLayout(middle, 1);
        line->addWidget(textLabel(hit.purchaseDate.toLocalTime().toString(QStringLiteral("dd MMM yyyy")), 12, QFont::Normal,
                             AppColors::textGrey, row));
        // Copied for the click handler, because hit refers into the state's result list and that
        // list may have been replaced by the time the card is clicked.
        const QString id = hit.id;
        connect(row, &ClickableCard::clicked, this, [this, id] { flow().selectPurchase(id); });
        m_hitColumn->addWidget(row);
    }
}

void DebitNoteTab::renderItems(const ProcessDebitNoteState& state)
{
    // Without a purchase the texts and cards of the last one are left as they are, though render
    // still shows the page.
    if (!state.selectedPurchase)
        return;
    const PurchaseDetail& purchase = *state.selectedPurchase;
    m_purchaseTitle->setText(QStringLiteral("Return from ") + purchase.purchaseNumber);
    m_purchaseLine->setText(purchase.supplierName + QStringLiteral("  •  ") + formatRupees(purchase.totalAmount));
    // With nothing returnable, "Return All" and the summary with its confirm button disappear
    // together, so the purchase can't be confirmed from an empty list.
    const bool hasLines = !state.returnableItems.empty();
    m_returnAll->setVisible(hasLines);
    m_summary->setVisible(hasLines);
    m_itemsError->setMessage(state.errorMessage.value_or(QString()));

    // The purchase id is compared with the one the cards were made for. The lambda is the recipe
    // for a new card: the index it captures is the line's place in returnableItems and goes back
    // to the flow with each change, so the order of the lines must hold for as long as the cards
    // do.
    showLineCards<DebitLineCard, ReturnablePurchaseItem>(
        m_cards, m_cardsPurchase, purchase.id, state.returnableItems, m_lineColumn, false,
        [this](const ReturnablePurchaseItem& item, int index) {
            auto* card = new DebitLineCard(item, m_itemsPage);
            connect(card, &DebitLineCard::quantityRequested, this, [this, index](double v) { flow().updateItemQuantity(index, v); });
            connect(card, &DebitLineCard::freeQuantityRequested, this,
                    [this, index](double v) { flow().updateItemFreeQuantity(index, v); });
            return card;
        });
    const int chosen = state.itemsWithReturn();
    m_summaryCount->setText(QString::number(chosen) + QStringLiteral(" item(s) selected for return"));
    m_summaryTotal->setText(QStringLiteral("Estimated Debit: ") + formatRupees(state.returnTotal()));
    // Matches the test at the start of confirmDebitNote: at least one line must have something to
    // return. Both read itemsWithReturn, so the button and the check agree.
    m_confirm->setEnabled(chosen >= 1);
}

void DebitNoteTab::renderResult(const ProcessDebitNoteState& state)
{
    // Drops the card key here as well, since "New Debit Note" may lead back to the same purchase,
    // whose lines now have other limits.
    m_cardsPurchase.clear();
    if (!state.result)
        return;
    const DebitNoteResponse& note = *state.result;
    m_resultNumber->setText(note.debitNoteNumber);
    // The rows are rebuilt for each state received, so the old ones go first; without this a
    // second render would add the same seven rows again below them.
    clearLater(m_resultColumn);
    const auto row = [this](const QString& label, const QString& value) {
        addDetailRow(m_resultColumn, label, value)->setFont(interFont(13, QFont::Bold));
    };
    row(QStringLiteral("Purchase"), note.originalPurchaseNumber);
    row(QStringLiteral("Supplier"), note.supplierName);
    row(QStringLiteral("Debit Amount"), formatRupees(note.debitAmount));
    row(QStringLiteral("GST Debit"), formatRupees(note.gstDebit));
    // Only a missing reason turns into "-". A reason that is present but empty is shown as empty.
    row(QStringLiteral("Reason"), note.reason ? *note.reason : QStringLiteral("-"));
    row(QStringLiteral("Type"), note.isFullReturn ? QStringLiteral("Full Return") : QStringLiteral("Partial Return"));
    row(QStringLiteral("Created"), note.createdAt.toLocalTime().toString(QStringLiteral("dd MMM yyyy, hh:mm AP")));
}

void DebitNoteTab::renderHistory(const DebitNoteListState& state)
{
    m_historyModel->show(state.items, false);
    // The list's own scroll bars are off, so it has to be tall enough for every card: three notes
    // take 3 * rowHeight + 4 pixels. An empty list keeps the height of one row. The model must be
    // filled before this line, because the row count comes from it.
    m_history->setFixedHeight(std::max(1, m_historyModel->rowCount()) * NoteCardDelegate::rowHeight + 4);
    // While a page comes the button turns its label into a spinner and takes no click.
    m_loadMore->setVisible(state.hasMore);
    m_loadMore->setEnabled(!state.isLoading);
    m_loadMore->setText(state.isLoading ? QString() : QStringLiteral("Load More"));
    m_loadMoreBusy->setVisible(state.isLoading);
    // Comes after the list is filled and sized; the emptiness passed here is that of the same
    // items the model just received.
    m_historyFaces->show(state.isLoading, state.errorMessage, state.items.empty());
}

// Checks the selection, asks for a reason and hands it to the flow. Nothing is sent when the
// dialog gives no reason back. Progress and outcome aren't handled here; they arrive as new states
// in render.
QCoro::Task<void> DebitNoteTab::confirmDebitNote()
{
    const ProcessDebitNoteState& state = flow().state();
    // Repeats the condition of the confirm button because the method is public and can be called
    // without it. The purchase is tested first, as its number is read for the dialog.
    if (!state.selectedPurchase || state.itemsWithReturn() < 1)
        co_return;
    auto* dialog = new DebitConfirmDialog(state.selectedPurchase->purchaseNumber, state.itemsWithReturn(),
                                          state.returnTotal(), this);
    // The tab may be destroyed while the dialog is open. Guarded tells this afterwards, so it is
    // tested before flow() touches any member. The state reference above is not used after the
    // wait, since the state may have changed by then.
    const Guarded<DebitNoteTab> self(this);
    const std::optional<QString> reason = co_await askForReason(dialog);
    if (self && reason)
        flow().submitDebitNote(*reason);
}

} // namespace kelvora
