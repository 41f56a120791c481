// Reports of a period, computed from the tenant's stored sales, purchases and medicines at each request:
// GET /api/reports/profit-loss (cost of goods at the purchase rate of each medicine) and
// GET /api/reports/gstr3b, both with `from` and `to` as yyyy-MM-dd (400 otherwise); and the eight report
// files: sales, profit and loss, GSTR-1, GSTR-2B and GSTR-3B of the period, the inventory's value and the
// batches expiring within `daysAhead` days as spreadsheets, and the GSTR-1 of the period as JSON.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/json_parse.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "core/workbook.h"
#include "routes/accounting_postings.h"
#include "routes/sales_figures.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <array>
#include <map>

namespace kelvora::server {

namespace {

// Both ends count, so a period whose from and to are the same day holds that one day. A from later
// than to holds nothing, and the reports then come out with zero totals and no rows.
struct Period {
    QDate from, to;
    bool holds(const QDate& day) const { return day >= from && day <= to; }
};

// Reads the period from the query. The fixed pattern also turns down days the calendar does not
// have, such as 30 February, because QDate then yields an invalid date. The order of the two dates
// is not checked here.
std::optional<Period> periodOf(const Request& request)
{
    const QDate from = QDate::fromString(request.queryValue(QStringLiteral("from")), QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(request.queryValue(QStringLiteral("to")), QStringLiteral("yyyy-MM-dd"));
    if (!from.isValid() || !to.isValid())
        return std::nullopt;
    return Period{from, to};
}

Response badPeriod() { return Response::error(400, QStringLiteral("from and to must be dates as yyyy-MM-dd")); }

// Loads the tenant's stored sales and drops those outside the period in memory. The day of `when`
// decides, whatever the hour, so a sale late on the last day is still in.
std::vector<Sale> salesIn(ServerContext& ctx, const QString& tenant, const Period& period)
{
    std::vector<Sale> sales = storedSales(ctx, tenant);
    std::erase_if(sales, [&](const Sale& s) { return !period.holds(s.when.date()); });
    return sales;
}

// The match is exact, case included. The purchase list and the debit notes of GSTR-3B both ask
// here, so goods left out of the inward figures as a challan are also left out when they are sent
// back.
bool isDeliveryChallan(const json& purchase)
{
    return textField(purchase, "documentType") == QLatin1String("Delivery Challan");
}

// The purchase bills of the period; a delivery challan is goods received, not a bill (its bill is the
// purchase its reconciliation makes).
std::vector<json> purchasesIn(ServerContext& ctx, const QString& tenant, const Period& period)
{
    std::vector<json> out;
    // The challan test comes first, so a challan's date is never parsed. Matching documents are
    // moved out of the listing rather than copied, which is why the loop variable is not const.
    for (json& doc : ctx.store.list(tenant, QStringLiteral("purchases")).items)
        if (!isDeliveryChallan(doc) && period.holds(parseStoredTime(textField(doc, "purchaseDate")).date()))
            out.push_back(std::move(doc));
    return out;
}

// The notes (credit or debit) issued in the period, by their own date.
std::vector<json> notesIn(ServerContext& ctx, const QString& tenant, const QString& collection, const Period& period)
{
    std::vector<json> out;
    for (json& doc : ctx.store.list(tenant, collection).items)
        if (period.holds(parseStoredTime(textField(doc, "createdAt")).date()))
            out.push_back(std::move(doc));
    return out;
}

// The purchase rate of a sold line's unit: its medicine's (found by id and else by name) times the share
// of the stock unit the line's unit of sale is (a tablet of a 10-tablet strip: a tenth); else the last
// purchase of that name; else nothing known (0).
class PurchaseRates {
public:
    // Reads the medicines and purchases once, so that pricing a line is only a map lookup.
    // Medicines must go in first: their names overwrite one another, so the last one listed holds
    // the name, while try_emplace lets a purchase line fill only a name still free. Names are
    // lowercased here and in `of`, and the two must stay alike.
    PurchaseRates(ServerContext& ctx, const QString& tenant)
    {
        for (const json& m : ctx.store.list(tenant, QStringLiteral("medicines")).items) {
            const Known known{num(m, "purchasePrice"), textField(m, "category"), parseJson(textField(m, "unitOptions")).value};
            byId[textField(m, "id")] = known;
            byName[textField(m, "name").toLower()] = known;
        }
        for (const json& p : ctx.store.list(tenant, QStringLiteral("purchases")).items)
            for (const json& line : p.value("items", json::array()))
                if (line.is_object() && num(line, "unitCost") > 0)
                    byName.try_emplace(textField(line, "itemName").toLower(), Known{num(line, "unitCost"), QString(), json()});
    }
    // The defaults are the answer for a line nothing matches: rate 0 makes its cost 0 and its
    // whole revenue profit, the empty category is reported as Uncategorised, and the null
    // unitOptions skips the unit scaling.
    struct Known {
        double rate = 0;
        QString category;
        json unitOptions; // the medicine's units of sale, when it has any
    };
    // Works on a copy, so scaling to the line's unit leaves the stored rate per stock unit. With a
    // strip at 50 and a tablet's ConversionToBase of 0.1, a tablet line gets 5. A line without a
    // unit, or with one the medicine does not list, keeps the stock unit's rate. An entry found by
    // id is final even when its rate is 0; the name is not tried then.
    Known of(const json& line) const
    {
        Known known;
        if (auto it = byId.find(textField(line, "medicineId")); it != byId.end())
            known = it->second;
        else if (auto it = byName.find(textField(line, "medicineName").toLower()); it != byName.end())
            known = it->second;
        const QString unit = textField(line, "saleUnit");
        if (known.unitOptions.is_array() && !unit.isEmpty())
            for (const json& o : known.unitOptions)
                if (o.is_object() && textField(o, "Unit") == unit && num(o, "ConversionToBase") > 0)
                    known.rate *= num(o, "ConversionToBase");
        return known;
    }

private:
    std::map<QString, Known> byId, byName;
};

// The share of a sold line that was not returned.
double keptShare(const json& line)
{
    const double sold = num(line, "quantity");
    // With 10 sold and 4 returned the share is 0.6. The clamp keeps it at 0 when more is recorded
    // as returned than sold, and a line with no quantity counts as wholly kept, which also avoids
    // dividing by zero.
    return sold > 0 ? std::clamp((sold - num(line, "returnedQuantity")) / sold, 0.0, 1.0) : 1.0;
}

// Profit as a percentage of revenue: 25 on 200 gives 12.5. Zero or negative revenue gives 0
// instead of a division by zero or a misleading sign.
double margin(double profit, double revenue) { return revenue > 0 ? money(profit / revenue * 100.0) : 0.0; }

// Makes one pass over the period's sales, adding each line to the totals, its month, its category
// and its medicine, and then shapes the lists. Sums stay unrounded until they are written out, so
// rounding does not build up line by line. A return lowers the figures of the sale it belongs to,
// in that sale's month, whenever the goods came back; gstr3b instead counts it on the credit
// note's date.
json profitLoss(ServerContext& ctx, const QString& tenant, const Period& period)
{
    const PurchaseRates rates(ctx, tenant);
    struct Figures {
        double revenue = 0, cogs = 0, units = 0;
    };
    double revenue = 0, cogs = 0, gst = 0, discount = 0;
    // Keyed by the first day of the month rather than its name, so the breakdown comes out in
    // calendar order. A month without sales has no entry and is left out.
    std::map<QDate, Figures> months;
    std::map<QString, Figures> categories, medicines;
    const std::vector<Sale> sales = salesIn(ctx, tenant, period);
    for (const Sale& sale : sales) {
        discount += num(sale.doc, "discountTotal");
        const double total = num(sale.doc, "totalAmount");
        // GST is reduced by the refunded share of the bill: with GST 120, a total of 1120 and 280
        // returned, a quarter came back and 90 is left. A bill with a total of 0 keeps its GST as
        // stored.
        gst += num(sale.doc, "gstAmount") * (total > 0 ? std::clamp(1 - num(sale.doc, "returnedAmount") / total, 0.0, 1.0) : 1.0);
        Figures& month = months[QDate(sale.when.date().year(), sale.when.date().month(), 1)];
        // What came back by returns is neither revenue, GST nor cost.
        for (const json& line : sale.doc.value("items", json::array())) {
            if (!line.is_object())
                continue;
            const double rate = num(line, "gstPercent");
            const double kept = keptShare(line);
            // totalPrice includes GST, so dividing by 1 + rate/100 takes the tax out: 112 at 12
            // percent is 100 net, or 50 when half the line was returned.
            const double net = num(line, "totalPrice") * kept / (1 + rate / 100.0);
            const PurchaseRates::Known known = rates.of(line);
            // Cost follows the units kept, priced per unit of sale: at a rate of 5, with 10 sold
            // and 4 returned, it is 30.
            const double cost = known.rate * (num(line, "quantity") - num(line, "returnedQuantity"));
            revenue += net;
            cogs += cost;
            month.revenue += net;
            month.cogs += cost;
            Figures& category = categories[known.category.isEmpty() ? QStringLiteral("Uncategorised") : known.category];
            category.revenue += net;
            category.cogs += cost;
            // Grouped by the name printed on the line, so batches sold under one name share a row,
            // while names that differ in case get rows of their own.
            Figures& medicine = medicines[textField(line, "medicineName")];
            medicine.revenue += net;
            medicine.cogs += cost;
            medicine.units += num(line, "quantity") - num(line, "returnedQuantity");
        }
    }
    json monthly = json::array();
    // The C locale gives English month names whatever the server's own locale is.
    for (const auto& [first, f] : months)
        monthly.push_back({{"month", toStd(QLocale::c().toString(first, QStringLiteral("MMMM yyyy")))},
                           {"revenue", money(f.revenue)}, {"cogs", money(f.cogs)}, {"profit", money(f.revenue - f.cogs)}});
    json byCategory = json::array();
    std::vector<std::pair<QString, Figures>> ranked(categories.begin(), categories.end());
    // The map hands the categories over in name order, and the stable sort keeps that order among
    // equal revenues, so the same data gives the same list each time.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second.revenue > b.second.revenue; });
    for (const auto& [name, f] : ranked)
        byCategory.push_back({{"categoryName", toStd(name)}, {"revenue", money(f.revenue)}, {"cogs", money(f.cogs)},
                              {"profit", money(f.revenue - f.cogs)}, {"margin", margin(f.revenue - f.cogs, f.revenue)}});
    std::vector<std::pair<QString, Figures>> byProfit(medicines.begin(), medicines.end());
    // Sorted by profit in money, not by margin, highest first. Both medicine lists below are cut
    // from this one order.
    std::stable_sort(byProfit.begin(), byProfit.end(), [](const auto& a, const auto& b) {
        return a.second.revenue - a.second.cogs > b.second.revenue - b.second.cogs;
    });
    const auto row = [](const QString& name, const Figures& f) {
        return json{{"medicineName", toStd(name)}, {"unitsSold", f.units}, {"revenue", money(f.revenue)}, {"cogs", money(f.cogs)},
                    {"profit", money(f.revenue - f.cogs)}, {"margin", margin(f.revenue - f.cogs, f.revenue)}};
    };
    json top = json::array(), least = json::array();
    for (size_t i = 0; i < byProfit.size() && i < 10; ++i)
        top.push_back(row(byProfit[i].first, byProfit[i].second));
    // Walks back from the end, so the lowest profit comes first. The loop condition keeps i below
    // the size, so the index cannot wrap below zero. With fewer than 20 medicines some stand in
    // both lists; with three, both lists hold all three, in opposite orders.
    for (size_t i = 0; i < byProfit.size() && i < 10; ++i)
        least.push_back(row(byProfit[byProfit.size() - 1 - i].first, byProfit[byProfit.size() - 1 - i].second));
    // No expenses are read, so net profit and its margin repeat the gross figures.
    const double gross = revenue - cogs;
    return json{{"totalRevenue", money(revenue)},
                {"totalCogs", money(cogs)},
                {"grossProfit", money(gross)},
                {"grossProfitMargin", margin(gross, revenue)},
                {"totalOperatingExpenses", 0.0},
                {"netProfit", money(gross)},
                {"netProfitMargin", margin(gross, revenue)},
                {"totalGstCollected", money(gst)},
                {"totalDiscount", money(discount)},
                {"totalInvoices", sales.size()},
                {"monthlyBreakdown", std::move(monthly)},
                {"categoryBreakdown", std::move(byCategory)},
                {"topProfitable", std::move(top)},
                {"leastProfitable", std::move(least)}};
}

// Output tax is the period's sales less the credit notes issued in it; input credit is its
// purchase bills less its debit notes; the net payable is the difference. Notes count by their own
// date, so one issued now for an earlier period's sale lowers this period.
json gstr3b(ServerContext& ctx, const QString& tenant, const Period& period)
{
    double taxable = 0, cgst = 0, sgst = 0;
    std::map<double, std::array<double, 3>> rates; // taxable, cgst, sgst
    const std::vector<Sale> sales = salesIn(ctx, tenant, period);
    for (const Sale& sale : sales) {
        // The sale's figures go in whole, returns included. The credit notes below take returns
        // off, so subtracting returned amounts here as well would count them twice.
        taxable += num(sale.doc, "taxableAmount");
        cgst += num(sale.doc, "cgstAmount");
        sgst += num(sale.doc, "sgstAmount");
        for (const json& line : sale.doc.value("items", json::array())) {
            if (!line.is_object())
                continue;
            const double rate = num(line, "gstPercent");
            const double net = num(line, "totalPrice") / (1 + rate / 100.0);
            auto& r = rates[rate];
            r[0] += net;
            // Half of the rate goes to each tax: 1000 net at 12 percent gives 60 CGST and 60 SGST.
            r[1] += net * rate / 200.0;
            r[2] += net * rate / 200.0;
        }
    }
    // Credit notes issued in the period reduce its outward supplies and their tax, as the books post
    // them (on the note's date, the GST halves split as the sale's are).
    for (const json& note : notesIn(ctx, tenant, QStringLiteral("creditNotes"), period)) {
        const qint64 tax = bookPaise(num(note, "gstRefund"));
        const auto [central, state] = gstHalves(tax);
        // The refund includes its GST, so the tax is taken out before the taxable value is
        // lowered: a refund of 1120 with 120 GST lowers it by 1000.
        taxable -= num(note, "refundAmount") - num(note, "gstRefund");
        cgst -= double(central) / 100.0;
        sgst -= double(state) / 100.0;
        for (const json& line : note.value("items", json::array())) {
            if (!line.is_object())
                continue;
            const double rate = num(line, "gstPercent");
            const double net = num(line, "refundAmount") / (1 + rate / 100.0);
            auto& r = rates[rate];
            // Refunds land on the rate of the returned line. A rate with more refunded than sold
            // in the period therefore shows negative values, and a rate only refunded still gets a
            // row.
            r[0] -= net;
            r[1] -= net * rate / 200.0;
            r[2] -= net * rate / 200.0;
        }
    }
    // Purchase sums are kept in whole paise, so adding many bills brings no floating-point drift.
    // They are divided by 100 only when written out.
    qint64 inward = 0, inputGst = 0;
    for (const json& p : purchasesIn(ctx, tenant, period)) {
        inward += bookPaise(num(p, "subTotal"));
        inputGst += bookPaise(num(p, "totalGst"));
    }
    // Goods sent back by debit notes in the period take their tax credit back; a challan's goods never
    // gave any.
    for (const json& note : notesIn(ctx, tenant, QStringLiteral("debitNotes"), period)) {
        // The purchase is looked up only to see whether it was a challan. A note whose purchase is
        // not found is still deducted.
        const auto purchase = ctx.store.get(tenant, QStringLiteral("purchases"), textField(note, "originalPurchaseId"));
        if (purchase && isDeliveryChallan(*purchase))
            continue;
        const qint64 tax = bookPaise(num(note, "gstDebit"));
        // debitAmount includes the tax: a note of 560 with 60 GST lowers the inward value by 500
        // and the credit by 60.
        inward -= bookPaise(num(note, "debitAmount")) - tax;
        inputGst -= tax;
    }
    // Halved once, from the period's net sum, rather than bill by bill.
    const auto [inputCentral, inputState] = gstHalves(inputGst);
    json breakdown = json::array();
    for (const auto& [rate, r] : rates)
        breakdown.push_back({{"gstRate", rate}, {"taxableValue", money(r[0])}, {"cgst", money(r[1])}, {"sgst", money(r[2])}});
    // Each half is rounded before adding, so the total liability agrees with the CGST and SGST
    // figures shown beside it.
    const double output = money(cgst) + money(sgst);
    const double itc = double(inputGst) / 100.0;
    // netTaxPayable is not held at zero: it goes negative when the input credit is larger than the
    // output tax.
    return json{{"taxableOutwardSupplies", money(taxable)},
                {"exemptOutwardSupplies", 0.0},
                {"totalCgstLiability", money(cgst)},
                {"totalSgstLiability", money(sgst)},
                {"totalTaxLiability", money(output)},
                {"totalInvoices", sales.size()},
                {"taxableInwardSupplies", double(inward) / 100.0},
                {"inputCgst", double(inputCentral) / 100.0},
                {"inputSgst", double(inputState) / 100.0},
                {"totalItcClaimable", money(itc)},
                {"netTaxPayable", money(output - itc)},
                {"tenantGstNumber", nullptr},
                {"outputRateBreakdown", std::move(breakdown)}};
}

// One row per sale, with amounts as billed and returns not taken off. The seven cells must stay in
// the order of the headings that salesFile and gstr1File each pass along with them.
std::vector<json> saleRows(const std::vector<Sale>& sales)
{
    std::vector<json> rows;
    for (const Sale& s : sales)
        rows.push_back(json::array({toStd(s.when.toString(QStringLiteral("yyyy-MM-dd"))), s.doc.value("invoiceNumber", json("")),
                                    s.doc.value("customerName", json("")), s.doc.value("paymentMode", json("")),
                                    num(s.doc, "taxableAmount"), num(s.doc, "gstAmount"), num(s.doc, "totalAmount")}));
    return rows;
}

// Every file route: period routes check the period first.
using PeriodFile = Response (*)(ServerContext&, const QString&, const Period&);

Response salesFile(ServerContext& ctx, const QString& tenant, const Period& period)
{
    return workbookReply(QStringLiteral("Sales"), {"Date", "Invoice", "Customer", "Payment", "Taxable", "GST", "Total"},
                         saleRows(salesIn(ctx, tenant, period)));
}

// Takes its figures from the same computation as the JSON route, so the two agree. `pl` is const,
// and indexing a const object by a key it lacks is undefined, so each key listed here must be one
// profitLoss writes.
Response profitLossFile(ServerContext& ctx, const QString& tenant, const Period& period)
{
    const json pl = profitLoss(ctx, tenant, period);
    std::vector<json> rows;
    for (const char* key : {"totalRevenue", "totalCogs", "grossProfit", "grossProfitMargin", "netProfit", "totalGstCollected",
                            "totalDiscount", "totalInvoices"})
        rows.push_back(json::array({key, pl[key]}));
    return workbookReply(QStringLiteral("Profit and Loss"), {"Figure", "Value"}, rows);
}

Response gstr1File(ServerContext& ctx, const QString& tenant, const Period& period)
{
    return workbookReply(QStringLiteral("GSTR-1"), {"Date", "Invoice", "Customer", "Payment", "Taxable", "GST", "Total"},
                         saleRows(salesIn(ctx, tenant, period)));
}

// Lists the purchase bills as stored. Challans are already left out by purchasesIn, and debit
// notes are not deducted here, so the GST column can add up to more than the credit in GSTR-3B.
Response gstr2bFile(ServerContext& ctx, const QString& tenant, const Period& period)
{
    std::vector<json> rows;
    for (const json& p : purchasesIn(ctx, tenant, period))
        rows.push_back(json::array({p.value("purchaseNumber", json("")), p.value("supplierName", json("")),
                                    num(p, "subTotal"), num(p, "totalGst"), num(p, "totalAmount")}));
    return workbookReply(QStringLiteral("GSTR-2B"), {"Purchase", "Supplier", "Taxable", "GST", "Total"}, rows);
}

Response gstr3bFile(ServerContext& ctx, const QString& tenant, const Period& period)
{
    const json g = gstr3b(ctx, tenant, period);
    std::vector<json> rows;
    for (auto it = g.begin(); it != g.end(); ++it)
        if (it->is_number())
            rows.push_back(json::array({it.key(), *it}));
    return workbookReply(QStringLiteral("GSTR-3B"), {"Figure", "Value"}, rows);
}

// Writes one entry per sale, with amounts as billed.
Response gstr1Json(ServerContext& ctx, const QString& tenant, const Period& period)
{
    json b2c = json::array();
    for (const Sale& s : salesIn(ctx, tenant, period))
        b2c.push_back({{"inum", s.doc.value("invoiceNumber", json(""))},
                       {"idt", toStd(s.when.toString(QStringLiteral("dd-MM-yyyy")))},
                       {"val", num(s.doc, "totalAmount")},
                       {"txval", num(s.doc, "taxableAmount")},
                       {"camt", num(s.doc, "cgstAmount")},
                       {"samt", num(s.doc, "sgstAmount")}});
    // The return's month comes from the start of the period alone: a period from 15 March to 20
    // April is marked with March.
    const json doc{{"fp", toStd(period.from.toString(QStringLiteral("MMyyyy")))}, {"b2cs", std::move(b2c)}};
    return Response::ofJson(doc);
}

// The handlers keep a reference to ctx, so it must outlive the router's use of them. Each computes
// its reply afresh from the store, for the tenant of the request.
void registerReportRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/reports/profit-loss"), Access::Tenant, [&ctx](Request& request) {
        const auto period = periodOf(request);
        return period ? Response::ofJson(profitLoss(ctx, request.tenantId(), *period)) : badPeriod();
    });
    ctx.router.get(QStringLiteral("/api/reports/gstr3b"), Access::Tenant, [&ctx](Request& request) {
        const auto period = periodOf(request);
        return period ? Response::ofJson(gstr3b(ctx, request.tenantId(), *period)) : badPeriod();
    });
    const std::pair<const char*, PeriodFile> periodFiles[] = {
        {"/api/reports/sales-export/excel", salesFile}, {"/api/reports/profit-loss/excel", profitLossFile},
        {"/api/reports/gstr1/excel", gstr1File},         {"/api/reports/gstr2b/excel", gstr2bFile},
        {"/api/reports/gstr3b/excel", gstr3bFile},       {"/api/reports/gstr1/json", gstr1Json}};
    // The handler takes its own copy of the function pointer, because the table is a local array
    // that is gone once registration returns. The shared handler checks the period, so the
    // functions in the table can rely on two valid dates.
    for (const auto& [path, make] : periodFiles)
        ctx.router.get(QString::fromLatin1(path), Access::Tenant, [&ctx, make = make](Request& request) {
            const auto period = periodOf(request);
            return period ? make(ctx, request.tenantId(), *period) : badPeriod();
        });
    // Takes no period: it values the stock as it stands at the request, each batch at its own
    // purchase price, so 12 in stock at 45.5 is 546.
    ctx.router.get(QStringLiteral("/api/reports/inventory-valuation/excel"), Access::Tenant, [&ctx](Request& request) {
        std::vector<json> rows;
        for (const json& m : ctx.store.list(request.tenantId(), QStringLiteral("medicines")).items)
            rows.push_back(json::array({m.value("name", json("")), m.value("batchNumber", json("")), num(m, "stockQuantity"),
                                        num(m, "purchasePrice"), money(num(m, "stockQuantity") * num(m, "purchasePrice"))}));
        return workbookReply(QStringLiteral("Inventory"), {"Medicine", "Batch", "Stock", "Purchase Rate", "Value"}, rows);
    });
    ctx.router.get(QStringLiteral("/api/reports/expiry/excel"), Access::Tenant, [&ctx](Request& request) {
        bool ok = false;
        const int days = request.queryValue(QStringLiteral("daysAhead")).toInt(&ok);
        // A missing or empty daysAhead fails the conversion and is refused like any other text. 0
        // is allowed and lists what has expired by today.
        if (!ok || days < 0)
            return Response::error(400, QStringLiteral("daysAhead must be a whole number of days"));
        const QDate today = serverToday();
        std::vector<json> rows;
        for (const json& m : ctx.store.list(request.tenantId(), QStringLiteral("medicines")).items) {
            // Only the first ten characters are read, so a stored date with a time after it still
            // parses. A batch without a readable expiry is left out.
            const QDate expiry = QDate::fromString(textField(m, "expiryDate").left(10), Qt::ISODate);
            // There is no lower bound, so batches already expired are listed too, as are those
            // with no stock left. With 30 days ahead on 10 March, the last expiry listed is 9
            // April.
            if (expiry.isValid() && expiry <= today.addDays(days))
                rows.push_back(json::array({m.value("name", json("")), m.value("batchNumber", json("")),
                                            toStd(expiry.toString(Qt::ISODate)), num(m, "stockQuantity")}));
        }
        return workbookReply(QStringLiteral("Expiry"), {"Medicine", "Batch", "Expiry", "Stock"}, rows);
    });
}

}  // namespace

// registerReportRoutes has internal linkage, so other source files cannot call it by name; it is
// handed over here.
KELVORA_ROUTE_FAMILY(reports, registerReportRoutes, nullptr)

}  // namespace kelvora::server
