/*
 * Runs the sync service against a test server and compares three things after each pass: the row
 * in the local database, the invoices the server holds, and the number of requests it received.
 * Each test that syncs builds its own SyncRig, queues sales or prescriptions through it, often
 * adds a ServerFault that spoils chosen answers, and then awaits syncData, syncNow or a single
 * retry. No state passes from one test to the next. Request counts add up over a test until
 * clearRequestCounts, so many expected numbers are running totals.
 */
#include "core/date_text.h"
#include "features/premium_pos_search/providers/search_pipeline.h"
#include "features/sync/services/sync_state.h"
#include "services/local_db/sync_fixture.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;

class SyncServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void salesQueuedOfflineReachTheServerOnce()
    {
        SyncRig rig;
        // The server stops before the sales are queued, so the first pass finds nobody to answer
        // it.
        rig.server.stop();
        QStringList ids;
        for (int i = 0; i < 3; ++i)
            ids << rig.queueSale(QStringLiteral("Paracetamol 500mg"), i + 1);
        // The pass must end normally although each send fails; an exception here would end the
        // test before the rows are looked at.
        await(rig.sync->syncData()); // the server is away: nothing is lost
        for (const QString& id : ids) {
            const Row row = rig.invoiceRow(id);
            QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
            // An unreachable server costs one attempt: failCount goes from 0 to 1 and the row
            // stays pending, four attempts short of the limit checked in the next test.
            QCOMPARE(row.value(QStringLiteral("failCount")).toInt(), 1);
        }
        QVERIFY(rig.server.start());
        await(rig.sync->syncNow());
        for (const QString& id : ids) {
            const Row row = rig.invoiceRow(id);
            QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
            const json payload = payloadOf(row);
            QVERIFY(payload.contains("id")); // the server's invoice replaced the request
            // The local id travels with the sale and comes back in the server's invoice. It ties
            // the two together, because the payload's own id is now the server's while the row is
            // still found by the local one.
            QCOMPARE(QString::fromStdString(payload["offlineId"]), id);
            // the line kept the tax, batch and HSN code it was sold with
            QCOMPARE(payload["items"][0]["gstPercent"].get<double>(), 12.0);
            QCOMPARE(QString::fromStdString(payload["items"][0]["batchNumber"]), QStringLiteral("B77"));
            QCOMPARE(QString::fromStdString(payload["items"][0]["hsnCode"]), QStringLiteral("3004"));
        }
        // Three sales and two passes must give three invoices, not six: the failed first pass
        // leaves no trace on the server.
        QCOMPARE(rig.serverInvoices()["total"].get<int>(), 3);
        QCOMPARE(await(rig.sync->getPendingInvoiceCount()), 0);
        // A second pass sends nothing again.
        rig.server.clearRequestCounts();
        await(rig.sync->syncNow());
        // The counts were cleared just before this pass, so any POST seen here would be a synced
        // row sent a second time.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("POST")), 0);
    }

    void refusedSaleFailsAfterFiveAttemptsAndSyncNowRetries()
    {
        SyncRig rig;
        const QString id = rig.queueSale(QStringLiteral("Crocin"));
        ServerFault refuse;
        refuse.path = QStringLiteral("/api/invoice");
        refuse.method = QStringLiteral("POST");
        refuse.mode = FaultMode::Status;
        refuse.status = 422;
        refuse.body = R"({"message":"Out of stock"})";
        refuse.contentType = "application/json";
        // A count of -1 keeps the refusal standing for all the passes below, until clearFaults
        // ends it.
        refuse.count = -1;
        QVERIFY(rig.server.addFault(refuse));
        // Passes 1 to 4 leave the sale pending with failCount 1 to 4; pass 5 brings the count to 5
        // and turns the status to failed. The stored error is the "message" field of the server's
        // JSON body, not the bare status code.
        for (int pass = 1; pass <= 5; ++pass) {
            await(rig.sync->syncData());
            const Row row = rig.invoiceRow(id);
            QCOMPARE(row.value(QStringLiteral("failCount")).toInt(), pass);
            QCOMPARE(row.value(QStringLiteral("status")).toString(), pass < 5 ? QStringLiteral("pending") : QStringLiteral("failed"));
            QCOMPARE(row.value(QStringLiteral("lastError")).toString(), QStringLiteral("Out of stock"));
        }
        await(rig.sync->syncData()); // given up until asked
        // Six passes have run but only five requests were made: a background pass skips a failed
        // row.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("POST")), 5);

        QVERIFY(rig.server.clearFaults());
        await(rig.sync->syncNow());
        // The total goes from 5 to 6 because syncNow takes up failed rows again, and one attempt
        // is enough once the server accepts the sale.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("POST")), 6);
        QCOMPARE(rig.invoiceRow(id).value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
    }

    void lostReplyLeavesOneInvoiceOnTheServer()
    {
        SyncRig rig;
        const QString id = rig.queueSale(QStringLiteral("Azee 500"));
        ServerFault drop;
        drop.path = QStringLiteral("/api/invoice");
        drop.method = QStringLiteral("POST");
        drop.mode = FaultMode::Drop;
        drop.afterHandling = true; // the server makes the invoice, the reply never arrives
        drop.count = -1;
        QVERIFY(rig.server.addFault(drop));
        await(rig.sync->syncData());
        // Seen from the client, a lost reply is a failed send, so the sale has to stay queued
        // although the server already holds its invoice.
        QCOMPARE(rig.invoiceRow(id).value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
        // At least one, not exactly one: the test leaves open whether the client repeats the
        // request within a pass.
        QVERIFY(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("POST")) >= 1);
        QVERIFY(rig.server.clearFaults());
        await(rig.sync->syncData());
        const Row row = rig.invoiceRow(id);
        QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        const json onServer = rig.serverInvoices();
        // The second pass posts the same sale again, and the total of 1 shows that the server
        // answers with the invoice it made before instead of adding another.
        QCOMPARE(onServer["total"].get<int>(), 1);
        // The local row must end up with the id of that one invoice, or later edits would be
        // addressed to something the server does not know.
        QVERIFY(onServer["items"][0]["id"] == payloadOf(row)["id"]);
    }

    void singleRetryAndItsFailures()
    {
        SyncRig rig;
        const QString id = rig.queueSale(QStringLiteral("Dolo 650"));
        ServerFault refuse;
        refuse.path = QStringLiteral("/api/invoice");
        refuse.method = QStringLiteral("POST");
        // No mode is set, so the test relies on the default one answering with this status.
        refuse.status = 409;
        // The fault is used up by the first call; the second call reaches the server's normal
        // handling.
        refuse.count = 1;
        QVERIFY(rig.server.addFault(refuse));
        Result<json> failed = await(rig.sync->syncSingleInvoice(id));
        QVERIFY(failed.isFailure());
        QCOMPARE(failed.failure().statusCode, std::optional<int>(409));
        // A refused single retry marks the sale failed at once, unlike a background pass, which
        // keeps it pending until the fifth refusal.
        QCOMPARE(rig.invoiceRow(id).value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
        // The row is in the failed state now, so this also shows that a single retry accepts
        // failed sales and not just pending ones.
        Result<json> ok = await(rig.sync->syncSingleInvoice(id));
        QVERIFY(ok.isSuccess());
        QVERIFY(ok.data().contains("invoiceNumber"));
        Result<json> again = await(rig.sync->syncSingleInvoice(id));
        QCOMPARE(again.failure().message, QStringLiteral("Invoice not found in local offline queue or is already synced."));
        // This failure comes from looking in the local queue, not from an HTTP answer, so it
        // carries no status code.
        QCOMPARE(again.failure().statusCode, std::optional<int>());
    }

    void editAnsweredWithoutBodyKeepsWhatWasSent()
    {
        SyncRig rig;
        // The invoice is made directly on the server, past the sync service, so that there is a
        // server id to edit.
        const json created = rig.server.sendJson("POST", QStringLiteral("/api/invoice"),
                                                 json{{"items", json::array({json{{"medicineName", "A"}, {"quantity", 1}, {"unitPrice", 10}}})}},
                                                 rig.token).json();
        const QString serverId = QString::fromStdString(created["id"]);
        json edit{{"id", serverId.toStdString()}, {"paymentMode", "UPI"}, {"invoiceNumber", created["invoiceNumber"]},
                  {"items", json::array({json{{"medicineName", "A"}, {"quantity", 3.0}, {"unitPrice", 10.0}}})}};
        // The edit is queued under the server's id rather than a fresh local one, and it is sent
        // as a PUT to that invoice's address.
        await(rig.db->queueInvoice(serverId, QString::fromStdString(edit.dump()), {}));
        ServerFault noBody;
        noBody.path = QStringLiteral("/api/invoice/") + serverId;
        noBody.method = QStringLiteral("PUT");
        // A 204 has no body, so there is no invoice to put in place of the queued payload. The row
        // must keep the edit as sent; storing the empty answer would lose the items.
        noBody.status = 204;
        QVERIFY(rig.server.addFault(noBody));
        await(rig.sync->syncData());
        const Row row = rig.invoiceRow(serverId);
        QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        const json stored = payloadOf(row);
        QCOMPARE(QString::fromStdString(stored["id"]), serverId);
        QCOMPARE(QString::fromStdString(stored["paymentMode"]), QStringLiteral("UPI"));
        QCOMPARE(stored["items"][0]["quantity"].get<double>(), 3.0);
        // an edit is never sent as a new invoice
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("POST")), 1);
    }

    void everyAttachedPrescriptionIsLinked()
    {
        SyncRig rig;
        QStringList rx;
        for (int i = 0; i < 2; ++i) {
            const QString path = rig.dir.filePath(QStringLiteral("scan%1.jpg").arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The two scans differ in size (1000 and 1001 bytes) and in content, so they cannot
            // pass for the same file.
            f.write(QByteArray(1000 + i, char('a' + i)));
            f.close();
            rx << QUuid::createUuid().toString(QUuid::WithoutBraces);
            await(rig.db->queuePrescription(rx.last(), path, QStringLiteral("guest")));
        }
        // The sale names both prescriptions in its list and the first one once more on its own;
        // both have to be linked in the end, not just the first.
        const QString sale = rig.queueSale(QStringLiteral("Amoxicillin"), 1, 80, rx, rx.first());
        // Uploads fail in the first pass; the sale goes without them.
        ServerFault away;
        away.path = QStringLiteral("/api/prescription/upload");
        away.status = 400;
        // Two refusals, one for each scan, use up the fault in the first pass, so the second pass
        // gets normal answers.
        away.count = 2;
        QVERIFY(rig.server.addFault(away));
        await(rig.sync->syncData());
        QCOMPARE(rig.invoiceRow(sale).value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        const Row failed = *await(rig.db->getPrescription(rx.first()));
        QCOMPARE(failed.value(QStringLiteral("failCount")).toInt(), 1);
        // The fault has no body to take a message from, so the error text is built from the
        // status, unlike the refused sale above with its "Out of stock".
        QCOMPARE(failed.value(QStringLiteral("lastError")).toString(), QStringLiteral("HTTP 400: Bad Request"));
        {
            // The worker's queued database work is finished before a second connection writes to
            // the same file. The block ends that connection's life before the next pass starts.
            localdb::DbWorker::instance().drain();
            localdb::Connection c(rig.db->filePath());
            c.execute(QStringLiteral("UPDATE offline_prescriptions SET lastAttemptAt = NULL")); // past the back-off
        }
        // The sale is already synced, so this pass has to add the links to an invoice that exists
        // on the server, not send them along with a new one.
        await(rig.sync->syncData());
        QStringList serverIds;
        for (const QString& id : rx) {
            const Row row = *await(rig.db->getPrescription(id));
            QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
            serverIds << row.value(QStringLiteral("serverId")).toString();
        }
        const json invoice = rig.serverInvoices()["items"][0];
        QStringList linked;
        for (const json& id : invoice["prescriptionIds"])
            linked << QString::fromStdString(id);
        // Each server id must be among the linked ones; further entries in the list would not fail
        // the test.
        for (const QString& id : serverIds)
            QVERIFY2(linked.contains(id), qPrintable(id));
    }

    // The limit is one second for each 51,200 bytes, but at least 120. A 400 KB file would need
    // 409600 / 51200 = 8 seconds and gets 120; 12,800,000 bytes give 250. The rows from two
    // minutes upwards are exact multiples, so they do not settle how a remainder is rounded.
    void uploadTimeOutFollowsTheFileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("seconds");
        QTest::newRow("an empty file") << qint64(0) << 120;
        QTest::newRow("a 400 KB compressed copy") << qint64(400 * 1024) << 120;
        QTest::newRow("just two minutes' worth") << qint64(120 * 51200) << 120;
        QTest::newRow("a second more") << qint64(121 * 51200) << 121;
        QTest::newRow("a 12,800,000-byte PDF") << qint64(12800000) << 250;
    }
    void uploadTimeOutFollowsTheFileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, seconds);
        // The raw count is compared, so the function must return whole seconds; the same duration
        // in milliseconds would give 120000 and fail.
        QCOMPARE(sync::prescriptionUploadTimeout(bytes).count(), qint64(seconds));
    }

    // The shared client gives up after a moment here; the server takes longer than that to answer the
    // upload, yet well within the upload's own limit, so the prescription is uploaded at the first try.
    void aSlowUploadAnswerIsWaitedFor()
    {
        SyncRig rig(QStringLiteral("greenlife"), [](ApiClient::Options& options) {
            options.sendTimeout = options.receiveTimeout = std::chrono::milliseconds(300);
        });
        const QString path = rig.dir.filePath(QStringLiteral("bill.pdf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4000, 'p'));
        f.close();
        const QString rx = QUuid::createUuid().toString(QUuid::WithoutBraces);
        await(rig.db->queuePrescription(rx, path, QStringLiteral("guest")));
        ServerFault slow;
        slow.path = QStringLiteral("/api/prescription/upload");
        slow.mode = FaultMode::Delay;
        // 1500 ms is five times the client's 300 ms, yet far below the 120 seconds that a file of
        // 4,000 bytes is allowed.
        slow.delayMs = 1500;
        QVERIFY(rig.server.addFault(slow));
        await(rig.sync->syncData());
        const Row row = *await(rig.db->getPrescription(rx));
        QCOMPARE(row.value(QStringLiteral("lastError")).toString(), QString());
        // No failure may be on record: a time-out followed by a successful retry would also end as
        // synced, but with a count above 0.
        QCOMPARE(row.value(QStringLiteral("failCount")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        QVERIFY(!row.value(QStringLiteral("serverId")).toString().isEmpty());
    }

    void snapshotReadsEveryPage()
    {
        SyncRig rig;
        const auto generated = rig.server.send("POST", QStringLiteral("/__test/medicine/generate?tenant=greenlife&count=12001&replace=true&active=all"));
        QCOMPARE(generated.status, 200);
        rig.server.clearRequestCounts();
        await(rig.sync->forceInventorySync());
        // Three page requests fetch all 12,001 medicines; stopping after the first page would
        // leave the local count below short.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/medicine"), QStringLiteral("GET")), 3);
        QCOMPARE(await(rig.db->getInventoryCount()), 12001);
        // fresh for five minutes: a pass does not fetch it again; syncNow does
        await(rig.sync->syncData());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/medicine"), QStringLiteral("GET")), 3);
        await(rig.sync->syncNow());
        // The counts were not cleared in between, so 6 is the first three pages plus three more
        // for syncNow.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/medicine"), QStringLiteral("GET")), 6);
    }

    void failedSnapshotKeepsTheCopyAndReportsTheFailure()
    {
        SyncRig rig;
        await(rig.sync->forceInventorySync());
        // A filled local copy is needed first, otherwise "unchanged" could not be told from
        // "emptied".
        const int before = await(rig.db->getInventoryCount());
        QVERIFY(before > 0);
        ServerFault broken;
        broken.path = QStringLiteral("/api/medicine");
        broken.method = QStringLiteral("GET");
        broken.mode = FaultMode::Status;
        broken.status = 200;
        // The answer is well-formed, but its only medicine has no prices, so nothing on the page
        // can be used. That must count as a failure, since taking it as an empty inventory would
        // wipe the local copy.
        broken.body = R"({"items":[{"id":"x1","name":"No prices"}],"total":1})";
        broken.contentType = "application/json";
        QVERIFY(rig.server.addFault(broken));
        QVERIFY(runToEnd(rig.sync->forceInventorySync()).error);
        QCOMPARE(await(rig.db->getInventoryCount()), before);
    }

    void anUnreadableMedicineIsLeftOutOfTheSnapshot()
    {
        SyncRig rig;
        ServerFault page;
        page.path = QStringLiteral("/api/medicine");
        page.method = QStringLiteral("GET");
        page.mode = FaultMode::Status;
        page.status = 200;
        // The first as purchases store it (alert days 30.0), the second without its prices.
        page.body = R"({"items":[{"id":"p1","name":"Bought","mrpPrice":20,"purchasePrice":12,"stockQuantity":10,)"
                    R"("minStockLevel":2,"expiryAlertDays":30.0},{"id":"x1","name":"No prices"}],"total":2})";
        page.contentType = "application/json";
        QVERIFY(rig.server.addFault(page));
        await(rig.sync->forceInventorySync());
        // The server says 2 and one is stored: a single unreadable entry is dropped without
        // failing the snapshot, as long as others can be read. The alert days sent as 30.0 must
        // not make the first entry unreadable.
        QCOMPARE(await(rig.db->getInventoryCount()), 1);
        QCOMPARE(await(rig.db->searchInventory(QStringLiteral("Bought"))).size(), 1);
    }

    // An expiry of April made at midnight in India is "2027-03-31T18:30:00.000Z" on the server: the local
    // copy keeps it a moment, so the counter's offline search shows 04/27, and its date part stays the
    // UTC date that sorts the batches.
    void aSnapshotExpiryKeepsItsMonth()
    {
        SyncRig rig;
        ServerFault page;
        page.path = QStringLiteral("/api/medicine");
        page.method = QStringLiteral("GET");
        page.mode = FaultMode::Status;
        page.status = 200;
        page.body = R"({"items":[{"id":"p1","name":"Bought","mrpPrice":20,"purchasePrice":12,"stockQuantity":10,)"
                    R"("minStockLevel":2,"expiryAlertDays":30.0,"expiryDate":"2027-03-31T18:30:00.000Z"}],"total":1})";
        page.contentType = "application/json";
        QVERIFY(rig.server.addFault(page));
        await(rig.sync->forceInventorySync());
        const auto rows = await(rig.db->searchInventory(QStringLiteral("Bought")));
        QCOMPARE(rows.size(), 1);
        const QString stored = rows.front().value(QStringLiteral("expiryDate")).toString();
        QCOMPARE(stored.left(10), QStringLiteral("2027-03-31"));
        const auto expiry = pos_search::expiryMoment(stored);
        QVERIFY(expiry);
        // 18:30 UTC plus 5:30 is midnight on 1 April in India, hence 04/27; formatting the UTC
        // date instead would give 03/27.
        QCOMPARE(localText(*expiry, QStringLiteral("MM/yy")), QStringLiteral("04/27"));
    }

    void downloadKeepsUnsentSales()
    {
        SyncRig rig;
        for (int i = 0; i < 3; ++i)
            rig.server.sendJson("POST", QStringLiteral("/api/invoice"),
                                json{{"items", json::array({json{{"medicineName", "A"}, {"quantity", 1}, {"unitPrice", 10}}})}}, rig.token);
        const QString pending = rig.queueSale(QStringLiteral("Unsent"));
        QStringList messages;
        // The callback's two numbers are ignored; only the order of the messages matters here,
        // with one at the start and one at the end.
        await(rig.sync->downloadAllCloudInvoices(*rig.invoices, [&](int, int, QString m) { messages << m; }));
        QCOMPARE(messages.first(), QStringLiteral("Starting download..."));
        QCOMPARE(messages.last(), QStringLiteral("Download complete!"));
        const json all = await(rig.db->getAllInvoices({}, 0));
        // Three invoices from the server plus the one queued sale make 4. The download must merge
        // with the queue, because replacing the table would lose a sale the server has never seen.
        QCOMPARE(all.size(), size_t(4));
        QCOMPARE(rig.invoiceRow(pending).value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
    }
};

// The tests need an event loop but no windows, so this main creates a QCoreApplication. The class
// is declared in a .cpp file, so its moc code is included below; without it the program would not
// link.
QTEST_GUILESS_MAIN(SyncServiceTest)
#include "tst_sync_service.moc"
