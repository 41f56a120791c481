/*
 * Takes a sales return from finding the invoice, through choosing quantities and giving a reason,
 * to the credit note made. One page of a stacked layout stands for each step of the flow; clicks
 * call the notifier behind flow(), and the state it publishes comes back to render, which fills
 * the matching page and brings it forward. Much of the care goes into the keyboard focus, because
 * hits and pages are replaced under the user's hands. The two dialogs are awaited in coroutines
 * that check the tab still exists before they pass the answer on.
 */
#include "features/returns/screens/sales_return_tab.h"

#include "core/calc_engine/paise.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "features/returns/providers/process_return_provider.h"
#include "features/returns/widgets/quantity_dialog.h"
#include "features/returns/widgets/quantity_stepper.h"
#include "features/returns/widgets/return_confirm_dialog.h"
#include "features/returns/widgets/return_flow_parts.h"
#include "features/returns/widgets/return_line_card.h"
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

#include <algorithm>

namespace kelvora {

using namespace returns_ui;

SalesReturnTab::SalesReturnTab(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("salesReturnTab"));
    // Fills the whole tab with one page at a time, so each page brings its own scrolling and the
    // header and footer of the select page can stay in place.
    m_pages = new QStackedLayout(this);
    m_searchPage = buildSearchPage();
    m_selectPage = buildSelectPage();
    m_processingPage = buildProcessingPage();
    m_successPage = buildSuccessPage();
    for (QWidget* page : {m_searchPage, m_selectPage, m_processingPage, m_successPage})
        m_pages->addWidget(page);
    // Followed after the pages exist, since render writes into their widgets without testing the
    // pointers.
    HolderFollower::follow(scope, processReturnProvider, [this](const ProcessReturnState& s) { render(s); }, this);
}

// Read from the container at each use, so the tab stores no reference to the notifier.
ProcessReturnNotifier& SalesReturnTab::flow() const
{
    return m_scope.read(processReturnProvider);
}

QWidget* SalesReturnTab::buildSearchPage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = centredScroll(page, outer, 900, 1).column;

    auto* box = card(page, QStringLiteral("invoiceSearchCard"));
    auto* inBox = new QVBoxLayout(box);
    inBox->setContentsMargins(18, 16, 18, 16);
    inBox->setSpacing(6);
    inBox->addWidget(textLabel(QStringLiteral("Find Invoice to Return"), 16, QFont::Bold, AppColors::text, box));
    inBox->addWidget(textLabel(QStringLiteral("Search by invoice number or customer name"), 13, QFont::Normal, AppColors::textGrey, box));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_search = makeSearchField(QStringLiteral("invoiceSearch"), QStringLiteral("e.g. INV-2026-27-00001 or customer name"),
                               QStringLiteral("receipt"), box);
    // Enter and the button share doSearch. Unlike a field that searches while typing, changing or
    // clearing this text sends nothing to the flow.
    connect(m_search, &QLineEdit::returnPressed, this, &SalesReturnTab::doSearch);
    m_searchButton = filledButton(QStringLiteral("Search"), AppColors::primary, box, QStringLiteral("search"));
    m_searchButton->setObjectName(QStringLiteral("invoiceSearchButton"));
    // As tall as the field, in its style sheet: the theme's min-height of buttons replaces a minimum set
    // here when the button is polished (it was 20 pixels high beside the 40-pixel field).
    m_searchButton->setStyleSheet(m_searchButton->styleSheet() + QStringLiteral("QPushButton { min-height: 40px; }"));
    connect(m_searchButton, &QPushButton::clicked, this, &SalesReturnTab::doSearch);
    m_searchBusy = new BusyMark(box, 18);
    m_searchBusy->setObjectName(QStringLiteral("invoiceSearchBusy"));
    m_searchBusy->hide();
    row->addWidget(m_search, 1);
    row->addWidget(m_searchBusy);
    row->addWidget(m_searchButton);
    inBox->addLayout(row);
    column->addWidget(box);

    m_searchError = new ErrorBox(page, QStringLiteral("invoiceSearchError"));
    column->addWidget(m_searchError);
    m_hitCount = textLabel(QString(), 13, QFont::DemiBold, AppColors::textSecondary, page);
    m_hitCount->setObjectName(QStringLiteral("invoiceHitCount"));
    column->addWidget(m_hitCount);
    // The hits have a container of their own not just for layout: renderSearch parks the keyboard
    // focus on it while the cards are exchanged.
    m_hits = new QWidget(page);
    m_hitColumn = new QVBoxLayout(m_hits);
    m_hitColumn->setContentsMargins(0, 0, 0, 0);
    m_hitColumn->setSpacing(8);
    column->addWidget(m_hits);
    m_searchEmpty = centredMessage(QStringLiteral("return"), AppColors::hint,
                                   new QLabel(QStringLiteral("Search for an invoice to begin")),
                                   new QLabel(QStringLiteral("Enter invoice number or customer name above")), page);
    m_searchEmpty->setObjectName(QStringLiteral("invoiceSearchEmpty"));
    column->addWidget(m_searchEmpty);
    column->addStretch(1);
    return page;
}

