// The whole pharmacy day again (tst_pharmacy_day.cpp plays the first), through the client's own
// services against the stand-in server, made to be read back on every route a screen reads: a purchase
// whose typed line is sold by the strip and by the tablet (ten to a strip), sales by cash, UPI, card,
// credit and wholesale, a B2B bill to a registered buyer, a sale made offline (queued on the till, then
// synced), a payment against a credit sale, a sales return, a debit note and a damaged strip. Then the
// figures the screens show are checked against each other: the trial balance's receivables (asked for
// the month, as its screen first asks), the dashboard's credit due and the sum of the customers' dues;
// the payables, the purchase list's outstanding and the suppliers' dues; each customer's spent, paid and
// dues on its card, its history and its ledger; the GSTR-1 counts against the month's invoices by
// buyer GSTIN (and the HSN codes they name); and each batch's stock against what came, went and came back.
//
// The server's clock is held at noon of the day the test starts.

#include "core/calc_engine/paise.h"
#include "features/accounting/services/accounting_service.h"
#include "features/billing/logic/cart_operations.h"
#include "features/billing/logic/checkout_steps.h"
#include "features/customers/services/customer_service.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/inventory/providers/stock_adjustment_provider.h"
#include "features/premium_ledgers/services/ledger_service.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "features/returns/services/debit_note_service.h"
#include "features/returns/services/return_service.h"
#include "features/suppliers/services/supplier_service.h"
#include "features/sync/services/sync_service.h"
#include "services/billing_service.h"
#include "services/dashboard_service.h"
#include "services/database_service.h"
#include "services/inventory_service.h"
#include "services/invoice_service.h"
#include "services/purchase_service.h"
#include "support/await.h"
#include "support/failure_text.h"
#include "support/signed_in_api.h"
#include "support/counter_bill.h"
#include "support/day_figures.h"
#include "support/json_fields.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <stdexcept>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// One customer's sales of the day, as the counter made them: what they came to and what they still owe.
struct Owed {
    qint64 billed = 0, returned = 0, dues = 0;
    int sales = 0;
};

} // namespace

class TestPharmacyDayRoutes : public QObject {
    Q_OBJECT

    TestServer server;
    std::unique_ptr<SignedInApi> client;
    QTemporaryDir till;
    QDate day;
    QDateTime noon;

    template <class T>
    T ok(Result<T> result, const char* what)
    {
        return succeeded(std::move(result), what);
    }

    // Every customer on the customer list, page after page.
    std::vector<Customer> allCustomers(CustomerService& customers)
    {
        std::vector<Customer> out;
        for (int page = 1;; ++page) {
            const auto list = ok(await(customers.getCustomers(page, QString())), "customers");
            out.insert(out.end(), list.items.begin(), list.items.end());
            if (list.items.empty() || page >= list.totalPages)
                return out;
        }
    }

    // A bill made at the counter a minute after noon, checked as checkout checks it, sent as checkout sends it.
    using Line = CounterLine;
    BillingState counter(const std::vector<Line>& lines, const QString& mode, std::optional<Customer> customer,
                         bool wholesale, double received = 0)
    {
        BillingState bill = counterBill(lines, mode, std::move(customer), wholesale, received, noon.addSecs(60));
        if (const auto refusal = checkout::validate(bill))
            qFatal("refused at the counter: %s", qPrintable(refusal->message));
        return bill;
    }

    InvoiceRequestDto requestOf(const BillingState& bill, const QString& localId)
    {
        return checkout::buildRequest(bill, checkout::linesToSend(bill), checkout::billDiscountAmount(bill), localId);
    }

    json checkOut(BillingService& billing, const BillingState& bill, const char* what)
    {
        return ok(await(billing.submitInvoice(requestOf(bill, checkout::newLocalId()))), what);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        day = QDate::currentDate();
        noon = QDateTime(day, QTime(12, 0));
        QVERIFY(server.setClock(noon));
        client = std::make_unique<SignedInApi>(server);
        QVERIFY(!client->token.isEmpty());
        QVERIFY(till.isValid());
    }

