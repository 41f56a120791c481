// An incoming challan's reconciliation against its bill moves the stock to what the bill says came, and
// undoing it moves back exactly that: the stock is again what the challan brought, one movement per
// medicine lists the change under the challan's number, the bill's purchase and its voucher are gone and
// the supplier owes what it owed before, as if the bill had never been matched. Reconciled again and
// unreconciled again, then deleted (or deleted while reconciled), the challan leaves every stock where
// it was before it came. A challan reconciled before the server kept what its reconciliation moved is
// undone from its bill's purchase and its lines. While a debit note or a payment stands on the bill,
// neither the undoing nor a delete is done. The challan's purchases follow it: a pending challan takes
// the edits of its own purchase, the bill and a reconciled challan's own purchase are not edited or
// deleted on their own, and a challan is neither paid nor sent back by a debit note.

#include "core/document_store.h"
#include "support/json_fields.h"
#include "support/signed_in_server.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <map>
#include <set>
#include <vector>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;
using kelvora::testing::number;
using kelvora::testing::paise;
using kelvora::testing::qtext;
using kelvora::testing::text;

namespace {

std::string tx(const QString& text)
{
    return text.toStdString();
}

QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

constexpr double kUnitCost = 8.0;

// The accounts whose posted balances differ, with both figures; empty when the books agree.
QString booksDiffer(const std::map<std::string, qint64>& was, const std::map<std::string, qint64>& is)
{
    std::set<std::string> codes;
    for (const auto& [code, balance] : was)
        codes.insert(code);
    for (const auto& [code, balance] : is)
        codes.insert(code);
    QStringList differ;
    for (const std::string& code : codes) {
        const qint64 before = was.count(code) ? was.at(code) : 0, after = is.count(code) ? is.at(code) : 0;
        if (before != after)
            differ << QStringLiteral("%1: %2 then %3 paise").arg(QString::fromStdString(code)).arg(before).arg(after);
    }
    return differ.join(QStringLiteral("; "));
}

} // namespace

class ServerChallanStock : public QObject {
    Q_OBJECT

private:
    SignedInServer server;
    json supplier;
    int made = 0;

    // A batch of its own, none in stock.
    json medicine()
    {
        ++made;
        return server.ok("POST", "/api/medicine",
                         json{{"name", tx(QStringLiteral("Challan Stock Tablet %1").arg(made))},
                              {"batchNumber", tx(QStringLiteral("CS%1").arg(made))}, {"stockQuantity", 0.0},
                              {"purchasePrice", kUnitCost}, {"sellingPrice", 10.0}, {"mrpPrice", 15.0}, {"gstPercent", 12.0}});
    }

    // The stock of a medicine; NAN when there is no such medicine.
    double stockOf(const QString& id)
    {
        const auto reply = server.send("GET", "/api/medicine/" + id);
        return reply.status == 200 ? number(reply.json(), "stockQuantity") : NAN;
    }

    json billLine(const QString& name, double quantity)
    {
        return json{{"itemName", tx(name)}, {"quantity", quantity}, {"unitCost", kUnitCost}, {"gstPercent", 12.0}};
    }

    // The incoming challan a delivery challan of these lines (medicine, quantity) makes.
    json challanOf(const std::vector<std::pair<json, double>>& lines)
    {
        json items = json::array();
        for (const auto& [medicine, quantity] : lines)
            items.push_back(json{{"medicineId", medicine["id"]}, {"itemName", medicine["name"]},
                                 {"batchNumber", medicine["batchNumber"]}, {"quantity", quantity},
                                 {"unitCost", kUnitCost}, {"gstPercent", 12.0}});
        const json purchase = server.ok("POST", "/api/purchase",
                                        json{{"supplierId", supplier["id"]}, {"documentType", "Delivery Challan"},
                                             {"purchaseDate", tx(now())}, {"items", std::move(items)}});
        for (const json& row : server.ok("GET", "/api/challan/incoming"))
            if (text(row, "challanNumber") == text(purchase, "purchaseNumber"))
                return row;
        return {};
    }

    json reconcile(const json& challan, const json& bill, const QString& billNumber)
    {
        double total = 0;
        for (const json& line : bill)
            total += number(line, "quantity") * kUnitCost * 1.12;
        return server.ok("POST", "/api/challan/incoming/" + qtext(challan, "id") + "/reconcile",
                         json{{"billNumber", tx(billNumber)}, {"billTotal", std::round(total * 100) / 100},
                              {"billDate", tx(now())}, {"items", bill}},
                         200);
    }

