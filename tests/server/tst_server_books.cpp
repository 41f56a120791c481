// The stand-in server keeps the books as a tenant's server would: a pharmacy's day at the counter (a
// purchase with new and existing batches, sales by cash, credit and wholesale with a unit of sale, a
// payment, a return, a debit note, a supplier payment, a depreciation) leaves stock per batch, dues,
// ledgers, the books, the reports and the GST figures agreeing with amounts worked out here; and the
// rules each of those rests on, one fault at a time.

#include "core/calc_engine/gst_halves.h"
#include "core/calc_engine/paise.h"
#include "features/gst_compliance/logic/gst_compliance_rules.h"
#include "support/signed_in_server.h"
#include "support/json_fields.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;
using kelvora::testing::number;
using kelvora::testing::paise;
using kelvora::testing::qtext;
using kelvora::testing::text;

namespace {

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// The central half of a GST amount as the client splits it.
qint64 centralHalf(qint64 gst)
{
    return kelvora::toPaise(kelvora::splitGst(double(gst) / 100.0).cgst);
}

} // namespace

class ServerBooks : public QObject {
    Q_OBJECT

private:
    SignedInServer server;

    // The demo medicine sold by the strip and the box (10 strips), with a batch of its own.
    json boxedMedicine()
    {
        for (const json& m : server.ok("GET", "/api/medicine?pageSize=500").value("items", json::array()))
            if (!text(m, "batchNumber").empty() && text(m, "unitOptions").find("\"Box\"") != std::string::npos &&
                number(m, "stockQuantity") >= 20)
                return m;
        return {};
    }

    json medicineOfBatch(const std::string& name, const std::string& batch)
    {
        const QByteArray typed = QUrl::toPercentEncoding(QString::fromStdString(name));
        const json found = server.ok("GET", QStringLiteral("/api/medicine?pageSize=500&search=%1").arg(QString::fromLatin1(typed)));
        for (const json& m : found.value("items", json::array()))
            if (text(m, "name") == name && text(m, "batchNumber") == batch)
                return m;
        return {};
    }

    json sale(const std::string& mode, const json& customerId, json items, double received = 0)
    {
        json body{{"paymentMode", mode}, {"items", std::move(items)}, {"invoiceDate", now().toStdString()}};
        if (!customerId.is_null())
            body["customerId"] = customerId;
        if (mode == "Credit")
            body["amountReceived"] = received;
        return server.ok("POST", "/api/invoice", body);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
    }

