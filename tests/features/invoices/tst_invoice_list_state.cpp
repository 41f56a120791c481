// The invoice list's rows: the waiting sales merged with the server's pages, the silent local fall
// back, next pages, and loads that end late (overtaken by a newer search, or after the list closed).
// A fake server in front of a real local store.

#include "services/local_db/store_fixture.h"

#include "features/invoices/providers/invoice_list_state.h"
#include "support/await.h"

#include <QCoro/QCoroSignal>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace kelvora;
using kelvora::testing::await;

namespace {

// Holds a server reply until it is opened.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

struct FakeServer {
    QList<QPair<int, QString>> calls;         // page and search of each request
    QHash<QString, std::shared_ptr<Gate>> gates; // replies held back, by search text
    QHash<int, std::shared_ptr<Gate>> pageGates; // and by page
    bool badReply = false;                    // a reply of the wrong shape (raised, as the service does)
    std::function<Result<json>(int page, const QString& search)> answer;
};

QCoro::Task<Result<json>> fakePage(FakeServer* server, int page, QString search)
{
    server->calls.append({page, search});
    if (const std::shared_ptr<Gate> gate = server->gates.value(search))
        co_await qCoro(gate.get(), &Gate::opened);
    if (const std::shared_ptr<Gate> gate = server->pageGates.value(page))
        co_await qCoro(gate.get(), &Gate::opened);
    if (server->badReply)
        throw std::runtime_error("The invoice list has no items");
    co_return server->answer(page, search);
}

QCoro::Task<json> unreadable()
{
    throw std::runtime_error("disk I/O error");
    co_return json();
}

// Server rows with the ids first, first + 1, ...
json serverRows(int first, int count, const QString& tag = QStringLiteral("S"))
{
    json rows = json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"id", first + i}, {"invoiceNumber", (tag + QString::number(first + i)).toStdString()}});
    return rows;
}

// "L:123" for a local row (it has a sync status), "S:124" for a server row.
QStringList shown(const InvoiceListData& s)
{
    QStringList out;
    for (const json& row : s.items)
        out << (row.contains("syncStatus") ? QStringLiteral("L:") : QStringLiteral("S:")) + invoice_list::rowId(row);
    return out;
}

struct Rig {
    QTemporaryDir dir;
    DatabaseService db{QStringLiteral("list"), dir.path()};
    FakeServer server;
    QList<int> localOffsets; // offsets of the local page reads after the first page
    bool localBroken = false; // every local page read fails

    Rig() { server.answer = [](int, const QString&) { return Result<json>(Success{json::array()}); }; }

    std::unique_ptr<InvoiceListState> makeList()
    {
        FakeServer* fake = &server;
        DatabaseService* store = &db;
        QList<int>* offsets = &localOffsets;
        const bool* broken = &localBroken;
        return std::make_unique<InvoiceListState>(InvoiceListState::Sources{
            [fake](int page, QString search) { return fakePage(fake, page, std::move(search)); },
            [store, offsets, broken](QString search, int offset) {
                if (*broken)
                    return unreadable();
                if (offset > 0)
                    offsets->append(offset);
                return store->getAllInvoices(std::move(search), offset);
            },
            [store](std::shared_ptr<const json> rows) { return store->cacheServerInvoices(std::move(rows)); },
            [store] { return store->getPendingInvoiceCount(); }});
    }

    // One queued sale: status "pending", "failed" or "synced" (a kept copy of a server invoice).
    void queue(const QString& queueId, const QString& status, json invoice)
    {
        const QString payload = QString::fromStdString(invoice.dump());
        await(db.queueInvoice(queueId, payload, {}));
        if (status == QLatin1String("failed"))
            await(db.updateInvoiceError(queueId, status, QStringLiteral("Stock mismatch"), 2));
        else if (status == QLatin1String("synced"))
            await(db.updateInvoiceStatusAndPayload(queueId, payload));
    }
};

} // namespace

class InvoiceListStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstPage_data()
    {
        QTest::addColumn<QString>("server"); // "fail", "bad", "down" (the local store unreadable too), "rows:<first>:<count>"
        QTest::addColumn<QStringList>("head"); // the first rows shown
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        // Seeded below, in this order: pending edit of server invoice 123, failed edit of 200, new offline
        // sale local_inv_9 (made earliest), kept copy of server invoice 7 (the server's copy, which carries
        // no time). The local rows come newest first, those without a time last.
        QTest::newRow("waiting edits hide their server twins, first")
            << "rows:120:5" << QStringList{"L:200", "L:123", "L:local_inv_9", "S:120", "S:121", "S:122", "S:local_inv_9"} << 7
            << false;
        QTest::newRow("a full page may have more") << "rows:1:50" << QStringList{"L:200", "L:123", "L:local_inv_9", "S:1"}
                                                   << 53 << true;
        QTest::newRow("server refuses: the whole local page")
            << "fail" << QStringList{"L:200", "L:123", "L:local_inv_9", "L:7"} << 4 << false;
        QTest::newRow("reply of the wrong shape: the whole local page")
            << "bad" << QStringList{"L:200", "L:123", "L:local_inv_9", "L:7"} << 4 << false;
        // Nothing to show, and no next page asked for until the list is loaded again.
        QTest::newRow("server and local store both fail") << "down" << QStringList{} << 0 << false;
    }
    void firstPage()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, head);
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        Rig rig;
        rig.queue(QStringLiteral("123"), QStringLiteral("pending"), {{"id", 123}, {"invoiceNumber", "T1/INV/123"}});
        rig.queue(QStringLiteral("200"), QStringLiteral("failed"), {{"id", "200"}, {"invoiceNumber", "T1/INV/200"}});
        rig.queue(QStringLiteral("local_inv_9"), QStringLiteral("pending"),
                  {{"invoiceNumber", "OFF-9"}, {"createdAt", "2020-01-01T09:00:00.000"}});
        rig.queue(QStringLiteral("7"), QStringLiteral("synced"), {{"id", 7}, {"invoiceNumber", "T1/INV/7"}});
        // A server row keyed like the new offline sale stays: such keys have no server twin.
        if (server.startsWith(QLatin1String("rows:"))) {
            const QStringList parts = server.split(QLatin1Char(':'));
            json rows = serverRows(parts[1].toInt(), parts[2].toInt());
            if (rows.size() == 5) // 123 is the server's copy of the edit; the last row is keyed like the new sale
                rows[4] = {{"id", "local_inv_9"}, {"invoiceNumber", "OFF-9"}};
            rig.server.answer = [rows](int, const QString&) { return Result<json>(Success{rows}); };
        } else if (server == QLatin1String("fail") || server == QLatin1String("down")) {
            rig.server.answer = [](int, const QString&) { return Result<json>(Failure(QStringLiteral("Offline"))); };
            rig.localBroken = server == QLatin1String("down");
        } else {
            rig.server.badReply = true;
        }

        auto list = rig.makeList();
        await(list->loadInvoices());
        const InvoiceListData& s = list->state();
        QCOMPARE(shown(s).mid(0, head.size()), head);
        QCOMPARE(int(s.items.size()), count);
        QCOMPARE(s.hasMore, hasMore);
        QVERIFY(!s.isLoading);
        QCOMPARE(list->wantsMore(0), hasMore);
        if (server == QLatin1String("rows:120:5")) {
            // the server rows are kept locally; the waiting edit of 123 is left as it is
            const json local = await(rig.db.getAllInvoices(QStringLiteral("S121"), 0));
            QCOMPARE(int(local.size()), 1);
            QCOMPARE(QString::fromStdString(local[0]["syncStatus"].get<std::string>()), QStringLiteral("synced"));
            QCOMPARE(await(rig.db.getPendingInvoiceCount()), 3);
        }
    }

    // Offline, page after page comes from the local store until one comes back empty.
    void nextPagesFallBackToTheLocalStore()
    {
        Rig rig;
        for (int i = 0; i < 60; ++i)
            rig.queue(QStringLiteral("%1").arg(1000 + i), QStringLiteral("synced"), {{"id", 1000 + i}});
        rig.server.answer = [](int, const QString&) { return Result<json>(Failure(QStringLiteral("Offline"))); };
        auto list = rig.makeList();
        await(list->loadInvoices());
        QCOMPARE(int(list->state().items.size()), 50);
        QVERIFY(list->state().hasMore);

        QVERIFY(list->wantsMore(500));
        await(list->loadMore());
        QCOMPARE(int(list->state().items.size()), 60);
        QVERIFY(list->state().hasMore);
        await(list->loadMore());
        QCOMPARE(int(list->state().items.size()), 60);
        QVERIFY(!list->state().hasMore);
        QVERIFY(!list->state().isLoadingMore());
        QVERIFY(!list->wantsMore(0));
        QCOMPARE(rig.localOffsets, (QList<int>{50, 100}));
        QCOMPARE(rig.server.calls.last().first, 3);
        const QStringList ids = shown(list->state());
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 60);
    }

    // A row moved onto the next page by new sales, or one whose offline edit is shown first, is listed once.
    void nextPageListsEachInvoiceOnce()
    {
        Rig rig;
        rig.queue(QStringLiteral("77"), QStringLiteral("pending"), {{"id", 77}, {"invoiceNumber", "T1/INV/77"}});
        rig.server.answer = [](int page, const QString&) {
            return Result<json>(Success{page == 1 ? serverRows(1, 50) : serverRows(50, 50)});
        };
        auto list = rig.makeList();
        await(list->loadInvoices());
        QCOMPARE(int(list->state().items.size()), 51);
        await(list->loadMore());
        const QStringList ids = shown(list->state());
        QCOMPARE(ids.size(), 99); // 50 and 77 came again
        QCOMPARE(ids.count(QStringLiteral("S:50")), 1);
        QVERIFY(!ids.contains(QStringLiteral("S:77")));
        QVERIFY(ids.contains(QStringLiteral("L:77")));
        QVERIFY(list->state().hasMore);
    }

    // Scrolling while the server's page 1 is on its way, its waiting sales shown already, asks nothing:
    // a page 2 that came before page 1 was replaced by it, and the next scroll went on with page 3.
    void nextPageWaitsForTheFirstPage()
    {
        Rig rig;
        rig.queue(QStringLiteral("77"), QStringLiteral("pending"), {{"id", 77}, {"invoiceNumber", "T1/INV/77"}});
        rig.server.answer = [](int page, const QString&) {
            return Result<json>(Success{serverRows((page - 1) * 50 + 1, 50)});
        };
        rig.server.pageGates.insert(1, std::make_shared<Gate>());
        auto list = rig.makeList();
        auto first = list->loadInvoices();
        QTRY_COMPARE(rig.server.calls.size(), 1);
        QCOMPARE(shown(list->state()), QStringList{"L:77"});
        QVERIFY(!list->state().waitsForFirstPage());
        QVERIFY(!list->wantsMore(0));
        await(list->loadMore());
        QCOMPARE(rig.server.calls.size(), 1);

        Q_EMIT rig.server.pageGates.value(1)->opened();
        await(std::move(first));
        QCOMPARE(int(list->state().items.size()), 51);
        QVERIFY(list->wantsMore(0));
        await(list->loadMore());
        QCOMPARE(rig.server.calls.last().first, 2);
        const QStringList ids = shown(list->state());
        QCOMPARE(ids.size(), 100); // the waiting edit of 77 stands for its server row
        QVERIFY(ids.contains(QStringLiteral("S:51")));
    }

    // Typing: one character loads nothing; a slow early search never overwrites the latest one.
    void onlyTheLatestSearchPlacesRows()
    {
        Rig rig;
        rig.queue(QStringLiteral("local_inv_1"), QStringLiteral("pending"), {{"invoiceNumber", "ab-offline"}});
        rig.server.answer = [](int page, const QString& search) {
            return Result<json>(Success{json::array({{{"id", page}, {"invoiceNumber", (search + "-1").toStdString()}}})});
        };
        rig.server.gates.insert(QStringLiteral("ab"), std::make_shared<Gate>());
        auto list = rig.makeList();

        await(list->onSearchChanged(QStringLiteral("a")));
        QVERIFY(rig.server.calls.isEmpty());
        auto slow = list->onSearchChanged(QStringLiteral("ab"));
        QTRY_COMPARE(rig.server.calls.size(), 1); // its reply is held back
        QCOMPARE(shown(list->state()), QStringList{"L:local_inv_1"});
        await(list->onSearchChanged(QStringLiteral("abc")));
        Q_EMIT rig.server.gates.value(QStringLiteral("ab"))->opened();
        await(std::move(slow));

        QCOMPARE(rig.server.calls.size(), 2);
        QCOMPARE(shown(list->state()), QStringList{"S:1"});
        QCOMPARE(QString::fromStdString(list->state().items[0]["invoiceNumber"].get<std::string>()),
                 QStringLiteral("abc-1"));
        QVERIFY(!list->state().isLoading);
        QCOMPARE(list->searchText(), QStringLiteral("abc"));
    }

    // Leaving the list while its load waits: the late reply changes nothing (not even the local copies).
    void lateReplyAfterCloseIsDropped()
    {
        Rig rig;
        rig.server.answer = [](int, const QString&) { return Result<json>(Success{serverRows(500, 3)}); };
        rig.server.gates.insert(QString(), std::make_shared<Gate>());
        auto list = rig.makeList();
        auto load = list->reload();
        QVERIFY(list->state().isLoading);
        list.reset();
        Q_EMIT rig.server.gates.value(QString())->opened();
        await(std::move(load));
        QCOMPARE(int(await(rig.db.getAllInvoices({}, 0)).size()), 0);
    }

    // Coming back to the list (after a payment in the detail, an edit, a sync) reads page 1 with the
    // search the field still shows, so that what is listed is what the field says.
    void aReloadKeepsTheSearchTheFieldShows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("asked");
        QTest::newRow("an invoice number") << "INV/2627/3" << "INV/2627/3";
        QTest::newRow("one letter searches nothing") << "I" << "";
        QTest::newRow("an emptied field") << "" << "";
    }
    void aReloadKeepsTheSearchTheFieldShows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, asked);
        Rig rig;
        rig.server.answer = [](int, const QString& search) {
            return Result<json>(Success{json::array({{{"id", 1}, {"invoiceNumber", (search + "-1").toStdString()}}})});
        };
        auto list = rig.makeList();
        await(list->onSearchChanged(typed));
        rig.server.calls.clear();
        await(list->reload());
        QCOMPARE(rig.server.calls.size(), 1);
        QCOMPARE(rig.server.calls.first(), qMakePair(1, asked));
        QCOMPARE(QString::fromStdString(list->state().items[0]["invoiceNumber"].get<std::string>()), asked + "-1");
    }

    void pendingCount()
    {
        Rig rig;
        rig.queue(QStringLiteral("local_inv_1"), QStringLiteral("pending"), {{"invoiceNumber", "A"}});
        rig.queue(QStringLiteral("local_inv_2"), QStringLiteral("failed"), {{"invoiceNumber", "B"}});
        rig.queue(QStringLiteral("9"), QStringLiteral("synced"), {{"id", 9}});
        auto list = rig.makeList();
        await(list->reload());
        QCOMPARE(list->state().pendingSyncCount, 2);
    }
};

QTEST_GUILESS_MAIN(InvoiceListStateTest)
#include "tst_invoice_list_state.moc"