    double outstanding()
    {
        return number(server.ok("GET", "/api/supplier/" + qtext(supplier, "id")), "outstandingAmount");
    }

    std::set<std::string> movementIds()
    {
        std::set<std::string> ids;
        for (const json& row : server.ok("GET", "/api/stockadjustment?pageSize=500").value("items", json::array()))
            ids.insert(text(row, "id"));
        return ids;
    }

    // The stock movements listed since `earlier`, of the medicine named by id.
    std::vector<json> movementsSince(const std::set<std::string>& earlier, const QString& medicineId)
    {
        std::vector<json> rows;
        for (const json& row : server.ok("GET", "/api/stockadjustment?pageSize=500").value("items", json::array()))
            if (!earlier.count(text(row, "id")) && qtext(row, "medicineId") == medicineId)
                rows.push_back(row);
        return rows;
    }

    bool purchaseListed(const QString& purchaseNumber)
    {
        for (const json& row : server.ok("GET", "/api/purchase?pageSize=500").value("items", json::array()))
            if (qtext(row, "purchaseNumber") == purchaseNumber)
                return true;
        return false;
    }

    json incomingRow(const json& challan)
    {
        for (const json& row : server.ok("GET", "/api/challan/incoming"))
            if (text(row, "id") == text(challan, "id"))
                return row;
        return {};
    }

    // The trial balance's payables less what the suppliers' list says they are owed (0 when they agree).
    qint64 payablesUnlikeSuppliersDues()
    {
        qint64 gap = -server.postedBalances()["2001"];
        for (const json& row : server.ok("GET", "/api/supplier?page=1&pageSize=500").value("items", json::array()))
            gap -= paise(number(row, "outstandingAmount"));
        return gap;
    }

    // Every voucher of today's day book has its debits equal to its credits.
    bool dayBookBalances()
    {
        for (const json& voucher : server.ok("GET", "/api/v1/accounting/daybook?date=" + QDate::currentDate().toString(Qt::ISODate)))
            if (paise(number(voucher, "debitTotal")) != paise(number(voucher, "creditTotal")))
                return false;
        return true;
    }

    // Makes the challan look as one reconciled before the server kept what its reconciliation moved.
    bool forgetWhatTheReconciliationMoved(const json& challan)
    {
        server->stop();
        bool kept = false;
        {
            kelvora::server::DocumentStore store(server->dataPath());
            auto doc = store.get(QStringLiteral("greenlife"), QStringLiteral("challans"), qtext(challan, "id"));
            kept = doc && doc->contains("reconciledStock");
            if (kept) {
                doc->erase("reconciledStock");
                store.put(QStringLiteral("greenlife"), QStringLiteral("challans"), qtext(challan, "id"), *doc);
            }
        }
        return server->restart() && kept;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        supplier = server.ok("POST", "/api/supplier", json{{"name", "Challan Stock Distributors"}});
        QVERIFY(!supplier.is_null());
    }

    // A challan of 5 of A (and, in some rows, 4 of B), against bills that differ from it in each way a
    // bill can. C is a stored medicine only the bill names; "new" a line of the bill no medicine has.
    void unreconcileMovesBackWhatTheBillMoved_data()
    {
        QTest::addColumn<QList<double>>("billA"); // the bill's lines of A
        QTest::addColumn<double>("challanB");     // B on the challan (0: none), never on the bill
        QTest::addColumn<double>("billC");        // C on the bill only (0: none)
        QTest::addColumn<double>("billNew");      // a medicine the reconciliation makes (0: none)
        QTest::addColumn<bool>("kept");           // false: reconciled before what it moved was kept
        for (const bool kept : {true, false}) {
            const char* how = kept ? "" : ", reconciled before its moves were kept";
            QTest::addRow("5 billed as 3%s", how) << QList<double>{3} << 0.0 << 0.0 << 0.0 << kept;
            QTest::addRow("5 billed as 7%s", how) << QList<double>{7} << 0.0 << 0.0 << 0.0 << kept;
            QTest::addRow("a challan line the bill leaves out%s", how) << QList<double>{5} << 4.0 << 0.0 << 0.0 << kept;
            QTest::addRow("a line only the bill has, of a stored medicine%s", how) << QList<double>{5} << 0.0 << 2.0 << 0.0 << kept;
            QTest::addRow("a line only the bill has, of no medicine%s", how) << QList<double>{5} << 0.0 << 0.0 << 6.0 << kept;
            QTest::addRow("5 billed in two lines of 2 and 3%s", how) << QList<double>{2, 3} << 0.0 << 0.0 << 0.0 << kept;
            QTest::addRow("all at once: short, a line left out, two only on the bill%s", how)
                << QList<double>{3} << 4.0 << 2.0 << 6.0 << kept;
        }
    }