    void aPharmacyDayAddsUp()
    {
        const auto booksBefore = server.postedBalances();
        const json pnlBefore = server.ok("GET", QStringLiteral("/api/v1/accounting/profit-loss?startDate=%1&endDate=%1").arg(today()));
        const size_t dayBookBefore = server.ok("GET", QStringLiteral("/api/v1/accounting/daybook?date=%1").arg(today())).size();
        const QString reportPath = QStringLiteral("/api/reports/profit-loss?from=%1&to=%1").arg(today());
        const json reportBefore = server.ok("GET", reportPath);
        const QString gstPath = QStringLiteral("/api/gst/gstr1/preview?period=%1").arg(QDate::currentDate().toString("MMyyyy"));
        const json gstBefore = server.ok("GET", gstPath);
        QVERIFY(!gstBefore.is_null());

        const json medicine = boxedMedicine();
        QVERIFY2(!medicine.is_null(), "no demo medicine sold by the box");
        const std::string name = text(medicine, "name"), batch = text(medicine, "batchNumber");
        const double stockBefore = number(medicine, "stockQuantity");

        const json supplier = server.ok("POST", "/api/supplier", json{{"name", "Day Pharma Distributors"}});
        const json buyer = server.ok("POST", "/api/customer", json{{"name", "Day Credit Buyer"}, {"creditLimit", 1000.0}});
        const json trader = server.ok("POST", "/api/customer", json{{"name", "Day Traders"}, {"gstNumber", "27ABCDE1234F1Z5"},
                                                                    {"isWholesale", true}});
        QVERIFY(!supplier.is_null() && !buyer.is_null() && !trader.is_null());

        // The purchase: the same batch again, a new batch with its own expiry, and an item typed by hand.
        // 560 + 1120 + 1008 = 2688, GST 228; 200 paid at the bill.
        const json purchase = server.ok("POST", "/api/purchase", json{
            {"supplierId", supplier["id"]}, {"documentType", "Final Bill"}, {"purchaseDate", now().toStdString()},
            {"paymentMode", "Credit"}, {"amountPaid", 200.0},
            {"items", json::array({
                json{{"medicineId", medicine["id"]}, {"itemName", name}, {"batchNumber", batch}, {"quantity", 10.0},
                     {"unitCost", 50.0}, {"gstPercent", 12.0}},
                json{{"medicineId", medicine["id"]}, {"itemName", name}, {"batchNumber", "DAY-N1"},
                     {"expiryDate", "2028-06-30T00:00:00.000Z"}, {"quantity", 20.0}, {"freeQuantity", 2.0},
                     {"unitCost", 50.0}, {"gstPercent", 12.0}},
                json{{"itemName", "Day Syrup"}, {"batchNumber", "DS1"}, {"quantity", 12.0}, {"unitCost", 80.0},
                     {"gstPercent", 5.0}}})}});
        QVERIFY(!purchase.is_null());
        QCOMPARE(number(purchase, "totalAmount"), 2688.0);
        const json newBatch = medicineOfBatch(name, "DAY-N1");
        QVERIFY2(!newBatch.is_null(), "the new batch was merged into the old one");
        QVERIFY(text(newBatch, "id") != text(medicine, "id"));
        QCOMPARE(text(newBatch, "expiryDate").substr(0, 10), std::string("2028-06-30"));
        QCOMPARE(number(newBatch, "stockQuantity"), 22.0);
        const json syrup = medicineOfBatch("Day Syrup", "DS1");
        QVERIFY(!syrup.is_null());

        // Sales: two strips for cash (134.40); three of the new batch on credit (216.38); a box to a
        // registered trader by UPI (721.19, GST 77.27: halves of 38.64 and 38.63); an estimate.
        const json cash = sale("Cash", nullptr, json::array({json{{"medicineId", medicine["id"]}, {"medicineName", name},
                                                                  {"quantity", 2}, {"unitPrice", 60.0}, {"gstPercent", 12.0},
                                                                  {"saleUnit", "Strip"}}}));
        const json credit = sale("Credit", buyer["id"], json::array({json{{"medicineId", newBatch["id"]}, {"medicineName", name},
                                                                          {"quantity", 3}, {"unitPrice", 64.40},
                                                                          {"gstPercent", 12.0}, {"saleUnit", "Strip"}}}));
        const json wholesale = sale("UPI", trader["id"], json::array({json{{"medicineId", medicine["id"]}, {"medicineName", name},
                                                                           {"quantity", 1}, {"unitPrice", 643.92},
                                                                           {"gstPercent", 12.0}, {"saleUnit", "Box"}}}));
        json estimate{{"paymentMode", "Cash"}, {"isEstimate", true},
                      {"items", json::array({json{{"medicineName", "Counter item"}, {"quantity", 1}, {"unitPrice", 10.0}}})}};
        QVERIFY(!server.ok("POST", "/api/invoice", estimate).is_null());
        QVERIFY(!cash.is_null() && !credit.is_null() && !wholesale.is_null());
        QCOMPARE(number(credit, "totalAmount"), 216.38);
        QCOMPARE(number(wholesale, "gstAmount"), 77.27);
        QCOMPARE(paise(number(wholesale, "cgstAmount")) + paise(number(wholesale, "sgstAmount")), paise(77.27));
        QCOMPARE(text(wholesale, "customerGstin"), std::string("27ABCDE1234F1Z5"));
        QCOMPARE(number(server.ok("GET", "/api/customer/" + QString::fromStdString(text(buyer, "id"))), "outstandingAmount"), 216.38);

        // 100 paid on the credit sale; one strip of it returned (72.13, GST 7.73), set against the dues.
        QVERIFY(!server.ok("PUT", "/api/invoice/" + QString::fromStdString(text(credit, "id")) + "/mark-paid",
                           json{{"amount", 100.0}, {"paymentMode", "Cash"}}).is_null());
        const json note = server.ok("POST", "/api/return", json{{"originalInvoiceId", credit["id"]}, {"reason", "Wrong strip"},
                                                              {"items", json::array({json{{"medicineId", newBatch["id"]},
                                                                                          {"quantityToReturn", 1.0}}})}});
        QVERIFY(!note.is_null());
        QCOMPARE(number(note, "refundAmount"), 72.13);
        QCOMPARE(number(note, "gstRefund"), 7.73);

        // Two bottles of syrup back to the supplier (168, GST 8), then 500 paid to the supplier.
        const json bought = server.ok("GET", "/api/purchase/" + QString::fromStdString(text(purchase, "id")));
        const json debit = server.ok("POST", "/api/debitnote", json{{"originalPurchaseId", purchase["id"]}, {"reason", "Damaged"},
                                                                  {"items", json::array({json{{"purchaseItemId", bought["items"][2]["id"]},
                                                                                              {"quantityToReturn", 2.0}}})}});
        QCOMPARE(number(debit, "debitAmount"), 168.0);
        const json paidOut = server.ok("POST", "/api/purchase/" + QString::fromStdString(text(purchase, "id")) + "/payment",
                                       json{{"amount", 500.0}, {"paymentMode", "Cash"}, {"paymentDate", now().toStdString()}}, 200);
        QCOMPARE(number(paidOut, "amountRemaining"), 1820.0);

        // A month of depreciation on a fixed asset of 12,000 over a year: 1,000.
        const json asset = server.ok("POST", "/api/v1/accounting/advanced/fixed-assets",
                                     json{{"assetCode", "FA-DAY"}, {"name", "Billing counter"}, {"category", "Furniture"},
                                          {"purchaseCost", 12000.0}, {"salvageValue", 0.0}, {"usefulLifeYears", 1}});
        QVERIFY(!server.ok("POST", "/api/v1/accounting/advanced/fixed-assets/" + QString::fromStdString(text(asset, "id")) + "/depreciate",
                           json::object(), 200).is_null());

        // Stock per batch: the old batch +10 -2 strips -1 box; the new one 22 -3 +1; the syrup 12 -2.
        QCOMPARE(number(server.ok("GET", "/api/medicine/" + QString::fromStdString(text(medicine, "id"))), "stockQuantity"),
                 stockBefore + 10 - 2 - 10);
        QCOMPARE(number(server.ok("GET", "/api/medicine/" + QString::fromStdString(text(newBatch, "id"))), "stockQuantity"), 20.0);
        QCOMPARE(number(server.ok("GET", "/api/medicine/" + QString::fromStdString(text(syrup, "id"))), "stockQuantity"), 10.0);

        // Dues: the buyer owes 216.38 - 100 - 72.13; the supplier 2688 - 200 - 168 - 500. The same figure
        // on the customer, its ledger and the receivables' aging; on the supplier and its ledger.
        const QString buyerId = QString::fromStdString(text(buyer, "id"));
        QCOMPARE(number(server.ok("GET", "/api/customer/" + buyerId), "outstandingAmount"), 44.25);
        const json buyerLedger = server.ok("GET", "/api/v1/ledgers/customer/" + buyerId);
        QCOMPARE(number(buyerLedger, "pendingDues"), 44.25);
        QCOMPARE(number(buyerLedger, "totalSpent"), 144.25);
        QCOMPARE(number(buyerLedger["items"][0], "qtyBought"), 2.0);
        const QString supplierId = QString::fromStdString(text(supplier, "id"));
        QCOMPARE(number(server.ok("GET", "/api/supplier/" + supplierId), "outstandingAmount"), 1820.0);
        QCOMPARE(number(server.ok("GET", "/api/v1/ledgers/supplier/" + supplierId), "totalRemaining"), 1820.0);

        // The books: each document in the day book, balanced; every account moved by what the day did.
        const json dayBook = server.ok("GET", QStringLiteral("/api/v1/accounting/daybook?date=%1").arg(today()));
        QCOMPARE(dayBook.size(), dayBookBefore + 9); // 3 sales, receipt, credit note, purchase, debit note, payment, depreciation
        for (const json& voucher : dayBook)
            QCOMPARE(paise(number(voucher, "debitTotal")), paise(number(voucher, "creditTotal")));
        const auto booksAfter = server.postedBalances();
        qint64 debits = 0;
        std::map<std::string, qint64> moved;
        for (const auto& [code, balance] : booksAfter) {
            const auto before = booksBefore.find(code);
            moved[code] = balance - (before == booksBefore.end() ? 0 : before->second);
        }
        for (const auto& [code, balance] : booksAfter)
            debits += balance;
        QCOMPARE(debits, qint64(0)); // debits equal credits
        const qint64 outputGst = paise(14.40) + paise(23.18) + paise(77.27) - paise(7.73);
        const qint64 outputCentral = centralHalf(paise(14.40)) + centralHalf(paise(23.18)) + centralHalf(paise(77.27)) -
                                     centralHalf(paise(7.73));
        const std::map<std::string, qint64> expected{
            {"1001", paise(134.40) + paise(100) - paise(200) - paise(500)}, // cash
            {"1002", paise(721.19)},                                        // bank (UPI)
            {"1100", paise(44.25)},                                         // receivable
            {"1310", paise(114) - paise(4)},
            {"1320", paise(114) - paise(4)},
            {"1500", -paise(1000)},
            {"2001", -paise(1820)},
            {"2110", -outputCentral},
            {"2120", -(outputGst - outputCentral)},
            {"4001", -(paise(120) + paise(193.20) + paise(643.92) - paise(72.13 - 7.73))},
            {"5001", paise(2460) - paise(160)},
            {"5500", paise(1000)},
        };
        for (const auto& [code, amount] : expected)
            QVERIFY2(moved[code] == amount, qPrintable(QStringLiteral("account %1 moved %2, not %3")
                                                           .arg(QString::fromStdString(code)).arg(moved[code]).arg(amount)));
        const json pnl = server.ok("GET", QStringLiteral("/api/v1/accounting/profit-loss?startDate=%1&endDate=%1").arg(today()));
        QCOMPARE(paise(number(pnl, "totalIncome")) - paise(number(pnlBefore, "totalIncome")), -expected.at("4001"));
        QCOMPARE(paise(number(pnl, "totalExpenses")) - paise(number(pnlBefore, "totalExpenses")), paise(2300) + paise(1000));
        const json sheet = server.ok("GET", QStringLiteral("/api/v1/accounting/balance-sheet?asOfDate=%1").arg(today()));
        QCOMPARE(paise(number(sheet, "totalAssets")),
                 paise(number(sheet, "totalLiabilities")) + paise(number(sheet, "totalEquity")) +
                     paise(number(sheet, "retainedEarnings")));

        // Reports: revenue before GST less the return; the cost of each unit sold at the purchase rate of
        // its unit (a box is ten strips at 50), the returned strip left out.
        const json report = server.ok("GET", reportPath);
        QCOMPARE(paise(number(report, "totalRevenue")) - paise(number(reportBefore, "totalRevenue")), -expected.at("4001"));
        QCOMPARE(paise(number(report, "totalCogs")) - paise(number(reportBefore, "totalCogs")), paise(2 * 50 + 500 + 2 * 50));

        // GSTR-1: the trader's sale is B2B, the other two B2C, the estimate none.
        const json gst = server.ok("GET", gstPath);
        QCOMPARE(number(gst, "b2bInvoiceCount") - number(gstBefore, "b2bInvoiceCount"), 1.0);
        QCOMPARE(number(gst, "b2cInvoiceCount") - number(gstBefore, "b2cInvoiceCount"), 2.0);

        // The stock adjustments list the purchase's and the return's movements.
        int purchases = 0, returns = 0;
        for (const json& row : server.ok("GET", "/api/stockadjustment?pageSize=500").value("items", json::array())) {
            purchases += row.value("type", -1) == 0 && text(row, "referenceNumber") == text(purchase, "purchaseNumber");
            returns += row.value("type", -1) == 1 && text(row, "referenceNumber") == text(note, "creditNoteNumber");
        }
        QCOMPARE(purchases, 3);
        QCOMPARE(returns, 1);
    }

