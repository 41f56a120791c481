#include "billing_rig.h"

#include "features/billing/logic/checkout_steps.h"
#include "support/settle.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;

// A sale queued while the server was away and opened for editing before or while the synchroniser sends
// it: the edit reaches the server's one invoice of that sale, and the local copies agree with it.
class QueuedSaleEditTest : public QObject {
    Q_OBJECT

    struct Queued {
        json medicine;
        json invoice;   // the display map checkout returned
        QString localId;
    };

    // A sale of 5 strips (of 50 in stock) made while the server is away; the server is left stopped.
    static Queued queueSale(BillingRig& rig, const QString& name)
    {
        Queued q;
        q.medicine = rig.addMedicine(name, 50);
        rig.server.stop();
        rig.add(rig.searchRow(name));
        if (!rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, 5))
            throw std::runtime_error("could not sell 5");
        q.invoice = *rig.checkout();
        q.localId = qs(q.invoice["localId"].get<std::string>());
        return q;
    }

    // Opens the queued sale for editing and sells 2 strips instead of 5.
    static void editToTwo(BillingRig& rig, const Queued& q)
    {
        await(rig.notifier->initializeFromInvoice(q.invoice, *rig.db));
        if (rig.notifier->state().editingInvoiceId != q.localId ||
            !rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, 2))
            throw std::runtime_error("could not edit the queued sale");
    }

    static json serverInvoiceOf(BillingRig& rig, const QString& localId)
    {
        const json server = rig.serverInvoices();
        for (const json& invoice : server["items"])
            if (invoice.value("offlineId", std::string()) == ss(localId))
                return invoice;
        return nullptr;
    }

    static double quantityOf(const json& invoice) { return invoice["items"][0]["quantity"].get<double>(); }

    static void addFault(BillingRig& rig, const QString& method, FaultMode mode, int status = 0, int delayMs = 0)
    {
        ServerFault fault;
        fault.path = QStringLiteral("/api/invoice");
        fault.method = method;
        fault.mode = mode;
        fault.status = status;
        fault.delayMs = delayMs;
        QVERIFY(rig.server.addFault(fault));
    }

    // The server holds the sale once, with 2 strips; nothing waits locally and every local copy says 2
    // (but for the sale's own row when the edit went out later under the server's id: that row keeps the
    // copy the synchroniser got when it sent the sale).
    static void verifyEditLanded(BillingRig& rig, const Queued& q, bool ownRowAsFirstSent = false)
    {
        const json server = rig.serverInvoices();
        QCOMPARE(server["total"].get<int>(), 1);
        const json invoice = serverInvoiceOf(rig, q.localId);
        QVERIFY2(invoice.is_object(), "the server has no invoice of the sale");
        QCOMPARE(quantityOf(invoice), 2.0);
        QCOMPARE(rig.serverStock(idOf(q.medicine)), 48.0);
        for (const Row& row : rig.queuedRows()) {
            const QString id = row.value(QStringLiteral("id")).toString();
            QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
            QVERIFY2(id == q.localId || id == idOf(invoice), qPrintable(id));
            const json payload = payloadOf(row);
            JSON_COMPARE(payload["id"], invoice["id"]);
            QCOMPARE(quantityOf(payload), ownRowAsFirstSent && id == q.localId ? 5.0 : 2.0);
        }
    }