QWidget* SalesReturnTab::buildSelectPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(page);
    header->setObjectName(QStringLiteral("returnInvoiceHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#returnInvoiceHeader { background: white; border-bottom: 1px solid " CSS_BORDER "; }"));
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(12, 10, 16, 10);
    bar->setSpacing(10);
    QPushButton* back = backButton(QStringLiteral("returnBack"), header);
    // The text in the search field is left alone, so the user comes back to the query typed
    // before. "New Return" is the button that clears it.
    connect(back, &QPushButton::clicked, this, [this] { flow().backToSearch(); });
    bar->addWidget(back);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_invoiceNumber = textLabel(QString(), 15, QFont::Bold, AppColors::text, header);
    m_invoiceNumber->setObjectName(QStringLiteral("returnInvoiceNumber"));
    m_invoiceLine = textLabel(QString(), 12, QFont::Normal, AppColors::textGrey, header);
    m_invoiceLine->setObjectName(QStringLiteral("returnInvoiceLine"));
    titles->addWidget(m_invoiceNumber);
    titles->addWidget(m_invoiceLine);
    bar->addLayout(titles, 1);
    m_headerRefundBox = new QFrame(header);
    m_headerRefundBox->setObjectName(QStringLiteral("returnRefundBox"));
    auto* refundColumn = new QVBoxLayout(m_headerRefundBox);
    refundColumn->setContentsMargins(12, 4, 12, 4);
    refundColumn->setSpacing(0);
    refundColumn->addWidget(textLabel(QStringLiteral("Refund"), 11, QFont::Medium, AppColors::textGrey, m_headerRefundBox), 0, Qt::AlignRight);
    m_headerRefund = textLabel(QString(), 15, QFont::Bold, AppColors::textGrey, m_headerRefundBox);
    m_headerRefund->setObjectName(QStringLiteral("returnHeaderRefund"));
    refundColumn->addWidget(m_headerRefund, 0, Qt::AlignRight);
    bar->addWidget(m_headerRefundBox);
    column->addWidget(header);

    m_selectError = new ErrorBox(page, QStringLiteral("returnSelectError"));
    auto* errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(16, 8, 16, 0);
    errorRow->addWidget(m_selectError);
    column->addLayout(errorRow);

    m_fullyReturned = centredMessage(QStringLiteral("check"), kGreen, new QLabel(QStringLiteral("Fully Returned")),
                                     new QLabel(QStringLiteral("This invoice has already been fully returned.")), page);
    m_fullyReturned->setObjectName(QStringLiteral("returnFullyReturned"));
    // Takes the same stretch as the scroll area made next. renderSelect shows one or the other, so
    // whichever is visible fills the space between header and footer.
    column->addWidget(m_fullyReturned, 1);
    const CentredScroll lines = centredScroll(page, column, 900, 1);
    m_lineScroll = lines.scroll;
    m_lineColumn = lines.column;

    m_footer = new QFrame(page);
    // The object name ties the frame to its style sheet and keeps the white background and top
    // border from being applied to the widgets inside.
    m_footer->setObjectName(QStringLiteral("returnFooter"));
    m_footer->setStyleSheet(QStringLiteral("QFrame#returnFooter { background: white; border-top: 1px solid " CSS_BORDER "; }"));
    auto* foot = new QHBoxLayout(m_footer);
    foot->setContentsMargins(16, 10, 16, 10);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    m_selectedCount = textLabel(QString(), 13, QFont::DemiBold, AppColors::text, m_footer);
    m_selectedCount->setObjectName(QStringLiteral("returnSelectedCount"));
    m_footerRefund = textLabel(QString(), 13, QFont::Bold, AppColors::textGrey, m_footer);
    m_footerRefund->setObjectName(QStringLiteral("returnFooterRefund"));
    figures->addWidget(m_selectedCount);
    figures->addWidget(m_footerRefund);
    foot->addLayout(figures, 1);
    m_submit = filledButton(QStringLiteral("Submit Return"), AppColors::error, m_footer, QStringLiteral("return"));
    m_submit->setObjectName(QStringLiteral("returnSubmit"));
    // The returned task isn't awaited here: it runs up to its first wait at once and resumes when
    // the dialog is done.
    connect(m_submit, &QPushButton::clicked, this, [this] { confirmReturn(); });
    foot->addWidget(m_submit);
    column->addWidget(m_footer);
    return page;
}

