/*
 * Checks the store behind offline work: sales waiting to be sent, prescriptions with their
 * attempts, and the local copy of the stock. A sale goes in as JSON text and comes back from the
 * invoice list with its total, payment state and sync state filled in; later tests move it through
 * failure, retry, sending and deletion. Each test, and each data row, works on a database file of
 * its own. Where a test opens the file directly, it first lets the database worker finish.
 */
#include "store_fixture.h"
#include "support/mock_clock.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// The text shows the type as well as the value: a whole number prints as 0 and a double as 0.0, so
// JCOMPARE tells the two apart.
QString text(const json& j) { return QString::fromStdString(j.dump()); }

// Compares a JSON value with a plain value through their JSON texts.
#define JCOMPARE(actual, expected) QCOMPARE(text(actual), text(json(expected)))

// Gives a null value when no sale has the id. Reading a member of that gives null again, so a
// missing sale shows up as a failed comparison.
json byLocalId(const json& list, const std::string& id)
{
    for (const json& inv : list)
        if (inv["localId"] == id)
            return inv;
    return json();
}

} // namespace

class OfflineQueues : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Numbers the stores, so tests that share the directory do not share a file. A test that uses
    // the number without raising it opens its own file again.
    int m_n = 0;
    std::unique_ptr<DatabaseService> m_db;

