// A pharmacy's day played through the client's own services, as its screens call them, against the
// stand-in server: a purchase of three lines (the same batch again, a new batch with its own expiry for
// the same medicine, an item typed by hand), sales at the counter by cash, UPI, credit and wholesale
// (a box of ten strips), a payment against the credit sale, a sales return, a debit note, a delivery
// challan reconciled short against its bill, a damaged unit written off, and a sale of more syrup than
// the batch still holds (billed from the counter's copy of the stock, read before the debit note and
// the write-off: the server takes it all and the stock goes below 0). Then every figure the
// screens read back (stock per batch, the stock adjustments and their type filters, the customer's
// dues, ledger and aging, the supplier's dues and ledger, the day book, trial balance, profit and loss
// and balance sheet, the reports' profit and GST summaries, the GSTR-1 counts and the dashboard) is
// checked against the bills and against each other, to the paisa.
//
// The server's clock is held at noon of the day the test starts, so that the day cannot turn over in
// the middle of it. A sale billed late the night before and sent that day is checked to count on the
// day of its bill.

#include "core/calc_engine/paise.h"
#include "features/accounting/services/accounting_service.h"
#include "features/billing/logic/cart_operations.h"
#include "features/billing/logic/checkout_steps.h"
#include "services/billing_service.h"
#include "features/challans/logic/reconcile_comparison.h"
#include "features/challans/services/challan_service.h"
#include "features/customers/services/customer_service.h"
#include "services/dashboard_service.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/inventory/providers/stock_adjustment_provider.h"
#include "services/inventory_service.h"
#include "services/invoice_service.h"
#include "features/premium_ledgers/services/ledger_service.h"
#include "features/reports/services/reports_service.h"
#include "features/returns/services/debit_note_service.h"
#include "features/returns/services/return_service.h"
#include "features/suppliers/services/supplier_service.h"
#include "services/purchase_service.h"
#include "support/await.h"
#include "support/failure_text.h"
#include "support/fake_save_file_dialog.h"
#include "support/signed_in_api.h"
#include "support/counter_bill.h"
#include "support/day_figures.h"
#include "support/json_fields.h"

#include <QTest>
#include <QTimeZone>

#include <map>
#include <stdexcept>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// One sale's bill as the counter made it and as the server kept it.
struct Bill {
    QString id;
    QString number;
    qint64 total = 0;    // grand total
    qint64 gst = 0;
    qint64 cgst = 0;
    qint64 sgst = 0;
    qint64 taxable() const { return total - gst; }
};

} // namespace

class TestPharmacyDay : public QObject {
    Q_OBJECT

    TestServer server;
    std::unique_ptr<SignedInApi> client;
    FakeSaveFileDialog saveDialog;
    QDate day;
    QDateTime noon;

    template <class T>
    T ok(Result<T> result, const char* what)
    {
        return succeeded(std::move(result), what);
    }

