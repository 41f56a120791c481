#include "billing_rig.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

// A counter sale from the local search to the server, with the server present and with it away.
class BillingEndToEndTest : public QObject {
    Q_OBJECT

    struct Sale {
        json amoxy;
        json cetzine;
    };

    // Three lines in two units: 2 boxes and 3 strips of one medicine, 1 box of another.
    static Sale ringUp(BillingRig& rig)
    {
        Sale sale{rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100), rig.addMedicine(QStringLiteral("Cetzine 10"), 50)};
        BillingNotifier& pos = *rig.notifier;
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        const QString boxes = pos.state().cart.front().id;
        if (!pos.updateItemUnit(boxes, QStringLiteral("Box")) || !pos.updateItemQuantity(boxes, 2))
            throw std::runtime_error("could not sell boxes");
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        if (!pos.updateItemQuantity(pos.state().cart.front().id, 3))
            throw std::runtime_error("could not sell strips");
        rig.add(rig.searchRow(QStringLiteral("Cetzine")));
        if (!pos.updateItemUnit(pos.state().cart.front().id, QStringLiteral("Box")))
            throw std::runtime_error("could not sell a box");
        return sale;
    }

    // The "expiryDate" of the invoice's line of a medicine as JSON text ("null" when not known), "absent"
    // when the line has no such key.
    static QString expiryOf(const json& invoice, const char* name)
    {
        for (const json& item : invoice["items"])
            if (item.value("medicineName", std::string()) == name)
                return item.contains("expiryDate") ? QString::fromStdString(item["expiryDate"].dump()) : QStringLiteral("absent");
        return QStringLiteral("no line");
    }

    static const BillingItemDto& lineOf(BillingRig& rig, const QString& name)
    {
        for (const BillingItemDto& line : rig.notifier->state().cart)
            if (line.medicineName == name)
                return line;
        throw std::runtime_error("no such line");
    }

