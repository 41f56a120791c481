// The demo pharmacy's purchase bills: the purchase family's demo data (announced in purchase.cpp).

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/server_context.h"
#include "routes/document_helpers.h"
#include "routes/purchase_shared.h"
#include "routes/returns_shared.h"

#include <QDateTime>

#include <vector>

namespace kelvora::server::purchases {

// Three purchases of the demo pharmacy from its demo suppliers: one paid, one overdue, one open and
// partly paid. Each is made as the purchase screen makes one: its lines add their batches to the stock
// (made the first time), listed in the stock adjustments, and the bill is posted. The demo sales
// (invoice_demo.cpp) sell these batches by these names, which is how the profit and loss finds their cost, so
// the bills bring in more than the demo sells, at the selling rates (before GST) the demo sells at.
void seedPurchaseDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kPurchases).total > 0)
        return;
    const std::vector<json> suppliers = ctx.store.list(tenant, kSuppliers).items;
    if (suppliers.size() < 3)
        return;
    const QDateTime now = serverNowUtc();
    struct Demo {
        int supplier;
        int daysAgo;
        int dueInDays;
        const char* paymentMode;
        double paidShare;
        std::vector<json> lines;
    };
    const Demo demos[] = {
        {0, 40, -10, "Cash", 1.0,
         {json{{"itemName", "Dolo 650 Tablet"}, {"sellingPrice", 28.0}, {"quantity", 150.0}, {"freeQuantity", 15.0}, {"unitCost", 22.4},
               {"gstPercent", 12.0}, {"tradeDiscountPct", 5.0}, {"mrpPrice", 33.6}, {"batchNumber", "DL4390"},
               {"unit", "Strip"}}}},
        {1, 35, -5, "Credit", 0.0,
         {json{{"itemName", "Pan 40 Tablet"}, {"sellingPrice", 132.0}, {"quantity", 200.0}, {"unitCost", 88.0}, {"gstPercent", 12.0},
               {"mrpPrice", 155.0}, {"batchNumber", "PN2231"}, {"unit", "Strip"}},
          json{{"itemName", "Azithral 500 Tablet"}, {"sellingPrice", 104.0}, {"quantity", 160.0}, {"unitCost", 85.0}, {"gstPercent", 12.0},
               {"saleDiscountPct", 2.0}, {"mrpPrice", 119.5}, {"batchNumber", "AZ0932"}, {"unit", "Strip"}}}},
        {2, 3, 27, "Credit", 0.4,
         {json{{"itemName", "Benadryl Cough Syrup"}, {"sellingPrice", 125.0}, {"quantity", 240.0}, {"unitCost", 96.0}, {"gstPercent", 12.0},
               {"mrpPrice", 145.0}, {"batchNumber", "BN7781"}, {"unit", "Bottle"}}}},
    };
    ctx.store.transaction([&] {
        for (const Demo& demo : demos) {
            const json& supplier = suppliers[size_t(demo.supplier)];
            double total = 0;
            for (const json& line : demo.lines)
                total += lineMoney(line).total;
            const std::string date = toStd(now.addDays(-demo.daysAgo).toString(Qt::ISODateWithMs));
            const json body{{"documentType", toStd(kFinalBill)},
                            {"supplierId", supplier.at("id")},
                            {"invoiceReference", toStd(QStringLiteral("SB/%1").arg(1000 + demo.daysAgo))},
                            {"purchaseDate", date},
                            {"dueDate", toStd(now.addDays(demo.dueInDays - demo.daysAgo).toString(Qt::ISODateWithMs))},
                            {"paymentMode", demo.paymentMode},
                            {"notes", ""},
                            {"items", demo.lines},
                            {"amountPaid", money(total * demo.paidShare)}};
            json doc = buildPurchase(ctx, tenant, body, supplier, nullptr);
            doc["createdAt"] = date;
            doc["updatedAt"] = date;
            postPurchase(ctx, tenant, ctx.store.insert(tenant, kPurchases, std::move(doc)));
        }
    });
}

}  // namespace kelvora::server::purchases