// Has no values to fill and no control to focus. Equal stretches above and below keep the mark in
// the middle of the tab.
QWidget* SalesReturnTab::buildProcessingPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    addProcessingMark(column, QStringLiteral("Processing return..."), page);
    column->addStretch(1);
    return page;
}

// Makes the detail rows once with empty values and keeps their value labels; renderSuccess then
// sets the texts and hides rows that don't apply. A new row needs a member here and a line there.
QWidget* SalesReturnTab::buildSuccessPage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = centredScroll(page, outer, 520, 1).column;
    auto* box = card(page, QStringLiteral("returnSuccessCard"));
    auto* inBox = new QVBoxLayout(box);
    inBox->setContentsMargins(24, 24, 24, 20);
    inBox->setSpacing(8);
    inBox->addWidget(successMark(36, 64, box), 0, Qt::AlignHCenter);
    auto* title = textLabel(QStringLiteral("Return Processed!"), 20, QFont::Bold, kGreen, box);
    title->setAlignment(Qt::AlignCenter);
    inBox->addWidget(title);
    auto* line = textLabel(QStringLiteral("Stock has been reversed and a credit note has been generated."), 13, QFont::Normal,
                      AppColors::textGrey, box);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    inBox->addWidget(line);

    auto* details = new QFrame(box);
    details->setObjectName(QStringLiteral("returnSuccessDetails"));
    details->setStyleSheet(QStringLiteral("QFrame#returnSuccessDetails { background: " CSS_GREY_50 "; border-radius: 8px; }"));
    auto* rows = new QVBoxLayout(details);
    rows->setContentsMargins(14, 10, 14, 10);
    rows->setSpacing(0);
    m_noteNumber = addDetailRow(rows, QStringLiteral("Credit Note"), QString(), true);
    m_noteNumber->setObjectName(QStringLiteral("creditNoteNumber"));
    m_noteInvoice = addDetailRow(rows, QStringLiteral("Invoice"), QString());
    m_noteType = addDetailRow(rows, QStringLiteral("Type"), QString());
    m_noteType->setObjectName(QStringLiteral("creditNoteType"));
    m_noteReason = addDetailRow(rows, QStringLiteral("Reason"), QString());
    // The label's parent is taken as the row, so hiding it removes the caption along with the
    // value. This needs addDetailRow to put each row into a widget of its own; the dues and
    // paid-out rows are hidden the same way.
    m_noteReasonRow = m_noteReason->parentWidget();
    rows->addWidget(divider(details));
    m_noteRefund = addDetailRow(rows, QStringLiteral("Refund Amount"), QString(), true, AppColors::error);
    m_noteRefund->setObjectName(QStringLiteral("creditNoteRefund"));
    // A refund on a sale still owed first settles the dues: what is set against them and what is paid
    // out, as the credit note and the books have them.
    m_noteDues = addDetailRow(rows, QStringLiteral("Adjusted Against Dues"), QString());
    m_noteDues->setObjectName(QStringLiteral("creditNoteAgainstDues"));
    m_notePaidOut = addDetailRow(rows, QStringLiteral("Paid Out"), QString(), true, AppColors::error);
    m_notePaidOut->setObjectName(QStringLiteral("creditNotePaidOut"));
    m_noteGst = addDetailRow(rows, QStringLiteral("GST Refund"), QString());
    inBox->addWidget(details);

    auto* buttons = new QHBoxLayout;
    auto* again = outlinedButton(QStringLiteral("New Return"), AppColors::primary, box, QStringLiteral("add"));
    again->setObjectName(QStringLiteral("returnNew"));
    // Kept as a member so that focusStep can give this button the keyboard when the success page
    // appears.
    m_newReturn = again;
    auto* history = filledButton(QStringLiteral("View History"), AppColors::primary, box, QStringLiteral("history"));
    history->setObjectName(QStringLiteral("returnViewHistory"));
    buttons->addWidget(again, 1);
    buttons->addWidget(history, 1);
    inBox->addLayout(buttons);
    // The order doesn't matter to the flow, because clearing the field triggers no search in this
    // tab.
    connect(again, &QPushButton::clicked, this, [this] {
        flow().reset();
        m_search->clear();
    });
    // Passed on as a signal: the tab can't switch to the history itself, so the screen that owns
    // the tabs does it.
    connect(history, &QPushButton::clicked, this, &SalesReturnTab::historyRequested);
    column->addWidget(box);
    column->addStretch(1);
    return page;
}

