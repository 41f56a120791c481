// The stand-in keeps one set of books: a customer's and a supplier's figures are the same on every route
// that reports them (the card, the history, the ledger, the dashboard, the aging and the trial balance),
// a trial balance of this month brings forward what was owed before it, and a debit note charges the
// supplier only for goods that leave the stock.

#include "support/signed_in_server.h"
#include "support/json_fields.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <map>

using kelvora::testing::SignedInServer;
using json = nlohmann::ordered_json;
using kelvora::testing::number;
using kelvora::testing::paise;
using kelvora::testing::qtext;
using kelvora::testing::text;

namespace {

QString local(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

class ServerPartyBooks : public QObject {
    Q_OBJECT

private:
    SignedInServer server;
    QDateTime noon; // today, on the server's clock

    // A bill of `quantity` units of a new item typed by hand, at 88 a unit with 12% GST, on credit.
    json billOf(const json& supplier, const std::string& item, double quantity, const QDateTime& when)
    {
        return server.ok("POST", "/api/purchase",
                         json{{"supplierId", supplier["id"]}, {"documentType", "Final Bill"}, {"purchaseDate", local(when).toStdString()},
                              {"paymentMode", "Credit"}, {"amountPaid", 0.0},
                              {"items", json::array({json{{"itemName", item}, {"batchNumber", "PB1"}, {"quantity", quantity},
                                                          {"unitCost", 88.0}, {"gstPercent", 12.0}}})}});
    }

    json batchOf(const std::string& name)
    {
        const QByteArray typed = QUrl::toPercentEncoding(QString::fromStdString(name));
        for (const json& m : server.ok("GET", QStringLiteral("/api/medicine?pageSize=500&search=%1").arg(QString::fromLatin1(typed)))
                                 .value("items", json::array()))
            if (text(m, "name") == name)
                return m;
        return {};
    }

    json sale(const std::string& mode, const json& customerId, const json& medicine, double quantity, double price,
              const QDateTime& when, double received = 0, bool estimate = false)
    {
        json body{{"paymentMode", mode}, {"invoiceDate", local(when).toStdString()}, {"isEstimate", estimate},
                  {"items", json::array({json{{"medicineId", medicine["id"]}, {"medicineName", medicine["name"]},
                                              {"quantity", quantity}, {"unitPrice", price}, {"gstPercent", 12.0}}})}};
        if (!customerId.is_null())
            body["customerId"] = customerId;
        if (mode == "Credit")
            body["amountReceived"] = received;
        return server.ok("POST", "/api/invoice", body);
    }

    // What all customers owe, and all suppliers are owed, by their lists.
    std::pair<qint64, qint64> partiesDues()
    {
        qint64 customers = 0, suppliers = 0;
        for (const json& c : server.ok("GET", "/api/customer?page=1&pageSize=500").value("items", json::array()))
            customers += paise(number(c, "outstandingAmount"));
        for (const json& s : server.ok("GET", "/api/supplier?page=1&pageSize=500").value("items", json::array()))
            suppliers += paise(number(s, "outstandingAmount"));
        return {customers, suppliers};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        noon = QDateTime(QDate::currentDate(), QTime(12, 0)); // tests run on India's clock (TZ=Asia/Kolkata)
        QVERIFY(server->setClock(noon));
    }

    // Goods sold since they came cannot go back to the supplier: a note for more than the batch still
    // holds is refused with its reason and changes nothing; one within it charges what leaves the stock.
    void aDebitNoteTakesNoMoreThanTheBatchHolds()
    {
        const json supplier = server.ok("POST", "/api/supplier", json{{"name", "Batch Stock Traders"}});
        const json bill = billOf(supplier, "Batch Stock Strips", 10, noon);
        QVERIFY(!bill.is_null());
        const json batch = batchOf("Batch Stock Strips");
        QCOMPARE(number(batch, "stockQuantity"), 10.0);
        QVERIFY(!sale("Cash", nullptr, batch, 3, 100.0, noon).is_null());
        const QString billPath = "/api/purchase/" + qtext(bill, "id");
        const json bought = server.ok("GET", billPath);
        const json line = bought["items"][0];
        const double owedBefore = number(bought, "amountRemaining");
        const size_t notesBefore = server.ok("GET", "/api/debitnote").size();
        const QString supplierPath = "/api/supplier/" + qtext(supplier, "id");

        for (const json& items : {json::array({json{{"purchaseItemId", line["id"]}, {"quantityToReturn", 8.0}}}),
                                  json::array() /* all that is left of the bill: 10 */}) {
            const auto refused = server.sendJson("POST", "/api/debitnote",
                                                 json{{"originalPurchaseId", bill["id"]}, {"reason", "Damaged Stock"}, {"items", items}});
            QCOMPARE(refused.status, 400);
            QVERIFY2(refused.body.contains("Only 7 of Batch Stock Strips"), refused.body.constData());
        }
        QCOMPARE(number(server.ok("GET", "/api/medicine/" + qtext(batch, "id")), "stockQuantity"), 7.0);
        QCOMPARE(number(server.ok("GET", billPath), "amountRemaining"), owedBefore);
        QCOMPARE(server.ok("GET", "/api/debitnote").size(), notesBefore);

        const json note = server.ok("POST", "/api/debitnote",
                                    json{{"originalPurchaseId", bill["id"]}, {"reason", "Damaged Stock"},
                                         {"items", json::array({json{{"purchaseItemId", line["id"]}, {"quantityToReturn", 7.0}}})}});
        QVERIFY(!note.is_null());
        QCOMPARE(paise(number(note, "debitAmount")), paise(7 * 88 * 1.12));
        QCOMPARE(number(server.ok("GET", "/api/medicine/" + qtext(batch, "id")), "stockQuantity"), 0.0);
        QCOMPARE(paise(number(server.ok("GET", billPath), "amountRemaining")), paise(owedBefore) - paise(number(note, "debitAmount")));
        QCOMPARE(paise(number(server.ok("GET", supplierPath), "outstandingAmount")), paise(owedBefore) - paise(number(note, "debitAmount")));
    }

    // One customer with a credit sale of last month, a sale of this month paid in full and partly
    // returned (the refund paid out), and an estimate: its card, history and ledger give the same
    // figures, and the trial balance of this month, the dashboard and the customers' list the same dues.
    void oneSetOfBooksOnEveryRoute()
    {
        const QDateTime lastMonth = noon.addDays(-40);
        const json customer = server.ok("POST", "/api/customer", json{{"name", "One Books Buyer"}});
        const json supplier = server.ok("POST", "/api/supplier", json{{"name", "One Books Supplier"}});
        QVERIFY(!customer.is_null() && !supplier.is_null());

        QVERIFY(server->setClock(lastMonth));
        QVERIFY(!billOf(supplier, "One Books Strips", 50, lastMonth).is_null());
        const json strips = batchOf("One Books Strips");
        const json old = sale("Credit", customer["id"], strips, 5, 100.0, lastMonth, 60.0); // 560, 60 paid
        QVERIFY(server->setClock(noon));
        const json paid = sale("Cash", customer["id"], strips, 2, 100.0, noon); // 224
        QVERIFY(!sale("Cash", customer["id"], strips, 1, 100.0, noon, 0, true).is_null());
        QVERIFY(!old.is_null() && !paid.is_null());
        const json back = server.ok("POST", "/api/return", json{{"originalInvoiceId", paid["id"]}, {"reason", "Wrong strip"},
                                                              {"items", json::array({json{{"medicineId", strips["id"]},
                                                                                          {"quantityToReturn", 1.0}}})}});
        QVERIFY(!back.is_null());
        const qint64 billed = paise(560) + paise(224), returned = paise(number(back, "refundAmount"));
        QCOMPARE(returned, paise(112));
        const qint64 spent = billed - returned, dues = paise(500);

        const QString id = qtext(customer, "id");
        const json card = server.ok("GET", "/api/customer/" + id);
        const json history = server.ok("GET", "/api/customer/" + id + "/history");
        const json ledger = server.ok("GET", "/api/v1/ledgers/customer/" + id);
        QCOMPARE(paise(number(card, "totalPurchasesAmount")), spent);
        QCOMPARE(paise(number(history, "totalSpent")), spent);
        QCOMPARE(paise(number(ledger, "totalSpent")), spent);
        QCOMPARE(qint64(number(card, "totalInvoices")), qint64(2));
        QCOMPARE(qint64(number(history, "totalInvoices")), qint64(2));
        QCOMPARE(history["invoices"].size(), size_t(2));
        QCOMPARE(paise(number(card, "outstandingAmount")), dues);
        QCOMPARE(paise(number(ledger, "pendingDues")), dues);
        QCOMPARE(paise(number(ledger, "totalPaid")), spent - dues); // the refund paid out is no longer paid

        // This month's trial balance, as its screen first asks for it, carries what was owed before the month.
        const QDate today = noon.date();
        const QString month = QStringLiteral("/api/v1/accounting/trial-balance?startDate=%1&endDate=%2")
                                  .arg(local(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0))), local(noon));
        std::map<std::string, qint64> balance;
        qint64 debits = 0, credits = 0;
        for (const json& row : server.ok("GET", month)) {
            balance[text(row, "code")] = paise(number(row, "debitBalance")) - paise(number(row, "creditBalance"));
            debits += paise(number(row, "debitBalance"));
            credits += paise(number(row, "creditBalance"));
        }
        QCOMPARE(debits, credits);
        const auto [customersOwe, suppliersAreOwed] = partiesDues();
        QCOMPARE(balance["1100"], customersOwe);
        QCOMPARE(-balance["2001"], suppliersAreOwed);
        QCOMPARE(paise(number(server.ok("GET", "/api/dashboard"), "totalCreditDue")), customersOwe);
        qint64 aged = 0;
        const json aging = server.ok("GET", "/api/v1/accounting/advanced/aging/receivable");
        for (const auto& [bucket, figures] : aging.items())
            aged += paise(number(figures, "total"));
        QCOMPARE(aged, customersOwe);
        // The month's sales are this month's alone: the credit sale of last month is not among them.
        QCOMPARE(-balance["4001"], paise(number(server.ok("GET", QStringLiteral("/api/v1/accounting/profit-loss?startDate=%1&endDate=%2")
                                                                    .arg(local(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0))),
                                                                         local(noon))),
                                                 "totalIncome")));
    }

    // A payment against a sale is taken only for what is still owed: nothing, a negative amount or more
    // than the balance is refused with its reason, and the sale and the customer's dues stay as they were.
    void aPaymentTakesNoMoreThanIsOwed()
    {
        const json customer = server.ok("POST", "/api/customer", json{{"name", "Exact Payer"}});
        const json supplier = server.ok("POST", "/api/supplier", json{{"name", "Exact Payer Supplies"}});
        QVERIFY(!customer.is_null() && !supplier.is_null());
        QVERIFY(!billOf(supplier, "Exact Payer Strips", 10, noon).is_null());
        const json strips = batchOf("Exact Payer Strips");
        const json credit = sale("Credit", customer["id"], strips, 1, 100.0, noon); // 112 owed
        QVERIFY(!credit.is_null());
        const QString paidPath = "/api/invoice/" + qtext(credit, "id") + "/mark-paid";
        const QString customerPath = "/api/customer/" + qtext(customer, "id");
        const qint64 owed = paise(number(server.ok("GET", customerPath), "outstandingAmount"));
        QCOMPARE(owed, paise(112));
        for (const double refused : {0.0, -20.0, 112.02, 500.0}) {
            const auto reply = server.sendJson("PUT", paidPath, json{{"amount", refused}, {"paymentMode", "Cash"}});
            QCOMPARE(reply.status, 400);
            QVERIFY(!text(reply.json(), "message").empty());
            QCOMPARE(paise(number(server.ok("GET", customerPath), "outstandingAmount")), owed);
        }
        QVERIFY(!server.ok("PUT", paidPath, json{{"amount", 12.0}, {"paymentMode", "Cash"}}).is_null());
        const json settled = server.ok("PUT", paidPath, json{{"amount", 100.0}, {"paymentMode", "UPI"}});
        QCOMPARE(paise(number(settled, "amountRemaining")), qint64(0));
        QCOMPARE(paise(number(server.ok("GET", customerPath), "outstandingAmount")), qint64(0));
    }
    // A party the books count on stays: a customer with a sale or an opening balance, a supplier with a
    // bill or a delivery challan is refused with the reason (409) and is still listed with its dues, which
    // still add up to the books' receivables and payables; a party nothing counts on goes.
    void aPartyTheBooksCountOnIsNotDeleted()
    {
        const json buyer = server.ok("POST", "/api/customer", json{{"name", "Kept Buyer"}});
        const json browser = server.ok("POST", "/api/customer", json{{"name", "Estimate Only"}});
        const json trader = server.ok("POST", "/api/supplier", json{{"name", "Kept Traders"}});
        const json courier = server.ok("POST", "/api/supplier", json{{"name", "Challan Only Traders"}});
        const json stranger = server.ok("POST", "/api/supplier", json{{"name", "Never Billed Traders"}});
        QVERIFY(!buyer.is_null() && !browser.is_null() && !trader.is_null() && !courier.is_null() && !stranger.is_null());
        QVERIFY(!billOf(trader, "Kept Strips", 10, noon).is_null());
        QVERIFY(!server.ok("POST", "/api/purchase",
                           json{{"supplierId", courier["id"]}, {"documentType", "Delivery Challan"},
                                {"purchaseDate", local(noon).toStdString()},
                                {"items", json::array({json{{"itemName", "Challan Strips"}, {"batchNumber", "CS1"},
                                                            {"quantity", 4.0}, {"unitCost", 10.0}, {"gstPercent", 12.0}}})}})
                     .is_null());
        const json strips = batchOf("Kept Strips");
        QVERIFY(!sale("Credit", buyer["id"], strips, 2, 100.0, noon).is_null());
        QVERIFY(!sale("Cash", browser["id"], strips, 1, 100.0, noon, 0, true).is_null());
        json ravi;
        for (const json& c : server.ok("GET", "/api/customer?search=Ravi%20Medicals").value("items", json::array()))
            ravi = c;
        QVERIFY(!ravi.is_null());

        const auto booksAgree = [this] {
            const auto [customers, suppliers] = partiesDues();
            auto balances = server.postedBalances();
            return customers == balances["1100"] && suppliers == -balances["2001"];
        };
        QVERIFY(booksAgree());
        const struct {
            const char* path;
            json party;
            const char* reason;
        } refused[] = {
            {"/api/customer/", buyer, "Kept Buyer has 1 invoice in the books and cannot be deleted"},
            {"/api/customer/", ravi, "an opening balance in the books and cannot be deleted"},
            {"/api/supplier/", trader, "Kept Traders has 1 purchase and cannot be deleted"},
            {"/api/supplier/", courier, "Challan Only Traders has 1 purchase"},
        };
        for (const auto& [path, party, reason] : refused) {
            const auto reply = server.send("DELETE", path + qtext(party, "id"));
            QCOMPARE(reply.status, 409);
            QVERIFY2(text(reply.json(), "message").find(reason) != std::string::npos, reply.body.constData());
            QCOMPARE(qtext(server.ok("GET", path + qtext(party, "id")), "id"), qtext(party, "id"));
        }
        QVERIFY(booksAgree());

        QVERIFY(!server.ok("DELETE", "/api/customer/" + qtext(browser, "id")).is_null());
        QVERIFY(!server.ok("DELETE", "/api/supplier/" + qtext(stranger, "id")).is_null());
        QCOMPARE(server.send("GET", "/api/customer/" + qtext(browser, "id")).status, 404);
        QCOMPARE(server.send("GET", "/api/supplier/" + qtext(stranger, "id")).status, 404);
        QVERIFY(booksAgree());
    }
};

QTEST_GUILESS_MAIN(ServerPartyBooks)
#include "tst_server_party_books.moc"
