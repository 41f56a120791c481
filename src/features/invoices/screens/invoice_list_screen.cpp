/*
 * Shows the invoice list with search, filter, selection and sync, and opens single invoices to
 * view or edit. Rows and counts live in InvoiceListState and the filter in its own controller; a
 * change of either runs showState, which passes it to the header, the model, the body and the
 * selection bar. Clicks go the other way, into the state or out as signals that connectActions
 * ties to the sync and PDF helpers. The constructor connects these paths before it starts the
 * first load. When a view or edit page opened from a row closes, the list is read again.
 */
#include "features/invoices/screens/invoice_list_screen.h"

#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/screens/billing_screen.h"
#include "features/invoices/screens/invoice_detail_screen.h"
#include "services/invoice_service.h"
#include "features/invoices/widgets/invoice_list_header.h"
#include "features/invoices/widgets/invoice_list_model.h"
#include "features/invoices/widgets/invoice_list_view.h"
#include "features/invoices/widgets/invoice_pdf_export.h"
#include "features/invoices/widgets/invoice_sync_actions.h"
#include "features/sync/services/sync_service.h"
#include "providers/navigation_provider.h"
#include "services/connectivity_service.h"
#include "services/database_service.h"
#include "widgets/page_window.h"
#include "widgets/progress_dialog.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Fills the Deps by position, so the entries must keep the order in which the struct declares
// them. The lambdas hold the addresses of the container and the invoice service, both of which
// must outlive the screen.
InvoiceListScreen::Deps depsFrom(ProviderContainer& scope)
{
    InvoiceService& invoices = scope.read(invoiceServiceProvider);
    ProviderContainer* tab = &scope;
    return InvoiceListScreen::Deps{
        InvoiceListState::liveSources(invoices, scope.read(databaseServiceProvider), scope.read(syncServiceProvider)),
        scope.read(invoiceFilterProvider),
        &scope.read(navigationIndexProvider),
        &scope.read(connectivityProvider),
        [service = &invoices](QString id) { return service->getInvoiceById(std::move(id)); },
        [tab] {
            // The counter is emptied before the navigation moves to it, so it comes up with a new
            // invoice and not with the previous one.
            tab->read(billingProvider).resetToNewInvoice();
            tab->read(navigationIndexProvider).setState(NavigationIndex::billing);
        },
        // A page above the whole window works on the application-wide counter, outside every tab.
        [tab](json invoice) -> QWidget* { return new BillingScreen(tab->root(), std::move(invoice)); },
        [tab](json invoice) -> QWidget* { return new InvoiceDetailScreen(*tab, std::move(invoice)); },
        &scope.read(syncServiceProvider)};
}

} // namespace

// The delegated constructor has finished by now, so list() is ready and the first load has begun.
// The two helpers are children of this screen. The sync helper gets editInPage as a callback and
// so opens the counter in the same way as a row's edit button.
InvoiceListScreen::InvoiceListScreen(ProviderContainer& scope, QWidget* parent) : InvoiceListScreen(depsFrom(scope), parent)
{
    auto* sync = new InvoiceSyncActions(
        InvoiceSyncActions::depsFrom(scope, list(), [this](json row) { return editInPage(std::move(row)); }), this);
    connectActions(sync, new InvoicePdfExport(InvoicePdfExport::depsFrom(scope), this));
}

// Connects the screen's requests to the helpers that carry them out, and their results back again.
// syncingChanged sets the flag by which requestSync ignores further requests, and a finished bulk
// export ends the selection.
void InvoiceListScreen::connectActions(InvoiceSyncActions* sync, InvoicePdfExport* pdf)
{
    connect(this, &InvoiceListScreen::syncDetailsRequested, sync, [sync](const json& row) { sync->showSyncDetails(row); });
    connect(this, &InvoiceListScreen::syncRequested, sync, [sync] { sync->manualSync(); });
    connect(this, &InvoiceListScreen::downloadAllRequested, sync, [sync] { sync->downloadAllCloudInvoices(); });
    connect(sync, &InvoiceSyncActions::syncingChanged, this, &InvoiceListScreen::setSyncing);
    connect(this, &InvoiceListScreen::pdfRequested, pdf, [pdf](const json& row) { pdf->exportOne(row); });
    connect(this, &InvoiceListScreen::bulkPdfRequested, pdf, [pdf](const std::vector<json>& rows) { pdf->exportMany(rows); });
    connect(pdf, &InvoicePdfExport::bulkExported, this, &InvoiceListScreen::clearSelection);
}