// Spaces around the text are cut off, and a query of nothing but spaces is ignored, leaving the
// current results on screen.
void SalesReturnTab::doSearch()
{
    const QString query = m_search->text().trimmed();
    if (!query.isEmpty())
        flow().searchInvoices(query);
}

// Records where the keyboard is, fills and shows the page for the step, then moves the focus if
// needed. The focus must be looked up first: once the page has changed, the widget that had it may
// be hidden or on its way out.
void SalesReturnTab::render(const ProcessReturnState& state)
{
    // The keyboard, when it is in this tab, follows the flow to the step shown: the card or button it was
    // on (a hit picked, "Submit Return", "New Return") is hidden by the change and would leave it nowhere.
    // (the window's focus: it is the keyboard's also while a dialog over the window is closing)
    const QWidget* focused = window()->focusWidget();
    const bool keyboardHere = focused && (focused == this || isAncestorOf(focused));
    // Compared with the page shown afterwards, so a new state within the same step, such as a
    // changed quantity, leaves the focus on the control in use.
    QWidget* before = m_pages->currentWidget();
    switch (state.step) {
    case ReturnFlowStep::search:
        renderSearch(state);
        m_pages->setCurrentWidget(m_searchPage);
        break;
    case ReturnFlowStep::selectItems:
        renderSelect(state);
        m_pages->setCurrentWidget(m_selectPage);
        break;
    case ReturnFlowStep::processing:
        m_pages->setCurrentWidget(m_processingPage);
        break;
    case ReturnFlowStep::success:
        renderSuccess(state);
        m_pages->setCurrentWidget(m_successPage);
        break;
    }
    if (keyboardHere && m_pages->currentWidget() != before)
        focusStep(m_pages->currentWidget());
}

// Picks the control the user most likely needs next on the page. It must run after the page is
// current, since a hidden widget can't take the focus at once.
void SalesReturnTab::focusStep(QWidget* page)
{
    // The processing page has no control, so the page itself takes the focus. That keeps the
    // window's focus inside this tab, and render can then carry it on to the success page.
    QWidget* target = page;
    if (page == m_searchPage) {
        target = m_search;
    } else if (page == m_selectPage) {
        // the first line's "+", else the way back
        target = m_selectPage->findChild<QWidget*>(QStringLiteral("returnBack"));
        // With no cards, or when the first line's "+" is missing or disabled, the back button
        // keeps the focus. Both are found by object name, so renaming either one breaks this
        // without a compile error.
        if (!m_cards.empty()) {
            auto* plus = m_cards.front()->paid()->findChild<QWidget*>(QStringLiteral("qtyPlus"));
            if (plus && plus->isEnabled())
                target = plus;
        }
    } else if (page == m_successPage) {
        target = m_newReturn;
    }
    target->setFocus(Qt::OtherFocusReason);
}