private Q_SLOTS:
    void editCheckedOut_data()
    {
        QTest::addColumn<bool>("sentMeanwhile"); // a sync pass sent the sale after it was opened
        QTest::addColumn<bool>("editFails");     // the server answers the edit with 503
        QTest::newRow("still pending") << false << false;
        QTest::newRow("still pending, server fails") << false << true;
        QTest::newRow("sent meanwhile") << true << false;
        QTest::newRow("sent meanwhile, server fails") << true << true;
    }
    void editCheckedOut()
    {
        QFETCH(bool, sentMeanwhile);
        QFETCH(bool, editFails);
        BillingRig rig;
        const Queued q = queueSale(rig, QStringLiteral("Crocin"));
        editToTwo(rig, q);
        QVERIFY(rig.server.start());
        QString serverId;
        if (sentMeanwhile) {
            await(rig.sync->syncNow());
            QCOMPARE(rig.invoiceRow(q.localId).value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
            serverId = idOf(payloadOf(rig.invoiceRow(q.localId)));
            QCOMPARE(quantityOf(serverInvoiceOf(rig, q.localId)), 5.0);
        }
        if (editFails) {
            ServerFault fault;
            fault.path = QStringLiteral("/api/invoice");
            fault.status = 503;
            fault.count = -1;
            QVERIFY(rig.server.addFault(fault));
        }
        rig.server.clearRequestCounts();

        const auto saved = rig.checkout();
        QVERIFY(saved);
        QVERIFY(!rig.notifier->state().error);
        QVERIFY(rig.notifier->state().cart.empty());
        QCOMPARE(quantityOf(*saved), 2.0);
        if (sentMeanwhile) {
            // an update of the server's invoice; never the sale posted again
            QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("POST")), 0);
            QVERIFY(rig.server.requestCount(QStringLiteral("/api/invoice/") + serverId, QStringLiteral("PUT")) >= 1);
            JSON_COMPARE((*saved)["id"], json(ss(serverId)));
        }
        if (editFails) {
            JSON_COMPARE((*saved)["syncStatus"], json("pending"));
            const QString waiting = sentMeanwhile ? serverId : q.localId;
            QCOMPARE(rig.invoiceRow(waiting).value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
            QCOMPARE(quantityOf(payloadOf(rig.invoiceRow(waiting))), 2.0);
            QVERIFY(rig.server.clearFaults());
            await(rig.sync->syncNow());
        }
        verifyEditLanded(rig, q, sentMeanwhile && editFails);
        QCOMPARE(rig.localStock(idOf(q.medicine)), 48.0);
    }

    // The edit is checked out while a pass is sending the sale: it waits for the pass and then updates
    // the invoice the pass made, instead of posting the sale a second time.
    void editCheckedOutWhileThePassSendsTheSale()
    {
        BillingRig rig;
        const Queued q = queueSale(rig, QStringLiteral("Dolo 650"));
        editToTwo(rig, q);
        QVERIFY(rig.server.start());
        addFault(rig, QStringLiteral("POST"), FaultMode::Delay, 0, 300); // the pass's post
        addFault(rig, QStringLiteral("POST"), FaultMode::Delay, 0, 600); // a second post, were there one

        auto pass = rig.sync->syncData();
        QTRY_VERIFY(sync::invoiceInFlight(rig.db->tenantId(), q.localId));
        const auto saved = rig.checkout();
        await(std::move(pass));
        QVERIFY(saved);
        QVERIFY(!rig.notifier->state().error);
        verifyEditLanded(rig, q);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("POST")), 1);
    }

    // The holder is discarded (a sign-out) while its checkout waits for the synchroniser to let go of the
    // sale: once it may go on it makes no sale and touches nothing of the holder (it once read the freed
    // holder's session and store).
    void holderDiscardedWhileTheCheckoutWaitsForTheSale()
    {
        BillingRig rig;
        const Queued q = queueSale(rig, QStringLiteral("Crocin"));
        editToTwo(rig, q);
        QVERIFY(rig.server.start());
        const QString tenant = rig.db->tenantId();
        rig.server.clearRequestCounts();
        QVERIFY(sync::claimInvoice(tenant, q.localId)); // as a pass sending it holds it
        QCoro::Task<std::optional<json>> checkingOut = rig.notifier->checkout();
        rig.notifier.reset();
        sync::releaseInvoice(tenant, q.localId);
        QVERIFY(!await(std::move(checkingOut)));
        QVERIFY(kelvora::testing::settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice")), 0);
        QVERIFY(!sync::invoiceInFlight(tenant, q.localId)); // the claim went with the checkout
    }

    // A pass read its list of waiting sales before the edit replaced one of them: it sends the sale as
    // the edit left it, not the copy it read.
    void passSendsTheEditQueuedAfterItReadItsList()
    {
        BillingRig rig;
        const Queued first = queueSale(rig, QStringLiteral("Azee 500"));
        QVERIFY(rig.server.start());
        const Queued q = queueSale(rig, QStringLiteral("Benadryl"));
        editToTwo(rig, q);
        QVERIFY(rig.server.start());
        addFault(rig, QStringLiteral("POST"), FaultMode::Delay, 0, 2000); // the pass's post of the first sale
        addFault(rig, QStringLiteral("POST"), FaultMode::Status, 503);    // the edit's post

        auto pass = rig.sync->syncData();
        QTRY_VERIFY(sync::invoiceInFlight(rig.db->tenantId(), first.localId));
        const auto saved = rig.checkout();
        QVERIFY(saved);
        JSON_COMPARE((*saved)["syncStatus"], json("pending"));
        QVERIFY2(sync::invoiceInFlight(rig.db->tenantId(), first.localId), "the pass moved on before the edit was queued");
        await(std::move(pass));

        const json server = rig.serverInvoices();
        QCOMPARE(server["total"].get<int>(), 2);
        QCOMPARE(quantityOf(serverInvoiceOf(rig, first.localId)), 5.0);
        QCOMPARE(quantityOf(serverInvoiceOf(rig, q.localId)), 2.0);
        const Row row = rig.invoiceRow(q.localId);
        QCOMPARE(row.value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        QCOMPARE(quantityOf(payloadOf(row)), 2.0);
        QCOMPARE(rig.serverStock(idOf(q.medicine)), 48.0);
    }

    // The sale's own row, refreshed with the edited invoice, still names the prescriptions uploaded late.
    void refreshedCopyKeepsLocalPrescriptionIds()
    {
        const json reply{{"id", "srv-7"}, {"items", json::array()}};
        JSON_COMPARE(checkout::refreshedCopy(reply, QStringLiteral(R"({"id":"srv-7","localPrescriptionIds":["rx-1"]})")),
                     (json{{"id", "srv-7"}, {"items", json::array()}, {"localPrescriptionIds", json::array({"rx-1"})}}));
        JSON_COMPARE(checkout::refreshedCopy(reply, QStringLiteral("not json")), reply);
    }
};

QTEST_GUILESS_MAIN(QueuedSaleEditTest)
#include "tst_queued_sale_edit.moc"