    // A document's voucher follows its document: reversing one on its own (a sale's, a receipt's, a
    // bill's, a payment's, a note's, a depreciation) is refused with the voucher's number, and the books,
    // the day book and the party's figures stay as they were. The day's documents are those of the day above.
    void aDocumentsVoucherIsNotReversedOnItsOwn()
    {
        const json dayBook = server.ok("GET", QStringLiteral("/api/v1/accounting/daybook?date=%1").arg(today()));
        const auto books = server.postedBalances();
        std::set<std::string> kinds;
        for (const json& voucher : dayBook) {
            if (!voucher.value("isAutoGenerated", false) || text(voucher, "voucherType") == "Reversal")
                continue;
            kinds.insert(text(voucher, "voucherType"));
            const auto reply = server.send("POST", "/api/v1/accounting/journal-entries/" + qtext(voucher, "id") + "/reverse");
            QCOMPARE(reply.status, 409);
            QCOMPARE(text(reply.json(), "message"), "Voucher " + text(voucher, "voucherNumber") +
                                                        " is posted from its document and cannot be reversed: edit or "
                                                        "delete the document instead");
        }
        for (const char* kind : {"Sales", "Receipt", "Purchase", "Payment", "Credit Note", "Debit Note", "Depreciation"})
            QVERIFY2(kinds.count(kind), kind);
        QVERIFY(server.postedBalances() == books);
        QCOMPARE(server.ok("GET", QStringLiteral("/api/v1/accounting/daybook?date=%1").arg(today())).size(), dayBook.size());
    }