void SalesReturnTab::renderSearch(const ProcessReturnState& state)
{
    m_cardsInvoice.clear(); // an invoice opened again gets fresh cards
    m_searchButton->setEnabled(!state.isLoading);
    m_searchBusy->setVisible(state.isLoading);
    const bool hasHits = !state.searchResults.empty();
    // An error is shown only when there are no hits; with hits on screen the message is left out
    // and the list stays the only answer.
    m_searchError->setMessage(state.errorMessage && !hasHits ? *state.errorMessage : QString());
    m_hitCount->setVisible(hasHits);
    m_hitCount->setText(QString::number(state.searchResults.size()) + QStringLiteral(" invoice(s) found"));
    // The invitation to search appears only in the untouched state. While loading, after an error,
    // or with hits, something else already tells the user what is going on.
    m_searchEmpty->setVisible(!hasHits && !state.isLoading && !state.errorMessage);

    // A hit that has the keyboard (Enter picked it) is drawn anew like the others: the keyboard goes to
    // the card in its place, not to whatever follows the card that leaves.
    int focusedHit = -1;
    const QWidget* focused = window()->focusWidget();
    // A card counts when it has the focus itself or when a widget inside it does. The index is
    // remembered rather than the pointer, because the card is about to go.
    for (int i = 0; i < m_hitColumn->count(); ++i)
        if (QWidget* hit = m_hitColumn->itemAt(i)->widget(); hit && focused && (hit == focused || hit->isAncestorOf(focused)))
            focusedHit = i;
    // Moved to the container before the cards leave. Qt would otherwise hand the focus to the next
    // widget in the chain when the focused card is hidden or deleted.
    if (focusedHit >= 0)
        m_hits->setFocus(Qt::OtherFocusReason);
    clearLater(m_hitColumn); // the card clicked may be the one asking for this change
    for (const InvoiceSearchItem& hit : state.searchResults) {
        QHBoxLayout* line = nullptr;
        ClickableCard* row = hitCard(QStringLiteral("invoiceHit"), QStringLiteral("receipt"), m_hits, &line);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(textLabel(hit.invoiceNumber, 14, QFont::Bold, AppColors::text, row));
        // An invoice without a customer name still needs a readable second line, so a fixed text
        // stands in for it.
        names->addWidget(textLabel(hit.customerName.isEmpty() ? QStringLiteral("Walk-in Customer") : hit.customerName, 12,
                              QFont::Normal, AppColors::textGrey, row));
        line->addLayout(names, 1);
        auto* figures = new QVBoxLayout;
        figures->setSpacing(2);
        auto* total = textLabel(formatRupees(hit.totalAmount), 14, QFont::Bold, AppColors::primary, row);
        total->setAlignment(Qt::AlignRight);
        auto* date = textLabel(hit.createdAt.toLocalTime().toString(QStringLiteral("dd MMM yyyy")), 12, QFont::Normal,
                          AppColors::textGrey, row);
        date->setAlignment(Qt::AlignRight);
        figures->addWidget(total);
        figures->addWidget(date);
        line->addLayout(figures);
        line->addWidget(iconLabel(QStringLiteral("forward"), AppColors::hint, 18, row));
        // The whole item is captured by copy, since selectInvoice needs it and the list that hit
        // refers to may be gone by the time of the click.
        connect(row, &ClickableCard::clicked, this, [this, hit] { flow().selectInvoice(hit); });
        m_hitColumn->addWidget(row);
    }
    if (focusedHit >= 0) {
        // Bounded to the new list: if the fifth card (index 4) had the focus and two hits remain,
        // index 1 gets it. With no hits the search field does. The count must be that of the new
        // cards, so clearLater has to take the old ones out of the layout at once.
        QWidget* again = m_hitColumn->count() > 0 ? m_hitColumn->itemAt(std::min(focusedHit, m_hitColumn->count() - 1))->widget()
                                                  : nullptr;
        (again ? again : static_cast<QWidget*>(m_search))->setFocus(Qt::OtherFocusReason);
    }
}

