#pragma once

// The background synchroniser: uploads queued prescriptions, submits queued sales and refreshes the
// local inventory copy; 3 seconds after it is made, then every 60 seconds, and whenever asked. It
// never shows anything: failures go to the queue rows and the diagnostic console, and to the callers
// that asked for a result.

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/sync/services/sync_state.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kelvora {

class InvoiceService;

class SyncService : public QObject {
    Q_OBJECT
public:
    SyncService(DatabaseService& db, BillingService& billing, InventoryService& inventory, ApiClient& api,
                SyncOptions options = {});
    ~SyncService() override;

    // A pass now, after setting failed sales back to pending and forgetting the attempt counts and the
    // time of the last snapshot. Skipped (after the reset) when a pass is running.
    QCoro::Task<void> syncNow();
    // The inventory snapshot now, outside a pass; throws when it fails. Returns at once when a snapshot
    // is already running.
    QCoro::Task<void> forceInventorySync();
    // One queued sale sent now; the server's invoice, or the failure (the row is then "failed").
    QCoro::Task<Result<json>> syncSingleInvoice(QString invoiceId);
    // Refills the local invoice cache from the server; throws "Failed to download invoices: ...".
    QCoro::Task<void> downloadAllCloudInvoices(InvoiceService& invoices,
                                               std::function<void(int saved, int total, QString message)> progress);
    QCoro::Task<int> getPendingInvoiceCount();

    // Run after an upload run that uploaded at least one prescription.
    void setAfterUploadCallback(std::function<void()> callback) { m_state->afterUpload = std::move(callback); }

Q_SIGNALS:
    // A pass sent queued sales to the server: a list showing them as waiting is out of date.
    void invoicesSent();

public:
    // No new pass starts; a pass in progress stops at its next step.
    void dispose();
    bool isDisposed() const { return m_state->disposed; }
    bool isBusy() const { return m_state->busy; }

    // One pass (skipped when one is running). Public for the timers and for tests.
    QCoro::Task<void> syncData();

private:
    std::shared_ptr<SyncState> m_state;
    Timer m_firstPass;
    Timer m_periodic;
};

// Filled by the prescriptions feature: reloads the prescription list after uploads (errors ignored).
std::function<void(ProviderContainer&)>& prescriptionListReloadHook();

// The synchroniser of the signed-in tenant: made again with the tenant database.
extern const Provider<SyncService> syncServiceProvider;

} // namespace kelvora