// m_list is built from m_deps.sources, so m_deps must stay declared ahead of it: members are
// initialised in declaration order. follow() comes before the loads so that no change of state
// goes unheard, and showState() gives the body its first page without waiting for one.
InvoiceListScreen::InvoiceListScreen(Deps deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_list(std::make_unique<InvoiceListState>(m_deps.sources))
{
    setObjectName(QStringLiteral("invoiceListScreen"));
    build();
    follow();
    showState();
    m_list->loadInvoices();
    m_list->checkPendingSync();
}

InvoiceListScreen::~InvoiceListScreen() = default;

QLineEdit* InvoiceListScreen::searchField() const { return m_header->searchField(); }

QWidget* InvoiceListScreen::shownBody() const { return m_body->currentWidget(); }

// Creates the header, the three-page body and the selection bar, and connects their signals. The
// handlers read m_list and m_deps when they run, and both are already set when the constructor
// calls this.
void InvoiceListScreen::build()
{
    setBackgroundColour(this, AppColors::pageBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new InvoiceListHeader(this);
    column->addWidget(m_header);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("invoiceBody"));
    m_loading = new QWidget(m_body);
    m_loading->setObjectName(QStringLiteral("invoiceLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new BusyMark(m_loading, 32), 0, Qt::AlignCenter);
    m_empty = new QLabel(QStringLiteral("No invoices found."), m_body);
    m_empty->setObjectName(QStringLiteral("invoiceEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(interFont(15, QFont::Medium));
    setTextColour(m_empty, AppColors::textGrey);
    m_model = new InvoiceListModel(this);
    // The model receives the address of m_selection, not a copy, so the two must live equally
    // long. Both belong to this screen.
    m_model->setSelection(&m_selection);
    m_view = new InvoiceListView(m_model, m_body);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_view);
    column->addWidget(m_body, 1);

    m_bar = new InvoiceSelectionBar(this);
    m_bar->hide();
    column->addWidget(m_bar);

    connect(m_header, &InvoiceListHeader::syncClicked, this, &InvoiceListScreen::requestSync);
    connect(m_header, &InvoiceListHeader::downloadAllChosen, this, &InvoiceListScreen::downloadAllRequested);
    connect(m_header, &InvoiceListHeader::newClicked, this, [this] {
        // newInvoice may be left unset, and calling an empty std::function would throw.
        if (m_deps.newInvoice)
            m_deps.newInvoice();
    });
    connect(m_header, &InvoiceListHeader::searchEdited, this, [this](const QString& text) {
        m_list->onSearchChanged(text);
    });
    connect(m_header, &InvoiceListHeader::filterChosen, this, [this](const QString& filter) {
        // Writes just the controller. The screen redraws through the controller's changed signal,
        // so a filter set from elsewhere takes the same path.
        m_deps.filter.setState(filter);
    });
    connect(m_view, &InvoiceListView::partClicked, this, &InvoiceListScreen::onPart);
    connect(m_view, &InvoiceListView::longPressed, this, &InvoiceListScreen::onLongPress);
    // The view reports how far it is from the end, and the state decides whether that is close
    // enough to load more.
    connect(m_view, &InvoiceListView::scrolled, this, [this](int pixelsToEnd) {
        if (m_list->wantsMore(pixelsToEnd))
            m_list->loadMore();
    });
    connect(m_bar->selectAllButton(), &QPushButton::clicked, this, &InvoiceListScreen::selectAllVisible);
    connect(m_bar->cancelButton(), &QPushButton::clicked, this, &InvoiceListScreen::clearSelection);
    connect(m_bar->pdfButton(), &QPushButton::clicked, this, [this] {
        // The rows are copied at the click, so a reload during the export does not change what is
        // exported. With no matching row nothing is requested.
        const std::vector<json> rows = selectedRows();
        if (!rows.empty())
            Q_EMIT bulkPdfRequested(rows);
    });
}

// Subscribes to what can change the list from outside. Navigation, sync service and connectivity
// are optional and skipped when null. The present section and online state are noted before
// connecting, so the first change is compared with a real earlier value.
void InvoiceListScreen::follow()
{
    connect(m_list.get(), &StateNotifierBase::changed, this, &InvoiceListScreen::showState);
    connect(&m_deps.filter, &StateNotifierBase::changed, this, &InvoiceListScreen::showState);
    if (StateController<int>* navigation = m_deps.navigation) {
        m_lastNavigation = navigation->state();
        // Opened again (from the sidebar, another screen or another tab): page 1 afresh. Choosing the
        // list while it is on show changes nothing.
        connect(navigation, &StateNotifierBase::changed, this, [this, navigation] {
            // Coming from billing to invoices reloads; invoices to invoices does not. The
            // remembered value is updated before the reload, so a further change arriving
            // meanwhile is compared with the right section.
            const int now = navigation->state();
            const bool cameBack = now == NavigationIndex::invoices && m_lastNavigation != NavigationIndex::invoices;
            m_lastNavigation = now;
            if (cameBack)
                reload();
        });
    }
    // Sales sent by the synchroniser in the background: their rows no longer wait ("Pending Sync").
    if (m_deps.sync)
        connect(m_deps.sync, &SyncService::invoicesSent, this, &InvoiceListScreen::reload);
    // Acts on the step from offline to online. A change that leaves the screen online, or takes it
    // offline, just updates m_wasOnline. The return goes through requestSync, so it is dropped
    // while a sync is running.
    if (ConnectivityNotifier* connectivity = m_deps.connectivity) {
        m_wasOnline = connectivity->state().isOnline;
        connect(connectivity, &StateNotifierBase::changed, this, [this, connectivity] {
            const bool online = connectivity->state().isOnline;
            const bool back = online && !m_wasOnline;
            m_wasOnline = online;
            if (back)
                requestSync();
        });
    }
}

// Redraws the whole screen from the current state and may be called at will. The model has to be
// filled first, since the choice between list and empty text asks for its visible count.
void InvoiceListScreen::showState()
{
    const InvoiceListData& s = m_list->state();
    const QString& filter = m_deps.filter.state();
    // While page 1 loads the rows held so far wait behind the spinner, out of the list.
    m_model->show(s.waitsForFirstPage() ? nullptr : s.items.share(), filter, s.mayHaveMore());
    // Counts the rows held, before the filter. With 40 rows held and a filter that fits none, the
    // header gets 40 while the body says that no invoices were found.
    m_header->showCount(int(s.items.size()));
    m_header->showSync(m_syncing, s.pendingSyncCount);
    m_header->showFilter(filter);
    // Three cases in order: spinner while page 1 is awaited, text when no row is visible,
    // otherwise the list. The cast is needed because a label and a list view pointer have no
    // common type for the conditional.
    m_body->setCurrentWidget(s.waitsForFirstPage() ? m_loading : m_model->visibleCount() == 0 ? static_cast<QWidget*>(m_empty)
                                                                                   : m_view);
    showSelection();
}

// Brings bar and model in line with m_selection, and must follow each change to it. The pointer
// given to the model is the same as in build(); the call is repeated because the contents behind
// it have changed.
void InvoiceListScreen::showSelection()
{
    m_bar->setVisible(m_selection.active);
    m_bar->showCount(int(m_selection.ids.size()));
    m_model->setSelection(&m_selection);
}

// Searches the rows held by the state and not those the model shows, so an invoice chosen before
// the filter was changed is still found.
std::vector<json> InvoiceListScreen::selectedRows() const
{
    return invoice_list::rowsWithIds(m_list->state().items, m_selection.ids);
}

void InvoiceListScreen::reload() { m_list->reload(); }

void InvoiceListScreen::clearSelection()
{
    m_selection.clear();
    showSelection();
}

// Takes the ids from the model, so pages that have not been loaded are not part of the selection.
void InvoiceListScreen::selectAllVisible()
{
    m_selection.addAll(m_model->visibleIds());
    showSelection();
}

void InvoiceListScreen::toggleSelection(const QString& id)
{
    m_selection.toggle(id);
    showSelection();
}

// Updates just the header. The pending count comes from the state, because showSync takes both
// values together.
void InvoiceListScreen::setSyncing(bool syncing)
{
    m_syncing = syncing;
    m_header->showSync(m_syncing, m_list->state().pendingSyncCount);
}

// Serves the sync button and the return of the connection. During a sync the request is dropped.
// If nothing is connected to syncRequested, as in a screen built from Deps alone, the list is
// simply reloaded so that the button still has an effect.
void InvoiceListScreen::requestSync()
{
    if (m_syncing)
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&InvoiceListScreen::syncRequested)))
        Q_EMIT syncRequested();
    else
        reload();
}

// Starts the selection with the pressed row. Once it is active a long press does nothing, and a
// row outside the visible range is ignored. The flag is set first, so the update inside
// toggleSelection already shows the bar.
void InvoiceListScreen::onLongPress(int row)
{
    if (m_selection.active || row < 0 || row >= m_model->visibleCount())
        return;
    m_selection.active = true;
    toggleSelection(m_model->view(row).id);
}

void InvoiceListScreen::onPart(int row, CardPart part)
{
    if (row < 0 || row >= m_model->visibleCount())
        return;
    // A copy, because the handlers below can lead to a reload that replaces the model's rows while
    // the map is still in use.
    const json rowMap = m_model->row(row);
    switch (part) {
    case CardPart::Checkbox:
        toggleSelection(m_model->view(row).id);
        break;
    // A click on the card itself counts only during a selection, where it works like the checkbox.
    case CardPart::Card:
        if (m_selection.active)
            toggleSelection(m_model->view(row).id);
        break;
    case CardPart::Chip:
    case CardPart::Error:
        Q_EMIT syncDetailsRequested(rowMap);
        break;
    case CardPart::Pdf:
        Q_EMIT pdfRequested(rowMap);
        break;
    case CardPart::View:
        openView(rowMap);
        break;
    case CardPart::Edit:
        openEdit(rowMap);
        break;
    case CardPart::None:
        break;
    }
}

// Opens the detail page and waits until it is closed. The signal is sent before row is moved into
// the new screen, as the map may not be used afterwards. Without a detail factory it ends here,
// with no reload.
QCoro::Task<void> InvoiceListScreen::openView(json row)
{
    Q_EMIT viewRequested(row);
    QWidget* screen = m_deps.detailScreen ? m_deps.detailScreen(std::move(row)) : nullptr;
    if (!screen)
        co_return;
    // The page can stay open for long, and the list may be destroyed in that time.
    const Guarded<InvoiceListScreen> self(this);
    co_await PageWindow::waitClosed(PageWindow::open(screen, QStringLiteral("Invoice Preview"), this));
    // Whatever the detail did, the list is read again.
    if (!self)
        co_return;
    Q_EMIT pageReturned();
    reload();
}

// Gets the full invoice where the server has one, opens the counter with it and reloads
// afterwards. If the fetch returns a failure, the editor opens with the list's own row; an
// exception is what leads to the message below.
QCoro::Task<void> InvoiceListScreen::openEdit(json row)
{
    const Guarded<InvoiceListScreen> self(this);
    // Held by QPointer because the dialog may be deleted during the wait; the pointer then turns
    // null and finish is skipped.
    QPointer<ProgressDialog> busy = ProgressDialog::open(QStringLiteral("Loading invoice"), this, ProgressDialog::Kind::Spinner);
    json invoice = row;
    try {
        const QString id = readAnyText(row, "id");
        // Id "42" with syncStatus "synced" is fetched. A row with an empty id, or one marked
        // "pending", goes to the editor as it stands.
        if (!id.isEmpty() && readAnyText(row, "syncStatus") != QLatin1String("pending") && m_deps.fetchInvoice) {
            // Copied into the coroutine, so the function object is still there if the screen and
            // its m_deps go away during the wait.
            const auto fetch = m_deps.fetchInvoice;
            const Result<json> full = co_await fetch(id);
            if (full.isSuccess())
                invoice = full.data();
        }
        // The spinner is closed before the editor opens, and before the guard test, since it has
        // its own pointer to check.
        if (busy)
            busy->finish();
        if (!self)
            co_return;
        co_await editInPage(std::move(invoice));
        if (!self)
            co_return;
        Q_EMIT pageReturned();
        reload();
    } catch (const std::exception& e) {
        if (busy)
            busy->finish();
        if (!self)
            co_return;
        AppNotification::snackBar(this, QStringLiteral("Failed to load invoice: ") + QString::fromUtf8(e.what()),
                                  {.background = SnackColors::red});
    }
}

// Opens the counter and returns when its page is closed, or at once without an edit factory. It
// touches no member after the wait, so it needs no guard. Reloading is left to the caller.
QCoro::Task<void> InvoiceListScreen::editInPage(json invoice)
{
    QWidget* screen = m_deps.editScreen ? m_deps.editScreen(std::move(invoice)) : nullptr;
    if (!screen)
        co_return;
    co_await PageWindow::waitClosed(PageWindow::open(screen, QStringLiteral("Edit Invoice"), this));
}

} // namespace kelvora

