// The demo sales: 120 invoices of the pharmacy tenant, some returned and some e-invoiced, the invoice
// family's demo data (announced in invoice.cpp; with --test-controls only through POST /__test/invoice/demo).

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/json_parse.h"
#include "core/server_context.h"
#include "routes/document_helpers.h"
#include "routes/invoice_shared.h"
#include "routes/returns_shared.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <iterator>

namespace kelvora::server::sales {

namespace {

// The demo customer of that name; one the demo sells to by name but does not list yet is added, as the
// counter adds a new customer before its first sale.
QString demoCustomerId(ServerContext& ctx, const QString& tenant, const QString& name)
{
    if (auto found = ctx.store.findOne(tenant, kCustomers, QStringLiteral("name"), name))
        return textField(*found, "id");
    const json made = ctx.store.insert(tenant, kCustomers, json{{"name", toStd(name)}, {"outstandingAmount", 0.0},
                                                                {"isWholesale", false}});
    return textField(made, "id");
}

// The batch of the medicine named `name` with the most stock, as the counter would pick it; empty when
// the store has none of that name (the line is then sold as a typed item).
QString demoMedicineId(ServerContext& ctx, const QString& tenant, const QString& name)
{
    ListQuery query;
    query.search = name;
    query.searchFields = {QStringLiteral("name")};
    QString best;
    double most = -1;
    for (const json& medicine : ctx.store.list(tenant, kMedicines, query).items)
        if (textField(medicine, "name").compare(name, Qt::CaseInsensitive) == 0 && num(medicine, "stockQuantity") > most) {
            most = num(medicine, "stockQuantity");
            best = textField(medicine, "id");
        }
    return best;
}

}  // namespace

// The demo store's sales: 120 invoices over the last five weeks, paid, on credit, estimates, wholesale,
// returned (some fully) and e-invoiced (some cancelled), each with one to three lines. They sell the
// medicines of the demo bills (purchase_demo.cpp), by the same names, below their printed MRP and above the
// bills' unit cost, so the profit and loss finds each line's cost of goods. Each is made as the counter
// makes a sale (its customer by id, the stock taken, the voucher posted) and each return as the returns
// screen makes one, so every screen counts the same sales.
void addDemoInvoices(ServerContext& ctx, const QString& tenant)
{
    struct Line {
        const char* name;
        double price; // before GST
        double gst;
        const char* unit;
    };
    static const Line lines[] = {{"Dolo 650 Tablet", 28.0, 12, "Strip"},
                                 {"Pan 40 Tablet", 132.0, 12, "Strip"},
                                 {"Azithral 500 Tablet", 104.0, 12, "Strip"},
                                 {"Benadryl Cough Syrup", 125.0, 12, "Bottle"}};
    constexpr int kinds = int(std::size(lines));
    static const char* customers[] = {"Asha Verma", "Kiran Rao", "Meena Iyer", "Suresh Patil", "Farah Khan"};
    const QDateTime now = serverNowUtc();
    ctx.store.transaction([&] {
        for (int i = 119; i >= 0; --i) { // oldest first: the list shows the newest first
            const int kind = i % 6; // paid, credit, estimate, wholesale, returned, e-invoiced
            // Customers take turns by the week or so, so that each buys a different mix.
            const char* customer = kind == 3 ? "Ravi Medicals" : (i % 4 == 0 ? nullptr : customers[(i / 7) % 5]);
            json invoice{{"invoiceNumber", toStd(QStringLiteral("DEMO/%1").arg(120 - i, 4, 10, QLatin1Char('0')))},
                         {"paymentMode", kind == 1 ? "Credit" : (i % 3 == 0 ? "UPI" : "Cash")},
                         {"isEstimate", kind == 2},
                         {"isWholesale", kind == 3},
                         {"offlineId", toStd(QStringLiteral("demo-%1").arg(i))}};
            if (customer)
                invoice["customerId"] = toStd(demoCustomerId(ctx, tenant, QString::fromLatin1(customer)));
            json items = json::array();
            for (int l = 0; l <= i % 3; ++l) {
                const int which = (i + l * 3) % kinds; // a sale's lines are of different medicines
                const Line& line = lines[which];
                json item{{"medicineName", line.name}, {"quantity", 1 + (i + l) % 4}, {"unitPrice", line.price},
                          {"gstPercent", line.gst}, {"saleUnit", line.unit}};
                if (const QString id = demoMedicineId(ctx, tenant, QString::fromLatin1(line.name)); !id.isEmpty()) {
                    item["medicineId"] = toStd(id);
                    // The batch's facts, as the counter writes them on a line: the printed bill shows them.
                    if (const auto medicine = ctx.store.get(tenant, kMedicines, id)) {
                        item["hsnCode"] = toStd(textField(*medicine, "hsnCode"));
                        item["batchNumber"] = toStd(textField(*medicine, "batchNumber"));
                        item["expiryDate"] = textField(*medicine, "expiryDate").isEmpty()
                                                 ? json(nullptr)
                                                 : json(toStd(textField(*medicine, "expiryDate")));
                        item["mrp"] = num(*medicine, "mrpPrice");
                    }
                }
                items.push_back(std::move(item));
            }
            invoice["items"] = std::move(items);
            if (kind == 1)
                invoice["amountReceived"] = i % 12 == 1 ? 10.0 : 0.0;
            const QDateTime when = now.addSecs(-qint64(i) * 7 * 3600);
            invoice["invoiceDate"] = toStd(when.toString(Qt::ISODateWithMs));
            const Response made = recordSale(ctx, tenant, invoice, when.toString(Qt::ISODateWithMs));
            const json stored = parseJson(made.body).value;
            if (made.status != 201 || !stored.is_object())
                continue; // made before: the data file is reused
            const QString id = textField(stored, "id");
            if (kind == 4) {
                // Back two hours after the sale: all of it, or one unit of its first line.
                const bool full = i % 12 == 4;
                json back = json::array();
                for (const json& line : stored["items"])
                    if (full || back.empty())
                        back.push_back({{"medicineId", line.value("medicineId", json(""))},
                                        {"quantityToReturn", full ? num(line, "quantity") : 1.0},
                                        {"freeQuantityToReturn", 0.0}});
                recordSalesReturn(ctx, tenant,
                                  json{{"originalInvoiceId", toStd(id)},
                                       {"reason", full ? "Wrong medicine" : "Damaged strip"},
                                       {"items", std::move(back)}},
                                  when.addSecs(2 * 3600).toString(Qt::ISODateWithMs));
            }
            if (kind == 5) {
                auto doc = ctx.store.get(tenant, kInvoices, id);
                if (!doc)
                    continue;
                (*doc)["irn"] = toStd(QString::fromLatin1(
                    QCryptographicHash::hash("demo/" + QByteArray::number(i), QCryptographicHash::Sha256).toHex()));
                (*doc)["ackNo"] = toStd(QStringLiteral("1120%1").arg(i, 8, 10, QLatin1Char('0')));
                (*doc)["ackDate"] = toStd(when.toString(Qt::ISODateWithMs));
                (*doc)["einvoiceStatus"] = i % 12 == 11 ? "Cancelled" : "Generated";
                (*doc)["eInvoiceStatus"] = (*doc)["einvoiceStatus"];
                ctx.store.put(tenant, kInvoices, id, *doc);
            }
        }
    });
}

void seedInvoiceDemo(ServerContext& ctx)
{
    // A server run by the tests starts without sales; they add the demo ones through the control below.
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.controls || ctx.store.list(tenant, kInvoices).total > 0)
        return;
    addDemoInvoices(ctx, tenant);
}

}  // namespace kelvora::server::sales
