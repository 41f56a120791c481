#pragma once

// What one synchroniser keeps, shared with the passes it has started: a pass that is still running when
// its synchroniser is disposed keeps this alive and stops at its next step.

#include "core/guarded.h"
#include "services/database_service.h"

#include <QDateTime>
#include <QHash>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>

namespace kelvora {

class ApiClient;
class BillingService;
class InventoryService;

struct SyncOptions {
    int firstPassDelayMs = 3000;  // below 0: no first pass
    int periodMs = 60000;         // below 1: no periodic pass
    int snapshotPageSize = 5000;
    qint64 snapshotFreshSeconds = 300;
    int maxAttempts = 5;
};

struct SyncState {
    std::shared_ptr<DatabaseService> db; // a view on the tenant database (never closes it)
    BillingService* billing = nullptr;
    InventoryService* inventory = nullptr;
    Guarded<ApiClient> api;
    SyncOptions options;

    bool busy = false;
    bool inventoryBusy = false;
    bool disposed = false;
    std::optional<QDateTime> lastSnapshot;
    QHash<QString, int> attempts;
    std::function<void()> afterUpload;
    std::function<void()> afterInvoicesSent; // a pass sent at least one queued sale
};

namespace sync {

// Invoice ids being submitted right now, for the whole process: a sale is never sent by two
// synchronisers (or a pass and a single retry) at the same time, nor while a checkout of its edit is
// sending it or rewriting its queued row.
bool claimInvoice(const QString& tenant, const QString& id);
void releaseInvoice(const QString& tenant, const QString& id);
bool invoiceInFlight(const QString& tenant, const QString& id);

// Keeps an invoice id claimed for as long as it lives; empty (held() false) when the claim failed.
// Whoever holds it is the only one sending the sale or rewriting its queued row.
class InvoiceClaim {
public:
    InvoiceClaim() = default;
    InvoiceClaim(QString tenant, QString id); // one attempt
    ~InvoiceClaim() { release(); }
    InvoiceClaim(InvoiceClaim&& other) noexcept;
    InvoiceClaim& operator=(InvoiceClaim&& other) noexcept;
    InvoiceClaim(const InvoiceClaim&) = delete;
    InvoiceClaim& operator=(const InvoiceClaim&) = delete;

    bool held() const { return m_held; }
    void release();

private:
    QString m_tenant, m_id;
    bool m_held = false;
};

// Waits while someone else holds the invoice (checking every 100 ms, for at most waitMs), then claims
// it. The claim is empty when the invoice was still held at the end of the wait.
QCoro::Task<InvoiceClaim> claimInvoiceWhenFree(QString tenant, QString id, int waitMs = 120000);

// A queued row that still waits to be sent ("pending" or "failed").
bool isUnsent(const Row& row);

// How long the upload of a queued prescription may take to be sent, and again to be answered: its size
// at 50 KiB a second (whole seconds), and never less than two minutes.
std::chrono::seconds prescriptionUploadTimeout(qint64 fileBytes);

// The prescription ids a sale names to the server, from those it carries (`attached`, in order): the
// server's id of each one already uploaded, and an id the local queue does not hold as it is (it came
// from the server, with an invoice opened for editing). One not uploaded yet is left out, and `leftOut`
// hears of it: the synchroniser links it to the invoice once it is uploaded. Throws when the queue
// cannot be read.
QCoro::Task<QStringList> serverPrescriptionIds(std::shared_ptr<DatabaseService> db, QStringList attached,
                                               std::function<void(const QString& localId)> leftOut = {});

// The three steps of a pass. Each throws when it fails.
QCoro::Task<void> syncPrescriptions(std::shared_ptr<SyncState> state);
QCoro::Task<void> syncInvoices(std::shared_ptr<SyncState> state);
QCoro::Task<void> syncInventoryData(std::shared_ptr<SyncState> state);

// One queued sale sent now (a pass's submission or a single retry); gives the server's invoice.
struct SubmitOutcome {
    bool ok = false;
    json invoice;
    QString message;
    std::optional<int> status;
};
QCoro::Task<SubmitOutcome> submitQueuedInvoice(std::shared_ptr<SyncState> state, Row row, bool announce);

} // namespace sync

} // namespace kelvora
