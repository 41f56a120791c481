// The invoice list's work on the offline queue, against the stand-in server and a real local store: the
// dialog of a waiting sale (retry, load into the counter, discard), the manual sync and its messages, and
// the download of every server invoice with its progress.

#include "services/local_db/sync_fixture.h"
#include "support/settle.h"
#include "support/widget_fit.h"

#include "core/number_text.h"

#include "core/widgets/app_notification.h"
#include "features/invoices/providers/invoice_list_state.h"
#include "features/invoices/widgets/invoice_sync_actions.h"
#include "features/invoices/widgets/sync_details_dialog.h"
#include "widgets/confirm_dialog.h"
#include "widgets/progress_dialog.h"

#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;
using kelvora::testing::settleEvents;
using kelvora::testing::settleNetwork;

namespace {

// Drives the invoice list's sync actions from click to outcome, with the server's answers steered
// by faults. A test usually queues sales through its ListRig, reloads the list so the rows appear
// in it, opens a dialog or starts an action, and then checks the snack bars, the stored queue row
// and the list's state. The reload has to come before rowOf(), which reads what the list holds in
// memory. The snack bar log is shared by the whole process, so a test notes its length before
// acting and looks only at what follows. Work that ends after a click is polled for, up to this
// limit.
constexpr int kNetworkWaitMs = 20000;

// Makes the server answer posted sales with a 422 and a message, which the dialog later shows as
// the reason. With the default count one fault refuses several sales in a row, as the "two
// refused" case relies on, so clear the faults before a sale that has to go through.
ServerFault refuseSales(int count = -1)
{
    ServerFault refuse;
    refuse.path = QStringLiteral("/api/invoice");
    refuse.method = QStringLiteral("POST");
    refuse.status = 422;
    refuse.body = R"({"message":"Out of stock"})";
    refuse.contentType = "application/json";
    refuse.count = count;
    return refuse;
}

// Holds the counter page "open" until the test closes it.
class PageGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Nothing in this class emits it. The test does so from outside, which resumes the coroutine
    // waiting in ListRig's open-the-counter callback.
    void closed();
};

// A list over the rig's services, in a window, with the actions of the queue.
struct ListRig : SyncRig {
    QWidget view;
    std::unique_ptr<InvoiceListState> list;
    InvoiceSyncActions* actions = nullptr;
    // Rows handed over for the counter. Each is stored before the wait begins, so a test can look
    // at it while the page still counts as open.
    QList<json> openedInPos;
    PageGate page;

    ListRig()
    {
        view.resize(1000, 700);
        view.show();
        // The list has to exist before the actions, whose dependencies take it by reference along
        // with the rig's sync engine, store and invoice service.
        list = std::make_unique<InvoiceListState>(InvoiceListState::liveSources(*invoices, *db, *sync));
        actions = new InvoiceSyncActions(
            InvoiceSyncActions::Deps{*sync, *db, *invoices, *list,
                                     [this](json row) -> QCoro::Task<void> {
                                         openedInPos.append(row);
                                         // Stays suspended until the test emits closed(). The
                                         // reload that follows the counter visit therefore cannot
                                         // start early, which loadInPosThenReload checks.
                                         co_await qCoro(&page, &PageGate::closed);
                                     }},
            &view);
    }

    // Blocks until the list has been read again. Queueing a sale or syncing it directly through
    // the rig does not refresh the list, so call this before rowOf().
    void reload() { await(list->reload()); }

    // Looks in the list's loaded rows, not in the store, and gives JSON null when the id is not
    // listed. Tests use that null to see that a discarded row has left the list.
    json rowOf(const QString& queueId) const
    {
        for (const json& row : list->state().items)
            if (readString(row, "localId") == queueId)
                return row;
        return nullptr;
    }

    // Reads the stored queue row, so it can differ from the list until the next reload. A row that
    // is gone gives an empty text.
    QString statusOf(const QString& queueId) { return invoiceRow(queueId).value(QStringLiteral("status")).toString(); }
};