void SalesReturnTab::renderSelect(const ProcessReturnState& state)
{
    // Without an invoice the page keeps its earlier contents, although render still brings it
    // forward.
    if (!state.selectedInvoice)
        return;
    const InvoiceDetail& invoice = *state.selectedInvoice;
    m_invoiceNumber->setText(invoice.invoiceNumber);
    m_invoiceLine->setText(invoice.customerName + QStringLiteral(" · ") + formatRupees(invoice.totalAmount));
    // Computed once and used in both the header and the footer, so the two figures can't differ
    // within one render.
    const double refund = state.totalRefund();
    const bool refunding = refund > 0;
    m_headerRefund->setText(formatRupees(refund));
    // The box's own sheet restyles its labels, so the figure's colour goes into the same sheet.
    m_headerRefundBox->setStyleSheet(QStringLiteral("QFrame#returnRefundBox { background: %1; border-radius: 8px; }"
                                                    " QLabel#returnHeaderRefund { color: %2; }")
                                         .arg(refunding ? QStringLiteral(CSS_RED_50) : QStringLiteral(CSS_GREY_BAR),
                                              (refunding ? AppColors::error : AppColors::textGrey).name()));
    m_selectError->setMessage(state.errorMessage.value_or(QString()));

    const bool hasLines = !state.returnableItems.empty();
    m_fullyReturned->setVisible(!hasLines);
    m_lineScroll->setVisible(hasLines);
    m_footer->setVisible(hasLines);

    // The cards are made once per opened invoice and shown again after every change, so a change keeps
    // the scroll position and the focus.
    const bool wide = window()->width() >= ReturnLineCard::wideFrom;
    showLineCards<ReturnLineCard, ReturnableItem>(
        m_cards, m_cardsInvoice, invoice.id, state.returnableItems, m_lineColumn, true, [this, wide](const ReturnableItem& item, int index) {
            // The recipe for a new card. Its width mode is set here because resizeEvent reaches
            // only the cards that exist when it runs. The index captured is the line's position in
            // returnableItems and is what the flow and askQuantity use to find it again.
            auto* card = new ReturnLineCard(item, m_lineScroll->widget());
            card->setWide(wide);
            connect(card, &ReturnLineCard::quantityRequested, this, [this, index](double v) { flow().updateQuantity(index, v); });
            connect(card, &ReturnLineCard::freeQuantityRequested, this,
                    [this, index](double v) { flow().updateFreeQuantity(index, v); });
            connect(card, &ReturnLineCard::quantityDialogAsked, this, [this, index](bool free) { askQuantity(index, free); });
            return card;
        });

    // The cards are made after the footer, so Tab would pass from the last line to the next page's
    // widgets: "Submit Return" comes after the last line's controls.
    if (!m_cards.empty()) {
        QWidget* lastCard = m_cards.back();
        QWidget* last = lastCard;
        // Walks the focus chain from the last card for as long as it stays inside that card, so
        // last ends as its final widget. The chain is a ring, hence the test for having come round
        // to the card itself. If nothing inside follows, the card itself precedes the button.
        for (QWidget* w = lastCard->nextInFocusChain(); w != lastCard && lastCard->isAncestorOf(w); w = w->nextInFocusChain())
            last = w;
        QWidget::setTabOrder(last, m_submit);
    }

    const int count = state.selectedItemCount();
    m_selectedCount->setText(QString::number(count) + QStringLiteral(" item(s) selected"));
    m_footerRefund->setText(QStringLiteral("Refund: ") + formatRupees(refund));
    setTextColour(m_footerRefund, refunding ? AppColors::error : AppColors::textGrey);
    // The same limit as at the start of confirmReturn, so the button is never enabled for a
    // selection that would be turned down there.
    m_submit->setEnabled(count >= 1);
}