    // An edit of a purchase whose item was typed by hand keeps the medicine it made: the same id, the
    // units sold since still gone, its units of sale kept; the stock moves by the change alone.
    // A customer's dues brought from before its sales here (Kiran Rao owes 450 in the demo) are one figure
    // on the customer, on its ledger and in the receivables' aging; a ledger that starts today has only
    // the sales since, and a credit sale adds to all three alike.
    // A return on a part-paid credit bill first clears what is still owed; only the rest is paid out. The
    // reply names both parts, the list says the same, and the books post those two amounts.
    void aReturnBeyondTheDuesPaysOutOnlyTheRest()
    {
        const json medicine = boxedMedicine();
        QVERIFY2(!medicine.is_null(), "no demo medicine sold by the strip");
        const json buyer = server.ok("POST", "/api/customer", json{{"name", "Part Paid Buyer"}, {"creditLimit", 1000.0}});
        const json credit = sale("Credit", buyer["id"], json::array({json{{"medicineId", medicine["id"]}, {"medicineName", medicine["name"]},
                                                                          {"quantity", 3}, {"unitPrice", 64.40},
                                                                          {"gstPercent", 12.0}, {"saleUnit", "Strip"}}}));
        QCOMPARE(number(credit, "totalAmount"), 216.38);
        QVERIFY(!server.ok("PUT", "/api/invoice/" + qtext(credit, "id") + "/mark-paid", json{{"amount", 150.0}, {"paymentMode", "Cash"}}).is_null());
        auto before = server.postedBalances();
        // Two of the three strips back: 144.25, of which 66.38 was still owed.
        const json note = server.ok("POST", "/api/return", json{{"originalInvoiceId", credit["id"]}, {"reason", ""},
                                                              {"items", json::array({json{{"medicineId", medicine["id"]},
                                                                                          {"quantityToReturn", 2.0}}})}});
        QVERIFY(!note.is_null());
        QCOMPARE(number(note, "refundAmount"), 144.25);
        QCOMPARE(number(note, "adjustedAgainstDues"), 66.38);
        QCOMPARE(number(note, "refundPaidOut"), 77.87);
        bool listed = false;
        for (const json& row : server.ok("GET", "/api/return?page=1&pageSize=50"))
            if (text(row, "id") == text(note, "id")) {
                listed = true;
                QCOMPARE(number(row, "adjustedAgainstDues"), 66.38);
                QCOMPARE(number(row, "refundPaidOut"), 77.87);
            }
        QVERIFY(listed);
        QCOMPARE(number(server.ok("GET", "/api/invoice/" + qtext(credit, "id")), "amountRemaining"), 0.0);
        auto after = server.postedBalances();
        QCOMPARE(after["1001"] - before["1001"], -paise(77.87)); // paid out of the till
        QCOMPARE(after["1100"] - before["1100"], -paise(66.38)); // the dues cleared
    }

