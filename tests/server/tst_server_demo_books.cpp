// The demo's books, started as ./run starts the server (demo data, no test controls), read back through
// the routes the screens read and checked against each other: every customer's invoices and dues
// against the invoice list and the books' receivables, every supplier's against its purchase bills and
// the payables, each purchased batch's stock against what was bought, sold, returned and sent back,
// the dashboard, the day book, the trial balance, the GSTR-1 counts, and the hospital's bills,
// payments, beds and lab orders. Every disagreement is collected, so one run names them all.

#include "support/test_server.h"
#include "support/json_fields.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <map>
#include <optional>

using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;
using kelvora::testing::number;
using kelvora::testing::paise;

namespace {

QString text(const json& doc, const char* key)
{
    const auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The day in India of a moment the server stamped.
QDate indiaDay(const QString& moment)
{
    return QDateTime::fromString(moment, Qt::ISODateWithMs).toTimeZone(QTimeZone("Asia/Kolkata")).date();
}

QDate indiaToday()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Asia/Kolkata")).date();
}

// One tenant's reads, and the disagreements found in them.
struct Reader {
    TestServer& server;
    QString token;
    QStringList& faults;

    json get(const QString& path)
    {
        const auto reply = server.send("GET", path, {}, token);
        if (reply.status != 200) {
            faults << QStringLiteral("GET %1 answered %2").arg(path).arg(reply.status);
            return json();
        }
        return reply.json();
    }
    void money(const QString& what, double shown, double expected) { paiseOf(what, paise(shown), paise(expected)); }
    void paiseOf(const QString& what, qint64 shown, qint64 expected)
    {
        if (shown != expected)
            faults << QStringLiteral("%1: %2 shown, %3 from the documents")
                          .arg(what, QString::number(double(shown) / 100, 'f', 2), QString::number(double(expected) / 100, 'f', 2));
    }
    void count(const QString& what, qint64 shown, qint64 expected)
    {
        if (shown != expected)
            faults << QStringLiteral("%1: %2 shown, %3 from the documents").arg(what).arg(shown).arg(expected);
    }
    void check(const QString& what, bool holds)
    {
        if (!holds)
            faults << what;
    }
};

template <class Sums>
qint64 sums0(const std::map<QString, Sums>& byCustomer)
{
    qint64 owed = 0;
    for (const auto& [id, sums] : byCustomer)
        owed += sums.owed;
    return owed;
}

json itemsOf(const json& page)
{
    return page.is_object() ? page.value("items", json::array()) : (page.is_array() ? page : json::array());
}

}  // namespace