    void aDaysFiguresAgreeOnEveryRoute()
    {
        ApiClient& api = *client->api;
        DatabaseService db(QStringLiteral("greenlife"), till.path(), &api);
        BillingService billing(api);
        PurchaseRepository purchases(api);
        InventoryService inventory(api, [&db] { return &db; });
        CustomerService customers(api);
        SupplierService suppliers(api);
        InvoiceService invoices(api);
        ReturnService returns(api);
        DebitNoteService debitNotes(api);
        LedgerService ledgers(api);
        AccountingService books(api);
        GstComplianceService gst(api);
        dashboard::DashboardService dashboardService([&api]() -> ApiClient& { return api; });
        SyncOptions quiet;
        quiet.firstPassDelayMs = -1; // sends only when asked
        quiet.periodMs = 0;
        SyncService sync(db, billing, inventory, api, quiet);
        Disagreements d;
        const auto gstr1Before = ok(await(gst.previewGstr1(day)), "GSTR-1");

        // The parties.
        AddSupplierRequest newSupplier;
        newSupplier.fields.name = QStringLiteral("Second Day Distributors");
        const SupplierResponse supplier = ok(await(suppliers.addSupplier(newSupplier)), "supplier");
        const auto customer = [&](const char* name, const char* phone, bool wholesale, const char* gstin) {
            AddCustomerRequest form;
            form.name = QString::fromLatin1(name);
            form.phoneNumber = QString::fromLatin1(phone);
            form.creditLimit = 20000.0;
            form.isWholesale = wholesale;
            form.gstNumber = QString::fromLatin1(gstin);
            return ok(await(customers.addCustomer(form)), name);
        };
        const Customer buyer = customer("Second Day Buyer", "9876500021", false, "");
        const Customer clinic = customer("Second Day Clinic", "9876500022", false, "29ABCDE1234F1Z5");
        const Customer trader = customer("Second Day Traders", "9876500023", true, "");

        const json boxed = boxedMedicine(inventory);
        QVERIFY2(!boxed.is_null(), "no demo medicine sold by the box");
        const QString boxedName = qtext(boxed, "name"), boxedBatch = qtext(boxed, "batchNumber");
        const double boxedStart = number(boxed, "stockQuantity");

        // The purchase: 30 strips of tablets typed by hand, sold by the strip (79.90) and by the tablet
        // (ten to a strip), and 10 more strips of the boxed medicine's batch; 500 paid at the bill.
        Supplier billedBy;
        billedBy.id = supplier.id;
        billedBy.name = supplier.name;
        auto tablets = std::make_shared<PurchaseFormItem>();
        tablets->itemName = QStringLiteral("Second Day Tablets");
        tablets->batchNumber = QStringLiteral("SDT1");
        tablets->expiryDate = QDateTime(QDate(2028, 6, 30), QTime(0, 0));
        tablets->quantity = 30;
        tablets->unitCost = 60;
        tablets->gstPercent = 12;
        tablets->mrpPrice = 90;
        tablets->sellingPrice = 79.9;
        tablets->unit = QStringLiteral("Strip");
        purchase_lines::setUnitOffered(*tablets, QStringLiteral("Strip"), true);
        purchase_lines::setUnitOffered(*tablets, QStringLiteral("Tablet"), true);
        QVERIFY(purchase_lines::setUnitQuantity(*tablets, QStringLiteral("Tablet"), QStringLiteral("10")));
        auto more = std::make_shared<PurchaseFormItem>();
        more->medicineId = qtext(boxed, "id");
        more->itemName = boxedName;
        more->batchNumber = boxedBatch;
        more->quantity = 10;
        more->unitCost = 50;
        more->gstPercent = 12;
        more->mrpPrice = 80;
        more->sellingPrice = 75;
        PurchaseSubmission bill;
        bill.supplier = billedBy;
        bill.invoiceReference = QStringLiteral("SDD/0001");
        bill.purchaseDate = noon;
        bill.paymentMode = QStringLiteral("Credit");
        bill.amountPaid = 500;
        bill.items = {tablets, more};
        const PurchaseResponse purchase = ok(await(purchases.create(bill)), "purchase");

        auto tabletBatch = batchesOf(inventory, tablets->itemName);
        QVERIFY2(tabletBatch.count(QStringLiteral("SDT1")), "the typed tablets are not in the inventory");
        json strips = tabletBatch.at(QStringLiteral("SDT1"));
        QVERIFY2(text(strips, "unitOptions").find("Tablet") != std::string::npos, "the batch is not sold by the tablet");
        const QString stripsId = qtext(strips, "id");

        // The counter. Walk-ins: 2 strips for cash, 5 tablets by UPI, 1 strip of the boxed medicine by card.
        const json cash = checkOut(billing, counter({{strips, 2, {}}}, QStringLiteral("Cash"), std::nullopt, false), "cash sale");
        strips = batchesOf(inventory, tablets->itemName).at(QStringLiteral("SDT1"));
        const json upi = checkOut(billing, counter({{strips, 5, QStringLiteral("Tablet")}}, QStringLiteral("UPI"), std::nullopt, false),
                                  "tablets by UPI");
        const json boxedNow = batchesOf(inventory, boxedName).at(boxedBatch);
        const json card = checkOut(billing, counter({{boxedNow, 1, {}}}, QStringLiteral("Card"), std::nullopt, false), "card sale");
        // The buyer: 3 strips on credit, 100 received later. The clinic (GSTIN): 4 strips on credit, 100
        // received at the counter, a strip of it back. The trader: a box wholesale on credit, 300 received.
        strips = batchesOf(inventory, tablets->itemName).at(QStringLiteral("SDT1"));
        const json credit = checkOut(billing, counter({{strips, 3, {}}}, QStringLiteral("Credit"), buyer, false), "credit sale");
        const json b2b = checkOut(billing, counter({{strips, 4, {}}}, QStringLiteral("Credit"), clinic, false, 100), "B2B bill");
        const json boxedAgain = batchesOf(inventory, boxedName).at(boxedBatch);
        const json wholesale = checkOut(billing, counter({{boxedAgain, 1, QStringLiteral("Box")}}, QStringLiteral("Credit"), trader, true, 300),
                                        "wholesale sale");
        d.count(QStringLiteral("the B2B bill carries the buyer's GSTIN"), text(b2b, "customerGstin") == "29ABCDE1234F1Z5", 1);

        // Offline: 10 tablets to the buyer by card, queued on the till as checkout queues them, then sent.
        const BillingState away = counter({{strips, 10, QStringLiteral("Tablet")}}, QStringLiteral("Card"), buyer, false);
        const QString localId = checkout::newLocalId();
        const json queued = checkout::queuedPayload(requestOf(away, localId), checkout::queuedNumber(away, std::nullopt),
                                                    std::nullopt, buyer.name);
        await(db.queueInvoice(localId, QString::fromStdString(queued.dump()), QString()));
        QCOMPARE(await(db.getPendingInvoiceCount()), 1);
        const json offline = ok(await(sync.syncSingleInvoice(localId)), "offline sale synced");
        QCOMPARE(await(db.getPendingInvoiceCount()), 0);

        // The receipt, the sales return, the debit note and the damage.
        QVERIFY(ok(await(invoices.markInvoicePaid(qtext(credit, "id"), QStringLiteral("Cash"), 100)), "receipt"));
        const InvoiceDetail sold = ok(await(returns.getInvoiceDetail(qtext(b2b, "id"))), "B2B bill for return");
        const std::vector<ReturnableItem> returnable = returnableItemsOf(sold);
        QCOMPARE(returnable.size(), size_t(1));
        CreateReturnRequest back;
        back.originalInvoiceId = qtext(b2b, "id");
        back.reason = QStringLiteral("Wrong strip");
        back.items = {{returnable[0].medicineId, 1, 0}};
        const CreditNoteResponse note = ok(await(returns.processReturn(back)), "sales return");
        const PurchaseDetail bought = ok(await(debitNotes.getPurchaseDetail(purchase.id)), "purchase for debit note");
        QString tabletsLine;
        for (const PurchaseItemDetail& item : bought.items)
            if (item.itemName == tablets->itemName)
                tabletsLine = item.id;
        QVERIFY(!tabletsLine.isEmpty());
        CreateDebitNoteRequest debit;
        debit.originalPurchaseId = purchase.id;
        debit.reason = debitNoteReasons().first();
        debit.items = {{tabletsLine, stripsId, 2, 0}};
        const DebitNoteResponse debitNote = ok(await(debitNotes.processDebitNote(debit)), "debit note");
        StockAdjustmentNotifier adjustments({[&inventory](int page) { return inventory.getAdjustments(page); },
                                             [&inventory](json body) { return inventory.addAdjustment(std::move(body)); }});
        AddStockAdjustmentRequest damage;
        damage.medicineId = stripsId;
        damage.type = StockAdjustmentType::damage;
        damage.quantity = 1;
        damage.reason = QStringLiteral("Strip torn");
        QVERIFY(await(adjustments.addAdjustment(damage)));

        // Each batch's stock: start + purchased - sold + returned - debited - damaged, in strips.
        d.count(QStringLiteral("stock of the tablets' batch"),
                number(ok(await(inventory.getMedicineRecord(stripsId)), "tablets"), "stockQuantity"),
                0 + 30 - (2 + 0.5 + 3 + 4 + 1.0) + 1 - 2 - 1);
        d.count(QStringLiteral("stock of the boxed batch"),
                number(ok(await(inventory.getMedicineRecord(qtext(boxed, "id"))), "boxed medicine"), "stockQuantity"),
                boxedStart + 10 - (1 + 10));

        // Each of the day's customers: the same spent, paid and dues on its card, its history and its
        // ledger, and those of its bills.
        const auto total = [](const json& invoice) { return paise(number(invoice, "totalAmount")); };
        std::map<QString, Owed> expected;
        expected[*buyer.id] = {total(credit) + total(offline), 0, total(credit) - paise(100), 2};
        expected[*clinic.id] = {total(b2b), paise(note.refundAmount), total(b2b) - paise(100) - paise(note.refundAmount), 1};
        expected[*trader.id] = {total(wholesale), 0, total(wholesale) - paise(300), 1};
        qint64 customersOwe = 0;
        for (const Customer& c : allCustomers(customers)) {
            const QString name = c.name.value_or(QString()), id = c.id.value_or(QString());
            customersOwe += paise(c.outstandingAmount.value_or(0));
            const CustomerHistoryResponse history = ok(await(customers.getHistory(id)), "history");
            const CustomerLedgerResponse ledger = ok(await(ledgers.customer(id, {})), "customer ledger");
            d.money(name + QStringLiteral(": spent on the pop-up against the card"), paise(history.totalSpent), paise(c.totalPurchasesAmount));
            d.money(name + QStringLiteral(": spent on the ledger against the card"), paise(ledger.totalSpent), paise(c.totalPurchasesAmount));
            d.count(name + QStringLiteral(": invoices on the pop-up against the card"), double(history.totalInvoices), double(c.totalInvoices));
            d.money(name + QStringLiteral(": dues on the ledger against the card"), paise(ledger.pendingDues),
                    paise(c.outstandingAmount.value_or(0)));
            const auto mine = expected.find(id);
            if (mine == expected.end())
                continue;
            const Owed& o = mine->second;
            d.money(name + QStringLiteral(": spent"), paise(c.totalPurchasesAmount), o.billed - o.returned);
            d.money(name + QStringLiteral(": dues"), paise(c.outstandingAmount.value_or(0)), o.dues);
            d.money(name + QStringLiteral(": paid on the ledger"), paise(ledger.totalPaid), o.billed - o.returned - o.dues);
            d.count(name + QStringLiteral(": invoices"), double(c.totalInvoices), o.sales);
        }

        // Receivables: the month's trial balance as its screen first asks, the dashboard's credit due
        // and the customers' dues (no walk-in owes anything). Payables: the trial balance, the purchase
        // list's outstanding and the suppliers' dues.
        const QDateTime monthStart(QDate(day.year(), day.month(), 1), QTime(0, 0));
        std::map<QString, qint64> balance;
        qint64 debits = 0, credits = 0;
        for (const TrialBalanceLineDto& line : ok(await(books.getTrialBalance(monthStart, noon.addSecs(3600))), "trial balance")) {
            balance[line.code] = paise(line.debitBalance) - paise(line.creditBalance);
            debits += paise(line.debitBalance);
            credits += paise(line.creditBalance);
        }
        d.money(QStringLiteral("the month's trial balance: debits less credits"), debits - credits, 0);
        const auto board = ok(await(dashboardService.getDashboardStats()), "dashboard");
        d.money(QStringLiteral("receivables on the trial balance against the customers' dues"), balance[QStringLiteral("1100")], customersOwe);
        d.money(QStringLiteral("the dashboard's credit due against the customers' dues"), paise(board.totalCreditDue), customersOwe);
        qint64 listedOutstanding = 0;
        for (int page = 1;; ++page) {
            const auto rows = ok(await(purchases.getPurchases(page, QString(), QStringLiteral("All"))), "purchases");
            for (const PurchaseSummary& row : rows)
                listedOutstanding += paise(row.amountRemaining);
            if (int(rows.size()) < PurchaseRepository::pageSize)
                break;
        }
        qint64 suppliersOwed = 0;
        for (const SupplierResponse& s : ok(await(suppliers.getSuppliers(1, 500, QString())), "suppliers").items)
            suppliersOwed += paise(s.outstandingAmount);
        d.money(QStringLiteral("payables on the trial balance against the suppliers' dues"), -balance[QStringLiteral("2001")], suppliersOwed);
        d.money(QStringLiteral("the purchase list's outstanding against the suppliers' dues"), listedOutstanding, suppliersOwed);
        d.money(QStringLiteral("the day's supplier owed"),
                paise(ok(await(purchases.getPurchaseById(purchase.id)), "purchase read back").amountRemaining),
                paise(purchase.totalAmount) - paise(500) - paise(debitNote.debitAmount));

        // GSTR-1: the month's invoices (no estimates), B2B those to a buyer with a GSTIN; a credit note
        // leaves its invoice counted.
        qint64 b2bInvoices = 0, b2cInvoices = 0;
        QSet<QString> hsnCodes;
        for (int page = 1;; ++page) {
            const InvoicePage rows = ok(await(invoices.getInvoicesWithTotal(page, 500)), "invoices");
            for (const json& invoice : rows.items) {
                const QDateTime dated = QDateTime::fromString(qtext(invoice, "invoiceDate"), Qt::ISODateWithMs).toLocalTime();
                if (invoice.value("isEstimate", false) || dated.date().year() != day.year() || dated.date().month() != day.month())
                    continue;
                (qtext(invoice, "customerGstin").trimmed().isEmpty() ? b2cInvoices : b2bInvoices) += 1;
                for (const json& item : invoice.value("items", json::array()))
                    if (!qtext(item, "hsnCode").trimmed().isEmpty())
                        hsnCodes.insert(qtext(item, "hsnCode").trimmed());
            }
            if (page >= rows.totalPages)
                break;
        }
        const auto gstr1 = ok(await(gst.previewGstr1(day)), "GSTR-1");
        d.count(QStringLiteral("GSTR-1 B2B invoices"), double(gstr1.b2bInvoiceCount), double(b2bInvoices));
        d.count(QStringLiteral("GSTR-1 B2C invoices"), double(gstr1.b2cInvoiceCount), double(b2cInvoices));
        d.count(QStringLiteral("GSTR-1 HSN lines"), double(gstr1.hsnLineCount), double(hsnCodes.size()));
        d.count(QStringLiteral("GSTR-1 B2B invoices of the day"), double(gstr1.b2bInvoiceCount - gstr1Before.b2bInvoiceCount), 1);
        d.count(QStringLiteral("GSTR-1 B2C invoices of the day"), double(gstr1.b2cInvoiceCount - gstr1Before.b2cInvoiceCount), 6);
        (void)cash;
        (void)upi;
        (void)card;

        QVERIFY2(d.found.isEmpty(), qPrintable(d.found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestPharmacyDayRoutes)
#include "tst_pharmacy_day_routes.moc"