    void unreconcileMovesBackWhatTheBillMoved()
    {
        QFETCH(QList<double>, billA);
        QFETCH(double, challanB);
        QFETCH(double, billC);
        QFETCH(double, billNew);
        QFETCH(bool, kept);
        const json a = medicine(), b = medicine(), c = medicine();
        QVERIFY(!a.is_null() && !b.is_null() && !c.is_null());
        const QString newName = QStringLiteral("Challan Stock New %1").arg(++made);
        const QString idA = qtext(a, "id"), idB = qtext(b, "id"), idC = qtext(c, "id");
        double billedA = 0;
        json bill = json::array();
        for (double quantity : billA) {
            billedA += quantity;
            bill.push_back(billLine(qtext(a, "name"), quantity));
        }
        if (billC > 0)
            bill.push_back(billLine(qtext(c, "name"), billC));
        if (billNew > 0)
            bill.push_back(billLine(newName, billNew));

        // Twice over: unreconciled each time, then deleted; and once more deleted while reconciled.
        for (const bool deleteReconciled : {false, true}) {
            std::vector<std::pair<json, double>> lines{{a, 5.0}};
            if (challanB > 0)
                lines.emplace_back(b, challanB);
            const json challan = challanOf(lines);
            QVERIFY(!challan.is_null());
            const QString challanNumber = qtext(challan, "challanNumber");
            QCOMPARE(stockOf(idA), 5.0);
            QCOMPARE(stockOf(idB), challanB);
            const auto books = server.postedBalances();
            const double owed = outstanding();
            const double challanTotal = number(challan, "totalValue");

            for (int round = 0; round < (deleteReconciled ? 1 : 2); ++round) {
                const QString billNumber = QStringLiteral("CS-BILL-%1-%2-%3").arg(made).arg(deleteReconciled).arg(round);
                const json reconciled = reconcile(challan, bill, billNumber);
                QVERIFY(!reconciled.is_null());
                const QString purchaseNumber = qtext(reconciled, "purchaseNumber");
                const json purchase = server.ok("GET", "/api/purchase/" + qtext(reconciled, "purchaseId"));
                QString idNew;
                for (const json& line : purchase.value("items", json::array()))
                    if (qtext(line, "itemName") == newName)
                        idNew = qtext(line, "medicineId");
                QCOMPARE(stockOf(idA), billedA);
                QCOMPARE(stockOf(idB), 0.0);
                QCOMPARE(stockOf(idC), billC);
                if (billNew > 0)
                    QCOMPARE(stockOf(idNew), billNew);
                QVERIFY(purchaseListed(purchaseNumber));
                QCOMPARE(paise(outstanding() - owed), paise(number(reconciled, "billTotal")));
                if (!kept)
                    QVERIFY(forgetWhatTheReconciliationMoved(challan));

                const auto earlier = movementIds();
                if (deleteReconciled) {
                    QVERIFY(!server.ok("DELETE", "/api/challan/incoming/" + qtext(challan, "id")).is_null());
                    break;
                }
                const json undone = server.ok("POST", "/api/challan/incoming/" + qtext(challan, "id") + "/unreconcile", {}, 200);
                QVERIFY(!undone.is_null());

                // The stock is what the challan brought; each medicine that moved back has one movement.
                const struct {
                    QString id;
                    double reconciled, challan;
                } moved[] = {{idA, billedA, 5.0}, {idB, 0.0, challanB}, {idC, billC, 0.0}, {idNew, billNew, 0.0}};
                for (const auto& m : moved) {
                    if (m.id.isEmpty())
                        continue;
                    const std::vector<json> rows = movementsSince(earlier, m.id);
                    if (m.reconciled == m.challan) {
                        QCOMPARE(rows.size(), size_t(0));
                        continue;
                    }
                    QCOMPARE(rows.size(), size_t(1));
                    QCOMPARE(qtext(rows[0], "referenceNumber"), challanNumber);
                    QCOMPARE(number(rows[0], "quantity"), std::abs(m.reconciled - m.challan));
                    QCOMPARE(number(rows[0], "previousStock"), m.reconciled);
                    QCOMPARE(number(rows[0], "newStock"), m.challan);
                }
                QCOMPARE(stockOf(idA), 5.0);
                QCOMPARE(stockOf(idB), challanB);
                QCOMPARE(stockOf(idC), 0.0);
                if (billNew > 0)
                    QVERIFY(std::isnan(stockOf(idNew))); // the medicine the bill made is gone with it

                // The challan is pending with its own lines; the bill's purchase, its voucher and what it
                // owed are gone.
                const json stored = server.ok("GET", "/api/challan/incoming/" + qtext(challan, "id"));
                QCOMPARE(qtext(stored, "reconciliationStatus"), QStringLiteral("Pending"));
                QCOMPARE(number(stored, "totalValue"), challanTotal);
                QCOMPARE(number(stored["items"][0], "quantity"), 5.0);
                const json row = incomingRow(challan);
                QCOMPARE(qtext(row, "reconciliationStatus"), QStringLiteral("Pending"));
                QVERIFY(row["billNumber"].is_null());
                QCOMPARE(server.send("GET", "/api/purchase/" + qtext(reconciled, "purchaseId")).status, 404);
                QVERIFY(!purchaseListed(purchaseNumber));
                const QString differ = booksDiffer(books, server.postedBalances());
                QVERIFY2(differ.isEmpty(), qPrintable(differ));
                QCOMPARE(paise(outstanding()), paise(owed));
            }

            if (!deleteReconciled)
                QVERIFY(!server.ok("DELETE", "/api/challan/incoming/" + qtext(challan, "id")).is_null());
            QCOMPARE(stockOf(idA), 0.0);
            QCOMPARE(stockOf(idB), 0.0);
            QCOMPARE(stockOf(idC), 0.0);
            const QString differ = booksDiffer(books, server.postedBalances());
            QVERIFY2(differ.isEmpty(), qPrintable(differ));
            QCOMPARE(paise(outstanding()), paise(owed));
        }
        // No medicine of the new line's name is left.
        const QString search = QString::fromLatin1(QUrl::toPercentEncoding(newName));
        for (const json& row : server.ok("GET", "/api/medicine?pageSize=500&search=" + search).value("items", json::array()))
            QVERIFY(qtext(row, "name") != newName);
    }

