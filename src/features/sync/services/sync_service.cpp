/*
 * Runs the synchronising passes and answers direct requests about queued sales, the inventory copy
 * and the invoice cache. What a pass needs lives in a shared state rather than in the service:
 * timers and coroutines hold that state, so a pass that is suspended when the service is destroyed
 * still has valid memory and finds the disposed flag. A pass takes the prescriptions, then the
 * sales, then the inventory, and the busy flag lets one run at a time. A single sale goes outside
 * the pass and is kept apart from it by a claim on its id.
 */
#include "features/sync/services/sync_service.h"

#include "services/billing_service.h"
#include "services/inventory_service.h"
#include "services/invoice_service.h"
#include "services/api_client.h"

#include <QDebug>
#include <QPointer>

namespace kelvora {

namespace {

void log(const QString& line) { qInfo().noquote() << line; }

// A pass on a state, whatever becomes of the service that started it.
QCoro::Task<void> runPass(std::shared_ptr<SyncState> state)
{
    // Nothing suspends between this test and setting the flag, so two callers on one thread cannot
    // both get through.
    if (state->busy || state->disposed)
        co_return;
    state->busy = true;
    try {
        // Prescriptions go first so that the sales of the same pass can name their server ids. A
        // step that throws ends the pass; the later steps wait for the next one.
        co_await sync::syncPrescriptions(state);
        co_await sync::syncInvoices(state);
        co_await sync::syncInventoryData(state);
    } catch (const std::exception& e) {
        // Stopping a disposed pass also arrives here as an exception, and is not logged as an
        // error.
        if (!state->disposed)
            log(QStringLiteral("Sync Error: ") + QString::fromUtf8(e.what()));
    }
    // Reached after a failed step too; left set, the flag would make every later pass return at
    // once.
    state->busy = false;
}

} // namespace

std::function<void(ProviderContainer&)>& prescriptionListReloadHook()
{
    // Made at the first call, so it can be filled from any file whatever the order of static
    // initialisation.
    static std::function<void(ProviderContainer&)> hook;
    return hook;
}

const Provider<SyncService> syncServiceProvider{QStringLiteral("syncService"), [](Ref& ref) {
    DatabaseService& db = ref.watch(databaseServiceProvider);
    auto service = std::make_unique<SyncService>(db, ref.watch(billingServiceProvider), ref.watch(inventoryServiceProvider),
                                                 ref.watch(httpClientProvider));
    ProviderContainer* container = &ref.container();
    service->setAfterUploadCallback([container] {
        try {
            // Looked up at each upload, so a hook filled after the service was made is still
            // found.
            if (auto& hook = prescriptionListReloadHook())
                hook(*container);
        } catch (...) {
        }
    });
    // The unique_ptr is handed over by the return, so the disposer keeps the bare pointer. The
    // destructor disposes again, which then does nothing.
    SyncService* raw = service.get();
    ref.onDispose([raw] { raw->dispose(); });
    return service;
}, Lifetime::signedIn | Lifetime::restart};

SyncService::SyncService(DatabaseService& db, BillingService& billing, InventoryService& inventory, ApiClient& api,
                         SyncOptions options)
    : m_state(std::make_shared<SyncState>())
{
    m_state->db = db.view();
    m_state->billing = &billing;
    m_state->inventory = &inventory;
    m_state->api = &api;
    m_state->options = options;
    // The state can outlive the service; the QPointer is null by then and the signal is dropped.
    m_state->afterInvoicesSent = [service = QPointer<SyncService>(this)] {
        if (service)
            Q_EMIT service->invoicesSent();
    };

    if (options.firstPassDelayMs >= 0) {
        m_firstPass.setSingleShot(true);
        // The timer's function holds the state, not the service. The task is not awaited: the
        // coroutine runs on by itself with its own reference.
        connect(&m_firstPass, &Timer::timeout, this, [state = m_state] {
            if (!state->disposed)
                runPass(state);
        });
        m_firstPass.start(std::chrono::milliseconds(options.firstPassDelayMs));
    }
    if (options.periodMs > 0) {
        // A tick that falls into a running pass is dropped, not queued.
        connect(&m_periodic, &Timer::timeout, this, [state = m_state] {
            if (!state->disposed)
                runPass(state);
        });
        m_periodic.start(std::chrono::milliseconds(options.periodMs));
    }
}

SyncService::~SyncService() { dispose(); }

void SyncService::dispose()
{
    if (m_state->disposed)
        return;
    m_state->disposed = true;
    m_firstPass.stop();
    m_periodic.stop();
    log(QStringLiteral("🧹 [SyncService] Disposed (tenant DB: %1)").arg(m_state->db->tenantId()));
}

QCoro::Task<void> SyncService::syncData()
{
    // Copied into the coroutine before it suspends: the service may be gone when it resumes, so
    // only this copy is used from here on.
    auto state = m_state;
    co_await runPass(state);
}

QCoro::Task<void> SyncService::syncNow()
{
    auto state = m_state;
    // All three resets come before the pass: the rows must be pending to be read, a count at the
    // limit would skip the sale, and a recent snapshot would skip the inventory.
    co_await state->db->resetFailedInvoices();
    state->attempts.clear();
    state->lastSnapshot.reset();
    co_await runPass(state);
}

QCoro::Task<void> SyncService::forceInventorySync()
{
    auto state = m_state;
    // Lifts the age limit only; a snapshot already running still makes the step return.
    state->lastSnapshot.reset();
    co_await sync::syncInventoryData(state);
}

QCoro::Task<Result<json>> SyncService::syncSingleInvoice(QString invoiceId)
{
    auto state = m_state;
    const QString tenant = state->db->tenantId();
    // A pass sending this very sale, or a checkout of its edit rewriting it: wait for it rather than send
    // the sale a second time, then read the row as it is after that.
    sync::InvoiceClaim claim = co_await sync::claimInvoiceWhenFree(tenant, invoiceId);
    // Still held by someone else when the wait ended.
    if (!claim.held())
        co_return Failure(QStringLiteral("Invoice not found in local offline queue or is already synced."));
    const std::optional<Row> row = co_await state->db->getQueuedInvoice(invoiceId);
    if (!row || !sync::isUnsent(*row))
        co_return Failure(QStringLiteral("Invoice not found in local offline queue or is already synced."));

    sync::SubmitOutcome outcome;
    bool errored = false;
    try {
        outcome = co_await sync::submitQueuedInvoice(state, *row, false);
    } catch (const std::exception& e) {
        if (state->disposed) // the sale was not sent: it stays as it was queued
            co_return Failure(QString::fromUtf8(e.what()));
        // Carried out of the handler because C++ allows no co_await inside a catch block.
        outcome.message = QString::fromUtf8(e.what());
        errored = true;
    }
    if (outcome.ok) {
        state->attempts.remove(invoiceId);
        json invoice = std::move(outcome.invoice);
        co_return Success{std::move(invoice)};
    }
    // The count is shared with the passes: after 4 failed tries there, this one makes 5, and at
    // the default limit they leave the sale alone until syncNow() clears the counts. Here the row
    // is "failed" at once, whatever the count.
    const int count = state->attempts.value(invoiceId) + 1;
    state->attempts.insert(invoiceId, count);
    co_await state->db->updateInvoiceError(invoiceId, QStringLiteral("failed"), outcome.message, count);
    if (errored)
        co_return Failure(outcome.message);
    co_return Failure(outcome.message, outcome.status);
}

QCoro::Task<void> SyncService::downloadAllCloudInvoices(InvoiceService& invoices,
                                                        std::function<void(int, int, QString)> progress)
{
    auto state = m_state;
    const auto report = [&progress](int saved, int total, const QString& message) {
        if (progress)
            progress(saved, total, message);
    };
    try {
        report(0, 0, QStringLiteral("Starting download..."));
        // Asked for before the cache is cleared, so a server that cannot be reached leaves the old
        // cache in place.
        Result<InvoicePage> first = co_await invoices.getInvoicesWithTotal(1, 100);
        if (first.isFailure())
            throw std::runtime_error(first.failure().message.toStdString());
        const int total = int(first.data().total);
        const int totalPages = int(first.data().totalPages);
        if (total == 0) {
            report(0, 0, QStringLiteral("No cloud invoices found"));
            co_return;
        }
        report(0, total, QStringLiteral("Clearing old cache..."));
        co_await state->db->clearSyncedInvoices();
        co_await state->db->cacheServerInvoices(first.data().items);
        int saved = int(first.data().items.size());
        report(saved, total, QStringLiteral("Downloading page 1 of %1...").arg(totalPages));
        // Page 1 is already stored: 250 invoices at 100 a page leave pages 2 and 3.
        for (int page = 2; page <= totalPages; ++page) {
            if (state->disposed)
                co_return;
            report(saved, total, QStringLiteral("Downloading page %1 of %2...").arg(page).arg(totalPages));
            Result<InvoicePage> next = co_await invoices.getInvoicesWithTotal(page, 100);
            // Tested again after the wait, before the page is written to the database.
            if (state->disposed)
                co_return;
            if (next.isSuccess()) {
                co_await state->db->cacheServerInvoices(next.data().items);
                saved += int(next.data().items.size());
                report(saved, total, QStringLiteral("Saved page %1 of %2").arg(page).arg(totalPages));
            } else {
                report(saved, total, QStringLiteral("Failed to download page %1, skipping...").arg(page));
                // A page that fails is passed over after a pause, so `saved` can end below
                // `total`.
                co_await Clock::sleep(std::chrono::seconds(2));
            }
        }
        report(saved, total, QStringLiteral("Download complete!"));
    } catch (const std::exception& e) {
        log(QStringLiteral("Error downloading all invoices: ") + QString::fromUtf8(e.what()));
        throw std::runtime_error("Failed to download invoices: " + std::string(e.what()));
    }
}

QCoro::Task<int> SyncService::getPendingInvoiceCount()
{
    auto state = m_state;
    const int count = co_await state->db->getPendingInvoiceCount();
    co_return count;
}

} // namespace kelvora
