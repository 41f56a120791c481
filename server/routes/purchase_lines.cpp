// A purchase's lines and what they do, for the purchase routes, an edit and the demo bills: the checks of
// a create or an edit body, the lines' amounts, the bill's number, and the stock the lines bring into
// their batches or take back.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/server_context.h"
#include "routes/document_helpers.h"
#include "routes/purchase_shared.h"
#include "routes/returns_shared.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace kelvora::server::purchases {

namespace {

QString purchaseNumber(ServerContext& ctx, const QString& tenant, const QString& documentType)
{
    if (documentType == kChallan) {
        const int year = serverToday().year();
        const int n = nextInSeries(ctx, QStringLiteral("purchase-challan-seq:%1:%2").arg(tenant).arg(year));
        return QStringLiteral("IC/%1/%2").arg(year).arg(n);
    }
    const int n = nextInSeries(ctx, QStringLiteral("purchase-seq:%1").arg(tenant));
    return QStringLiteral("PUR-%1").arg(n, 4, 10, QLatin1Char('0'));
}

Response unprocessable(const QString& field, const QString& problem)
{
    json errors = json::object();
    errors[toStd(field)] = json::array({toStd(problem)});
    return Response::ofJson(json{{"title", toStd(problem)}, {"status", 422}, {"errors", errors}}, 422);
}

}  // namespace

LineMoney lineMoney(const json& line)
{
    const double gross = money(num(line, "quantity") * num(line, "unitCost"));
    double running = gross;
    for (const char* key : {"tradeDiscountPct", "saleDiscountPct"}) {
        const double percent = std::clamp(num(line, key), 0.0, 100.0);
        if (percent > 0)
            running = money(running - money(running * percent / 100.0));
    }
    LineMoney m;
    m.taxable = std::max(running, 0.0);
    const double rate = num(line, "gstPercent");
    m.gst = rate > 0 ? money(m.taxable * rate / 100.0) : 0.0;
    m.total = money(m.taxable + m.gst);
    return m;
}