    // A reconciled challan edited (6 in place of 5 after a bill of 3): the edit moves the stock by the
    // challan's change, and the undoing still takes back only what the bill moved, also for a challan
    // reconciled before that was kept.
    void anEditedReconciledChallanComesBackToItsLines_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("its moves kept") << true;
        QTest::newRow("reconciled before its moves were kept") << false;
    }

    void anEditedReconciledChallanComesBackToItsLines()
    {
        QFETCH(bool, kept);
        const json a = medicine();
        const json challan = challanOf({{a, 5.0}});
        QVERIFY(!challan.is_null());
        QVERIFY(!reconcile(challan, json::array({billLine(qtext(a, "name"), 3)}), QStringLiteral("CS-EDIT-%1").arg(kept)).is_null());
        QCOMPARE(stockOf(qtext(a, "id")), 3.0);
        if (!kept)
            QVERIFY(forgetWhatTheReconciliationMoved(challan));
        const json edit{{"supplierName", supplier["name"]}, {"supplierId", supplier["id"]}, {"challanDate", tx(now())},
                        {"items", json::array({json{{"medicineId", a["id"]}, {"medicineName", a["name"]}, {"batchNo", a["batchNumber"]},
                                                    {"quantity", 6}, {"rate", kUnitCost}, {"gstPct", 12.0}}})}};
        QVERIFY(!server.ok("PUT", "/api/challan/incoming/" + qtext(challan, "id"), edit).is_null());
        QCOMPARE(stockOf(qtext(a, "id")), 4.0);
        QVERIFY(!server.ok("POST", "/api/challan/incoming/" + qtext(challan, "id") + "/unreconcile", {}, 200).is_null());
        QCOMPARE(stockOf(qtext(a, "id")), 6.0);
        QVERIFY(!server.ok("DELETE", "/api/challan/incoming/" + qtext(challan, "id")).is_null());
        QCOMPARE(stockOf(qtext(a, "id")), 0.0);
    }

    // A debit note raised against the bill, or a payment recorded on it: removing the bill would leave
    // the note or the money on a purchase that is no more. Both the undoing and the delete are refused,
    // naming what stands, and nothing changes.
    void aBillWithADebitNoteOrAPaymentStays_data()
    {
        QTest::addColumn<bool>("debitNote");
        QTest::newRow("a debit note") << true;
        QTest::newRow("a payment") << false;
    }

    void aBillWithADebitNoteOrAPaymentStays()
    {
        QFETCH(bool, debitNote);
        const json a = medicine();
        const json challan = challanOf({{a, 5.0}});
        QVERIFY(!challan.is_null());
        const json reconciled = reconcile(challan, json::array({billLine(qtext(a, "name"), 5)}),
                                          QStringLiteral("CS-KEPT-%1").arg(debitNote));
        QVERIFY(!reconciled.is_null());
        const QString purchaseId = qtext(reconciled, "purchaseId");
        QString named;
        if (debitNote) {
            const json purchase = server.ok("GET", "/api/purchase/" + purchaseId);
            const json note = server.ok("POST", "/api/debitnote",
                                        json{{"originalPurchaseId", tx(purchaseId)}, {"reason", "Damaged"},
                                             {"items", json::array({json{{"purchaseItemId", purchase["items"][0]["id"]},
                                                                         {"quantityToReturn", 1.0}}})}});
            QVERIFY(!note.is_null());
            named = qtext(note, "debitNoteNumber");
        } else {
            QVERIFY(!server.ok("POST", "/api/purchase/" + purchaseId + "/payment",
                               json{{"amount", 10.0}, {"paymentMode", "Cash"}}, 200).is_null());
            named = QStringLiteral("₹10.00");
        }
        const double stock = stockOf(qtext(a, "id"));
        const auto books = server.postedBalances();
        const double owed = outstanding();

        for (const QByteArray& method : {QByteArray("POST"), QByteArray("DELETE")}) {
            const QString path = "/api/challan/incoming/" + qtext(challan, "id") + (method == "POST" ? "/unreconcile" : "");
            const auto reply = server.send(method, path);
            QCOMPARE(reply.status, 409);
            const QString message = qtext(reply.json(), "message");
            QVERIFY2(message.contains(named) && message.contains(qtext(reconciled, "purchaseNumber")), qPrintable(message));
            QCOMPARE(qtext(server.ok("GET", "/api/challan/incoming/" + qtext(challan, "id")), "reconciliationStatus"),
                     QStringLiteral("Matched"));
            QCOMPARE(server.send("GET", "/api/purchase/" + purchaseId).status, 200);
            QCOMPARE(stockOf(qtext(a, "id")), stock);
            const QString differ = booksDiffer(books, server.postedBalances());
            QVERIFY2(differ.isEmpty(), qPrintable(differ));
            QCOMPARE(paise(outstanding()), paise(owed));
        }
    }
    // A challan's purchases are deleted with the challan, not on their own: the bill it was reconciled
    // with is refused (the reconciliation moved the stock to it; unreconciling gives that back), and so is
    // the challan's own purchase while it is reconciled; a pending challan's own purchase takes the
    // challan with it, so its stock is not taken back a second time by a delete of the challan.
    void aChallansPurchasesGoWithTheChallan()
    {
        const json a = medicine();
        const json challan = challanOf({{a, 5.0}});
        QVERIFY(!challan.is_null());
        QString own;
        for (const json& row : server.ok("GET", "/api/purchase?pageSize=500").value("items", json::array()))
            if (row["purchaseNumber"] == challan["challanNumber"])
                own = qtext(row, "id");
        QVERIFY(!own.isEmpty());
        const json reconciled = reconcile(challan, json::array({billLine(qtext(a, "name"), 3)}), QStringLiteral("CS-GO-1"));
        QVERIFY(!reconciled.is_null());
        const auto books = server.postedBalances();
        for (const QString& purchase : {qtext(reconciled, "purchaseId"), own}) {
            const auto reply = server.send("DELETE", "/api/purchase/" + purchase + "?deleteInventory=true");
            QCOMPARE(reply.status, 409);
            QVERIFY2(qtext(reply.json(), "message").contains(qtext(challan, "challanNumber")), reply.body.constData());
            QCOMPARE(server.send("GET", "/api/purchase/" + purchase).status, 200);
        }
        QCOMPARE(stockOf(qtext(a, "id")), 3.0);
        QVERIFY(booksDiffer(books, server.postedBalances()).isEmpty());

        QVERIFY(!server.ok("POST", "/api/challan/incoming/" + qtext(challan, "id") + "/unreconcile", nullptr, 200).is_null());
        QCOMPARE(stockOf(qtext(a, "id")), 5.0);
        QVERIFY(!server.ok("DELETE", "/api/purchase/" + own + "?deleteInventory=true", nullptr, 200).is_null());
        QCOMPARE(stockOf(qtext(a, "id")), 0.0);
        QVERIFY(incomingRow(challan).is_null());
        QCOMPARE(server.send("DELETE", "/api/challan/incoming/" + qtext(challan, "id")).status, 404);
        QCOMPARE(stockOf(qtext(a, "id")), 0.0);
    }

    // A challan of 5 through a sequence of edits of its purchases and of itself, reconciles, unreconciles,
    // payments and debit notes, ending with its delete: the stock is back where it was before the
    // challan came, and the books are where they were. On the way the challan and its own purchase
    // always say the same goods, the day book balances and the payables are what the suppliers are owed;
    // a refused step (409 naming the challan) changes nothing. A step is "what [quantity] [=status]":
    //   read          the incoming challans are read (which makes the challan of the purchase)
    //   own N[+M]     the challan's own purchase edited to N (and M of another batch), still a delivery challan
    //   own-bill N    the same purchase edited into a final bill of N
    //   bill N        the bill the challan was reconciled with edited to N; bill-challan N into a challan
    //   incoming N    the incoming challan edited to N
    //   reconcile N   reconciled with a bill of N; unreconcile
    //   pay, note     a payment of 10.00, a debit note of 1, on the challan's own purchase
    //   delete        the incoming challan deleted; delete-own its own purchase, with its stock
    //   gone          the challan is no more (its purchase was made a bill)
    //   stock N       the batch holds N
    void anySequenceLeavesTheStockWhereItWas_data()
    {
        QTest::addColumn<QStringList>("steps");
        const auto row = [](const char* name, const char* steps) {
            QTest::newRow(name) << QString::fromLatin1(steps).split(QLatin1Char(','), Qt::SkipEmptyParts);
        };
        row("a pending challan's own purchase edited 5 to 2, then deleted", "read,own 2,stock 2,delete");
        row("billed as 3, the bill edited 3 to 6", "read,reconcile 3,stock 3,bill 6 =409,unreconcile,stock 5,delete");
        row("billed as 3, its own purchase edited 5 to 9", "read,reconcile 3,own 9 =409,unreconcile,stock 5,delete");
        row("a pending challan's own purchase edited into a final bill", "read,own-bill 5,gone,stock 5,delete-own");
        row("a pending challan's own purchase edited into a final bill of 3", "read,own-bill 3,gone,stock 3,delete-own");
        row("its own purchase edited 5 to 2, billed as 2, unreconciled", "read,own 2,reconcile 2,stock 2,unreconcile,stock 2,delete");
        row("billed as 7: the bill edited or made a challan, its own purchase made a bill; unreconciled, edited to 3",
            "read,reconcile 7,bill 4 =409,bill-challan 7 =409,own-bill 7 =409,unreconcile,own 3,stock 3,delete-own");
        row("a line of another batch added to a pending challan's own purchase", "read,own 5+3,stock 5,delete");
        row("the challan edited 5 to 6, then its own purchase 6 to 4", "read,incoming 6,stock 6,own 4,stock 4,delete");
        row("the challan edited 5 to 6, then its own purchase made a bill", "read,incoming 6,own-bill 6,gone,stock 6,delete-own");
        row("its own purchase edited 5 to 4, the challan 4 to 6, the purchase deleted", "read,own 4,incoming 6,stock 6,delete-own");
        row("billed, unreconciled, its own purchase edited to 2, billed as 2 and unreconciled again",
            "read,reconcile 3,unreconcile,own 2,reconcile 2,stock 2,unreconcile,delete");
        row("a reconciled challan edited 5 to 6, unreconciled, its own purchase edited to 2",
            "read,reconcile 3,incoming 6,stock 4,unreconcile,stock 6,own 2,stock 2,delete");
        row("before its challan is made: its purchase edited to 2, then paid", "own 2,pay =409,read,stock 2,delete");
        row("before its challan is made: sent back by a debit note", "note =409,read,stock 5,delete");
        row("a pending challan's own purchase paid", "read,pay =409,delete");
        row("a pending challan's own purchase sent back by a debit note", "read,note =409,stock 5,delete");
        row("a reconciled challan's own purchase paid, then sent back", "read,reconcile 5,pay =409,note =409,unreconcile,delete");
    }

    void anySequenceLeavesTheStockWhereItWas()
    {
        QFETCH(QStringList, steps);
        const json a = medicine(), b = medicine();
        QVERIFY(!a.is_null() && !b.is_null());
        const QString idA = qtext(a, "id");
        const auto books = server.postedBalances();
        const qint64 payablesGap = payablesUnlikeSuppliersDues();
        // A purchase of `quantity` of A, and of `ofB` of B when that is above 0.
        const auto purchaseBody = [&](double quantity, double ofB, const char* type) {
            json items = json::array();
            for (const auto& [batch, units] : {std::pair{a, quantity}, std::pair{b, ofB}})
                if (units > 0)
                    items.push_back(json{{"medicineId", batch["id"]}, {"itemName", batch["name"]}, {"batchNumber", batch["batchNumber"]},
                                         {"quantity", units}, {"unitCost", kUnitCost}, {"gstPercent", 12.0}});
            return json{{"supplierId", supplier["id"]}, {"documentType", type}, {"purchaseDate", tx(now())},
                        {"paymentMode", "Credit"}, {"amountPaid", 0.0}, {"items", std::move(items)}};
        };
        const json own = server.ok("POST", "/api/purchase", purchaseBody(5, 0, "Delivery Challan"));
        QVERIFY(!own.is_null());
        const QString ownId = qtext(own, "id"), challanNumber = qtext(own, "purchaseNumber");
        QString challanId, billId;
        QCOMPARE(stockOf(idA), 5.0);

        // What a refused step must leave as it was.
        const auto kept = [&] {
            json k{{"stock", stockOf(idA)}, {"movements", number(server.ok("GET", "/api/stockadjustment?pageSize=1"), "total")},
                   {"debitNotes", server.ok("GET", "/api/debitnote?pageSize=500").size()}};
            for (const auto& [key, path] : {std::pair{"own", "/api/purchase/" + ownId}, std::pair{"bill", "/api/purchase/" + billId},
                                            std::pair{"challan", "/api/challan/incoming/" + challanId}})
                if (!path.endsWith(QLatin1Char('/')))
                    k[key] = server.send("GET", path).json();
            for (const auto& [code, balance] : server.postedBalances())
                k["books"][code] = balance;
            return k;
        };

        for (const QString& step : steps) {
            const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString what = words.value(0);
            const QStringList figures = words.size() > 1 && !words[1].startsWith(QLatin1Char('=')) ? words[1].split(QLatin1Char('+'))
                                                                                                    : QStringList();
            const double quantity = figures.value(0).toDouble(), ofB = figures.value(1).toDouble();
            const int status = words.last().startsWith(QLatin1Char('=')) ? words.last().mid(1).toInt() : 200;
            const json before = status == 200 ? json() : kept();
            TestServer::Reply reply;
            if (what == QLatin1String("read") || (challanId.isEmpty() && what != QLatin1String("own") && what != QLatin1String("pay") &&
                                                  what != QLatin1String("note") && what != QLatin1String("stock"))) {
                for (const json& row : server.ok("GET", "/api/challan/incoming"))
                    if (qtext(row, "challanNumber") == challanNumber)
                        challanId = qtext(row, "id");
                QVERIFY2(!challanId.isEmpty(), qPrintable(step));
            }
            const QString challanPath = "/api/challan/incoming/" + challanId;
            if (what == QLatin1String("read")) {
                continue;
            } else if (what == QLatin1String("stock")) {
                QCOMPARE(stockOf(idA), quantity);
                continue;
            } else if (what == QLatin1String("gone")) {
                QCOMPARE(server.send("GET", challanPath).status, 404);
                QVERIFY(incomingRow(json{{"id", tx(challanId)}}).is_null());
                const json bill = server.ok("GET", "/api/purchase/" + ownId);
                QCOMPARE(qtext(bill, "documentType"), QStringLiteral("Final Bill"));
                QCOMPARE(paise(number(bill, "amountRemaining")), paise(number(bill, "totalAmount")));
                continue;
            } else if (what == QLatin1String("own") || what == QLatin1String("own-bill")) {
                reply = server.sendJson("PUT", "/api/purchase/" + ownId,
                                        purchaseBody(quantity, ofB, what == QLatin1String("own") ? "Delivery Challan" : "Final Bill"));
            } else if (what == QLatin1String("bill") || what == QLatin1String("bill-challan")) {
                reply = server.sendJson("PUT", "/api/purchase/" + billId,
                                        purchaseBody(quantity, ofB, what == QLatin1String("bill") ? "Final Bill" : "Delivery Challan"));
            } else if (what == QLatin1String("incoming")) {
                reply = server.sendJson("PUT", challanPath,
                                        json{{"supplierName", supplier["name"]}, {"supplierId", supplier["id"]}, {"challanDate", tx(now())},
                                             {"items", json::array({json{{"medicineId", a["id"]}, {"medicineName", a["name"]},
                                                                         {"batchNo", a["batchNumber"]}, {"quantity", quantity},
                                                                         {"rate", kUnitCost}, {"gstPct", 12.0}}})}});
            } else if (what == QLatin1String("reconcile")) {
                double total = std::round(quantity * kUnitCost * 1.12 * 100) / 100;
                reply = server.sendJson("POST", challanPath + "/reconcile",
                                        json{{"billNumber", tx(QStringLiteral("CS-SEQ-%1").arg(made))}, {"billTotal", total},
                                             {"billDate", tx(now())}, {"items", json::array({billLine(qtext(a, "name"), quantity)})}});
                if (reply.status == 200)
                    billId = qtext(reply.json(), "purchaseId");
            } else if (what == QLatin1String("unreconcile")) {
                reply = server.send("POST", challanPath + "/unreconcile");
                if (reply.status == 200)
                    billId.clear();
            } else if (what == QLatin1String("pay")) {
                reply = server.sendJson("POST", "/api/purchase/" + ownId + "/payment", json{{"amount", 10.0}, {"paymentMode", "Cash"}});
            } else if (what == QLatin1String("note")) {
                const json purchase = server.ok("GET", "/api/purchase/" + ownId);
                reply = server.sendJson("POST", "/api/debitnote",
                                        json{{"originalPurchaseId", tx(ownId)}, {"reason", "Damaged"},
                                             {"items", json::array({json{{"purchaseItemId", purchase["items"][0]["id"]},
                                                                         {"quantityToReturn", 1.0}}})}});
            } else if (what == QLatin1String("delete")) {
                reply = server.send("DELETE", challanPath);
            } else if (what == QLatin1String("delete-own")) {
                reply = server.send("DELETE", "/api/purchase/" + ownId + "?deleteInventory=true");
            } else {
                QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
            }
            QVERIFY2(reply.status == status, qPrintable(QStringLiteral("%1 answered %2: %3").arg(step).arg(reply.status)
                                                            .arg(QString::fromUtf8(reply.body))));
            if (status != 200) {
                QVERIFY2(qtext(reply.json(), "message").contains(challanNumber), reply.body.constData());
                const json after = kept();
                QVERIFY2(after == before, qPrintable(QString::fromStdString(json::diff(before, after).dump())));
            }
            // The challan and its own purchase say the same goods.
            const auto ownNow = server.send("GET", "/api/purchase/" + ownId);
            const auto challanNow = challanId.isEmpty() ? TestServer::Reply{} : server.send("GET", challanPath);
            if (ownNow.status == 200 && challanNow.status == 200) {
                const json p = ownNow.json(), c = challanNow.json();
                QCOMPARE(qtext(p, "documentType"), QStringLiteral("Delivery Challan"));
                QCOMPARE(c["items"].size(), p["items"].size());
                for (size_t i = 0; i < p["items"].size(); ++i)
                    QCOMPARE(number(c["items"][i], "quantity"), number(p["items"][i], "quantity"));
                QCOMPARE(paise(number(c, "totalValue")), paise(number(p, "totalAmount")));
            }
            QVERIFY2(dayBookBalances(), qPrintable(step));
            QCOMPARE(payablesUnlikeSuppliersDues(), payablesGap);
        }
        QCOMPARE(server.send("GET", "/api/purchase/" + ownId).status, 404);
        QCOMPARE(stockOf(idA), 0.0);
        QCOMPARE(stockOf(qtext(b, "id")), 0.0);
        const QString differ = booksDiffer(books, server.postedBalances());
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
    }
};

QTEST_GUILESS_MAIN(ServerChallanStock)
#include "tst_server_challan_stock.moc"
