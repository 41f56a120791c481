/*
 * Carries out the sync work started from the invoice list: retrying, opening or discarding one
 * offline invoice from its details dialog, syncing everything, and downloading the cloud invoices.
 * Each action is a coroutine that waits on a service, checks that this object still exists, then
 * reports by snack bar or dialog and reloads the list where the data may have changed. The details
 * dialog can close during a wait, so it is held by QPointer and what is needed later is copied out
 * first.
 */
#include "features/invoices/widgets/invoice_sync_actions.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "features/invoices/providers/invoice_list_state.h"
#include "services/invoice_service.h"
#include "features/invoices/widgets/sync_details_dialog.h"
#include "features/sync/services/sync_service.h"
#include "services/database_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/progress_dialog.h"
#include "core/theme/css_colors.h"

#include <QWidget>

namespace kelvora {

InvoiceSyncActions::Deps InvoiceSyncActions::depsFrom(ProviderContainer& scope, InvoiceListState& list,
                                                      std::function<QCoro::Task<void>(json row)> openInPos)
{
    return Deps{scope.read(syncServiceProvider), scope.read(databaseServiceProvider), scope.read(invoiceServiceProvider),
                list, std::move(openInPos)};
}

InvoiceSyncActions::InvoiceSyncActions(Deps deps, QWidget* view) : QObject(view), m_deps(std::move(deps)), m_view(view) {}

void InvoiceSyncActions::reloadWithCount()
{
    m_deps.list.reload();
}

// Emits only on a real change, so a repeated value does not reach the listeners.
void InvoiceSyncActions::setSyncing(bool syncing)
{
    if (m_syncing == syncing)
        return;
    m_syncing = syncing;
    emit syncingChanged(syncing);
}

// The dialog deletes itself when closed, so the returned pointer must not be kept beyond that. The
// row is captured by value because the caller's reference may end before a button is pressed.
SyncDetailsDialog* InvoiceSyncActions::showSyncDetails(const json& row)
{
    auto* dialog = new SyncDetailsDialog(SyncDetails::fromRow(row), m_view);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SyncDetailsDialog::retryRequested, this, [this, dialog] { retry(dialog); });
    connect(dialog, &SyncDetailsDialog::loadInPosRequested, this, [this, dialog, row] { loadInPos(dialog, row); });
    connect(dialog, &SyncDetailsDialog::discardRequested, this, [this, dialog] { discard(dialog); });
    dialog->open();
    return dialog;
}