// Pass the log's length taken just before the action. Comparing the whole remainder also catches a
// message too many, not just a missing one.
QStringList snacksSince(qsizetype from)
{
    return AppNotification::shownSnackBars().mid(from);
}

// Buttons are found by object name, so renaming one in the dialog means changing the tests too.
// The result is nullptr when the name is not found.
QPushButton* button(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class InvoiceSyncActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailsReadFromTheRow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("shown"); // queue id, number, status, total, items, date, message
        QTest::newRow("failed edit of a server invoice")
            << R"({"id":"srv-9","localId":"srv-9","invoiceNumber":"T1/INV/0009","syncStatus":"failed","totalAmount":150.5,
                   "items":[{},{}],"createdAt":"2025-03-05T19:37:00","syncError":"Batch B1 expired"})"
            << QStringList{"srv-9", "T1/INV/0009", "failed", "150.50", "2", "05 Mar 2025, 07:37 PM", "Batch B1 expired"};
        // Shows the defaults: "Pending" stands in for the number, "pending" for the status, and
        // the message is "Unknown error". The item count is 0 here, where the list's own row text
        // would say "1 items".
        QTest::newRow("bare pending row")
            << R"({"localId":"local_inv_1","syncStatus":"pending"})"
            << QStringList{"local_inv_1", "Pending", "pending", "0.00", "0", "", "Unknown error"};
        // Without a localId the server id becomes the queue id, and numbers turn into text. The
        // total "80" is read although it is text, unlike in the list's amount, and an unreadable
        // date is passed on unchanged.
        QTest::newRow("server id, number as a number, unreadable date")
            << R"({"id":42,"invoiceNumber":1001,"createdAt":"yesterday","totalAmount":"80"})"
            << QStringList{"42", "1001", "pending", "80.00", "0", "yesterday", "Unknown error"};
        QTest::newRow("midnight and noon") << R"({"createdAt":"2025-01-02T00:05:00"})"
                                           << QStringList{"", "Pending", "pending", "0.00", "0", "02 Jan 2025, 12:05 AM", "Unknown error"};
        QTest::newRow("noon") << R"({"createdAt":"2025-01-02T12:30:00"})"
                              << QStringList{"", "Pending", "pending", "0.00", "0", "02 Jan 2025, 12:30 PM", "Unknown error"};
    }
    void detailsReadFromTheRow()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, shown);
        const SyncDetails d = SyncDetails::fromRow(json::parse(row.toStdString()));
        // The seven fields are compared as one list in the column's order, so a failure names the
        // first field that differs.
        QCOMPARE((QStringList{d.queueId, d.invoiceNumber, d.status, formatMoney2(d.total), QString::number(d.itemCount),
                              d.date, d.message}),
                 shown);
        // The flag follows the status text alone. A missing status reads as "pending" and so does
        // not count as failed.
        QCOMPARE(d.failedAtOpening, d.status == QLatin1String("failed"));
    }

    // A sale the server refused: its dialog, a retry refused again, then a retry that goes through.
    void failedSaleRetriedUntilTheServerTakesIt()
    {
        ListRig rig;
        const QString id = rig.queueSale(QStringLiteral("Dolo 650"), 2, 50);
        QVERIFY(rig.server.addFault(refuseSales()));
        // This first refusal is what marks the stored row as failed and gives it the server's
        // message. The reload then brings both into the list row that the dialog is opened from.
        QVERIFY(await(rig.sync->syncSingleInvoice(id)).isFailure());
        rig.reload();
        const json row = rig.rowOf(id);
        QVERIFY(!row.is_null());
        // A failed sale still counts as waiting: the count covers what has not reached the server,
        // not just what was never tried.
        QCOMPARE(rig.list->state().pendingSyncCount, 1);

        SyncDetailsDialog* dialog = rig.actions->showSyncDetails(row);
        // The dialog may be deleted once it closes. The guarded pointer turns null then, so the
        // later wait accepts either a deleted or a hidden dialog.
        QPointer<SyncDetailsDialog> guard(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->heading(), QStringLiteral("Invoice Sync Failed"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDetailsMessage"))->text(), QStringLiteral("Out of stock"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDetailsFact0"))->text(), QStringLiteral("₹112.00"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDetailsFact1"))->text(), QStringLiteral("1 item(s)"));
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("syncDetailsIcon"))->styleSheet().contains(QStringLiteral("#fee2e2")));
        QVERIFY(testing::clippedTexts(dialog).isEmpty());
        testing::saveGrab(dialog, QStringLiteral("invoice-sync-details-failed"));

        // "Copy error"
        const qsizetype before = AppNotification::shownSnackBars().size();
        QTest::mouseClick(button(dialog, "syncDetailsCopy"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Out of stock"));
        QCOMPARE(snacksSince(before), QStringList{QStringLiteral("Error copied to clipboard")});

        // Refused again: the dialog stays with the reason; the buttons are held while it runs.
        ServerFault other = refuseSales();
        // A different reason from the first one, so the check below can tell a refreshed message
        // from the old text left standing.
        other.body = R"({"message":"Customer credit limit exceeded"})";
        // The first fault is removed before the other is added; otherwise it could still answer
        // the retry with "Out of stock".
        QVERIFY(rig.server.clearFaults());
        QVERIFY(rig.server.addFault(other));
        QTest::mouseClick(button(dialog, "syncDetailsRetry"), Qt::LeftButton);
        // The click returns while the request is still under way, so the busy state can be checked
        // right here, before the wait below lets events run.
        QVERIFY(dialog->isRetrying());
        QCOMPARE(button(dialog, "syncDetailsRetry")->text(), QStringLiteral("Syncing..."));
        QVERIFY(!button(dialog, "syncDetailsDiscard")->isEnabled());
        QVERIFY(!button(dialog, "syncDetailsLoadInPos")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRetrying(), kNetworkWaitMs);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->heading(), QStringLiteral("Invoice Sync Failed"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDetailsMessage"))->text(),
                 QStringLiteral("Customer credit limit exceeded"));
        QCOMPARE(button(dialog, "syncDetailsRetry")->text(), QStringLiteral("Retry Sync"));
        QCOMPARE(rig.statusOf(id), QStringLiteral("failed"));

        // The server takes it: the dialog closes, the list reloads, the user is told.
        QVERIFY(rig.server.clearFaults());
        const qsizetype beforeRetry = AppNotification::shownSnackBars().size();
        QTest::mouseClick(button(dialog, "syncDetailsRetry"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), kNetworkWaitMs);
        // The message names the invoice by its number, not by the queue id. Each test has its own
        // rig, so the first sale gets this same number in the discard test too.
        QCOMPARE(snacksSince(beforeRetry),
                 QStringList{QStringLiteral("✅ Invoice T1-INV-100001 synced to server successfully!")});
        QCOMPARE(rig.statusOf(id), QStringLiteral("synced"));
        // The dialog closes before the list has finished reading again, so the count and the row
        // are waited for separately.
        QTRY_COMPARE_WITH_TIMEOUT(rig.list->state().pendingSyncCount, 0, kNetworkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.list->state().isLoading && !invoice_list::isUnsynced(rig.rowOf(id)), kNetworkWaitMs);
    }

    // A waiting sale without a reason: amber, "Pending Offline Sync"; a refused retry turns the heading
    // but keeps the icon it opened with.
    void pendingSaleRefusedKeepsItsIcon()
    {
        ListRig rig;
        const QString id = rig.queueSale(QStringLiteral("Crocin"));
        rig.reload();
        SyncDetailsDialog* dialog = rig.actions->showSyncDetails(rig.rowOf(id));
        QCOMPARE(dialog->heading(), QStringLiteral("Pending Offline Sync"));
        // No attempt has been made yet, so there is no stored reason and the dialog falls back to
        // its default text.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDetailsMessage"))->text(), QStringLiteral("Unknown error"));
        // The whole style sheet is kept for an exact comparison after the refusal. The heading and
        // message change then, but the icon must not turn to the failed colour.
        const QString amber = dialog->findChild<QLabel*>(QStringLiteral("syncDetailsIcon"))->styleSheet();
        QVERIFY(amber.contains(QStringLiteral("#fef3c7")));
        testing::saveGrab(dialog, QStringLiteral("invoice-sync-details-pending"));
        QVERIFY(rig.server.addFault(refuseSales()));
        QTest::mouseClick(button(dialog, "syncDetailsRetry"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRetrying(), kNetworkWaitMs);
        QCOMPARE(dialog->heading(), QStringLiteral("Invoice Sync Failed"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDetailsMessage"))->text(), QStringLiteral("Out of stock"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDetailsIcon"))->styleSheet(), amber);
        // A refused retry leaves the dialog open, so the test closes it itself.
        dialog->reject();
    }

    void loadInPosThenReload()
    {
        ListRig rig;
        const QString id = rig.queueSale(QStringLiteral("Azee 500"));
        rig.reload();
        QPointer<SyncDetailsDialog> dialog = rig.actions->showSyncDetails(rig.rowOf(id));
        QTest::mouseClick(button(dialog, "syncDetailsLoadInPos"), Qt::LeftButton);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(rig.openedInPos.size(), 1);
        QCOMPARE(readString(rig.openedInPos[0], "localId"), id); // the stored payload with its local keys
        QCOMPARE(rig.openedInPos[0]["items"].size(), std::size_t(1));

        // The list reloads when the counter page closes, not before.
        QSignalSpy changes(rig.list.get(), &InvoiceListState::changed);
        // Lets events already waiting run first. Without this, a count of 0 would only show that a
        // reload had had no chance to start yet.
        settleEvents();
        QCOMPARE(changes.count(), 0);
        // Stands for the user leaving the counter: the suspended callback ends and the reload
        // after it can begin.
        emit rig.page.closed();
        QTRY_VERIFY_WITH_TIMEOUT(changes.count() > 0 && !rig.list->state().isLoading, kNetworkWaitMs);
    }

    void discardAsksFirst()
    {
        ListRig rig;
        const QString id = rig.queueSale(QStringLiteral("Pan 40"));
        rig.reload();
        QCOMPARE(rig.list->state().pendingSyncCount, 1);
        QPointer<SyncDetailsDialog> dialog = rig.actions->showSyncDetails(rig.rowOf(id));

        // "Cancel": nothing changes.
        QTest::mouseClick(button(dialog, "syncDetailsDiscard"), Qt::LeftButton);
        // The click has already returned with the question still open, so asking does not block
        // the test. The question is looked up as a child of the details dialog.
        auto* question = dialog->findChild<ConfirmDialog*>(QStringLiteral("discardDraftDialog"));
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Discard Offline Draft?"));
        QCOMPARE(question->messageLabel()->text(),
                 QStringLiteral("Are you sure you want to delete offline invoice T1-INV-100001? This cannot be undone."));
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        // Gives the code waiting for the answer time to go on, so the checks below would notice a
        // sale deleted despite "Cancel".
        settleEvents();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(rig.statusOf(id), QStringLiteral("pending"));

        // "Discard": only the queue row goes; nothing is sent.
        rig.server.clearRequestCounts();
        const qsizetype before = AppNotification::shownSnackBars().size();
        // Has to be set before the click: the question then answers itself with yes, and no button
        // in it needs pressing.
        ConfirmDialog::setNextAnswer(true);
        QTest::mouseClick(button(dialog, "syncDetailsDiscard"), Qt::LeftButton);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(snacksSince(before), QStringList{QStringLiteral("Offline invoice discarded.")});
        // The stored row is already gone when the dialog has closed. The list follows with its own
        // reload, which is why the next two checks wait.
        QVERIFY(rig.invoiceRow(id).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rig.list->state().pendingSyncCount, 0, kNetworkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.list->state().isLoading && rig.rowOf(id).is_null(), kNetworkWaitMs);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("DELETE")), 0);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("POST")), 0);
    }

    void manualSyncMessages_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<int>("badge");
        // With nothing waiting the sync still runs for the inventory, and the announcement leaves
        // out the invoice count.
        QTest::newRow("nothing waiting") << 0 << false
                                         << QStringList{"🔄 Syncing inventory and refreshing...",
                                                        "✅ Sync Complete: All data is up to date."}
                                         << 0;
        // Refusals do not count as an error of the sync itself: the closing message reports how
        // many sales are left, and the badge shows the same 2.
        QTest::newRow("two refused") << 2 << true
                                     << QStringList{"🔄 Syncing 2 offline invoice(s) and inventory...",
                                                    "⚠️ Partial Sync: 2 invoice(s) still pending."}
                                     << 2;
        QTest::newRow("two sent") << 2 << false
                                  << QStringList{"🔄 Syncing 2 offline invoice(s) and inventory...",
                                                 "✅ Sync Complete: All data is up to date."}
                                  << 0;
    }
    // A second press while the first sync reads its count starts nothing: one announcement, one outcome.
    void manualSyncMessages()
    {
        QFETCH(int, waiting);
        QFETCH(bool, refused);
        QFETCH(QStringList, snacks);
        QFETCH(int, badge);
        ListRig rig;
        for (int i = 0; i < waiting; ++i)
            rig.queueSale(QStringLiteral("Sale %1").arg(i));
        if (refused)
            QVERIFY(rig.server.addFault(refuseSales()));
        QSignalSpy syncing(rig.actions, &InvoiceSyncActions::syncingChanged);
        const qsizetype before = AppNotification::shownSnackBars().size();
        // The coroutine runs up to its first suspension before the call returns, so the syncing
        // flag is already set on the next line. That early flag is what turns the second press
        // away.
        QCoro::Task<void> first = rig.actions->manualSync();
        QVERIFY(rig.actions->isSyncing());
        await(rig.actions->manualSync()); // ends at once
        // A task can be moved but not copied, hence the std::move. Waiting here carries the first
        // sync through to its closing message.
        await(std::move(first));
        QCOMPARE(snacksSince(before), snacks);
        // One change to true and one back to false. A second press that got through would add to
        // this count.
        QCOMPARE(syncing.count(), 2);
        QCOMPARE(syncing.at(0).at(0).toBool(), true);
        QCOMPARE(syncing.at(1).at(0).toBool(), false);
        QTRY_COMPARE_WITH_TIMEOUT(rig.list->state().pendingSyncCount, badge, kNetworkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.list->state().isLoading, kNetworkWaitMs);
        // The number of rows is the same whether the sales were sent or refused. A sent sale must
        // not appear twice, once from the queue and once from the server.
        QCOMPARE(int(rig.list->state().items.size()), waiting);
    }

    void aReloadAfterSyncKeepsTheSearch_data()
    {
        QTest::addColumn<QStringList>("typed");  // the field's texts, in turn
        QTest::addColumn<QString>("then");       // "sync", "download" or "" (nothing)
        QTest::addColumn<int>("rxOnPageOne");    // "RX-" sales on page 1 (of 50 rows)
        QTest::addColumn<int>("listed");         // every row after the next page
        QTest::addColumn<int>("rxListed");
        // Of the 60 matching sales page 1 takes 50 and the next page the other 10, so the 30 OTC-
        // sales must not appear at all.
        QTest::newRow("a term, manual sync") << QStringList{"RX-"} << "sync" << 50 << 60 << 60;
        QTest::newRow("a term, cloud download") << QStringList{"RX-"} << "download" << 50 << 60 << 60;
        // One letter searches nothing: page 1 and the next page list every sale.
        QTest::newRow("one letter, manual sync") << QStringList{"X"} << "sync" << 20 << 90 << 60;
        // Here all 90 sales are listed, newest first: page 1 holds the 30 OTC- sales and 20 RX-
        // sales, and the next page the other 40 RX- sales.
        QTest::newRow("one letter, cloud download") << QStringList{"X"} << "download" << 20 << 90 << 60;
        // A term changed to one letter reloads nothing: the next page goes on with the term, not with
        // the letter (which finds none of these sales).
        QTest::newRow("a term changed to one letter") << QStringList{"RX-", "Z"} << "" << 50 << 60 << 60;
    }
    // The list read again after a sync or a download holds what the search box's term finds (all of
    // it for no term or a single letter), on page 1 and on the pages after it: the next page is
    // asked with the term its page 1 was asked with, so no sale is listed twice or left out.
    void aReloadAfterSyncKeepsTheSearch()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, then);
        QFETCH(int, rxOnPageOne);
        QFETCH(int, listed);
        QFETCH(int, rxListed);
        ListRig rig;
        // Posts straight to the server, past the offline queue, so these sales exist only there
        // until the list or a download fetches them. The status is returned because the caller
        // checks for 201.
        const auto sell = [&rig](const QString& number) {
            const auto reply = rig.server.sendJson(
                "POST", QStringLiteral("/api/invoice"),
                json{{"invoiceNumber", ss(number)},
                     {"items", json::array({json{{"medicineName", "Cetirizine"}, {"quantity", 1}, {"unitPrice", 10}}})}},
                rig.token);
            return reply.status;
        };
        for (int i = 0; i < 60; ++i)
            QCOMPARE(sell(QStringLiteral("RX-%1").arg(i)), 201);
        for (int i = 0; i < 30; ++i) // newer: the first rows of an unsearched list
            QCOMPARE(sell(QStringLiteral("OTC-%1").arg(i)), 201);
        await(rig.list->loadInvoices()); // as the list opens
        // Each text is awaited before the next one is typed, so the list has settled on "RX-" by
        // the time "Z" arrives and must then leave it alone.
        for (const QString& text : typed)
            await(rig.list->onSearchChanged(text));
        QCOMPARE(int(rig.list->state().items.size()), 50);

        // An empty "then" takes neither branch, so that case goes straight to paging with the
        // changed search text.
        if (then == QLatin1String("download"))
            await(rig.actions->downloadAllCloudInvoices());
        else if (then == QLatin1String("sync"))
            await(rig.actions->manualSync());
        // Lets requests still running finish before the rows are read; the list may still be
        // loading after that, so its flag is waited for as well.
        QVERIFY(settleNetwork());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.list->state().isLoading, kNetworkWaitMs);
        // Reads the list's state anew at each call, so it has to be called again after loadMore(),
        // as is done for the full list.
        const auto numbers = [&rig] {
            QStringList shown;
            for (const json& row : rig.list->state().items)
                shown << readString(row, "invoiceNumber");
            return shown;
        };
        QCOMPARE(numbers().size(), 50);
        QCOMPARE(numbers().filter(QStringLiteral("RX-")).size(), rxOnPageOne);
        await(rig.list->loadMore());
        const QStringList all = numbers();
        QCOMPARE(all.size(), listed);
        QCOMPARE(all.filter(QStringLiteral("RX-")).size(), rxListed);
        // A set drops repeats, so an equal size means no sale is listed twice. Together with the
        // total above, it also means none is left out.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), listed);
        // The second page brought 10 or 40 rows, fewer than the 50 of a full page, so the list
        // must know that it has reached the end.
        QVERIFY(!rig.list->state().hasMore);
    }

    void cloudDownloadShowsItsProgress()
    {
        ListRig rig;
        for (int i = 0; i < 250; ++i) {
            const auto reply = rig.server.sendJson(
                "POST", QStringLiteral("/api/invoice"),
                json{{"items", json::array({json{{"medicineName", "Cetirizine"}, {"quantity", 1}, {"unitPrice", 10 + i}}})}},
                rig.token);
            QCOMPARE(reply.status, 201);
        }
        // The call runs up to its first wait, which is enough to open the progress dialog. It can
        // be looked up at once, before anything has been downloaded.
        QCoro::Task<void> download = rig.actions->downloadAllCloudInvoices();
        auto* progress = rig.view.findChild<ProgressDialog*>();
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->windowTitle(), QStringLiteral("Downloading Cloud Invoices"));
        // The user cannot close it.
        QTest::keyClick(progress, Qt::Key_Escape);
        progress->close();
        QVERIFY(progress->isVisible());

        QPointer<ProgressDialog> open(progress);
        QStringList details;
        int barMaximum = 0;
        QString lastMessage;
        // The dialog is also the context object, so the connection ends with it. The lambda writes
        // to local variables by reference, which is fine as the download is awaited inside this
        // function.
        connect(progress, &ProgressDialog::updated, progress, [&] {
            lastMessage = progress->message();
            // Keeps a detail only when it is not empty and differs from the last one kept, so
            // repeated updates at the same count do not add entries to the list compared below.
            if (!progress->detail().isEmpty() && (details.isEmpty() || details.last() != progress->detail()))
                details << progress->detail();
            // Keeps the largest maximum seen, so the check does not depend on the state the bar is
            // left in when the download ends.
            barMaximum = std::max(barMaximum, progress->bar()->maximum());
        });
        await(std::move(download));
        // Progress moves in steps of 100 from 0, and the last step covers the remaining 50: 0,
        // 100, 200, 250.
        QCOMPARE(details, (QStringList{"0 of 250 invoices saved", "100 of 250 invoices saved", "200 of 250 invoices saved",
                                       "250 of 250 invoices saved"}));
        QCOMPARE(lastMessage, QStringLiteral("Download complete!"));
        QCOMPARE(barMaximum, 250);
        settleEvents();
        QVERIFY(!open || !open->isVisible());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("✅ Cloud invoices downloaded successfully!"));
        // Asks the store for the rows after the first 200. Had any of the 250 not been saved, this
        // page would come back short.
        const json local = await(rig.db->getAllInvoices(QString(), 200));
        QCOMPARE(int(local.size()), 50); // 250 kept: the fifth page of 50 is full
        QTRY_VERIFY_WITH_TIMEOUT(!rig.list->state().isLoading && rig.list->state().items.size() == 50, kNetworkWaitMs);
    }

    void cloudDownloadThatFailsIsReported()
    {
        ListRig rig;
        ServerFault down;
        down.path = QStringLiteral("/api/invoice");
        // Only GET is refused, the request that reads invoices. The count of -1 further down keeps
        // the fault in place should the download ask more than once.
        down.method = QStringLiteral("GET");
        down.status = 503;
        down.body = R"({"message":"Service unavailable"})";
        down.contentType = "application/json";
        down.count = -1;
        QVERIFY(rig.server.addFault(down));
        // Returns normally although the download fails: the failure reaches the user as a snack
        // bar and not the caller as an exception.
        await(rig.actions->downloadAllCloudInvoices());
        settleEvents();
        // The progress dialog cannot be closed by the user, so a failure has to take it down.
        // Deleted and hidden are both accepted.
        QVERIFY(!rig.view.findChild<ProgressDialog*>() || !rig.view.findChild<ProgressDialog*>()->isVisible());
        const QString last = AppNotification::shownSnackBars().last();
        // Only the fixed beginning is compared, since the reason follows after the colon. If the
        // check fails, the full text is printed.
        QVERIFY2(last.startsWith(QStringLiteral("❌ Error: Failed to download invoices: ")), qPrintable(last));
    }
};

// These tests create widgets and use the clipboard, so they need a full GUI application, unlike
// the row tests.
QTEST_MAIN(InvoiceSyncActionsTest)
#include "tst_invoice_sync_actions.moc"