    void duesBroughtForwardAreOneFigureEverywhere()
    {
        const json found = server.ok("GET", "/api/customer?search=Kiran");
        QCOMPARE(found["items"].size(), size_t(1));
        const QString id = QString::fromStdString(text(found["items"][0], "id"));
        const auto agingTotal = [&] {
            qint64 total = 0;
            const json aging = server.ok("GET", "/api/v1/accounting/advanced/aging/receivable");
            for (const auto& [bucket, figures] : aging.items())
                total += paise(number(figures, "total"));
            return total;
        };
        const auto figures = [&] {
            return std::tuple{paise(number(server.ok("GET", "/api/customer/" + id), "outstandingAmount")),
                              paise(number(server.ok("GET", "/api/v1/ledgers/customer/" + id), "pendingDues")),
                              paise(number(server.ok("GET", QStringLiteral("/api/v1/ledgers/customer/%1?startDate=%2&endDate=%2").arg(id, today())), "pendingDues"))};
        };
        const qint64 agingBefore = agingTotal();
        const auto [outstanding, ledger, ledgerToday] = figures();
        QCOMPARE(outstanding, ledger);
        QVERIFY(outstanding >= paise(450));

        const json credit = sale("Credit", id.toStdString(),
                                 json::array({json{{"medicineName", "Counter item"}, {"quantity", 1}, {"unitPrice", 20}, {"gstPercent", 0}}}));
        QVERIFY(!credit.is_null());
        const auto [outstandingAfter, ledgerAfter, ledgerTodayAfter] = figures();
        QCOMPARE(outstandingAfter, outstanding + paise(20));
        QCOMPARE(ledgerAfter, outstandingAfter);
        QCOMPARE(ledgerTodayAfter, ledgerToday + paise(20));
        QVERIFY(ledgerTodayAfter < outstandingAfter); // the dues brought forward lie before today's ledger
        QCOMPARE(agingTotal(), agingBefore + paise(20));
        QVERIFY(agingBefore >= paise(450));
    }

    void aPurchaseEditKeepsItsBatch()
    {
        const json supplier = server.ok("POST", "/api/supplier", json{{"name", "Edit Test Supplier"}});
        json body{{"supplierId", supplier["id"]}, {"documentType", "Final Bill"}, {"purchaseDate", now().toStdString()},
                  {"paymentMode", "Cash"}, {"amountPaid", 0.0},
                  {"items", json::array({json{{"itemName", "Edit Tonic"}, {"batchNumber", "ET1"}, {"quantity", 10.0},
                                              {"unitCost", 40.0}, {"gstPercent", 12.0},
                                              {"unitOptions", R"([{"Unit":"Bottle","Price":50,"ConversionToBase":1}])"}}})}};
        const json purchase = server.ok("POST", "/api/purchase", body);
        const json tonic = medicineOfBatch("Edit Tonic", "ET1");
        QVERIFY(!purchase.is_null() && !tonic.is_null());
        QVERIFY(!sale("Cash", nullptr, json::array({json{{"medicineId", tonic["id"]}, {"medicineName", "Edit Tonic"},
                                                        {"quantity", 3}, {"unitPrice", 50.0}, {"gstPercent", 12.0}}}))
              .is_null());
        body["items"][0]["unitCost"] = 42.0;
        body["items"][0]["quantity"] = 12.0;
        QVERIFY(!server.ok("PUT", "/api/purchase/" + QString::fromStdString(text(purchase, "id")), body).is_null());
        const json after = server.ok("GET", "/api/medicine/" + QString::fromStdString(text(tonic, "id")));
        QCOMPARE(number(after, "stockQuantity"), 12.0 - 3.0);
        QCOMPARE(number(after, "purchasePrice"), 42.0);
        QVERIFY(text(after, "unitOptions").find("Bottle") != std::string::npos);
        const json all = server.ok("GET", "/api/medicine?pageSize=100&search=Edit%20Tonic");
        QCOMPARE(all.value("items", json::array()).size(), size_t(1));
    }