class ServerDemoBooks : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    QStringList faults;

    void report()
    {
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  "))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestServer::Options options;
        options.testControls = false; // as ./run starts it: the demo sales are made at start
        server = std::make_unique<TestServer>(options);
        QVERIFY2(server->start(), qPrintable(server->log()));
    }

    void init() { faults.clear(); }

    void thePharmacysFiguresAgreeOnEveryScreen()
    {
        Reader r{*server, server->accessToken(TestServer::kAdminEmail), faults};
        QVERIFY(!r.token.isEmpty());

        const json invoices = itemsOf(r.get("/api/invoice?page=1&pageSize=500"));
        const json customers = itemsOf(r.get("/api/customer?page=1&pageSize=500"));
        const json purchaseRows = itemsOf(r.get("/api/purchase?page=1&pageSize=500"));
        const json notes = r.get("/api/return?page=1&pageSize=500");
        const json debitNotes = r.get("/api/debitnote?page=1&pageSize=500");
        QVERIFY2(invoices.size() >= 120 && !customers.empty() && !purchaseRows.empty(),
                 qPrintable(QStringLiteral("%1 invoices, %2 customers, %3 purchases")
                                .arg(invoices.size()).arg(customers.size()).arg(purchaseRows.size())));
        QVERIFY(notes.is_array() && debitNotes.is_array());

        // Customers: each card's invoices, purchases and dues are those of the invoice list.
        std::map<QString, json> customerById;
        for (const json& c : customers)
            customerById[text(c, "id")] = c;
        struct Sums {
            qint64 count = 0, bought = 0, owed = 0;
        };
        std::map<QString, Sums> byCustomer;
        qint64 walkInOwed = 0;
        for (const json& invoice : invoices) {
            const QString id = text(invoice, "customerId"), name = text(invoice, "customerName");
            const bool estimate = invoice.value("isEstimate", false);
            if (id.isEmpty()) {
                if (!estimate)
                    walkInOwed += paise(number(invoice, "amountRemaining"));
                r.check(QStringLiteral("%1 names %2 but no customer").arg(text(invoice, "invoiceNumber"), name),
                        name == QLatin1String("Walk-in Customer"));
                continue;
            }
            const auto customer = customerById.find(id);
            if (customer == customerById.end()) {
                r.faults << QStringLiteral("%1 is of a customer the list lacks").arg(text(invoice, "invoiceNumber"));
                continue;
            }
            r.check(QStringLiteral("%1 is of %2, named %3").arg(text(invoice, "invoiceNumber"), text(customer->second, "name"), name),
                    text(customer->second, "name") == name);
            if (estimate)
                continue; // an estimate is no sale: counted on no customer
            Sums& sums = byCustomer[id];
            ++sums.count;
            sums.bought += paise(number(invoice, "totalAmount") - number(invoice, "returnedAmount"));
            sums.owed += paise(number(invoice, "amountRemaining"));
        }
        qint64 soldToCustomers = 0, customersOwe = 0;
        for (const json& c : customers) {
            const QString id = text(c, "id"), name = text(c, "name");
            const Sums sums = byCustomer[id];
            soldToCustomers += sums.count;
            r.count(name + " invoices", qint64(number(c, "totalInvoices")), sums.count);
            r.paiseOf(name + " purchases", paise(number(c, "totalPurchasesAmount")), sums.bought);
            const json history = r.get("/api/customer/" + id + "/history");
            r.count(name + " history's invoices", qint64(number(history, "totalInvoices")), sums.count);
            r.count(name + " history's rows", qint64(history.value("invoices", json::array()).size()), sums.count);
            r.paiseOf(name + " spent on its history", paise(number(history, "totalSpent")), sums.bought);
            // The dues on the card are those brought forward and what its sales still owe, as on its ledger;
            // what it spent there is what it bought, and what it paid of it is the rest.
            const json ledger = r.get("/api/v1/ledgers/customer/" + id);
            r.money(name + " dues on its ledger", number(ledger, "pendingDues"), number(c, "outstandingAmount"));
            r.paiseOf(name + " spent on its ledger", paise(number(ledger, "totalSpent")), sums.bought);
            r.paiseOf(name + " paid on its ledger", paise(number(ledger, "totalPaid")), sums.bought - sums.owed);
            r.check(name + " owes less than its sales leave owing",
                    paise(number(c, "outstandingAmount")) >= sums.owed);
            customersOwe += paise(number(c, "outstandingAmount"));
        }
        // What the customers owe is what the sales still owe and the dues brought forward (two demo
        // customers owe 42,000 and 450 from before).
        const qint64 receivable = customersOwe + walkInOwed;
        r.check(QStringLiteral("the demo's opening dues are not on the customers"), customersOwe >= sums0(byCustomer) + paise(42450));
        r.check(QStringLiteral("no demo sale is counted on a customer"), soldToCustomers > 0);

        // Suppliers: what each bought, paid and owes is that of its purchase bills.
        std::vector<json> purchases;
        for (const json& row : purchaseRows)
            purchases.push_back(r.get("/api/purchase/" + text(row, "id")));
        std::map<QString, std::pair<qint64, qint64>> bySupplier; // bought, owed
        qint64 payable = 0;
        for (const json& p : purchases) {
            if (text(p, "documentType") == QLatin1String("Delivery Challan"))
                continue;
            // Every line bought carries its MRP (the price history and the purchase show it).
            for (const json& line : p.value("items", json::array()))
                r.check(text(p, "purchaseNumber") + " " + text(line, "itemName") + " has no MRP",
                        number(line, "mrpPrice") > 0);
            bySupplier[text(p, "supplierId")].first += paise(number(p, "totalAmount") - number(p, "debitNoteAmount"));
            bySupplier[text(p, "supplierId")].second += paise(number(p, "amountRemaining"));
            payable += paise(number(p, "amountRemaining"));
        }
        qint64 suppliersOwed = 0;
        for (const json& s : itemsOf(r.get("/api/supplier?page=1&pageSize=500"))) {
            const auto [bought, owed] = bySupplier[text(s, "id")];
            suppliersOwed += paise(number(s, "outstandingAmount"));
            r.paiseOf(text(s, "name") + " purchased", paise(number(s, "totalPurchased")), bought);
            r.paiseOf(text(s, "name") + " dues", paise(number(s, "outstandingAmount")), owed);
            r.paiseOf(text(s, "name") + " paid and owed against purchased",
                      paise(number(s, "totalPaid")) + paise(number(s, "outstandingAmount")), bought);
            const json ledger = r.get("/api/v1/ledgers/supplier/" + text(s, "id"));
            r.money(text(s, "name") + " paid on its ledger", number(ledger, "totalPaid"), number(s, "totalPaid"));
            r.money(text(s, "name") + " dues on its ledger", number(ledger, "totalRemaining"), number(s, "outstandingAmount"));
        }
        r.paiseOf(QStringLiteral("what the suppliers are owed"), suppliersOwed, payable);
        // An incoming challan reconciled with its bill has that bill among the purchases.
        QSet<QString> purchaseIds;
        for (const json& p : purchases)
            purchaseIds.insert(text(p, "id"));
        for (const json& challan : r.get("/api/challan/incoming")) {
            const QString status = text(challan, "reconciliationStatus");
            if (status == QLatin1String("Matched") || status == QLatin1String("Discrepancy"))
                r.check(QStringLiteral("challan %1 is %2 without its bill among the purchases")
                            .arg(text(challan, "challanNumber"), status),
                        purchaseIds.contains(text(r.get("/api/challan/incoming/" + text(challan, "id")), "linkedPurchaseId")));
        }

        // Stock of each batch the bills brought in (it had none before): what they brought, less what
        // was sold and sent back, plus what came back; and the stock adjustments list every one of
        // those moves. The bills' batches are found as the inventory lists them, by name and batch.
        std::map<QString, double> moved;
        QSet<QString> startedEmpty;
        for (const json& row : itemsOf(r.get("/api/stockadjustment?page=1&pageSize=500"))) {
            moved[text(row, "medicineId")] += number(row, "newStock") - number(row, "previousStock");
            if (number(row, "previousStock") == 0 && row.value("type", -1) == 0)
                startedEmpty.insert(text(row, "medicineId"));
        }
        std::map<QString, double> expected;
        for (const json& p : purchases)
            for (const json& line : p.value("items", json::array())) {
                const QString name = text(line, "itemName"), batch = text(line, "batchNumber");
                QString id;
                for (const json& m : itemsOf(r.get("/api/medicine?page=1&pageSize=500&search=" + QUrl::toPercentEncoding(name))))
                    if (text(m, "name") == name && text(m, "batchNumber") == batch)
                        id = text(m, "id");
                r.check(QStringLiteral("%1 batch %2 of %3 is not in the inventory").arg(name, batch, text(p, "purchaseNumber")),
                        !id.isEmpty());
                if (startedEmpty.contains(id))
                    expected[id] += number(line, "quantity") + number(line, "freeQuantity");
            }
        for (const json& invoice : invoices)
            for (const json& line : r.get("/api/invoice/" + text(invoice, "id")).value("items", json::array()))
                if (expected.count(text(line, "medicineId")))
                    expected[text(line, "medicineId")] -= number(line, "quantity") + number(line, "freeQuantity");
        for (const json& note : notes)
            for (const json& line : r.get("/api/return/" + text(note, "id")).value("items", json::array()))
                if (expected.count(text(line, "medicineId")))
                    expected[text(line, "medicineId")] += number(line, "quantityReturned") + number(line, "freeQuantityReturned");
        for (const json& note : debitNotes)
            for (const json& line : r.get("/api/debitnote/" + text(note, "id")).value("items", json::array()))
                if (expected.count(text(line, "medicineId")))
                    expected[text(line, "medicineId")] -= number(line, "quantityReturned") + number(line, "freeQuantityReturned");
        r.check(QStringLiteral("no purchase brought in a batch"), !expected.empty());
        for (const auto& [id, units] : expected) {
            const json medicine = r.get("/api/medicine/" + id);
            const QString batch = text(medicine, "name") + " " + text(medicine, "batchNumber");
            r.check(batch + " sold more than it had", units >= 0);
            r.count(batch + " stock", qint64(std::llround(number(medicine, "stockQuantity"))), qint64(std::llround(units)));
            r.count(batch + " stock moves listed", qint64(std::llround(moved[id])), qint64(std::llround(units)));
        }

        // The dashboard counts the sales (no estimates) of today and of the month, less what came back.
        const QDate today = indiaToday();
        qint64 todayCount = 0, todayRevenue = 0, monthCount = 0, monthRevenue = 0, creditDue = 0, credits = 0;
        std::map<QDate, qint64> salesOnDay;
        for (const json& invoice : invoices) {
            if (invoice.value("isEstimate", false))
                continue;
            const QDate day = indiaDay(text(invoice, "createdAt"));
            const qint64 kept = paise(std::max(0.0, number(invoice, "totalAmount") - number(invoice, "returnedAmount")));
            ++salesOnDay[day];
            if (number(invoice, "amountRemaining") > 0.005) {
                creditDue += paise(number(invoice, "amountRemaining"));
                ++credits;
            }
            if (day.year() == today.year() && day.month() == today.month()) {
                ++monthCount;
                monthRevenue += kept;
            }
            if (day == today) {
                ++todayCount;
                todayRevenue += kept;
            }
        }
        const json board = r.get("/api/dashboard");
        r.count(QStringLiteral("dashboard's invoices today"), qint64(number(board, "todayInvoiceCount")), todayCount);
        r.paiseOf(QStringLiteral("dashboard's revenue today"), paise(number(board, "todayRevenue")), todayRevenue);
        r.count(QStringLiteral("dashboard's invoices this month"), qint64(number(board, "monthInvoiceCount")), monthCount);
        r.paiseOf(QStringLiteral("dashboard's revenue this month"), paise(number(board, "monthRevenue")), monthRevenue);
        r.paiseOf(QStringLiteral("dashboard's credit due"), paise(number(board, "totalCreditDue")), receivable);
        r.paiseOf(QStringLiteral("sales' remaining and the dues brought forward"), creditDue + paise(42450), receivable);
        r.count(QStringLiteral("dashboard's credit invoices"), qint64(number(board, "creditInvoiceCount")), credits);
        r.count(QStringLiteral("dashboard's customers"), qint64(number(board, "totalCustomers")), qint64(customers.size()));

        // The day book of each day with sales has a balanced sales voucher for each of them.
        for (const auto& [day, sales] : salesOnDay) {
            const json book = r.get("/api/v1/accounting/daybook?date=" + day.toString(Qt::ISODate));
            qint64 vouchers = 0;
            for (const json& entry : book) {
                vouchers += text(entry, "voucherType") == QLatin1String("Sales");
                r.money(QStringLiteral("day book %1 %2 debits against credits").arg(day.toString(Qt::ISODate), text(entry, "voucherNumber")),
                        number(entry, "debitTotal"), number(entry, "creditTotal"));
            }
            r.count(QStringLiteral("day book %1 sales vouchers").arg(day.toString(Qt::ISODate)), vouchers, sales);
        }

        // The trial balance, of all time and of this month as the screen first asks for it (the first of
        // the month to now): debits equal credits, the receivables are what the customers owe and the
        // payables what the bills do, whatever came before the month.
        const QString monthStart = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        const QString now = QDateTime::currentDateTime().toTimeZone(QTimeZone("Asia/Kolkata")).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        for (const QString& query : {QString(), QStringLiteral("?startDate=%1&endDate=%2").arg(monthStart, now)}) {
            const QString which = query.isEmpty() ? QStringLiteral("all time") : QStringLiteral("this month");
            qint64 debits = 0, credits2 = 0;
            std::map<QString, qint64> balance;
            for (const json& row : r.get("/api/v1/accounting/trial-balance" + query)) {
                debits += paise(number(row, "debitBalance"));
                credits2 += paise(number(row, "creditBalance"));
                balance[text(row, "code")] += paise(number(row, "debitBalance")) - paise(number(row, "creditBalance"));
            }
            r.paiseOf(QStringLiteral("trial balance (%1) debits less credits").arg(which), debits - credits2, 0);
            r.paiseOf(QStringLiteral("receivables in the books (%1)").arg(which), balance["1100"], receivable);
            r.paiseOf(QStringLiteral("payables in the books (%1)").arg(which), -balance["2001"], payable);
        }
        qint64 listedOutstanding = 0;
        for (const json& row : purchaseRows)
            listedOutstanding += paise(number(row, "amountRemaining"));
        r.paiseOf(QStringLiteral("the purchase list's outstanding"), listedOutstanding, payable);

        // GSTR-1: a sale to a customer with a GSTIN is B2B, every other sale B2C, estimates neither.
        QSet<QString> registered;
        for (const json& c : customers)
            if (!text(c, "gstNumber").trimmed().isEmpty())
                registered.insert(text(c, "id"));
        std::map<QString, std::pair<qint64, qint64>> byMonth;
        std::map<QString, QSet<QString>> hsnByMonth; // the codes the month's lines name (a line may name none)
        for (const json& invoice : invoices) {
            if (invoice.value("isEstimate", false))
                continue;
            const QDate day = indiaDay(text(invoice, "invoiceDate"));
            auto& [b2b, b2c] = byMonth[day.toString(QStringLiteral("MMyyyy"))];
            (registered.contains(text(invoice, "customerId")) ? b2b : b2c) += 1;
            for (const json& line : invoice.value("items", json::array()))
                if (!text(line, "hsnCode").trimmed().isEmpty())
                    hsnByMonth[day.toString(QStringLiteral("MMyyyy"))].insert(text(line, "hsnCode").trimmed());
        }
        for (const auto& [period, figures] : byMonth) {
            const json gst = r.get("/api/gst/gstr1/preview?period=" + period);
            r.count("GSTR-1 " + period + " B2B", qint64(number(gst, "b2bInvoiceCount")), figures.first);
            r.count("GSTR-1 " + period + " B2C", qint64(number(gst, "b2cInvoiceCount")), figures.second);
            r.count("GSTR-1 " + period + " HSN lines", qint64(number(gst, "hsnLineCount")), qint64(hsnByMonth[period].size()));
        }
        r.check(QStringLiteral("the demo has no B2B sale"), std::any_of(byMonth.begin(), byMonth.end(), [](const auto& m) {
                    return m.second.first > 0;
                }));
        report();
    }

    void theHospitalsFiguresAgreeOnEveryScreen()
    {
        Reader r{*server, server->accessToken(TestServer::kHospitalAdminEmail), faults};
        QVERIFY(!r.token.isEmpty());

        // Bills and payments: a paid bill's payments add up to it; a payment settles a paid bill.
        const json bills = r.get("/api/hms/billing/invoices");
        const json payments = r.get("/api/hms/payments");
        QVERIFY(!bills.empty() && !payments.empty());
        std::map<QString, qint64> paidOn;
        for (const json& payment : payments)
            paidOn[text(payment, "patientInvoiceId")] += paise(number(payment, "amount"));
        std::map<QString, json> billById;
        for (const json& bill : bills)
            billById[text(bill, "id")] = bill;
        for (const json& payment : payments) {
            const auto bill = billById.find(text(payment, "patientInvoiceId"));
            r.check(text(payment, "receiptNumber") + " settles a bill that is not paid",
                    bill != billById.end() && text(bill->second, "status") == QLatin1String("Paid"));
        }
        for (const json& bill : bills)
            if (text(bill, "status") == QLatin1String("Paid"))
                r.paiseOf(text(bill, "invoiceNumber") + " paid", paidOn[text(bill, "id")], paise(number(bill, "totalAmount")));

        // Beds: the wards, the census and the occupancy report count the same beds; an occupied bed
        // names its patient and admission.
        qint64 beds = 0, occupied = 0;
        QSet<QString> patients;
        for (const json& p : itemsOf(r.get("/api/hms/opd/patients?page=1&pageSize=500")))
            patients.insert(text(p, "id"));
        for (const json& ward : itemsOf(r.get("/api/hms/wards?page=1&pageSize=100")))
            for (const json& bed : ward.value("beds", json::array())) {
                ++beds;
                if (text(bed, "status") != QLatin1String("Occupied"))
                    continue;
                ++occupied;
                r.check(text(bed, "bedNumber") + " is occupied by no known patient", patients.contains(text(bed, "patientId")));
                r.check(text(bed, "bedNumber") + " is occupied without an admission", !text(bed, "admissionId").isEmpty());
            }
        r.check(QStringLiteral("the demo hospital has no beds"), beds > 0);
        const json census = r.get("/api/hms/reports/census");
        r.count(QStringLiteral("census inpatients"), qint64(number(census, "totalInpatients")), occupied);
        const json mis = r.get("/api/hms/reports/daily-mis");
        const json bedStatus = mis.value("bedStatus", json::object());
        r.count(QStringLiteral("daily report's beds"), qint64(number(bedStatus, "total")), beds);
        r.count(QStringLiteral("daily report's occupied beds"), qint64(number(bedStatus, "occupied")), occupied);

        // Lab: a pending order is among its patient's orders.
        for (const json& order : itemsOf(r.get("/api/hms/lab/orders/pending"))) {
            bool listed = false;
            for (const json& mine : itemsOf(r.get("/api/hms/lab/orders/patient/" + text(order, "patientId"))))
                listed = listed || text(mine, "id") == text(order, "id");
            r.check(text(order, "orderNumber") + " is missing from its patient's orders", listed);
        }
        report();
    }

    // A demo sale's line of a stocked medicine carries its batch, expiry, HSN and MRP, as a line the
    // counter sells does: the printed bill shows them (it printed M.R.P. 0.00 and no batch).
    void demoSaleLinesCarryTheirBatch()
    {
        Reader r{*server, server->accessToken(TestServer::kAdminEmail), faults};
        QVERIFY(!r.token.isEmpty());
        int lines = 0;
        for (const json& invoice : itemsOf(r.get("/api/invoice?page=1&pageSize=500"))) {
            if (!text(invoice, "invoiceNumber").startsWith(QLatin1String("DEMO/")))
                continue;
            for (const json& line : invoice.value("items", json::array())) {
                const QString id = text(line, "medicineId");
                if (id.isEmpty())
                    continue;
                const json medicine = r.get("/api/medicine/" + id);
                const QString what = text(invoice, "invoiceNumber") + " " + text(line, "medicineName");
                r.check(what + " names no batch", !text(line, "batchNumber").isEmpty());
                r.check(what + " names another batch", text(line, "batchNumber") == text(medicine, "batchNumber"));
                r.check(what + " gives another expiry", text(line, "expiryDate") == text(medicine, "expiryDate"));
                r.check(what + " gives another HSN code", text(line, "hsnCode") == text(medicine, "hsnCode"));
                r.money(what + " MRP", number(line, "mrp"), number(medicine, "mrpPrice"));
                r.check(what + " has no MRP", number(line, "mrp") > 0);
                ++lines;
            }
        }
        r.check(QStringLiteral("no demo sale line names a stocked medicine"), lines > 0);
        report();
    }
};

QTEST_GUILESS_MAIN(ServerDemoBooks)
#include "tst_server_demo_books.moc"