// Checks a create or update body; fills `supplier`.
std::optional<Response> checkPurchase(ServerContext& ctx, const QString& tenant, const json& body, json& supplier)
{
    const QString documentType = textField(body, "documentType");
    if (documentType != kFinalBill && documentType != kChallan)
        return Response::error(400, QStringLiteral("documentType must be \"Final Bill\" or \"Delivery Challan\""));
    auto found = ctx.store.get(tenant, kSuppliers, textField(body, "supplierId"));
    if (!found)
        return Response::error(400, QStringLiteral("Supplier not found"));
    supplier = *found;
    if (!QDateTime::fromString(textField(body, "purchaseDate"), Qt::ISODateWithMs).isValid())
        return Response::error(400, QStringLiteral("purchaseDate must be an ISO date"));
    const json* items = body.contains("items") ? &body["items"] : nullptr;
    if (!items || !items->is_array() || items->empty())
        return unprocessable(QStringLiteral("items"), QStringLiteral("At least one item is required"));
    for (const json& line : *items) {
        if (!line.is_object() || textField(line, "itemName").trimmed().isEmpty())
            return unprocessable(QStringLiteral("items"), QStringLiteral("Every item needs a name"));
        for (const char* key : {"quantity", "freeQuantity", "unitCost", "gstPercent", "tradeDiscountPct",
                                "saleDiscountPct", "mrpPrice", "sellingPrice"})
            if (line.contains(key) && !line[key].is_number())
                return unprocessable(QStringLiteral("items"), QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
        if (num(line, "quantity") <= 0 || num(line, "freeQuantity") < 0)
            return unprocessable(QStringLiteral("items"), QStringLiteral("Every item needs a quantity above 0"));
        if (documentType == kFinalBill && num(line, "unitCost") <= 0)
            return unprocessable(QStringLiteral("items"), QStringLiteral("Every item of a final bill needs a cost"));
    }
    if (body.contains("amountPaid") && (!body["amountPaid"].is_number() || num(body, "amountPaid") < 0))
        return Response::error(400, QStringLiteral("amountPaid must be a number of 0 or more"));
    return std::nullopt;
}

namespace {

// A medicine's name as batches of it are matched: letter case and blanks aside.
QString nameKey(const QString& name)
{
    return name.simplified().toLower();
}

// The stored batch of the medicine named `name` with batch number `batch` (letter case and blanks aside).
std::optional<json> batchNamed(ServerContext& ctx, const QString& tenant, const QString& name, const QString& batch)
{
    ListQuery query;
    query.search = name.simplified();
    query.searchFields = {QStringLiteral("name")};
    for (json& doc : ctx.store.list(tenant, kMedicines, query).items)
        if (nameKey(textField(doc, "name")) == nameKey(name) &&
            textField(doc, "batchNumber").trimmed().compare(batch.trimmed(), Qt::CaseInsensitive) == 0)
            return std::move(doc);
    return std::nullopt;
}

// The line carries units of sale of its own (the purchase screen sends them as a JSON text): its
// batch sells by them, a batch made from another of the medicine as well as one already stored.
bool carriesUnitsOfSale(const json& line)
{
    const auto units = line.find("unitOptions");
    if (units == line.end())
        return false;
    if (units->is_string())
        return !units->get<std::string>().empty() && units->get<std::string>() != "[]";
    return units->is_array() && !units->empty();
}

}  // namespace

LineBatch batchOfLine(ServerContext& ctx, const QString& tenant, const json& line)
{
    const QString batch = textField(line, "batchNumber").trimmed();
    LineBatch found;
    found.medicine = ctx.store.get(tenant, kMedicines, textField(line, "medicineId"));
    if (found.medicine && !batch.isEmpty() && !textField(*found.medicine, "batchNumber").trimmed().isEmpty() &&
        textField(*found.medicine, "batchNumber").trimmed().compare(batch, Qt::CaseInsensitive) != 0) {
        found.model = std::move(found.medicine);
        found.medicine = batchNamed(ctx, tenant, textField(*found.model, "name"), batch);
    } else if (!found.medicine) {
        found.medicine = batchNamed(ctx, tenant, textField(line, "itemName"), batch);
    }
    return found;
}

namespace {

// Adds a line's units to the stock of its batch (recorded as a stock movement unless `quiet`): the medicine it names when the batch is the same (or the
// line names none), else the stored batch of that name and number, else a new batch of the medicine with
// the line's batch number and expiry. A line naming no medicine goes to the stored batch of its item name
// and batch, or creates the medicine. Returns the record of what was added, kept with the line.
json addStock(ServerContext& ctx, const QString& tenant, const json& line, const QString& supplierName,
              const QString& reference, bool quiet)
{
    const double units = num(line, "quantity") + num(line, "freeQuantity");
    const std::string now = nowIso();
    const QString batch = textField(line, "batchNumber").trimmed();
    auto [medicine, model] = batchOfLine(ctx, tenant, line); // model: a batch of the same medicine to copy a new batch from
    if (medicine) {
        const double before = num(*medicine, "stockQuantity");
        (*medicine)["stockQuantity"] = before + units;
        (*medicine)["purchasePrice"] = num(line, "unitCost");
        if (num(line, "mrpPrice") > 0)
            (*medicine)["mrpPrice"] = num(line, "mrpPrice");
        if (num(line, "sellingPrice") > 0)
            (*medicine)["sellingPrice"] = num(line, "sellingPrice");
        if (textField(*medicine, "expiryDate").isEmpty() && !textField(line, "expiryDate").isEmpty())
            (*medicine)["expiryDate"] = line["expiryDate"];
        if (carriesUnitsOfSale(line))
            (*medicine)["unitOptions"] = line["unitOptions"];
        (*medicine)["updatedAt"] = now;
        ctx.store.put(tenant, kMedicines, textField(*medicine, "id"), *medicine);
        if (!quiet)
            recordStockMovement(ctx, tenant, *medicine, StockMovement::Purchase, before, before + units,
                                QStringLiteral("Purchase"), reference);
        return json{{"medicineId", medicine->at("id")}, {"added", units}, {"created", false}};
    }
    json created;
    if (model) {
        created = *model;
        created.erase("id");
        created["batchNumber"] = toStd(batch);
        // The new batch came from this bill's supplier, whoever supplied the batch it is copied from.
        if (!supplierName.isEmpty())
            created["supplierName"] = toStd(supplierName);
        created.erase("expiryDate");
        created["stockQuantity"] = units;
        created["purchasePrice"] = num(line, "unitCost");
        if (num(line, "mrpPrice") > 0)
            created["mrpPrice"] = num(line, "mrpPrice");
        if (num(line, "sellingPrice") > 0)
            created["sellingPrice"] = num(line, "sellingPrice");
        created["createdAt"] = now;
        created["updatedAt"] = now;
        for (const char* key : {"expiryDate", "hsnCode", "barcode", "rackNumber", "rackRow", "rackColumn"})
            if (line.contains(key) && line[key].is_string() && !line[key].get<std::string>().empty())
                created[key] = line[key];
        if (carriesUnitsOfSale(line))
            created["unitOptions"] = line["unitOptions"];
    } else {
        created = json{{"name", textOf(line, "itemName")},
                       {"mrpPrice", num(line, "mrpPrice")},
                       {"purchasePrice", num(line, "unitCost")},
                       {"sellingPrice", num(line, "sellingPrice")},
                       {"gstPercent", num(line, "gstPercent")},
                       {"stockQuantity", units},
                       {"minStockLevel", num(line, "minStockLevel", 10)},
                       {"expiryAlertDays", num(line, "expiryAlertDays", 30)},
                       {"supplierName", toStd(supplierName)},
                       {"isActive", true},
                       {"createdAt", now},
                       {"updatedAt", now}};
        for (const char* key : {"genericName", "batchNumber", "expiryDate", "hsnCode", "packSize", "schedule", "barcode",
                                "unit", "unitOptions", "categoryId", "manufacturerId", "rackNumber", "rackRow", "rackColumn"})
            if (line.contains(key) && line[key].is_string())
                created[key] = line[key];
    }
    const json stored = ctx.store.insert(tenant, kMedicines, std::move(created));
    if (!quiet)
        recordStockMovement(ctx, tenant, stored, StockMovement::Purchase, 0.0, units, QStringLiteral("Purchase"), reference);
    return json{{"medicineId", stored.at("id")}, {"added", units}, {"created", true}};
}

}  // namespace

// Takes back what a purchase added to the stock, whatever the stock holds now (units sold since leave it
// below 0). `keep`: an edit, whose new lines are added next: all that the lines added comes off, and no
// medicine goes (settleTakenBack does that after). Otherwise (a deleted purchase) what is still in from
// it comes off: what the lines added less what debit notes sent back already; and a medicine the
// purchase created goes when that leaves it at 0.
void takeBackStock(ServerContext& ctx, const QString& tenant, const json& purchase, bool keep)
{
    for (const json& line : purchase.value("items", json::array())) {
        const json entry = line.value("stockEntry", json::object());
        const QString id = textField(entry, "medicineId");
        auto medicine = ctx.store.get(tenant, kMedicines, id);
        if (!medicine)
            continue;
        const double before = num(*medicine, "stockQuantity");
        const double sentBack = keep ? 0.0 : num(line, "returnedQuantity") + num(line, "returnedFreeQuantity");
        const double left = before - (num(entry, "added") - sentBack);
        if (!keep && flagOf(entry, "created", false) && std::abs(left) < 1e-9) {
            ctx.store.remove(tenant, kMedicines, id);
            continue;
        }
        (*medicine)["stockQuantity"] = left;
        (*medicine)["updatedAt"] = nowIso();
        ctx.store.put(tenant, kMedicines, id, *medicine);
        if (!keep)
            recordStockMovement(ctx, tenant, *medicine, StockMovement::Correction, before, left,
                                QStringLiteral("Purchase deleted"), textField(purchase, "purchaseNumber"));
    }
}

// After an edit: a medicine the old purchase created that no line adds to any more goes when its stock
// is 0 (one sold from since keeps the stock below 0 that its sales left). The net change of each one is
// recorded as a stock movement.
void settleTakenBack(ServerContext& ctx, const QString& tenant, const json& previous, const json& edited,
                     const std::map<QString, double>& stockBefore)
{
    QSet<QString> stillAdded;
    for (const json& line : edited.value("items", json::array()))
        stillAdded.insert(textField(line.value("stockEntry", json::object()), "medicineId"));
    for (const json& line : previous.value("items", json::array())) {
        const json entry = line.value("stockEntry", json::object());
        const QString id = textField(entry, "medicineId");
        auto medicine = ctx.store.get(tenant, kMedicines, id);
        if (!medicine)
            continue;
        if (flagOf(entry, "created", false) && !stillAdded.contains(id) && std::abs(num(*medicine, "stockQuantity")) < 1e-9)
            ctx.store.remove(tenant, kMedicines, id);
    }
    // Batches only the new lines add to were at their stock less what those lines added.
    std::map<QString, double> before = stockBefore;
    std::map<QString, double> addedNow;
    for (const json& line : edited.value("items", json::array())) {
        const json entry = line.value("stockEntry", json::object());
        addedNow[textField(entry, "medicineId")] += num(entry, "added");
    }
    for (const auto& [id, added] : addedNow)
        if (!before.count(id))
            if (auto medicine = ctx.store.get(tenant, kMedicines, id))
                before.emplace(id, num(*medicine, "stockQuantity") - added);
    for (const auto& [id, was] : before)
        if (auto medicine = ctx.store.get(tenant, kMedicines, id))
            recordStockMovement(ctx, tenant, *medicine, StockMovement::Correction, was,
                                num(*medicine, "stockQuantity"), QStringLiteral("Purchase edited"),
                                textField(edited, "purchaseNumber"));
}

// The stored purchase made from a checked body; `previous` for an edit.
json buildPurchase(ServerContext& ctx, const QString& tenant, const json& body, const json& supplier,
                   const json* previous, bool quiet)
{
    json doc = previous ? *previous : json::object();
    const QString documentType = textField(body, "documentType");
    const QString supplierName = textField(supplier, "name");
    if (!previous || textField(*previous, "documentType") != documentType) {
        doc["purchaseNumber"] = toStd(purchaseNumber(ctx, tenant, documentType));
        doc["convertedToChallan"] = previous != nullptr && documentType == kChallan;
    }
    doc["documentType"] = toStd(documentType);
    doc["supplierId"] = supplier.at("id");
    doc["supplierName"] = toStd(supplierName);
    doc["invoiceReference"] = body.value("invoiceReference", json(""));
    doc["purchaseDate"] = body.at("purchaseDate");
    doc["dueDate"] = body.contains("dueDate") && body["dueDate"].is_string() ? body["dueDate"] : json(nullptr);
    doc["paymentMode"] = body.value("paymentMode", json("Cash"));
    doc["notes"] = body.value("notes", json(""));
    double subTotal = 0, gst = 0, total = 0;
    json lines = json::array();
    for (const json& given : body.at("items")) {
        json line = given;
        const LineMoney m = lineMoney(line);
        subTotal += m.taxable;
        gst += m.gst;
        total += m.total;
        line["taxableAmount"] = m.taxable;
        line["gstAmount"] = m.gst;
        line["totalAmount"] = m.total;
        line["stockEntry"] = addStock(ctx, tenant, line, supplierName, textField(doc, "purchaseNumber"), quiet);
        lines.push_back(std::move(line));
    }
    doc["items"] = std::move(lines);
    doc["subTotal"] = money(subTotal);
    doc["totalGst"] = money(gst);
    doc["totalAmount"] = money(total);
    doc["amountPaid"] = money(num(body, "amountPaid"));
    if (!doc.contains("payments"))
        doc["payments"] = json::array();
    doc["updatedAt"] = nowIso();
    if (!doc.contains("createdAt"))
        doc["createdAt"] = nowIso();
    return doc;
}

}  // namespace kelvora::server::purchases