private Q_SLOTS:
    void init() { m_db = std::make_unique<DatabaseService>(QStringLiteral("q%1").arg(++m_n), m_dir.path()); }
    void cleanup()
    {
        m_db.reset();
        // The file closes on the worker: let it finish (and log) before the next row starts.
        localdb::DbWorker::instance().drain();
    }

    // Without a payment mode a sale counts as paid in full. In the wholesale row the discounts
    // follow one another before tax: 10 x 100 is 1000, less 10% is 900, less 5% is 855, and with
    // 12% tax 957.6.
    void listedSalesGetTotalsAndPaymentState_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("remaining");
        // First line: 2 x 50 less 10 is 90, with 12% tax 100.8. Second line: 100 with 5% tax is
        // 105. Together they make the 205.8 expected below.
        const QByteArray twoLines = R"("items":[{"quantity":2,"unitPrice":50,"discountAmount":10,"gstPercent":12},
                                                 {"quantity":1,"unitPrice":100,"gstPercent":5}])";
        QTest::newRow("cash") << QByteArray("{" + twoLines + "}") << 205.8 << "Paid" << 205.8 << 0.0;
        // Wholesale trade and scheme discounts count in the listed total.
        QTest::newRow("wholesale") << QByteArray(R"({"isWholesale":true,"items":[{"quantity":10,"unitPrice":100,"tradeDiscountPercent":10,
                                                  "schemeDiscountPercent":5,"gstPercent":12}]})")
                                   << 957.6 << "Paid" << 957.6 << 0.0;
        // The percentage and the amount both describe the same 10, and it is taken off once: 100
        // less 10 is 90, with 5% tax 94.5.
        QTest::newRow("retail line percent") << QByteArray(R"({"items":[{"quantity":2,"unitPrice":50,"itemDiscountPercent":10,
                                                             "discountAmount":10,"gstPercent":5}]})")
                                             << 94.5 << "Paid" << 94.5 << 0.0;
        // A credit sale stays Unpaid until the whole total is received; a part payment shows only
        // in the two amounts.
        QTest::newRow("credit, part paid") << QByteArray(R"({"paymentMode":"Credit","totalAmount":500,"amountReceived":200})")
                                           << 500.0 << "Unpaid" << 200.0 << 300.0;
        // The mode is recognised in lower case too. Money received beyond the total is kept as a
        // negative remainder, not cut to zero.
        QTest::newRow("credit, over paid") << QByteArray(R"({"paymentMode":"credit","totalAmount":500,"amountReceived":600})")
                                           << 500.0 << "Paid" << 600.0 << -100.0;
        // Paid and remaining to the paisa: received amounts summed in doubles are neither short nor over.
        QTest::newRow("credit, paid to the paisa")
            << QByteArray(R"({"paymentMode":"Credit","totalAmount":300.8,"amountReceived":300.79999999999995})")
            << 300.8 << "Paid" << 300.8 << 0.0;
        // In doubles 0.3 - 0.1 is 0.19999999999999998; the listed remainder is the rounded 0.2.
        QTest::newRow("credit, remaining in paise")
            << QByteArray(R"({"paymentMode":"Credit","totalAmount":0.3,"amountReceived":0.1})") << 0.3 << "Unpaid" << 0.1 << 0.2;
        // A total, state and amounts that are already in the payload are passed on as they are,
        // not worked out again.
        QTest::newRow("server's own state kept")
            << QByteArray(R"({"totalAmount":90,"paymentStatus":"Unpaid","amountPaid":5,"amountRemaining":85})") << 90.0
            << "Unpaid" << 5.0 << 85.0;
    }
    void listedSalesGetTotalsAndPaymentState()
    {
        QFETCH(QByteArray, payload);
        QFETCH(double, total);
        QFETCH(QString, status);
        QFETCH(double, paid);
        QFETCH(double, remaining);
        await(m_db->queueInvoice(QStringLiteral("local_inv_1"), QString::fromUtf8(payload), {}));
        const json list = await(m_db->getAllInvoices({}, 0));
        QCOMPARE(list.size(), size_t(1));
        const json& inv = list[0];
        QCOMPARE(inv["totalAmount"].get<double>(), total);
        QCOMPARE(QString::fromStdString(inv["paymentStatus"]), status);
        QCOMPARE(inv["amountPaid"].get<double>(), paid);
        // QCOMPARE allows doubles a tiny relative difference, and next to 0.0 that leaves no room
        // at all: a settled sale must have a remainder of exactly zero.
        QCOMPARE(inv["amountRemaining"].get<double>(), remaining);
        // The payloads name neither a customer nor a sync state, so these are the values a freshly
        // queued sale is listed with.
        JCOMPARE(inv["syncStatus"], "pending");
        JCOMPARE(inv["customerName"], "Walk-in Customer");
        QVERIFY(inv["syncError"].is_null());
        JCOMPARE(inv["failCount"], 0);
    }

    // A sale without a time of its own gets one when it is queued, not when it is read. Otherwise
    // its place in the list would move with each reading.
    void queuedSaleKeepsTheTimeItWasMade()
    {
        kelvora::testing::MockClock clock;
        await(m_db->queueInvoice(QStringLiteral("local_inv_1"), QStringLiteral(R"({"items":[]})"), {}));
        const json first = await(m_db->getAllInvoices({}, 0))[0];
        clock.advance(std::chrono::seconds(5)); // read again later
        const json second = await(m_db->getAllInvoices({}, 0))[0];
        QCOMPARE(text(first["createdAt"]), text(second["createdAt"]));
        // and a sale that carries its own time keeps it
        await(m_db->queueInvoice(QStringLiteral("local_inv_2"),
                                    QStringLiteral(R"({"createdAt":"2026-01-02T10:00:00.000"})"), {}));
        JCOMPARE(byLocalId(await(m_db->getAllInvoices({}, 0)), "local_inv_2")["createdAt"], "2026-01-02T10:00:00.000");
    }

    // The list is newest first by the time each sale was made, whatever its queue id.
    void listedNewestFirst()
    {
        // The three sales are queued in neither time order nor id order, so only sorting by the
        // sale's time gives the expected list.
        await(m_db->queueInvoice(QStringLiteral("local_inv_f00"), QStringLiteral(R"({"createdAt":"2026-01-02T09:00:00.000"})"), {}));
        await(m_db->queueInvoice(QStringLiteral("local_inv_0aa"), QStringLiteral(R"({"createdAt":"2026-01-02T11:30:00.000"})"), {}));
        await(m_db->queueInvoice(QStringLiteral("local_inv_9bb"), QStringLiteral(R"({"createdAt":"2026-01-01T18:00:00.000"})"), {}));
        // Text that cannot be read as JSON is accepted into the queue but not shown in the list.
        await(m_db->queueInvoice(QStringLiteral("local_inv_zzz"), QStringLiteral("not json"), {}));
        QStringList order;
        for (const json& inv : await(m_db->getAllInvoices({}, 0)))
            order << QString::fromStdString(inv["localId"].get<std::string>());
        QCOMPARE(order, (QStringList{QStringLiteral("local_inv_0aa"), QStringLiteral("local_inv_f00"), QStringLiteral("local_inv_9bb")}));
        // The second argument is the number of sales to skip, counted in the sorted list: past 0aa
        // the next is f00.
        JCOMPARE(await(m_db->getAllInvoices({}, 1))[0]["localId"], "local_inv_f00");
    }

    // A file made before the list kept the sales' times in an index gets the index as it opens, filled
    // for the rows already stored, and lists them newest first as before.
    void storedSalesGetTheTimeIndex()
    {
        await(m_db->queueInvoice(QStringLiteral("local_inv_f00"), QStringLiteral(R"({"createdAt":"2026-01-02T09:00:00.000"})"), {}));
        await(m_db->queueInvoice(QStringLiteral("local_inv_0aa"), QStringLiteral(R"({"createdAt":"2026-01-02T11:30:00.000"})"), {}));
        await(m_db->queueInvoice(QStringLiteral("local_inv_9bb"), QStringLiteral(R"({"createdAt":"2026-01-01T18:00:00.000"})"), {}));
        const QString path = m_db->filePath();
        // The service has to be gone and its file closed on the worker before the test changes the
        // file through a connection of its own.
        m_db.reset();
        localdb::DbWorker::instance().drain();
        // Opens a connection for each question and closes it on return, so no handle is left to
        // get in the way of the service.
        const auto hasIndex = [&path] {
            localdb::Connection file(path);
            return file.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                              "name = 'offline_invoices_by_time'")).toInt() == 1;
        };
        // Makes sure the index was there to begin with; without this the drop below would prove
        // nothing.
        QVERIFY(hasIndex());
        {
            localdb::Connection file(path);
            file.exec(QStringLiteral("DROP INDEX offline_invoices_by_time"));
            // Dropping the index does not change the file's version. The file still counts as
            // current, so a step tied to an older version number would not bring the index back.
            QCOMPARE(file.userVersion(), 11);
        }
        // The counter is not raised, so this opens the same file again with its three sales.
        m_db = std::make_unique<DatabaseService>(QStringLiteral("q%1").arg(m_n), m_dir.path());
        QStringList order;
        for (const json& inv : await(m_db->getAllInvoices({}, 0)))
            order << QString::fromStdString(inv["localId"].get<std::string>());
        QCOMPARE(order, (QStringList{QStringLiteral("local_inv_0aa"), QStringLiteral("local_inv_f00"), QStringLiteral("local_inv_9bb")}));
        QVERIFY(hasIndex());
    }

    // Null and empty are different: a null name is shown as the walk-in customer, an empty one
    // stays empty.
    void customerNameNullOrEmpty()
    {
        await(m_db->queueInvoice(QStringLiteral("local_inv_a"), QStringLiteral(R"({"customerName":null})"), {}));
        await(m_db->queueInvoice(QStringLiteral("local_inv_b"), QStringLiteral(R"({"customerName":""})"), {}));
        await(m_db->queueInvoice(QStringLiteral("local_inv_c"), QStringLiteral("not json"), {}));
        const json list = await(m_db->getAllInvoices({}, 0));
        QCOMPARE(list.size(), size_t(2)); // the unreadable row is left out
        JCOMPARE(byLocalId(list, "local_inv_a")["customerName"], "Walk-in Customer");
        JCOMPARE(byLocalId(list, "local_inv_b")["customerName"], "");
    }

    void serverCacheNeverReplacesUnsentSales()
    {
        // A sale the server already knows, changed here and not yet sent: it is queued under the
        // server's id.
        await(m_db->queueInvoice(QStringLiteral("inv-1"), QStringLiteral(R"({"id":"inv-1","invoiceNumber":"EDITED"})"), {}));
        // The copy of inv-1 is passed over in favour of the unsent change. An entry with an empty
        // id, one that is no object and one without an id are skipped, and the rest of the list is
        // still stored.
        await(m_db->cacheServerInvoices(json::parse(R"([{"id":"inv-1","invoiceNumber":"SERVER"},
                                                             {"id":"inv-2","invoiceNumber":"S2"},
                                                             {"id":""}, 5, {"noId":true}])")));
        const json list = await(m_db->getAllInvoices({}, 0));
        QCOMPARE(list.size(), size_t(2));
        JCOMPARE(byLocalId(list, "inv-1")["invoiceNumber"], "EDITED");
        JCOMPARE(byLocalId(list, "inv-1")["syncStatus"], "pending");
        JCOMPARE(byLocalId(list, "inv-2")["syncStatus"], "synced");
        // a synced row is replaced by a newer server copy
        await(m_db->cacheServerInvoices(json::parse(R"([{"id":"inv-2","invoiceNumber":"S2b"}])")));
        JCOMPARE(byLocalId(await(m_db->getAllInvoices({}, 0)), "inv-2")["invoiceNumber"], "S2b");
    }

    void searchLooksAtNameNumberAndId()
    {
        await(m_db->queueInvoice(QStringLiteral("local_inv_1"), QStringLiteral(R"({"customerName":"Ravi Kumar","invoiceNumber":"T1-INV-000001"})"), {}));
        // The name appears in the note alone, which the search does not look at; that is why
        // "ravi" finds one sale and not two.
        await(m_db->queueInvoice(QStringLiteral("local_inv_2"), QStringLiteral(R"({"invoiceNumber":"T1-INV-000002","note":"ravi"})"), {}));
        await(m_db->queueInvoice(QStringLiteral("local_inv_3"), QStringLiteral(R"({"invoiceNumber":"T1-INV-000003"})"), {}));
        QCOMPARE(await(m_db->getAllInvoices(QStringLiteral("ravi"), 0)).size(), size_t(1));
        // The last two sales are listed as Walk-in Customer, yet the word stands nowhere in their
        // stored text and the search does not find them. The walk-in rows of the next test carry
        // it in a note.
        QCOMPARE(await(m_db->getAllInvoices(QStringLiteral("walk"), 0)).size(), size_t(0));
        JCOMPARE(await(m_db->getAllInvoices(QStringLiteral("000003"), 0))[0]["localId"], "local_inv_3");
        QCOMPARE(await(m_db->getAllInvoices({}, 2)).size(), size_t(1)); // offset
    }

    // A search reads the customer and the invoice number of the payload's top level as the whole row does:
    // escapes, repeated members, members of the same name deeper down, brackets inside texts.
    void searchReadsTheTopLevelMembers_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("listed");
        // Each payload has its own time, so no row depends on the moment it is queued.
        const QString at = QStringLiteral("\"createdAt\":\"2026-01-02T10:00:00.000\"");
        // The members are written as they should appear in the JSON text, so a backslash meant for
        // the JSON is doubled in the C++ literal.
        const auto row = [&](const char* name, const char* members, const char* search, bool listed) {
            QTest::newRow(name) << QStringLiteral("{%1,%2}").arg(at, QLatin1String(members)) << QString::fromLatin1(search)
                                << listed;
        };
        row("plain", "\"customerName\":\"Ravi Kumar\"", "ravi", true);
        // The name reads Ravi only once the escape is decoded. The note adds the plain word to the
        // stored text but does not count as a match itself.
        row("escaped name", "\"customerName\":\"R\\u0061vi\",\"note\":\"ravi\"", "ravi", true);
        row("name only deeper down", "\"customer\":{\"customerName\":\"Ravi\"},\"note\":\"ravi\"", "ravi", false);
        // When a member is repeated the last one counts, as it does when the whole text is parsed;
        // the next row has the names the other way round.
        row("repeated, last not it", "\"customerName\":\"Ravi\",\"customerName\":\"Asha\"", "ravi", false);
        row("repeated, last it", "\"customerName\":\"Asha\",\"customerName\":\"Ravi\"", "ravi", true);
        row("null name is the walk-in customer", "\"customerName\":null,\"note\":\"walk\"", "walk", true);
        row("no name is the walk-in customer", "\"invoiceNumber\":\"A-1\",\"note\":\"walk\"", "walk", true);
        // A number is searched by its digits, and the text may sit in the middle: 234 is inside
        // 12345.
        row("number as invoice number", "\"invoiceNumber\":12345,\"note\":\"x\"", "234", true);
        // The braces and quotes belong to the note's text. Taken for structure, they would end the
        // object early or turn part of the note into a member.
        row("brackets and quotes in other texts", "\"note\":\"} \\\"ravi\\\" {\",\"items\":[{\"n\":\"]}\"}],\"customerName\":\"Asha\"",
            "ravi", false);
        // The text ends in an escaped backslash, so the quote after it closes the text. Taking
        // that quote for an escaped one would run on past the customer's name.
        row("name after brackets in texts", "\"items\":[{\"n\":\"]}\\\\\"},{}],\"customerName\":\"Ravi\"", "ravi", true);
        row("spaces around", " \"customerName\" : \"Ravi\" , \"n\" : 1 ", "ravi", true);
        // The escape is in the member's name, so looking for customerName letter by letter in the
        // stored text would miss it.
        row("escaped member name", "\"customer\\u004eame\":\"Ravi\"", "ravi", true);
        // The closing brace is missing. The name can be read, but the payload as a whole is no
        // JSON, and such a sale is not listed.
        QTest::newRow("not whole") << QStringLiteral("{%1,\"customerName\":\"Ravi\"").arg(at) << QStringLiteral("ravi")
                                   << false;
    }
    void searchReadsTheTopLevelMembers()
    {
        QFETCH(QString, payload);
        QFETCH(QString, search);
        QFETCH(bool, listed);
        await(m_db->queueInvoice(QStringLiteral("local_inv_1"), payload, {}));
        QCOMPARE(await(m_db->getAllInvoices(search, 0)).size(), size_t(listed ? 1 : 0));
    }

    void statusChangesAndDeletes()
    {
        await(m_db->queueInvoice(QStringLiteral("local_inv_1"), QStringLiteral(R"({"invoiceNumber":"A-1"})"), {}));
        await(m_db->queueInvoice(QStringLiteral("local_inv_2"), QStringLiteral(R"({"invoiceNumber":"A-2"})"), {}));
        await(m_db->updateInvoiceError(QStringLiteral("local_inv_1"), QStringLiteral("failed"), QStringLiteral("boom"), 5));
        // A failed sale still counts as waiting: it has not been sent.
        QCOMPARE(await(m_db->getPendingInvoiceCount()), 2);
        // Puts failed sales back to a fresh state, with the count at zero and the error gone, so
        // they can be tried again.
        await(m_db->resetFailedInvoices());
        Rows pending = await(m_db->getPendingInvoices());
        QCOMPARE(pending.first().value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
        QCOMPARE(pending.first().value(QStringLiteral("failCount")).toInt(), 0);
        QVERIFY(pending.first().value(QStringLiteral("lastError")).isNull());
        // Storing the server's answer also marks the sale as synced, which takes it out of the
        // waiting count without removing its row.
        await(m_db->updateInvoiceStatusAndPayload(QStringLiteral("local_inv_2"), QStringLiteral(R"({"id":"srv"})")));
        QCOMPARE(await(m_db->getPendingInvoiceCount()), 1);
        await(m_db->deleteOfflineInvoiceByNumber(QStringLiteral("a-1"))); // exact match only
        QCOMPARE(await(m_db->getPendingInvoiceCount()), 1);
        await(m_db->deleteOfflineInvoiceByNumber(QStringLiteral("A-1")));
        QCOMPARE(await(m_db->getPendingInvoiceCount()), 0);
        // Removes the second sale, which was kept as synced until now; the first went with the
        // delete by number.
        await(m_db->clearSyncedInvoices());
        QCOMPARE(await(m_db->getAllInvoices({}, 0)).size(), size_t(0));
    }

    void prescriptionQueue()
    {
        await(m_db->queuePrescription(QStringLiteral("rx1"), QStringLiteral("/tmp/a.jpg"), QStringLiteral("guest")));
        // The same id a second time is an error and does not replace the first entry. runToEnd is
        // used here because the error itself is what the test looks at.
        QVERIFY(runToEnd(m_db->queuePrescription(QStringLiteral("rx1"), QStringLiteral("/tmp/b.jpg"), QStringLiteral("guest"))).error);
        await(m_db->incrementPrescriptionFailCount(QStringLiteral("rx1"), QStringLiteral("first")));
        await(m_db->incrementPrescriptionFailCount(QStringLiteral("rx1"), QStringLiteral("second")));
        // Only the status and the compressed file change. The count of two, the last error and the
        // customer stay, and passing no server id leaves that column null.
        await(m_db->updatePrescriptionStatus(QStringLiteral("rx1"), QStringLiteral("pending"), std::nullopt, QStringLiteral("/tmp/c.jpg")));
        const Row row = *await(m_db->getPrescription(QStringLiteral("rx1")));
        QCOMPARE(row.value(QStringLiteral("failCount")).toInt(), 2);
        QCOMPARE(row.value(QStringLiteral("lastError")).toString(), QStringLiteral("second"));
        QCOMPARE(row.value(QStringLiteral("customerId")).toString(), QStringLiteral("guest"));
        QCOMPARE(row.value(QStringLiteral("compressedFilePath")).toString(), QStringLiteral("/tmp/c.jpg"));
        QVERIFY(row.value(QStringLiteral("serverId")).isNull());
        QVERIFY(!row.value(QStringLiteral("lastAttemptAt")).toString().isEmpty());
        QVERIFY(!row.value(QStringLiteral("createdAt")).toString().isEmpty());
        // An unknown id gives no value, not an error.
        QVERIFY(!await(m_db->getPrescription(QStringLiteral("nope"))).has_value());

        // Lookup of the synced sale that carries it: a pending one does not count.
        await(m_db->queueInvoice(QStringLiteral("local_inv_1"), QStringLiteral("{}"), QStringLiteral("rx1")));
        QVERIFY(!await(m_db->getSyncedInvoiceByPrescriptionLocalId(QStringLiteral("rx1"))).has_value());
        // The new payload does not mention rx1, so the sale is found through the prescription id
        // given when it was queued.
        await(m_db->updateInvoiceStatusAndPayload(QStringLiteral("local_inv_1"), QStringLiteral(R"({"id":"srv-1"})")));
        QVERIFY(await(m_db->getSyncedInvoiceByPrescriptionLocalId(QStringLiteral("rx1"))).has_value());
        // A second prescription of the same sale is found through the sale's list.
        await(m_db->queueInvoice(QStringLiteral("local_inv_2"), QStringLiteral("{}"), QStringLiteral("rx2")));
        // rx3 appears only in the payload's list, while rx2 is also the id the sale was queued
        // with.
        await(m_db->updateInvoiceStatusAndPayload(QStringLiteral("local_inv_2"),
                                                     QStringLiteral(R"({"id":"srv-2","localPrescriptionIds":["rx2","rx3"]})")));
        const Rows withRx3 = await(m_db->getSyncedInvoicesWithPrescription(QStringLiteral("rx3")));
        QCOMPARE(withRx3.size(), 1);
        // The row keeps the id it had in the queue; the server's id is found only inside the
        // payload.
        QCOMPARE(withRx3.first().value(QStringLiteral("id")).toString(), QStringLiteral("local_inv_2"));
    }

    void snapshotIsAllOrNothing()
    {
        // The count of 4500 below also shows that a snapshot replaces the stock: these two items
        // are not in the new list and must be gone.
        await(m_db->syncInventory({item(QStringLiteral("old1"), QStringLiteral("Old One")), item(QStringLiteral("old2"), QStringLiteral("Old Two"))}));
        std::vector<localdb::InventoryItem> items;
        for (int i = 0; i < 4500; ++i)
            items.push_back(item(QStringLiteral("m%1").arg(i), QStringLiteral("Medicine %1").arg(i)));
        await(m_db->syncInventory(items));
        QCOMPARE(await(m_db->getInventoryCount()), 4500);

        // A failure in the middle (here a trigger refusing one row) leaves the previous copy whole.
        await(m_db->syncInventory({item(QStringLiteral("old1"), QStringLiteral("Old One"))}));
        // The worker has to be idle before a second connection changes the same file.
        localdb::DbWorker::instance().drain();
        {
            localdb::Connection c(m_db->filePath());
            // The row refused is well inside the list, so there is work to undo. RAISE(ABORT)
            // takes back only its own statement; the rows written before it go because the
            // snapshot runs as one transaction.
            c.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON inventory_details WHEN NEW.id = 'm3000' "
                                  "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
        }
        QVERIFY(runToEnd(m_db->syncInventory(items)).error);
        QCOMPARE(await(m_db->getInventoryCount()), 1);
        // The text search must find the old item as well, so its data has to return to the former
        // state together with the tables.
        QCOMPARE(await(m_db->searchInventory(QStringLiteral("old"))).size(), 1);
    }

    void itemWritesAndPrices()
    {
        // This item has both prices and keeps them apart. The next has no selling price and gets
        // its MRP of 15 for it.
        json a = json::parse(R"({"id":"a","name":"Alpha","price":12.5,"mrpPrice":15,"stockQuantity":2,"gstPercent":12,
                                 "unit":"Strip","unitOptions":"null"})");
        json b = json::parse(R"({"id":"b","name":"Beta","mrpPrice":15,"stockQuantity":"lots"})");
        await(m_db->upsertInventoryItem(a));
        await(m_db->upsertInventoryItem(b));
        await(m_db->upsertInventoryItem(a)); // rewriting keeps one row
        QCOMPARE(await(m_db->getInventoryCount()), 2);
        Row ra = await(m_db->searchInventory(QStringLiteral("alpha"))).first();
        QCOMPARE(ra.value(QStringLiteral("sellingPrice")).toDouble(), 12.5);
        QCOMPARE(ra.value(QStringLiteral("mrp")).toDouble(), 15.0);
        Row rb = await(m_db->searchInventory(QStringLiteral("beta"))).first();
        QCOMPARE(rb.value(QStringLiteral("sellingPrice")).toDouble(), 15.0);
        QCOMPARE(rb.value(QStringLiteral("mrp")).toDouble(), 15.0);

        // Stock does not go below zero: 2 less 3 gives 0. The item whose quantity was the text
        // "lots" ends at 0 too, and an id that is not in stock is passed over without an error.
        await(m_db->deductLocalStock({{QStringLiteral("a"), 3}, {QStringLiteral("b"), 1}, {QStringLiteral("zzz"), 1}}));
        QCOMPARE(await(m_db->searchInventory(QStringLiteral("alpha"))).first().value(QStringLiteral("stockQuantity")).toDouble(), 0.0);
        QCOMPARE(await(m_db->searchInventory(QStringLiteral("beta"))).first().value(QStringLiteral("stockQuantity")).toDouble(), 0.0);

        // units of sale: "null" text is no value
        QVERIFY(!await(m_db->localMedicineUnitOptions(QStringLiteral("a"))).has_value());
        // An empty list is a value and is returned as stored, unlike the text "null".
        await(m_db->storeMedicineUnitOptions(QStringLiteral("a"), QStringLiteral("[]")));
        QCOMPARE(*await(m_db->localMedicineUnitOptions(QStringLiteral("a"))), QStringLiteral("[]"));

        const auto gst = await(m_db->getGstPercentForMedicines({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")}));
        // The unknown id is left out of the answer, while an item stored without a rate is in it
        // with 0.
        QCOMPARE(gst.size(), 2);
        QCOMPARE(gst.value(QStringLiteral("a")), 12.0);
        QCOMPARE(gst.value(QStringLiteral("b")), 0.0);

        // the billing permission outlives a delete and a snapshot
        await(m_db->setAllowBilling(QStringLiteral("a"), true));
        // The item disappears from search but its permission is kept in a table of its own, so it
        // applies again when the item comes back.
        await(m_db->deleteInventoryItem(QStringLiteral("a")));
        QCOMPARE(await(m_db->searchInventory(QStringLiteral("alpha"))).size(), 0);
        await(m_db->upsertInventoryItem(a));
        QCOMPARE(await(m_db->searchInventory(QStringLiteral("alpha"))).first().value(QStringLiteral("allowBilling")).toInt(), 1);
        const Rows settings = await(m_db->rawQuery(QStringLiteral("SELECT id, allowBilling FROM inventory_local_settings")));
        // Only the first item was ever given a permission; deleting and writing it again adds no
        // second row.
        QCOMPARE(settings.size(), 1);
    }
};

QTEST_GUILESS_MAIN(OfflineQueues)
#include "tst_offline_queues.moc"
