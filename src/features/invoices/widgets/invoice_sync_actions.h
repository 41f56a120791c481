#pragma once

// What the invoice list does with the offline queue: the details of one waiting sale (retry it, load it
// into the counter, discard it), the manual sync from the header, and the download of every server
// invoice into the local store with its progress. Lives with its list (a child of the list's widget):
// whatever ends after the list has gone changes nothing.

#include "core/json_readers.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kelvora {

class DatabaseService;
class InvoiceListState;
class InvoiceService;
class ProviderContainer;
class SyncDetailsDialog;
class SyncService;

class InvoiceSyncActions : public QObject {
    Q_OBJECT
public:
    struct Deps {
        SyncService& sync;
        DatabaseService& database;
        InvoiceService& invoices;
        InvoiceListState& list;
        // Opens the counter on the row to edit it; the task ends when that page has closed.
        std::function<QCoro::Task<void>(json row)> openInPos;
    };
    // The services of the signed-in tenant from scope.
    static Deps depsFrom(ProviderContainer& scope, InvoiceListState& list,
                         std::function<QCoro::Task<void>(json row)> openInPos);

    // view: the list's widget; dialogs open over it and snack bars show in its window.
    InvoiceSyncActions(Deps deps, QWidget* view);

    // Opens the dialog of a waiting sale (modal over the list); it deletes itself when closed.
    SyncDetailsDialog* showSyncDetails(const json& row);
    // Every queued sale now, then the inventory; a press while one runs does nothing.
    QCoro::Task<void> manualSync();
    QCoro::Task<void> downloadAllCloudInvoices();

    bool isSyncing() const { return m_syncing; }

Q_SIGNALS:
    // The manual sync began or ended (the header's sync button shows a spinner meanwhile).
    void syncingChanged(bool syncing);

private:
    QCoro::Task<void> retry(QPointer<SyncDetailsDialog> dialog);
    QCoro::Task<void> loadInPos(QPointer<SyncDetailsDialog> dialog, json row);
    QCoro::Task<void> discard(QPointer<SyncDetailsDialog> dialog);
    void setSyncing(bool syncing);
    void reloadWithCount();

    Deps m_deps;
    QWidget* m_view;
    bool m_syncing = false;
};

} // namespace kelvora