    // Reconciling a challan moves the stock to what the bill says came: a short line lowers it, a line
    // the bill leaves out takes its units back, a line only the bill has adds its own. A bill that names
    // no payment is owed, and a debit note on it debits what its line cost.
    void aReconciledChallanMovesStockToTheBill()
    {
        json challan;
        for (const json& row : server.ok("GET", "/api/challan/incoming?status=Pending")) {
            const json full = server.ok("GET", "/api/challan/incoming/" + QString::fromStdString(text(row, "id")));
            if (full.value("items", json::array()).size() >= 2) {
                challan = full;
                break;
            }
        }
        QVERIFY2(!challan.is_null(), "no pending demo challan of two lines");
        const json first = challan["items"][0], second = challan["items"][1];
        const auto stockOf = [&](const json& line) {
            return number(server.ok("GET", "/api/medicine/" + QString::fromStdString(text(line, "medicineId"))), "stockQuantity");
        };
        const double firstBefore = stockOf(first), secondBefore = stockOf(second);
        QVERIFY(number(first, "quantity") >= 2);
        const json bill{{"billNumber", "REC-DAY-1"}, {"billTotal", 500.0}, {"billDate", now().toStdString()},
                        {"items", json::array({json{{"itemName", first["medicineName"]},
                                                    {"quantity", number(first, "quantity") - 1},
                                                    {"freeQuantity", number(first, "freeQuantity")},
                                                    {"unitCost", 100.0}, {"gstPercent", 12.0}},
                                               json{{"itemName", "Bill Only Balm"}, {"quantity", 5.0}, {"unitCost", 20.0},
                                                    {"gstPercent", 12.0}}})}};
        const json done = server.ok("POST", "/api/challan/incoming/" + QString::fromStdString(text(challan, "id")) + "/reconcile",
                                    bill, 200);
        QVERIFY(!done.is_null());
        QCOMPARE(stockOf(first), firstBefore - 1);
        QCOMPARE(stockOf(second), secondBefore - number(second, "quantity") - number(second, "freeQuantity"));
        QCOMPARE(number(medicineOfBatch("Bill Only Balm", ""), "stockQuantity"), 5.0);
        const QString purchaseId = QString::fromStdString(text(done, "purchaseId"));
        const json purchase = server.ok("GET", "/api/purchase/" + purchaseId);
        QCOMPARE(text(purchase, "paymentMode"), std::string("Credit"));
        QCOMPARE(number(purchase, "amountRemaining"), 500.0);
        const json debit = server.ok("POST", "/api/debitnote", json{{"originalPurchaseId", purchaseId.toStdString()}, {"reason", "Damaged"},
                                                                  {"items", json::array({json{{"purchaseItemId", purchase["items"][1]["id"]},
                                                                                              {"quantityToReturn", 1.0}}})}});
        QCOMPARE(number(debit, "debitAmount"), 22.4);
        QCOMPARE(number(server.ok("GET", "/api/purchase/" + purchaseId), "amountRemaining"), 500.0 - 22.4);
    }

    // A request on one incoming challan finds it first (404 for an id the tenant has none of, before the
    // body is looked at), then wants a JSON object where it takes a body; a refused one changes nothing.
    void aChallanRequestNeedsTheChallanThenAnObject()
    {
        const json rows = server.ok("GET", "/api/challan/incoming");
        QVERIFY(!rows.empty());
        const QString real = QStringLiteral("/api/challan/incoming/") + QString::fromStdString(text(rows[0], "id"));
        const QString none = QStringLiteral("/api/challan/incoming/no-such-challan");
        const std::vector<std::tuple<QByteArray, QString, QByteArray, int>> cases = {
            {"GET", none, {}, 404},
            {"PUT", none, "[]", 404},
            {"DELETE", none, {}, 404},
            {"POST", none + "/reconcile", "[]", 404},
            {"POST", none + "/unreconcile", {}, 404},
            {"PUT", real, "[]", 400},
            {"PUT", real, "not json", 400},
            {"POST", real + "/reconcile", "[1]", 400},
        };
        const json before = server.ok("GET", real);
        for (const auto& [method, path, body, status] : cases) {
            const auto reply = server.send(method, path, body);
            QVERIFY2(reply.status == status, qPrintable(method + ' ' + path + " answered " + QString::number(reply.status)));
        }
        QVERIFY(server.ok("GET", real) == before);
    }

    // A reversal is dated as the voucher it takes back, so both fall in the same day book.
    void aReversalIsDatedAsItsVoucher()
    {
        std::map<std::string, json> byCode;
        for (const json& account : server.ok("GET", "/api/v1/accounting/chart-of-accounts"))
            byCode[text(account, "code")] = account["id"];
        const json entry = server.ok("POST", "/api/v1/accounting/journal-entries",
                                     json{{"voucherType", "Journal"}, {"voucherDate", "2025-03-05T11:00:00.000"}, {"narration", "x"},
                                          {"lines", json::array({json{{"accountId", byCode["5300"]}, {"entryType", "Dr"}, {"amount", 10.0}},
                                                                 json{{"accountId", byCode["1001"]}, {"entryType", "Cr"}, {"amount", 10.0}}})}});
        QVERIFY(!server.ok("POST", "/api/v1/accounting/journal-entries/" + QString::fromStdString(text(entry, "id")) + "/reverse")
                     .is_null());
        QCOMPARE(server.ok("GET", "/api/v1/accounting/daybook?date=2025-03-05").size(), size_t(2));
    }

    // A stock typed in, up or down, is a correction in the stock adjustments list.
    void aTypedStockIsACorrection()
    {
        const json medicine = boxedMedicine();
        const double before = number(medicine, "stockQuantity");
        const QString path = "/api/medicine/" + QString::fromStdString(text(medicine, "id"));
        QVERIFY(!server.ok("PATCH", path, json{{"stockQuantity", before + 5}}).is_null());
        const json rows = server.ok("GET", "/api/stockadjustment?pageSize=5").value("items", json::array());
        QVERIFY(!rows.empty());
        QCOMPARE(rows[0].value("type", -1), 3);
        QCOMPARE(number(rows[0], "previousStock"), before);
        QCOMPARE(number(rows[0], "newStock"), before + 5);
    }