void SalesReturnTab::renderSuccess(const ProcessReturnState& state)
{
    // Makes the next opened invoice build its cards anew, even if it is the one just returned,
    // whose remaining quantities have changed.
    m_cardsInvoice.clear();
    if (!state.processedReturn)
        return;
    const CreditNoteResponse& note = *state.processedReturn;
    m_noteNumber->setText(note.creditNoteNumber);
    m_noteInvoice->setText(note.originalInvoiceNumber);
    m_noteType->setText(note.isFullReturn ? QStringLiteral("Full Return") : QStringLiteral("Partial Return"));
    m_noteReason->setText(note.reason);
    m_noteReasonRow->setVisible(!note.reason.isEmpty());
    m_noteRefund->setText(formatRupees(note.refundAmount));
    // Decided on the amount in paise. With nothing set against dues, both rows below are hidden
    // and "Refund Amount" says it all; with something set, both appear, even if the amount paid
    // out is zero.
    const bool againstDues = toPaise(note.adjustedAgainstDues) > 0;
    m_noteDues->setText(formatRupees(note.adjustedAgainstDues));
    m_notePaidOut->setText(formatRupees(note.refundPaidOut));
    m_noteDues->parentWidget()->setVisible(againstDues);
    m_notePaidOut->parentWidget()->setVisible(againstDues);
    m_noteGst->setText(formatRupees(note.gstRefund));
}

// Switches the existing cards between their wide and narrow layouts without remaking them, so
// quantities and focus stay. Before an invoice is opened the vector is empty and nothing happens.
void SalesReturnTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = window()->width() >= ReturnLineCard::wideFrom;
    for (ReturnLineCard* card : m_cards)
        card->setWide(wide);
}

QCoro::Task<void> SalesReturnTab::askQuantity(int line, bool free)
{
    const ProcessReturnState& state = flow().state();
    // The index was fixed when the card was made, so it is checked against the list as it is now
    // before it is used.
    if (line < 0 || line >= int(state.returnableItems.size()))
        co_return;
    const ReturnableItem item = state.returnableItems[size_t(line)];
    // The flag picks title, starting value and upper limit together, and later the matching update
    // call; the four must stay in step, or a free quantity would be judged by the limit of the
    // paid one.
    auto* dialog = new QuantityDialog(free ? QStringLiteral("Free Return Qty") : QStringLiteral("Return Quantity"),
                                      free ? item.freeQuantityToReturn : item.quantityToReturn,
                                      free ? item.maxFreeQuantity : item.maxQuantity, this);
    // The value is copied out when the dialog is accepted, so the dialog isn't needed after the
    // wait. The handler shares ownership of the number, which therefore lives as long as either
    // side may use it.
    auto chosen = std::make_shared<double>(0);
    connect(dialog, &QDialog::accepted, this, [dialog, chosen] { *chosen = dialog->value(); });
    const Guarded<SalesReturnTab> self(this);
    const bool saved = co_await askDialog(dialog);
    // self is tested before anything else, as the tab may have been destroyed while the dialog was
    // open. A cancelled dialog ends here and changes no quantity.
    if (!self || !saved)
        co_return;
    if (free)
        flow().updateFreeQuantity(line, *chosen);
    else
        flow().updateQuantity(line, *chosen);
}

// Asks for the reason and then starts the return. This method doesn't wait for the outcome: the
// flow's next states take the tab to the processing and success pages through render.
QCoro::Task<void> SalesReturnTab::confirmReturn()
{
    const ProcessReturnState& state = flow().state();
    if (!state.selectedInvoice || state.selectedItemCount() < 1)
        co_return;
    // Number, count and refund are read from the state before the wait; the state reference isn't
    // used after it, because the flow may have moved on.
    auto* dialog = new ReturnConfirmDialog(state.selectedInvoice->invoiceNumber, state.selectedItemCount(),
                                           state.totalRefund(), this);
    const Guarded<SalesReturnTab> self(this);
    const std::optional<QString> reason = co_await askForReason(dialog);
    // Without a reason, as when the dialog is cancelled, nothing is sent and the chosen quantities
    // stay as they were.
    if (self && reason)
        flow().processReturn(*reason);
}

} // namespace kelvora