private Q_SLOTS:
    // A batch that has no expiry date is sold without one, whether the sale waits in the queue or goes
    // straight to the server, and an edit of the sale saves it without one again; the batch beside it
    // keeps its own expiry all the way.
    void aBatchWithoutExpiryIsNeverGivenOne()
    {
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Dolo 650"), 50, QStringLiteral("General"), nullptr);
        rig.addMedicine(QStringLiteral("Cetzine 10"), 50);
        rig.add(rig.searchRow(QStringLiteral("Dolo")));
        rig.add(rig.searchRow(QStringLiteral("Cetzine")));
        QVERIFY(!lineOf(rig, QStringLiteral("Dolo 650")).expiryDate.isValid());
        const QDateTime cetzineExpiry = lineOf(rig, QStringLiteral("Cetzine 10")).expiryDate;
        QCOMPARE(cetzineExpiry, QDateTime(QDate(2028, 6, 30), QTime(0, 0)));
        const QString known = QStringLiteral("\"2028-06-30T00:00:00.000\"");

        rig.server.stop();
        const auto shown = rig.checkout(); // the queued sale's invoice, as the counter prints it
        QVERIFY(shown);
        QCOMPARE(expiryOf(*shown, "Dolo 650"), QStringLiteral("null"));
        QCOMPARE(expiryOf(*shown, "Cetzine 10"), known);
        const QString localId = QString::fromStdString((*shown)["localId"].get<std::string>());
        const json queued = payloadOf(rig.invoiceRow(localId));
        QCOMPARE(expiryOf(queued, "Dolo 650"), QStringLiteral("null"));
        QCOMPARE(expiryOf(queued, "Cetzine 10"), known);

        QVERIFY(rig.server.start());
        await(rig.sync->syncNow());
        json invoice = rig.serverInvoices()["items"][0];
        QCOMPARE(expiryOf(invoice, "Dolo 650"), QStringLiteral("null"));
        QCOMPARE(expiryOf(invoice, "Cetzine 10"), known);

        // Opened for editing from the server's copy, one more strip, saved again.
        await(rig.notifier->initializeFromInvoice(invoice, *rig.db));
        QVERIFY(!lineOf(rig, QStringLiteral("Dolo 650")).expiryDate.isValid());
        QCOMPARE(lineOf(rig, QStringLiteral("Cetzine 10")).expiryDate, cetzineExpiry);
        QVERIFY(rig.notifier->updateItemQuantity(lineOf(rig, QStringLiteral("Dolo 650")).id, 2));
        QVERIFY(rig.checkout());
        const json server = rig.serverInvoices();
        QCOMPARE(server["total"].get<int>(), 1);
        invoice = server["items"][0];
        QCOMPARE(expiryOf(invoice, "Dolo 650"), QStringLiteral("null"));
        QCOMPARE(expiryOf(invoice, "Cetzine 10"), known);
        for (const json& item : invoice["items"])
            if (item["medicineName"] == "Dolo 650")
                QCOMPARE(item["quantity"].get<double>(), 2.0);
    }

    void saleAcceptedByTheServer()
    {
        BillingRig rig;
        const Sale sale = ringUp(rig);
        // 2 boxes at 95, 3 strips at 10, 1 box at 95; 12 % GST
        QCOMPARE(rig.notifier->state().subTotal, 315.0);
        QCOMPARE(rig.notifier->state().grandTotal, 352.8);
        const auto invoice = rig.checkout();
        QVERIFY(invoice);
        QVERIFY(!rig.notifier->state().error);

        const Rows rows = rig.queuedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        JSON_COMPARE(payloadOf(rows[0])["id"], (*invoice)["id"]);
        QCOMPARE(rig.localStock(idOf(sale.amoxy)), 77.0);
        QCOMPARE(rig.localStock(idOf(sale.cetzine)), 40.0);
        QCOMPARE(rig.serverStock(idOf(sale.amoxy)), 77.0);
        QCOMPARE(rig.serverStock(idOf(sale.cetzine)), 40.0);
        QCOMPARE(rig.serverInvoices()["total"].get<int>(), 1);
    }

    void saleWhileTheServerIsAwayGoesThroughOnce()
    {
        BillingRig rig;
        const Sale sale = ringUp(rig);
        rig.server.stop();
        const auto invoice = rig.checkout();
        QVERIFY(invoice);
        JSON_COMPARE((*invoice)["syncStatus"], json("pending"));
        JSON_COMPARE((*invoice)["invoiceNumber"], json("T1-INV-000001"));
        QCOMPARE(rig.localStock(idOf(sale.amoxy)), 77.0);
        QCOMPARE(rig.localStock(idOf(sale.cetzine)), 40.0);
        const QString localId = QString::fromStdString((*invoice)["localId"].get<std::string>());
        QCOMPARE(rig.invoiceRow(localId).value(QStringLiteral("status")).toString(), QStringLiteral("pending"));

        QVERIFY(rig.server.start());
        await(rig.sync->syncNow());
        QCOMPARE(rig.invoiceRow(localId).value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        await(rig.sync->syncNow()); // a second pass sends nothing again
        const json server = rig.serverInvoices();
        QCOMPARE(server["total"].get<int>(), 1);
        JSON_COMPARE(server["items"][0]["offlineId"], json(ss(localId)));
        JSON_COMPARE(server["items"][0]["invoiceNumber"], json("T1-INV-000001"));
        QCOMPARE(rig.serverStock(idOf(sale.amoxy)), 77.0);
        QCOMPARE(rig.serverStock(idOf(sale.cetzine)), 40.0);
        // the sequence moved on: the next sale queued here takes the next number
        QCOMPARE(rig.session->nextInvoiceSeq(), qint64(2));
    }
};

QTEST_GUILESS_MAIN(BillingEndToEndTest)
#include "tst_billing_end_to_end.moc"