    void priceHistorySearchIgnoresBlanksAndHyphens_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("as stored") << "Dolo-650 Day";
        QTest::newRow("without the hyphen") << "dolo650day";
        QTest::newRow("blank for hyphen") << "DOLO 650 day";
        QTest::newRow("blanks left out") << "dolo-650day";
    }

    void priceHistorySearchIgnoresBlanksAndHyphens()
    {
        QFETCH(QString, typed);
        static bool bought = false;
        if (!bought) {
            const json supplier = server.ok("POST", "/api/supplier", json{{"name", "History Supplier"}});
            bought = !server.ok("POST", "/api/purchase",
                                json{{"supplierId", supplier["id"]}, {"documentType", "Final Bill"}, {"purchaseDate", now().toStdString()},
                                     {"items", json::array({json{{"itemName", "Dolo-650 Day Tab"}, {"quantity", 1.0},
                                                                 {"unitCost", 20.0}}})}})
                          .is_null();
        }
        QVERIFY(bought);
        const json found = server.ok("GET", "/api/v1/price-history?searchQuery=" + QString::fromUtf8(QUrl::toPercentEncoding(typed)));
        QCOMPARE(number(found, "total"), 1.0);
    }

    // The hospital: ending an encounter completes its appointment (the doctor's report counts it) and closes
    // its record to additions; a lab test is deactivated rather than removed, a walk-in's bill is raised and paid, and a stay moves
    // the beds; the day's reports count each of them.
    void theHospitalKeepsItsStates()
    {
        const QString token = server->accessToken(TestServer::kHospitalAdminEmail);
        QVERIFY(!token.isEmpty());
        const auto call = [&](const QByteArray& method, const QString& path, const json& body = nullptr) {
            const auto reply = body.is_null() ? server->send(method, path, {}, token) : server->sendJson(method, path, body, token);
            if (reply.status / 100 != 2)
                qWarning("%s %s answered %d: %s", method.constData(), qPrintable(path), reply.status, reply.body.constData());
            return reply.status / 100 == 2 ? reply.json() : json();
        };
        const json misBefore = call("GET", "/api/hms/reports/daily-mis");
        const json censusBefore = call("GET", "/api/hms/reports/census");
        const json doctors = call("GET", "/api/hms/staff/doctors");
        const json doctor = doctors.is_array() ? doctors[0] : doctors.value("items", json::array())[0];
        const json patient = call("POST", "/api/hms/opd/patients",
                                  json{{"firstName", "Day"}, {"lastName", "Patient"}, {"phoneNumber", "9800000001"}});
        QVERIFY(!patient.is_null() && !doctor.is_null());
        const json appointment = call("POST", "/api/hms/opd/appointments",
                                      json{{"patientId", patient["id"]}, {"doctorId", doctor["id"]},
                                           {"scheduledTime", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
        QVERIFY(!call("PUT", "/api/hms/opd/appointments/" + QString::fromStdString(text(appointment, "id")) + "/status",
                      json{{"status", "InConsultation"}}).is_null());
        const json encounter = call("POST", "/api/hms/clinical/encounters", json{{"appointmentId", appointment["id"]}});
        const json note{{"encounterId", encounter["id"]}, {"noteType", "Progress"}, {"content", "Seen"}};
        QVERIFY(!call("POST", "/api/hms/clinical/notes", note).is_null());
        QVERIFY(!call("PUT", "/api/hms/clinical/encounters/" + QString::fromStdString(text(encounter, "id")) + "/close",
                      json::object()).is_null());
        // The closed visit takes nothing more: no note, no vitals, no prescription.
        QCOMPARE(server->sendJson("POST", "/api/hms/clinical/notes", note, token).status, 409);
        QCOMPARE(server->sendJson("POST", "/api/hms/clinical/vitals",
                                  json{{"encounterId", encounter["id"]}, {"heartRate", 72}}, token).status, 409);
        QCOMPARE(server->sendJson("POST", "/api/hms/prescriptions",
                                  json{{"encounterId", encounter["id"]}, {"items", json::array()}}, token).status, 409);
        std::string status;
        for (const json& a : call("GET", "/api/hms/opd/appointments/today"))
            if (a.value("id", json()) == appointment["id"])
                status = text(a, "status");
        QCOMPARE(status, std::string("Completed"));
        double revenue = -1;
        for (const json& row : call("GET", "/api/hms/reports/doctor-performance"))
            if (row.value("doctorId", json()) == doctor["id"])
                revenue = number(row, "revenue");
        QVERIFY(revenue >= number(doctor, "standardConsultationFee"));

        const json test = call("GET", "/api/hms/lab/tests").value("data", json::array())[0];
        const QString testPath = "/api/hms/lab/tests/" + QString::fromStdString(text(test, "id"));
        QVERIFY(!call("DELETE", testPath).is_null());
        const json kept = call("GET", testPath);
        QCOMPARE(text(kept, "testName"), text(test, "testName"));
        QCOMPARE(kept.value("isActive", true), false);
        for (const json& listed : call("GET", "/api/hms/lab/tests").value("data", json::array()))
            QVERIFY(listed["id"] != test["id"]); // no longer in the active catalogue

        // The checkout sends a walk-in as the all-zero id; the bill is paid like any other.
        const json walkIn = call("POST", "/api/hms/billing/generate-invoice",
                                 json{{"patientId", "00000000-0000-0000-0000-000000000000"}, {"totalAmount", 300.0}});
        QCOMPARE(number(walkIn, "totalAmount"), 300.0);
        QVERIFY(!call("POST", "/api/hms/payments", json{{"patientInvoiceId", walkIn["id"]}, {"amount", 300.0},
                                                        {"paymentMode", "Cash"}}).is_null());
        QCOMPARE(server->sendJson("POST", "/api/hms/billing/generate-invoice",
                                  json{{"patientId", "no-such-patient"}, {"totalAmount", 300.0}}, token).status, 404);

        // A stay: admitted, moved to another bed, discharged; both beds are left for cleaning.
        std::vector<json> free;
        for (const json& ward : call("GET", "/api/hms/wards"))
            for (const json& bed : ward.value("beds", json::array()))
                if (text(bed, "status") == "Available")
                    free.push_back(bed);
        QVERIFY(free.size() >= 2);
        const json stay = call("POST", "/api/hms/adt/admit", json{{"patientId", patient["id"]}, {"bedId", free[0]["id"]},
                                                                 {"attendingDoctorId", doctor["id"]}});
        QVERIFY(!call("POST", "/api/hms/adt/transfer", json{{"admissionId", stay["id"]}, {"newBedId", free[1]["id"]}}).is_null());
        QVERIFY(!call("POST", "/api/hms/adt/discharge", json{{"admissionId", stay["id"]}}).is_null());
        int cleaning = 0;
        for (const json& ward : call("GET", "/api/hms/wards"))
            for (const json& bed : ward.value("beds", json::array()))
                cleaning += (bed["id"] == free[0]["id"] || bed["id"] == free[1]["id"]) && text(bed, "status") == "Cleaning";
        QCOMPARE(cleaning, 2);

        // The day's reports count all of it.
        const json mis = call("GET", "/api/hms/reports/daily-mis");
        const json census = call("GET", "/api/hms/reports/census");
        QCOMPARE(number(mis, "opdVisits") - number(misBefore, "opdVisits"), 1.0);
        QCOMPARE(number(mis, "newAdmissions") - number(misBefore, "newAdmissions"), 1.0);
        QCOMPARE(number(mis, "discharges") - number(misBefore, "discharges"), 1.0);
        QCOMPARE(number(mis["revenue"], "cash") - number(misBefore["revenue"], "cash"), 300.0);
        QCOMPARE(number(mis["bedStatus"], "cleaning") - number(misBefore["bedStatus"], "cleaning"), 2.0);
        QCOMPARE(number(mis["bedStatus"], "occupied"), number(misBefore["bedStatus"], "occupied"));
        QCOMPARE(number(census, "admissionsToday") - number(censusBefore, "admissionsToday"), 1.0);
        QCOMPARE(number(census, "dischargesToday") - number(censusBefore, "dischargesToday"), 1.0);
        QCOMPARE(number(census, "totalInpatients"), number(censusBefore, "totalInpatients"));
    }

    // Each GST interface the store calls counts in the month's usage under the group the usage screen
    // shows it in: a connection test signs in (Auth), an IRN and its cancellation are e-invoicing.
    void gstCallsCountInTheirGroups()
    {
        QVERIFY(!server.ok("PUT", "/api/einvoice/settings", json{{"enabled", true}, {"username", "gsp"}, {"password", "pw"}}, 200)
                     .is_null());
        const json invoice = sale("Cash", nullptr, json::array({json{{"medicineName", "Counter item"}, {"quantity", 1},
                                                                     {"unitPrice", 10.0}, {"gstPercent", 12.0}}}));
        const QString id = QString::fromStdString(text(invoice, "id"));
        QVERIFY(!server.ok("POST", "/api/einvoice/test-connection", json::object(), 200).is_null());
        QVERIFY(!server.ok("POST", "/api/einvoice/" + id + "/generate", json::object(), 200).is_null());
        QVERIFY(!server.ok("POST", "/api/einvoice/" + id + "/ewaybill", json{{"transMode", "1"}, {"vehNo", "MH12AB1234"}, {"distance", 10}}, 200)
                     .is_null());
        QVERIFY(!server.ok("GET", QStringLiteral("/api/gst/gstr1/export?period=%1").arg(QDate::currentDate().toString("MMyyyy"))).is_null());
        const json reply = server.ok("GET", QStringLiteral("/api/gst/usage?period=%1").arg(QDate::currentDate().toString("yyyy-MM")));
        const json counts = reply.value("usage", json::object());
        kelvora::gst::Usage usage;
        for (const auto& [name, calls] : counts.items())
            usage.emplace_back(QString::fromStdString(name), calls.get<qint64>());
        for (const kelvora::gst::UsageGroup& group : kelvora::gst::usageGroups())
            QVERIFY2(kelvora::gst::usageCount(usage, QString::fromLatin1(group.key)) >= 1, group.label);
    }
};

QTEST_GUILESS_MAIN(ServerBooks)
#include "tst_server_books.moc"