    // Each account's posted balance on the trial balance, debit-positive, by code.
    std::map<QString, qint64> balances(AccountingService& books, Disagreements& d, const QString& when)
    {
        const auto lines = ok(await(books.getTrialBalance(QDateTime(day.addYears(-5), QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)))),
                              "trial balance");
        std::map<QString, qint64> out;
        qint64 debits = 0, credits = 0;
        for (const TrialBalanceLineDto& line : lines) {
            out[line.code] = paise(line.debitBalance) - paise(line.creditBalance);
            debits += paise(line.debitBalance);
            credits += paise(line.creditBalance);
        }
        d.money(QStringLiteral("trial balance debits less credits %1").arg(when), debits - credits, 0);
        return out;
    }

    // Another demo medicine with a batch, for the challan: none the day has touched so far.
    json otherMedicine(InventoryService& inventory, const QStringList& notNamed)
    {
        const auto page = ok(await(inventory.getMedicines(1, 500)), "medicines");
        for (const json& m : page.items)
            if (!text(m, "batchNumber").empty() && !notNamed.contains(qtext(m, "name")) && number(m, "stockQuantity") >= 5)
                return m;
        return {};
    }

    std::optional<Customer> customerNamed(CustomerService& customers, const QString& name)
    {
        const auto list = ok(await(customers.getCustomers(1, name)), "customers");
        for (const Customer& c : list.items)
            if (c.name == name)
                return c;
        return std::nullopt;
    }

    // A bill made at the counter a minute after noon, checked as checkout checks it, sent as checkout sends it.
    using Line = CounterLine;
    BillingState counter(const std::vector<Line>& lines, const QString& mode, std::optional<Customer> customer,
                         bool wholesale, double received = 0)
    {
        return counterBill(lines, mode, std::move(customer), wholesale, received, noon.addSecs(60));
    }

    Bill checkOut(BillingService& billing, const BillingState& bill, Disagreements& d, const QString& what)
    {
        if (const auto refusal = checkout::validate(bill))
            qFatal("%s refused at the counter: %s", qPrintable(what), qPrintable(refusal->message));
        const auto lines = checkout::linesToSend(bill);
        const InvoiceRequestDto request = checkout::buildRequest(bill, lines, checkout::billDiscountAmount(bill), checkout::newLocalId());
        const json invoice = ok(await(billing.submitInvoice(request)), qPrintable(what));
        Bill b{qtext(invoice, "id"), qtext(invoice, "invoiceNumber"), paise(number(invoice, "totalAmount")),
               paise(number(invoice, "gstAmount")), paise(number(invoice, "cgstAmount")), paise(number(invoice, "sgstAmount"))};
        d.money(what + QStringLiteral(": the server's total against the counter's"), b.total, paise(bill.grandTotal));
        d.money(what + QStringLiteral(": the server's GST against the counter's"), b.gst, paise(bill.gstTotal));
        d.money(what + QStringLiteral(": CGST + SGST against the GST"), b.cgst + b.sgst, b.gst);
        return b;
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
    }

    void aDayAtTheCounterAddsUpOnEveryScreen()
    {
        ApiClient& api = *client->api;
        BillingService billing(api);
        PurchaseRepository purchases(api);
        InventoryService inventory(api, [] { return nullptr; });
        CustomerService customers(api);
        SupplierService suppliers(api);
        InvoiceService invoices(api);
        ReturnService returns(api);
        DebitNoteService debitNotes(api);
        ChallanRepository challans(api);
        LedgerService ledgers(api);
        AccountingService books(api);
        GstComplianceService gst(api);
        reports::ReportsService reportsService(api, [this]() -> SaveFileDialog& { return saveDialog; });
        dashboard::DashboardService dashboardService([&api]() -> ApiClient& { return api; });
        Disagreements d;

        const QDateTime dayStart(day, QTime(0, 0)), dayEnd(day, QTime(23, 59, 59));
        const auto booksBefore = balances(books, d, QStringLiteral("before"));
        const auto dayBookBefore = ok(await(books.getDaybook(noon)), "day book");
        const auto pnlBefore = ok(await(books.getProfitLoss(dayStart, dayEnd)), "profit and loss");
        const auto reportBefore = ok(await(reportsService.getProfitLoss(dayStart, dayEnd)), "reports' profit");
        const auto gstr3bBefore = ok(await(reportsService.getGstr3bSummary(dayStart, dayEnd)), "GSTR-3B");
        const auto gstr1Before = ok(await(gst.previewGstr1(day)), "GSTR-1");
        const auto dashboardBefore = ok(await(dashboardService.getDashboardStats()), "dashboard");
        const auto agingBefore = ok(await(books.getAgingReceivable()), "aging");

        // The parties of the day.
        AddSupplierRequest newSupplier;
        newSupplier.fields.name = QStringLiteral("Day Pharma Distributors");
        const SupplierResponse supplier = ok(await(suppliers.addSupplier(newSupplier)), "new supplier");
        AddCustomerRequest buyerForm;
        buyerForm.name = QStringLiteral("Day Credit Buyer");
        buyerForm.phoneNumber = QStringLiteral("9876500011");
        buyerForm.creditLimit = 300.0;
        const Customer buyer = ok(await(customers.addCustomer(buyerForm)), "credit buyer");
        AddCustomerRequest traderForm;
        traderForm.name = QStringLiteral("Day Traders");
        traderForm.phoneNumber = QStringLiteral("9876500012");
        traderForm.isWholesale = true;
        traderForm.businessName = QStringLiteral("Day Traders LLP");
        traderForm.gstNumber = QStringLiteral("27ABCDE1234F1Z5");
        const Customer trader = ok(await(customers.addCustomer(traderForm)), "wholesale trader");

        const json medicine = boxedMedicine(inventory);
        QVERIFY2(!medicine.is_null(), "no demo medicine sold by the box");
        const QString name = qtext(medicine, "name"), oldBatch = qtext(medicine, "batchNumber");
        const double oldStockBefore = number(medicine, "stockQuantity");

        // The purchase: 10 more of the old batch, 20 + 2 free of a new batch expiring 06/28, 12 bottles of
        // a syrup typed by hand. 560 + 1120 + 1008 = 2688 with 228 of GST; 200 paid at the bill.
        Supplier billedBy;
        billedBy.id = supplier.id;
        billedBy.name = supplier.name;
        auto purchaseLine = [](std::optional<QString> id, QString itemName, QString batch, std::optional<QDateTime> expiry,
                               double quantity, double free, double cost, double gstPercent) {
            auto line = std::make_shared<PurchaseFormItem>();
            line->medicineId = std::move(id);
            line->itemName = std::move(itemName);
            line->batchNumber = std::move(batch);
            line->expiryDate = std::move(expiry);
            line->quantity = quantity;
            line->freeQuantity = free;
            line->unitCost = cost;
            line->gstPercent = gstPercent;
            line->mrpPrice = cost * 1.6;
            line->sellingPrice = cost * 1.5;
            return line;
        };
        PurchaseSubmission bill;
        bill.supplier = billedBy;
        bill.invoiceReference = QStringLiteral("DPD/0412");
        bill.purchaseDate = noon;
        bill.paymentMode = QStringLiteral("Credit");
        bill.amountPaid = 200;
        bill.items = {purchaseLine(qtext(medicine, "id"), name, oldBatch, std::nullopt, 10, 0, 50, 12),
                      purchaseLine(qtext(medicine, "id"), name, QStringLiteral("DAY-N1"),
                                   QDateTime(QDate(2028, 6, 30), QTime(0, 0), QTimeZone::utc()), 20, 2, 50, 12),
                      purchaseLine(std::nullopt, QStringLiteral("Day Syrup"), QStringLiteral("DS1"), std::nullopt, 12, 0, 80, 5)};
        qint64 purchaseTotal = 0, purchaseGst = 0;
        for (const auto& line : bill.items) {
            purchaseTotal += paise(line->totalCost());
            purchaseGst += paise(line->gstAmount());
        }
        const PurchaseResponse purchase = ok(await(purchases.create(bill)), "purchase");
        d.money(QStringLiteral("purchase total"), paise(purchase.totalAmount), purchaseTotal);
        QCOMPARE(purchaseTotal, paise(2688));

        auto stock = batchesOf(inventory, name);
        QVERIFY2(stock.count(QStringLiteral("DAY-N1")), "the new batch was merged into an old one");
        const json newBatch = stock[QStringLiteral("DAY-N1")];
        d.check(QStringLiteral("the new batch keeps its expiry"), text(newBatch, "expiryDate").substr(0, 10) == "2028-06-30");
        const auto syrupBatches = batchesOf(inventory, QStringLiteral("Day Syrup"));
        QVERIFY2(syrupBatches.count(QStringLiteral("DS1")), "the syrup typed by hand is not in the inventory");
        const json syrup = syrupBatches.at(QStringLiteral("DS1"));

        // The counter: two strips for cash; one strip of the new batch by UPI; three strips of the new
        // batch on credit to the buyer; a box of the old batch wholesale to the trader, 300 paid of it.
        const json oldMedicine = stock.at(oldBatch);
        const Bill cash = checkOut(billing, counter({{oldMedicine, 2, {}}}, QStringLiteral("Cash"), std::nullopt, false), d,
                                   QStringLiteral("cash sale"));
        const Bill upi = checkOut(billing, counter({{newBatch, 1, {}}}, QStringLiteral("UPI"), std::nullopt, false), d,
                                  QStringLiteral("UPI sale"));
        const Bill credit = checkOut(billing, counter({{newBatch, 3, {}}}, QStringLiteral("Credit"), buyer, false), d,
                                     QStringLiteral("credit sale"));
        const json oldMedicineNow = batchesOf(inventory, name).at(oldBatch);
        const Bill wholesale = checkOut(billing, counter({{oldMedicineNow, 1, QStringLiteral("Box")}}, QStringLiteral("Credit"),
                                                         trader, true, 300),
                                        d, QStringLiteral("wholesale sale"));

        // The credit check at the counter reads the buyer's dues as the customer list gives them: a bill
        // that would take the buyer past the limit is refused.
        const auto buyerNow = customerNamed(customers, *buyer.name);
        QVERIFY(buyerNow);
        d.money(QStringLiteral("the buyer's outstanding after the credit sale"), paise(buyerNow->outstandingAmount.value_or(0)),
                credit.total);
        const BillingState another = counter({{newBatch, 3, {}}}, QStringLiteral("Credit"), buyerNow, false);
        d.check(QStringLiteral("a second credit bill past the buyer's limit is refused"),
                credit.total + paise(another.grandTotal) <= paise(300) || checkout::creditLimitRefusal(another).has_value());

        // 100 paid against the credit sale; one strip of it returned.
        QVERIFY(ok(await(invoices.markInvoicePaid(credit.id, QStringLiteral("Cash"), 100)), "payment"));
        const InvoiceDetail sold = ok(await(returns.getInvoiceDetail(credit.id)), "invoice for return");
        std::vector<ReturnableItem> returnable = returnableItemsOf(sold);
        QCOMPARE(returnable.size(), size_t(1));
        CreateReturnRequest back;
        back.originalInvoiceId = credit.id;
        back.reason = QStringLiteral("Wrong strip");
        back.items = {{returnable[0].medicineId, 1, 0}};
        const CreditNoteResponse note = ok(await(returns.processReturn(back)), "sales return");
        d.money(QStringLiteral("credit note's refund against the counter's share of the bill"), paise(note.refundAmount),
                paise(returnable[0].unitPrice));

        // Two bottles of syrup back to the supplier.
        const PurchaseDetail bought = ok(await(debitNotes.getPurchaseDetail(purchase.id)), "purchase for debit note");
        QString syrupLine;
        double syrupCost = 0, syrupGst = 0;
        for (const PurchaseItemDetail& item : bought.items)
            if (item.itemName == QLatin1String("Day Syrup")) {
                syrupLine = item.id;
                syrupCost = item.unitCost;
                syrupGst = item.gstPercent;
            }
        QVERIFY(!syrupLine.isEmpty());
        CreateDebitNoteRequest debit;
        debit.originalPurchaseId = purchase.id;
        debit.reason = debitNoteReasons().first();
        debit.items = {{syrupLine, qtext(syrup, "id"), 2, 0}};
        const DebitNoteResponse debitNote = ok(await(debitNotes.processDebitNote(debit)), "debit note");
        const qint64 debitTotal = paise(2 * syrupCost * (1 + syrupGst / 100));
        d.money(QStringLiteral("debit note amount"), paise(debitNote.debitAmount), debitTotal);

        // A delivery challan of 10 strips of another medicine at 30 (5 % GST), reconciled against a bill
        // that says 8 came: the stock and the supplier's dues follow the bill.
        const json challanMedicine = otherMedicine(inventory, {name, QStringLiteral("Day Syrup")});
        QVERIFY(!challanMedicine.is_null());
        const QString challanName = qtext(challanMedicine, "name");
        const double challanStockBefore = number(challanMedicine, "stockQuantity");
        PurchaseSubmission delivery;
        delivery.supplier = billedBy;
        delivery.invoiceReference = QStringLiteral("DPD/DC/77");
        delivery.purchaseDate = noon.addSecs(120);
        delivery.paymentMode = QStringLiteral("Credit");
        delivery.documentType = kDeliveryChallan;
        delivery.items = {purchaseLine(qtext(challanMedicine, "id"), challanName, qtext(challanMedicine, "batchNumber"),
                                       std::nullopt, 10, 0, 30, 5)};
        const PurchaseResponse challanPurchase = ok(await(purchases.create(delivery)), "delivery challan");
        const auto incoming = ok(await(challans.getIncomingChallans(QStringLiteral("Pending"))), "incoming challans");
        QString challanId;
        for (const auto& row : incoming)
            if (row.challanNumber == challanPurchase.purchaseNumber || row.id == challanPurchase.id)
                challanId = row.id;
        QVERIFY2(!challanId.isEmpty(), "the delivery challan is not among the incoming challans");
        const ChallanDetail received = ok(await(challans.getIncomingChallanById(challanId)), "incoming challan");
        std::vector<ChallanLineForMatching> challanLines;
        for (const ChallanItem& item : received.items)
            challanLines.push_back({item.medicineName, item.quantity, item.unitPrice, item.gstPercent, item.tradeDiscountPct});
        const json billLine{{"medicine_name", challanName.toStdString()}, {"quantity", 8.0}, {"rate", 30.0}, {"mrp", 48.0},
                            {"gst_pct", 5.0}, {"batch_no", text(challanMedicine, "batchNumber")}};
        auto comparison = buildComparison(challanLines, {billLineMap(billLine)});
        QCOMPARE(comparison.size(), size_t(1));
        json reconcileItems = json::array();
        double reconciledTotal = 0;
        for (const auto& row : comparison) {
            reconcileItems.push_back(row->toBillItemJson());
            reconciledTotal += row->billAmount();
        }
        BillHeader header;
        header.billNumber = QStringLiteral("DPD/0419");
        header.billDate = noon.addSecs(180);
        header.paymentMode = QStringLiteral("Credit");
        header.dueDate = noon.addDays(30);
        const ReconcileResponse reconciled = ok(await(challans.reconcileChallan(
                                                    challanId, reconcileRequestBody(header, reconciledTotal, reconcileItems, noon.toUTC()))),
                                                "reconciliation");
        d.check(QStringLiteral("the reconciliation names its purchase bill"), reconciled.purchaseNumber.has_value());
        const qint64 reconciledBill = paise(reconciledTotal);
        QCOMPARE(reconciledBill, paise(252));

        // One bottle of syrup written off as damaged, through the stock adjustments' holder.
        StockAdjustmentNotifier adjustments({[&inventory](int page) { return inventory.getAdjustments(page); },
                                             [&inventory](json body) { return inventory.addAdjustment(std::move(body)); }});
        AddStockAdjustmentRequest damage;
        damage.medicineId = qtext(syrup, "id");
        damage.type = StockAdjustmentType::damage;
        damage.quantity = 1;
        damage.reason = QStringLiteral("Bottle broken");
        QVERIFY(await(adjustments.addAdjustment(damage)));

        // Ten bottles of syrup for cash, billed from the copy of the stock read after the purchase (12):
        // the batch holds 9 now, and the sale takes all ten of them.
        const Bill pastStock = checkOut(billing, counter({{syrup, 10, {}}}, QStringLiteral("Cash"), std::nullopt, false), d,
                                        QStringLiteral("sale past the syrup's stock"));

        // Stock per batch.
        stock = batchesOf(inventory, name);
        d.count(QStringLiteral("stock of the old batch"), number(stock[oldBatch], "stockQuantity"), oldStockBefore + 10 - 2 - 10);
        d.count(QStringLiteral("stock of the new batch"), number(stock[QStringLiteral("DAY-N1")], "stockQuantity"), 22 - 1 - 3 + 1);
        d.count(QStringLiteral("stock of the syrup"),
                number(batchesOf(inventory, QStringLiteral("Day Syrup"))[QStringLiteral("DS1")], "stockQuantity"), 12 - 2 - 1 - 10);
        d.count(QStringLiteral("stock of the challan's medicine"),
                number(ok(await(inventory.getMedicineRecord(qtext(challanMedicine, "id"))), "challan medicine"), "stockQuantity"),
                challanStockBefore + 8);

        // The stock adjustments list and its type filters, loaded again as the screen opens after the last sale.
        await(adjustments.loadAdjustments());
        while (adjustments.state().hasMore && !adjustments.state().isLoading)
            await(adjustments.loadAdjustments(false));
        auto countOf = [&adjustments](StockAdjustmentType type, const QString& reference) {
            adjustments.setFilter(type);
            int n = 0;
            for (const StockAdjustment& a : adjustments.state().filteredAdjustments())
                n += a.type == type && a.referenceNumber.value_or(QString()) == reference;
            adjustments.setFilter(std::nullopt);
            return n;
        };
        d.count(QStringLiteral("Purchase adjustments of the purchase"), countOf(StockAdjustmentType::purchase, purchase.purchaseNumber), 3);
        d.count(QStringLiteral("Return adjustments of the credit note"), countOf(StockAdjustmentType::returnType, note.creditNoteNumber), 1);
        for (const Bill* sale : {&cash, &upi, &credit, &wholesale, &pastStock})
            d.count(QStringLiteral("Sale adjustments of %1").arg(sale->number), countOf(StockAdjustmentType::sale, sale->number), 1);
        int boxOut = 0, syrupOut = 0;
        adjustments.setFilter(StockAdjustmentType::sale);
        for (const StockAdjustment& a : adjustments.state().filteredAdjustments()) {
            boxOut += a.referenceNumber == wholesale.number && a.quantity == 10 && a.previousStock - a.newStock == 10;
            syrupOut += a.referenceNumber == pastStock.number && a.quantity == 10 && a.previousStock == 9 && a.newStock == -1;
        }
        d.count(QStringLiteral("the box sold as ten strips out"), boxOut, 1);
        d.count(QStringLiteral("the ten bottles out of the nine the syrup held"), syrupOut, 1);
        int damaged = 0;
        adjustments.setFilter(StockAdjustmentType::damage);
        for (const StockAdjustment& a : adjustments.state().filteredAdjustments())
            damaged += a.medicineId == qtext(syrup, "id") && a.previousStock == 10 && a.newStock == 9;
        d.count(QStringLiteral("the damaged bottle in the Damage filter"), damaged, 1);

        // The customer's dues: the credit bill less the payment and the returned strip, one figure on the
        // customer, its ledger and the receivables' aging.
        const qint64 buyerDues = credit.total - paise(100) - paise(note.refundAmount);
        const qint64 traderDues = wholesale.total - paise(300);
        d.money(QStringLiteral("the buyer's outstanding"), paise(customerNamed(customers, *buyer.name)->outstandingAmount.value_or(-1)),
                buyerDues);
        d.money(QStringLiteral("the trader's outstanding"), paise(customerNamed(customers, *trader.name)->outstandingAmount.value_or(-1)),
                traderDues);
        const CustomerLedgerResponse buyerLedger = ok(await(ledgers.customer(*buyer.id, {})), "buyer's ledger");
        d.money(QStringLiteral("the buyer's ledger pending dues"), paise(buyerLedger.pendingDues), buyerDues);
        d.money(QStringLiteral("the buyer's ledger total spent"), paise(buyerLedger.totalSpent), credit.total - paise(note.refundAmount));
        double boughtQty = 0;
        for (const CustomerLedgerItem& item : buyerLedger.items)
            boughtQty += item.qtyBought;
        d.count(QStringLiteral("strips on the buyer's ledger"), boughtQty, 2);
        const AgingReport aging = ok(await(books.getAgingReceivable()), "aging");
        qint64 agingMoved = 0;
        for (size_t i = 0; i < aging.buckets.size(); ++i)
            agingMoved += paise(aging.buckets[i].total) - paise(agingBefore.buckets[i].total);
        d.money(QStringLiteral("receivables' aging moved"), agingMoved, buyerDues + traderDues);

        // The invoice list's figures of the credit sale, and the bills' on the purchase list.
        const json creditInvoice = ok(await(invoices.getInvoiceById(credit.id)), "credit invoice");
        d.money(QStringLiteral("the credit invoice's remaining"), paise(number(creditInvoice, "amountRemaining")), buyerDues);
        d.money(QStringLiteral("the credit invoice's returned amount"), paise(number(creditInvoice, "returnedAmount")),
                paise(note.refundAmount));
        const PurchaseDetailResponse billed = ok(await(purchases.getPurchaseById(purchase.id)), "purchase read back");
        d.money(QStringLiteral("the purchase's remaining"), paise(billed.amountRemaining), purchaseTotal - paise(200) - debitTotal);
        bool discrepancy = false;
        for (const auto& row : ok(await(challans.getIncomingChallans({})), "incoming challans"))
            discrepancy = discrepancy || (row.id == challanId && row.reconciliationStatus == ReconciliationStatus::discrepancy &&
                                          row.billNumber == header.billNumber);
        d.check(QStringLiteral("the challan billed short shows a discrepancy with its bill"), discrepancy);

        // The supplier's dues: the bill less what was paid and the debit note, and the reconciled bill.
        const qint64 supplierDues = purchaseTotal - paise(200) - debitTotal + reconciledBill;
        const auto supplierList = ok(await(suppliers.getSuppliers(1, 50, supplier.name)), "suppliers");
        qint64 listed = -1;
        for (const SupplierResponse& s : supplierList.items)
            if (s.id == supplier.id)
                listed = paise(s.outstandingAmount);
        d.money(QStringLiteral("the supplier's outstanding"), listed, supplierDues);
        const SupplierLedgerResponse supplierLedger = ok(await(ledgers.supplier(supplier.id, {})), "supplier's ledger");
        d.money(QStringLiteral("the supplier's ledger remaining"), paise(supplierLedger.totalRemaining), supplierDues);

        // The books: every document of the day in the day book, each voucher balanced, debits equal to
        // credits, and each account moved by what the documents say.
        const auto dayBook = ok(await(books.getDaybook(noon)), "day book");
        // 5 sales, the payment, the credit note, the purchase, the debit note, the reconciled bill.
        d.count(QStringLiteral("vouchers added to the day book"), double(dayBook.size() - dayBookBefore.size()), 10);
        for (const DaybookEntryDto& voucher : dayBook)
            d.money(QStringLiteral("voucher %1 debits less credits").arg(voucher.entry.voucherNumber),
                    paise(voucher.debitTotal) - paise(voucher.creditTotal), 0);
        const auto booksAfter = balances(books, d, QStringLiteral("after"));
        auto moved = [&](const char* code) {
            const QString key = QString::fromLatin1(code);
            const auto before = booksBefore.find(key);
            const auto after = booksAfter.find(key);
            return (after == booksAfter.end() ? 0 : after->second) - (before == booksBefore.end() ? 0 : before->second);
        };
        const qint64 refund = paise(note.refundAmount), refundGst = paise(note.gstRefund);
        const qint64 salesTaxable =
            cash.taxable() + upi.taxable() + credit.taxable() + wholesale.taxable() + pastStock.taxable() - (refund - refundGst);
        const qint64 outputGst = cash.gst + upi.gst + credit.gst + wholesale.gst + pastStock.gst - refundGst;
        const qint64 debitGst = paise(debitNote.gstDebit);
        const qint64 challanGst = paise(8 * 30 * 0.05);
        const qint64 inputGst = purchaseGst - debitGst + challanGst;
        d.money(QStringLiteral("cash account moved"), moved("1001"), cash.total + pastStock.total + paise(100) + paise(300) - paise(200));
        d.money(QStringLiteral("bank account moved (UPI)"), moved("1002"), upi.total);
        d.money(QStringLiteral("receivables moved"), moved("1100"), buyerDues + traderDues);
        d.money(QStringLiteral("input GST moved"), moved("1310") + moved("1320"), inputGst);
        d.money(QStringLiteral("creditors moved"), moved("2001"), -supplierDues);
        d.money(QStringLiteral("output GST moved"), moved("2110") + moved("2120"), -outputGst);
        d.money(QStringLiteral("sales moved"), moved("4001"), -salesTaxable);
        d.money(QStringLiteral("purchases moved"), moved("5001"),
                (purchaseTotal - purchaseGst) - (debitTotal - debitGst) + (reconciledBill - challanGst));
        const auto pnl = ok(await(books.getProfitLoss(dayStart, dayEnd)), "profit and loss");
        d.money(QStringLiteral("profit and loss income"), paise(pnl.totalIncome) - paise(pnlBefore.totalIncome), salesTaxable);
        const auto sheet = ok(await(books.getBalanceSheet(dayEnd)), "balance sheet");
        d.money(QStringLiteral("balance sheet assets less liabilities, equity and earnings"),
                paise(sheet.totalAssets) - paise(sheet.totalLiabilities) - paise(sheet.totalEquity) - paise(sheet.retainedEarnings), 0);

        // The reports page: revenue before GST, less the return, as the books have it; GST collected.
        const auto report = ok(await(reportsService.getProfitLoss(dayStart, dayEnd)), "reports' profit");
        d.money(QStringLiteral("reports' revenue"), paise(report.totalRevenue) - paise(reportBefore.totalRevenue), salesTaxable);
        d.money(QStringLiteral("reports' GST collected"), paise(report.totalGstCollected) - paise(reportBefore.totalGstCollected),
                outputGst);
        const auto gstr3b = ok(await(reportsService.getGstr3bSummary(dayStart, dayEnd)), "GSTR-3B");
        d.money(QStringLiteral("GSTR-3B outward taxable"), paise(gstr3b.taxableOutwardSupplies) - paise(gstr3bBefore.taxableOutwardSupplies),
                salesTaxable);
        d.money(QStringLiteral("GSTR-3B output tax"), paise(gstr3b.totalTaxLiability) - paise(gstr3bBefore.totalTaxLiability), outputGst);
        d.money(QStringLiteral("GSTR-3B CGST + SGST against its tax"), paise(gstr3b.totalCgstLiability) + paise(gstr3b.totalSgstLiability),
                paise(gstr3b.totalTaxLiability));
        d.money(QStringLiteral("GSTR-3B input tax"), paise(gstr3b.totalItcClaimable) - paise(gstr3bBefore.totalItcClaimable), inputGst);
        const auto gstr1 = ok(await(gst.previewGstr1(day)), "GSTR-1");
        d.count(QStringLiteral("GSTR-1 B2B invoices added"), double(gstr1.b2bInvoiceCount - gstr1Before.b2bInvoiceCount), 1);
        d.count(QStringLiteral("GSTR-1 B2C invoices added"), double(gstr1.b2cInvoiceCount - gstr1Before.b2cInvoiceCount), 4);

        // The dashboard: today's sales, their count and the ways they were paid, and the credit due.
        const auto board = ok(await(dashboardService.getDashboardStats()), "dashboard");
        d.count(QStringLiteral("dashboard's invoices today"), double(board.todayInvoiceCount - dashboardBefore.todayInvoiceCount), 5);
        d.money(QStringLiteral("dashboard's revenue today"), paise(board.todayRevenue) - paise(dashboardBefore.todayRevenue),
                cash.total + upi.total + credit.total + wholesale.total + pastStock.total - refund);
        d.count(QStringLiteral("dashboard's cash sales"), double(board.cashCount - dashboardBefore.cashCount), 2);
        d.count(QStringLiteral("dashboard's UPI sales"), double(board.upiCount - dashboardBefore.upiCount), 1);
        d.money(QStringLiteral("dashboard's credit due"), paise(board.totalCreditDue) - paise(dashboardBefore.totalCreditDue),
                buyerDues + traderDues);

        QVERIFY2(d.found.isEmpty(), qPrintable(d.report()));
    }

    // A bill dated before midnight and sent today (backdated at the counter, or billed offline and
    // synced in the morning) is yesterday's sale on every figure: the dashboard's day and its week, the
    // reports' profit and the books' day book, which date it by the bill, not by its arrival.
    void aSaleBilledYesterdayIsYesterdaysOnEveryFigure()
    {
        ApiClient& api = *client->api;
        BillingService billing(api);
        InventoryService inventory(api, [] { return nullptr; });
        AccountingService books(api);
        reports::ReportsService reportsService(api, [this]() -> SaveFileDialog& { return saveDialog; });
        dashboard::DashboardService dashboardService([&api]() -> ApiClient& { return api; });
        Disagreements d;
        const QDate yesterday = day.addDays(-1);
        const QDateTime lateLastNight(yesterday, QTime(23, 50));
        auto dayStart = [](QDate on) { return QDateTime(on, QTime(0, 0)); };
        auto dayEnd = [](QDate on) { return QDateTime(on, QTime(23, 59, 59)); };

        const auto boardBefore = ok(await(dashboardService.getDashboardStats()), "dashboard");
        const auto todayBefore = ok(await(reportsService.getProfitLoss(dayStart(day), dayEnd(day))), "today's profit");
        const auto yesterdayBefore = ok(await(reportsService.getProfitLoss(dayStart(yesterday), dayEnd(yesterday))), "yesterday's profit");
        const auto bookTodayBefore = ok(await(books.getDaybook(noon)), "today's day book");
        const auto bookYesterdayBefore = ok(await(books.getDaybook(QDateTime(yesterday, QTime(12, 0)))), "yesterday's day book");
        QVERIFY(boardBefore.salesTrend.size() == 7 && boardBefore.salesTrend.back().fullDate.contains(day.toString(QStringLiteral("dd MMM"))));

        const json medicine = boxedMedicine(inventory);
        QVERIFY2(!medicine.is_null(), "no demo medicine with stock");
        const Bill late = checkOut(billing, counterBill({{medicine, 1, {}}}, QStringLiteral("Cash"), std::nullopt, false, 0, lateLastNight), d,
                                   QStringLiteral("last night's sale"));

        const auto board = ok(await(dashboardService.getDashboardStats()), "dashboard");
        d.count(QStringLiteral("dashboard's invoices today"), double(board.todayInvoiceCount - boardBefore.todayInvoiceCount), 0);
        d.money(QStringLiteral("dashboard's revenue today"), paise(board.todayRevenue) - paise(boardBefore.todayRevenue), 0);
        d.count(QStringLiteral("dashboard's cash sales today"), double(board.cashCount - boardBefore.cashCount), 0);
        const size_t last = board.salesTrend.size() - 1;
        d.count(QStringLiteral("the week's bills of today"),
                double(board.salesTrend[last].invoiceCount - boardBefore.salesTrend[last].invoiceCount), 0);
        d.count(QStringLiteral("the week's bills of yesterday"),
                double(board.salesTrend[last - 1].invoiceCount - boardBefore.salesTrend[last - 1].invoiceCount), 1);
        d.money(QStringLiteral("the week's revenue of yesterday"),
                paise(board.salesTrend[last - 1].revenue) - paise(boardBefore.salesTrend[last - 1].revenue), late.total);

        const auto todayAfter = ok(await(reportsService.getProfitLoss(dayStart(day), dayEnd(day))), "today's profit");
        const auto yesterdayAfter = ok(await(reportsService.getProfitLoss(dayStart(yesterday), dayEnd(yesterday))), "yesterday's profit");
        d.money(QStringLiteral("reports' revenue today"), paise(todayAfter.totalRevenue) - paise(todayBefore.totalRevenue), 0);
        d.money(QStringLiteral("reports' revenue yesterday"), paise(yesterdayAfter.totalRevenue) - paise(yesterdayBefore.totalRevenue),
                late.taxable());
        d.money(QStringLiteral("reports' GST yesterday"),
                paise(yesterdayAfter.totalGstCollected) - paise(yesterdayBefore.totalGstCollected), late.gst);

        const auto bookToday = ok(await(books.getDaybook(noon)), "today's day book");
        const auto bookYesterday = ok(await(books.getDaybook(QDateTime(yesterday, QTime(12, 0)))), "yesterday's day book");
        d.count(QStringLiteral("vouchers added to today's day book"), double(bookToday.size() - bookTodayBefore.size()), 0);
        d.count(QStringLiteral("vouchers added to yesterday's day book"), double(bookYesterday.size() - bookYesterdayBefore.size()), 1);

        QVERIFY2(d.found.isEmpty(), qPrintable(d.report()));
    }
};

QTEST_GUILESS_MAIN(TestPharmacyDay)
#include "tst_pharmacy_day.moc"