QCoro::Task<void> InvoiceSyncActions::retry(QPointer<SyncDetailsDialog> dialog)
{
    // The retrying flag also stops loadInPos and discard, so the same queued invoice is not opened
    // or deleted while it is being sent.
    if (!dialog || dialog->isRetrying())
        co_return;
    dialog->setRetrying(true);
    const QString queueId = dialog->details().queueId;
    const QString number = dialog->details().invoiceNumber;
    const Guarded<InvoiceSyncActions> self(this);
    Result<json> result = Failure(QString());
    try {
        result = co_await m_deps.sync.syncSingleInvoice(queueId);
    } catch (const std::exception& e) {
        result = Failure(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (result.isFailure()) {
        // The dialog stays open on a failure and shows the reason itself, so no snack bar is
        // needed and the list is not reloaded.
        if (dialog)
            dialog->showFailure(result.failure().message);
        co_return;
    }
    // A dialog closed during the wait does not cancel the sync: the list is still reloaded and the
    // success still shown.
    if (dialog)
        dialog->accept();
    reloadWithCount();
    AppNotification::snackBar(m_view, QStringLiteral("✅ Invoice ") + number + QStringLiteral(" synced to server successfully!"),
                              {.background = SnackColors::green});
}

QCoro::Task<void> InvoiceSyncActions::loadInPos(QPointer<SyncDetailsDialog> dialog, json row)
{
    if (!dialog || dialog->isRetrying())
        co_return;
    // Closed before the wait, so the dialog does not stand over what openInPos shows. Without an
    // openInPos function, closing it is all that happens.
    dialog->accept();
    if (!m_deps.openInPos)
        co_return;
    const Guarded<InvoiceSyncActions> self(this);
    co_await m_deps.openInPos(std::move(row));
    if (self)
        self->reloadWithCount();
}

QCoro::Task<void> InvoiceSyncActions::discard(QPointer<SyncDetailsDialog> dialog)
{
    if (!dialog || dialog->isRetrying())
        co_return;
    // Read before the question is asked, since the dialog may be gone by the time the answer
    // comes.
    const QString queueId = dialog->details().queueId;
    ConfirmText question;
    question.title = QStringLiteral("Discard Offline Draft?");
    question.message = QStringLiteral("Are you sure you want to delete offline invoice ") + dialog->details().invoiceNumber
                       + QStringLiteral("? This cannot be undone.");
    question.confirmLabel = QStringLiteral("Discard");
    question.confirmStyle = QStringLiteral("QPushButton { color: " CSS_RED_600 "; font-weight: bold; }");
    question.objectName = QStringLiteral("discardDraftDialog");
    const Guarded<InvoiceSyncActions> self(this);
    const bool yes = co_await ConfirmDialog::ask(question, dialog);
    if (!yes || !self)
        co_return;
    try {
        co_await m_deps.database.deleteOfflineInvoice(queueId);
    } catch (const std::exception& e) {
        if (self)
            AppNotification::snackBar(m_view, QString::fromUtf8(e.what()), {.background = SnackColors::red});
        // The draft's dialog is left open after a failed delete, and the list is not reloaded.
        co_return;
    }
    if (!self)
        co_return;
    if (dialog)
        dialog->accept();
    reloadWithCount();
    AppNotification::snackBar(m_view, QStringLiteral("Offline invoice discarded."));
}

QCoro::Task<void> InvoiceSyncActions::manualSync()
{
    if (m_syncing)
        co_return;
    // Set before the first wait, so that a second press while the count is read starts nothing.
    setSyncing(true);
    const Guarded<InvoiceSyncActions> self(this);
    // Taken as a local reference, so the later waits do not read m_deps from an object that may
    // have been deleted.
    SyncService& sync = m_deps.sync;
    try {
        const int waiting = co_await sync.getPendingInvoiceCount();
        if (self)
            AppNotification::snackBar(m_view, waiting <= 0 ? QStringLiteral("🔄 Syncing inventory and refreshing...")
                                                           : QStringLiteral("🔄 Syncing %1 offline invoice(s) and inventory...")
                                                                 .arg(waiting));
        co_await sync.syncNow();
        // Counted again, since syncNow returning does not show that every invoice went through.
        // With 3 waiting before and 1 left after, the message is "Partial Sync: 1 invoice(s) still
        // pending."
        const int left = co_await sync.getPendingInvoiceCount();
        if (self) {
            if (left != 0)
                AppNotification::snackBar(m_view, QStringLiteral("⚠️ Partial Sync: %1 invoice(s) still pending.").arg(left),
                                          {.background = SnackColors::orange});
            else
                AppNotification::snackBar(m_view, QStringLiteral("✅ Sync Complete: All data is up to date."),
                                          {.background = SnackColors::green});
        }
    } catch (...) {
        if (self)
            AppNotification::snackBar(m_view, QStringLiteral("Sync Error: ") + exceptionText(std::current_exception()),
                                      {.background = SnackColors::red});
    }
    if (!self)
        co_return;
    // Both the normal path and the caught error come here; otherwise the flag would stay set and
    // block every later sync.
    setSyncing(false);
    // Page 1 again with the search the field shows, then the waiting count.
    reloadWithCount();
}

QCoro::Task<void> InvoiceSyncActions::downloadAllCloudInvoices()
{
    QPointer<ProgressDialog> progress = ProgressDialog::open(QStringLiteral("Downloading Cloud Invoices"), m_view);
    progress->setMessage(QStringLiteral("Initializing..."));
    progress->setProgress(0, 0);
    // Captures the QPointer by value, so a report after the dialog has closed does nothing. A
    // report of 40 and 120 shows "40 of 120 invoices saved"; while the total is 0 the detail stays
    // blank.
    const auto report = [progress](int done, int total, const QString& message) {
        if (!progress)
            return;
        progress->setMessage(message);
        progress->setProgress(done, total);
        progress->setDetail(total > 0 ? QStringLiteral("%1 of %2 invoices saved").arg(done).arg(total) : QString());
    };
    const Guarded<InvoiceSyncActions> self(this);
    // Keeps the error past the catch block, so that success and failure share the check on this
    // object and the closing of the dialog.
    std::optional<QString> error;
    try {
        co_await m_deps.sync.downloadAllCloudInvoices(m_deps.invoices, report);
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    if (progress)
        progress->finish();
    if (error) {
        AppNotification::snackBar(m_view, QStringLiteral("❌ Error: ") + *error, {.background = SnackColors::red});
        co_return;
    }
    AppNotification::snackBar(m_view, QStringLiteral("✅ Cloud invoices downloaded successfully!"),
                              {.background = SnackColors::green});
    // Reached only on success; after an error the list stays as it was.
    reloadWithCount();
}

} // namespace kelvora
