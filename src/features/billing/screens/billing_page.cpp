/*
 * Runs a counter page around one billing state: a change of the state redraws the header, the
 * screen's own part and the cart, and then reports an error that is new. Questions and popups
 * answer later, so their answers come back through guards on the page or the billing state. An
 * edited invoice is loaded at the first show event and ended by finish(), an accepted close or the
 * destructor. A screen makes its pieces first and calls follow() last.
 */
#include "features/billing/screens/billing_page.h"
#include "core/guarded.h"

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "features/billing/logic/checkout_steps.h"
#include "features/billing/logic/invoice_edit_session.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/providers/mobile_medicine_search.h"
#include "services/database_service.h"
#include "features/billing/widgets/ad_hoc_item_popup.h"
#include "features/billing/widgets/plain_page.h"
#include "features/inventory/widgets/quick_inventory_update_dialog.h"
#include "widgets/entry_points.h"
#include "widgets/key_catcher.h"
#include "widgets/page_window.h"
#include "features/billing/widgets/credit_limit_dialog.h"
#include "features/billing/widgets/discard_changes_dialog.h"
#include "features/settings/providers/settings_provider.h"
#include "features/sync/services/sync_service.h"

#include <QCoro/QCoroSignal>
#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include <stdexcept>

namespace kelvora {

std::function<QWidget*(json invoice)> BillingPage::invoiceDetail(ProviderContainer& scope)
{
    ProviderContainer* container = &scope;
    // With no entry point registered the result is an empty function, which openInvoiceDetail
    // takes as the sign to open the plain page.
    if (!entryPoints().invoiceDetail)
        return {};
    return [container](json invoice) -> QWidget* { return entryPoints().invoiceDetail(*container, std::move(invoice)); };
}

BillingPage::QuickStockUpdate BillingPage::quickStockUpdate(ProviderContainer& scope)
{
    QPointer<ProviderContainer> container(&scope);
    return [container](QWidget* parent, json medicine) -> QCoro::Task<std::optional<json>> {
        // A scope that is gone answers like a cancelled dialog. The capture belongs to the stored
        // function and not to the coroutine, so it is read before the wait and not after it.
        if (!container)
            co_return std::nullopt;
        co_return co_await QuickInventoryUpdateDialog::ask(*container, std::move(medicine), parent);
    };
}

QCoro::Task<std::optional<json>> BillingPage::askStockUpdate(json medicine)
{
    if (m_quickStockUpdate)
        co_return co_await m_quickStockUpdate(this, std::move(medicine));
    // With no update function set, the plain page is waited for and its closing counts as nothing
    // saved.
    QDialog* page = openPlainPage(QStringLiteral("Quick Stock Update"), this);
    co_await qCoro(page, &QDialog::finished);
    co_return std::nullopt;
}

QCoro::Task<void> BillingPage::updateLineStock(QString lineId)
{
    const BillingItemDto* line = m_billing.state().line(lineId);
    // One question at a time: a refused quantity typed on while it is being asked opens no second one.
    if (!line || m_askingStock)
        co_return;
    // Set before the first wait, so a second call during the search is already turned away.
    m_askingStock = true;
    // The keys typed on into the quantity that was refused go neither into it nor into the question.
    const KeyHold hold(QApplication::focusWidget());
    // The pointer leads into the billing state, which can change while the search and the question
    // are open. A copy is carried across the waits, and the line is looked up again by its id at
    // the end.
    const BillingItemDto copy = *line;
    Guarded<BillingPage> self(this);
    QList<QVariantMap> rows;
    try {
        // A failed search is no obstacle: rows stays empty and the medicine map is made from the
        // line itself.
        rows = co_await m_database.searchInventory(copy.medicineName, 50);
    } catch (...) {
    }
    if (!self)
        co_return;
    const std::optional<json> saved = co_await askStockUpdate(mobile_pos::stockUpdateMedicine(rows, copy));
    if (!self)
        co_return;
    // Cleared before looking at the answer, so that a cancelled question also lets the next one
    // open.
    m_askingStock = false;
    if (!saved)
        co_return;
    // A line removed in the meantime is left alone. A saved medicine without stockQuantity sets
    // the limit to 0.
    if (const BillingItemDto* now = m_billing.state().line(lineId)) {
        const json* stock = jsonField(*saved, "stockQuantity");
        m_billing.updateItemMaxStock(now->medicineId, stock ? jsonDouble(*stock) : 0);
    }
}

void BillingPage::openInvoiceDetail(const json& invoice, QWidget* over)
{
    if (!m_invoiceDetail) {
        openPlainPage(QStringLiteral("Invoice Details"), over);
        return;
    }
    PageWindow::open(m_invoiceDetail(invoice), QStringLiteral("Invoice Preview"), over);
}

std::function<bool()> BillingPage::masterDataSwitch(ProviderContainer& scope)
{
    return [container = Guarded<ProviderContainer>(&scope)] {
        // Read at each call, so a changed setting takes effect with the next search.
        return container && container->read(showMasterDataProvider).state();
    };
}

std::function<QCoro::Task<void>()> BillingPage::inventorySync(ProviderContainer& scope)
{
    return [container = Guarded<ProviderContainer>(&scope)]() -> QCoro::Task<void> {
        // Thrown inside the coroutine, so the failure comes out where the caller awaits the task.
        if (!container)
            throw std::runtime_error("signed out");
        co_await container->read(syncServiceProvider).forceInventorySync();
    };
}

void BillingPage::runInBackground(const std::function<QCoro::Task<void>()>& task)
{
    if (!task)
        return;
    // The lambda captures nothing and takes the task by value: its copy lives in the coroutine and
    // lasts until run() is done, even when the caller's function is gone.
    [](std::function<QCoro::Task<void>()> run) -> QCoro::Task<void> {
        try {
            co_await run();
        } catch (...) {
        }
    }(task);
}

BillingPage::BillingPage(const Services& services, std::optional<json> invoice, Look look, QWidget* parent)
    : QWidget(parent), m_billing(services.billing), m_database(services.database), m_billingGuard(&services.billing),
      m_look(look)
{
    KeyHold::timeKeyPresses();
    // Without an invoice m_edit stays null, which is what isEditMode() tests.
    if (invoice)
        m_edit = std::make_unique<InvoiceEditSession>(services.billing, services.database, std::move(*invoice));
}

BillingPage::~BillingPage()
{
    // Ending the edit changes the billing state: the screen, half gone, must not show it.
    if (m_billingGuard)
        disconnect(m_billingGuard, nullptr, this, nullptr);
    // A page deleted without being closed first still ends its edit here.
    endEdit();
}

BillingHeader* BillingPage::makeHeader(BillingHeader::Layout layout)
{
    m_header = new BillingHeader(m_billing, layout, isEditMode(), this);
    connect(m_header, &BillingHeader::backClicked, this, &BillingPage::handleBackFromEdit);
    return m_header;
}

BillingCartPanel* BillingPage::makeCart(BillingCartPanel::Layout layout,
                                        std::function<void(const QString& lineId)> stockUpdate)
{
    m_cart = new BillingCartPanel(m_billing, layout, std::move(stockUpdate), this);
    return m_cart;
}

void BillingPage::follow()
{
    // Called once, after the screen is built: showAll() uses its widgets and the virtual
    // showState(), which would not reach the derived screen from this class's constructor. A
    // second call would draw each change twice.
    connect(&m_billing, &StateNotifierBase::changed, this, &BillingPage::showAll);
    showAll();
}

void BillingPage::showAll()
{
    if (m_header)
        m_header->showState(m_billing.state());
    showState();
    if (m_cart)
        m_cart->showState();
    reportError();
}

void BillingPage::reportError()
{
    const std::optional<QString> error = m_billing.state().error;
    // Every state change comes through here, so an error already shown is skipped. A cleared error
    // is remembered too, which lets the same text show again when it comes back later.
    if (error == m_lastError)
        return;
    m_lastError = error;
    if (!error)
        return;
    // A credit sale refused for the customer's limit opens the credit-limit dialog instead.
    if (const auto refusal = checkout::reportedCreditRefusal(m_billing.state())) {
        // A credit-limit text without these details shows nothing; other texts go to the toast or
        // snack bar.
        showCreditLimitDialog(refusal->customerName, refusal->creditLimit, refusal->outstanding);
    } else if (!checkout::isCreditLimitText(*error)) {
        if (m_look.errorToasts)
            AppNotification::show(this, *error, AppNotificationType::Error,
                                  {.title = QStringLiteral("Error"), .duration = std::chrono::milliseconds(4000)});
        else
            snack(*error, SnackColors::darkRed, std::chrono::milliseconds(2000));
    }
    // Clearing changes the state, whose change is still being handled here, so it waits for the
    // next turn of the event loop.
    QTimer::singleShot(0, this, [billing = m_billingGuard] {
        if (billing)
            billing->clearError();
    });
}

void BillingPage::snack(const QString& text, const QColor& background, std::chrono::milliseconds duration)
{
    AppNotification::snackBar(this, text, {.background = background, .duration = duration, .bottom = m_look.snackBottom});
}

void BillingPage::showCreditLimitDialog(const QString& name, double limit, double outstanding)
{
    CreditLimitDialog::launch(name, limit, outstanding,
                              [billing = m_billingGuard] {
                                  if (billing)
                                      billing->clearCustomer();
                              },
                              this);
}

void BillingPage::showAdHocItemPopup(const MedicineRow& item)
{
    Guarded<BillingPage> self(this);
    AdHocItemPopup::launch(item,
                           AdHocItemPopup::Hooks{[self](const MedicineRow& row) {
                                                     if (self)
                                                         self->addDrugToCart(row);
                                                 },
                                                 [self](const QString& name) {
                                                     if (self)
                                                         self->snack(QStringLiteral("Navigating to Inventory Form for ") +
                                                                         name + QStringLiteral("..."),
                                                                     SnackColors::dark, self->m_look.noticeDuration);
                                                 }},
                           this);
}

void BillingPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page shown again after being hidden must not load its invoice a second time.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // An edit's invoice loads after the first frame: the page shows an empty cart and takes input meanwhile.
    if (m_edit)
        m_edit->loadSoon(this);
}

void BillingPage::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A refused close leaves the page open with its edit running.
    if (event->isAccepted())
        endEdit();
}

// Leaving through finish() comes here again from the close event and the destructor, so
// InvoiceEditSession::end() has to bear repeated calls.
void BillingPage::endEdit()
{
    // An edit never outlives its page, saved or discarded.
    if (m_edit)
        m_edit->end();
}

void BillingPage::handleBackFromEdit()
{
    // With an empty cart there is nothing to discard, also while the invoice has not loaded yet.
    if (m_billing.state().cart.empty()) {
        finish(false);
        return;
    }
    Guarded<BillingPage> self(this);
    DiscardChangesDialog::launch(
        [self] {
            if (self)
                self->finish(false);
        },
        this);
}

void BillingPage::finish(bool saved)
{
    // Keeps pageClosed to one signal per page. The edit ends before the signal, so the opener
    // finds it already taken out of the billing state.
    if (m_finished)
        return;
    m_finished = true;
    endEdit();
    Q_EMIT pageClosed(saved);
    close();
}

} // namespace kelvora
