// Purchases from suppliers: GET /api/purchase (page, pageSize 25, search over number, reference and
// supplier, status Pending/Overdue/Paid/...; a page object {"items", ...}), GET /api/purchase/{id},
// POST /api/purchase (201), PUT /api/purchase/{id} (200), POST /api/purchase/{id}/payment (200 with the
// purchase after it) and DELETE /api/purchase/{id}?deleteInventory=true|false.
//
// Rules the client relies on:
// - A final bill is numbered PUR-0001, PUR-0002, ... per tenant; a delivery challan IC/<year>/<n>. An
//   edit that turns a final bill into a challan gets a challan number and the status
//   "Converted to Challan".
// - The server computes the amounts itself from the lines (gross, trade then sale discount, GST), and
//   the status: "Delivery Challan" / "Converted to Challan" for challans, else "Paid" when nothing remains,
//   "Overdue" after the due date, "Pending" otherwise.
// - Every line adds its quantity and free quantity to the stock of its medicine (/api/medicine); a line
//   without a known medicine creates one. Each listed line carries an id (purchaseLineId) that debit
//   notes name it by. An edit takes back what the purchase had added and adds its
//   new lines; a delete takes back what it added only with deleteInventory=true. Stock moves by exactly
//   what the lines say and may go below 0 (units sold since); a medicine the purchase created goes when
//   that leaves it at 0.
// - Debit notes stand: an edit keeps what went back of each line (the edited lines of the same batch take
//   it over) and is refused (400) when it leaves less of a batch than went back, brings the total below
//   the notes or changes the document type; a purchase with debit notes against it is not deleted (409).
// - Refusals: 422 {"title", "errors"} for lines that do not fit, 400 {"message"} for the rest, 404 for an
//   unknown purchase.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/purchase_records.h"
#include "routes/accounting_postings.h"
#include "routes/returns_shared.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace kelvora::server {

namespace {

const QString kPurchases = QStringLiteral("purchases");
const QString kSuppliers = QStringLiteral("suppliers");
const QString kMedicines = QStringLiteral("medicines");
const QString kFinalBill = QStringLiteral("Final Bill");
const QString kChallan = QStringLiteral("Delivery Challan");
// The incoming delivery challans (routes/challan.cpp), which name the purchases they are and were billed by.
const QString kChallans = QStringLiteral("challans");

double round2(double x)
{
    return std::round(x * 100.0) / 100.0;
}

double number(const json& doc, const char* key, double fallback = 0.0)
{
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number())
        return fallback;
    return it->get<double>();
}

std::string nowIso()
{
    return serverNowUtc().toString(Qt::ISODateWithMs).toStdString();
}

int positive(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

// The line's amounts, by the same steps as the client's calculation.
struct LineMoney {
    double taxable = 0, gst = 0, total = 0;
};

LineMoney lineMoney(const json& line)
{
    const double gross = round2(number(line, "quantity") * number(line, "unitCost"));
    double running = gross;
    for (const char* key : {"tradeDiscountPct", "saleDiscountPct"}) {
        const double percent = std::clamp(number(line, key), 0.0, 100.0);
        if (percent > 0)
            running = round2(running - round2(running * percent / 100.0));
    }
    LineMoney m;
    m.taxable = std::max(running, 0.0);
    const double rate = number(line, "gstPercent");
    m.gst = rate > 0 ? round2(m.taxable * rate / 100.0) : 0.0;
    m.total = round2(m.taxable + m.gst);
    return m;
}

QString statusOf(const json& doc)
{
    if (textField(doc, "documentType") == kChallan)
        return doc.value("convertedToChallan", false) ? QStringLiteral("Converted to Challan") : kChallan;
    const double remaining = billStillOwed(doc);
    if (remaining <= 0)
        return QStringLiteral("Paid");
    const QDateTime due = QDateTime::fromString(textField(doc, "dueDate"), Qt::ISODateWithMs);
    if (due.isValid() && due < serverNowUtc())
        return QStringLiteral("Overdue");
    return QStringLiteral("Pending");
}

// A stored purchase as the client sees it: amounts remaining, status, lines without the stock records.
json present(json doc, bool withItems = true)
{
    // A delivery challan is goods received, not a bill: nothing is owed on it until its bill comes (the
    // purchase that reconciling makes), as the supplier's dues and the books' payables have it.
    doc["amountRemaining"] = textField(doc, "documentType") == kChallan ? 0.0 : billStillOwed(doc);
    doc["status"] = toStd(statusOf(doc));
    if (!withItems) {
        doc["totalItemsCount"] = doc["items"].size();
        doc.erase("items");
    } else {
        for (size_t i = 0; i < doc["items"].size(); ++i) {
            json& line = doc["items"][i];
            line["id"] = toStd(purchaseLineId(doc, i));
            line.erase("stockEntry");
        }
    }
    doc.erase("payments");
    return doc;
}

// The next number of a series kept per tenant.
int nextInSeries(ServerContext& ctx, const QString& key)
{
    const int next = ctx.store.meta(key).toInt() + 1;
    ctx.store.setMeta(key, QString::number(next));
    return next;
}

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
        if (number(line, "quantity") <= 0 || number(line, "freeQuantity") < 0)
            return unprocessable(QStringLiteral("items"), QStringLiteral("Every item needs a quantity above 0"));
        if (documentType == kFinalBill && number(line, "unitCost") <= 0)
            return unprocessable(QStringLiteral("items"), QStringLiteral("Every item of a final bill needs a cost"));
    }
    if (body.contains("amountPaid") && (!body["amountPaid"].is_number() || number(body, "amountPaid") < 0))
        return Response::error(400, QStringLiteral("amountPaid must be a number of 0 or more"));
    return std::nullopt;
}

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

// The stored batch a line's units go to (see addStock), none when the line makes a new one; and then the
// batch of the same medicine the new one is copied from, if any.
struct LineBatch {
    std::optional<json> medicine;
    std::optional<json> model;
};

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

// Adds a line's units to the stock of its batch (recorded as a stock movement unless `quiet`): the medicine it names when the batch is the same (or the
// line names none), else the stored batch of that name and number, else a new batch of the medicine with
// the line's batch number and expiry. A line naming no medicine goes to the stored batch of its item name
// and batch, or creates the medicine. Returns the record of what was added, kept with the line.
json addStock(ServerContext& ctx, const QString& tenant, const json& line, const QString& supplierName,
              const QString& reference, bool quiet)
{
    const double units = number(line, "quantity") + number(line, "freeQuantity");
    const std::string now = nowIso();
    const QString batch = textField(line, "batchNumber").trimmed();
    auto [medicine, model] = batchOfLine(ctx, tenant, line); // model: a batch of the same medicine to copy a new batch from
    if (medicine) {
        const double before = number(*medicine, "stockQuantity");
        (*medicine)["stockQuantity"] = before + units;
        (*medicine)["purchasePrice"] = number(line, "unitCost");
        if (number(line, "mrpPrice") > 0)
            (*medicine)["mrpPrice"] = number(line, "mrpPrice");
        if (number(line, "sellingPrice") > 0)
            (*medicine)["sellingPrice"] = number(line, "sellingPrice");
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
        created["purchasePrice"] = number(line, "unitCost");
        if (number(line, "mrpPrice") > 0)
            created["mrpPrice"] = number(line, "mrpPrice");
        if (number(line, "sellingPrice") > 0)
            created["sellingPrice"] = number(line, "sellingPrice");
        created["createdAt"] = now;
        created["updatedAt"] = now;
        for (const char* key : {"expiryDate", "hsnCode", "barcode", "rackNumber", "rackRow", "rackColumn"})
            if (line.contains(key) && line[key].is_string() && !line[key].get<std::string>().empty())
                created[key] = line[key];
        if (carriesUnitsOfSale(line))
            created["unitOptions"] = line["unitOptions"];
    } else {
        created = json{{"name", line.value("itemName", "")},
                       {"mrpPrice", number(line, "mrpPrice")},
                       {"purchasePrice", number(line, "unitCost")},
                       {"sellingPrice", number(line, "sellingPrice")},
                       {"gstPercent", number(line, "gstPercent")},
                       {"stockQuantity", units},
                       {"minStockLevel", number(line, "minStockLevel", 10)},
                       {"expiryAlertDays", number(line, "expiryAlertDays", 30)},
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
        const double before = number(*medicine, "stockQuantity");
        const double sentBack = keep ? 0.0 : number(line, "returnedQuantity") + number(line, "returnedFreeQuantity");
        const double left = before - (number(entry, "added") - sentBack);
        if (!keep && entry.value("created", false) && std::abs(left) < 1e-9) {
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
        if (entry.value("created", false) && !stillAdded.contains(id) && std::abs(number(*medicine, "stockQuantity")) < 1e-9)
            ctx.store.remove(tenant, kMedicines, id);
    }
    // Batches only the new lines add to were at their stock less what those lines added.
    std::map<QString, double> before = stockBefore;
    std::map<QString, double> addedNow;
    for (const json& line : edited.value("items", json::array())) {
        const json entry = line.value("stockEntry", json::object());
        addedNow[textField(entry, "medicineId")] += number(entry, "added");
    }
    for (const auto& [id, added] : addedNow)
        if (!before.count(id))
            if (auto medicine = ctx.store.get(tenant, kMedicines, id))
                before.emplace(id, number(*medicine, "stockQuantity") - added);
    for (const auto& [id, was] : before)
        if (auto medicine = ctx.store.get(tenant, kMedicines, id))
            recordStockMovement(ctx, tenant, *medicine, StockMovement::Correction, was,
                                number(*medicine, "stockQuantity"), QStringLiteral("Purchase edited"),
                                textField(edited, "purchaseNumber"));
}

// The stored purchase made from a checked body; `previous` for an edit.
json buildPurchase(ServerContext& ctx, const QString& tenant, const json& body, const json& supplier,
                   const json* previous, bool quiet = false)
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
    doc["subTotal"] = round2(subTotal);
    doc["totalGst"] = round2(gst);
    doc["totalAmount"] = round2(total);
    doc["amountPaid"] = round2(number(body, "amountPaid"));
    if (!doc.contains("payments"))
        doc["payments"] = json::array();
    doc["updatedAt"] = nowIso();
    if (!doc.contains("createdAt"))
        doc["createdAt"] = nowIso();
    return doc;
}

// A request's purchase without what only its debit notes set on its lines: how much of each went back.
void dropReturnedCounts(json& body)
{
    if (body.contains("items") && body["items"].is_array())
        for (json& line : body["items"])
            if (line.is_object()) {
                line.erase("returnedQuantity");
                line.erase("returnedFreeQuantity");
            }
}

// The batch a stored purchase line's goods went into, which its debit notes took them from.
QString batchOfStoredLine(const json& line)
{
    const QString id = textField(line.value("stockEntry", json::object()), "medicineId");
    return id.isEmpty() ? textField(line, "medicineId") : id;
}

// An edit of a purchase with debit notes against it keeps what went back: the edited lines of the same
// batch take over what went back of the stored lines (written onto `edit`'s lines). Refused when it
// leaves less of a batch than went back, brings the bill below what the notes took off it, or turns a
// final bill into a challan or back (the notes' vouchers stand on the bill's books, and a challan is
// not in the books).
std::optional<Response> refusedAgainstDebitNotes(ServerContext& ctx, const QString& tenant, const json& existing, json& edit,
                                                 const std::vector<json>& notes)
{
    if (notes.empty())
        return std::nullopt;
    const QString named = notesNamed(notes, QStringLiteral("debit note"), "debitNoteNumber");
    const QString documentType = textField(edit, "documentType");
    if (documentType != textField(existing, "documentType"))
        return Response::error(400, QStringLiteral("This purchase has %1 against it: it cannot be turned into a %2")
                                        .arg(named, documentType == kChallan ? QStringLiteral("delivery challan")
                                                                             : QStringLiteral("final bill")));
    const json stored = existing.value("items", json::array());
    std::vector<QString> storedKeys, editedKeys;
    for (const json& line : stored)
        storedKeys.push_back(line.is_object() ? batchOfStoredLine(line) : QString());
    for (const json& line : edit["items"]) {
        const LineBatch batch = batchOfLine(ctx, tenant, line);
        editedKeys.push_back(batch.medicine ? textField(*batch.medicine, "id") : QString());
    }
    if (const auto left = carryReturned(stored, storedKeys, edit["items"], editedKeys, "itemName")) {
        const QString what = QStringLiteral("%1%2 of %3 went back to the supplier by a debit note")
                                 .arg(QString::number(left->returned, 'g', 10), left->free ? QStringLiteral(" free") : QString(),
                                      left->name);
        if (left->removed)
            return Response::error(400, QStringLiteral("%1: its line cannot be removed from the purchase").arg(what));
        return Response::error(400, QStringLiteral("%1: its %2 cannot be less than %3")
                                        .arg(what, left->free ? QStringLiteral("free quantity") : QStringLiteral("quantity"),
                                             QString::number(left->returned, 'g', 10)));
    }
    double total = 0;
    for (const json& line : edit["items"])
        total += lineMoney(line).total;
    if (round2(total) + 0.005 < number(existing, "debitNoteAmount"))
        return Response::error(400, QStringLiteral("%1 took %2 off this purchase: its total cannot be less than that")
                                        .arg(notesNamed(notes, QStringLiteral("Debit note"), "debitNoteNumber"),
                                             QString::number(number(existing, "debitNoteAmount"), 'f', 2)));
    return std::nullopt;
}

// What was paid on a purchase after it was entered (`POST /api/purchase/{id}/payment`), each payment with
// a voucher of its own.
double paidSince(const json& purchase)
{
    double paid = 0;
    for (const json& payment : purchase.value("payments", json::array()))
        paid += number(payment, "amount");
    return round2(paid);
}

// An edit of a purchase with payments recorded on it keeps them paid: refused when it would pay less
// than they did, bring the bill below them and what the debit notes took off, or make it a delivery
// challan (which is owed nothing, while the payments' vouchers stand in the books).
std::optional<Response> refusedAgainstPayments(const json& existing, const json& edit)
{
    const double since = paidSince(existing);
    if (since <= 0)
        return std::nullopt;
    const QString paid = QString::number(since, 'f', 2);
    if (textField(edit, "documentType") == kChallan)
        return Response::error(400, QStringLiteral("Payments of %1 are recorded on this purchase: it cannot be turned "
                                                   "into a delivery challan").arg(paid));
    if (number(edit, "amountPaid") + 0.005 < since && textField(edit, "paymentMode").compare(QLatin1String("Credit"), Qt::CaseInsensitive) == 0)
        return Response::error(400, QStringLiteral("Payments of %1 are recorded on this purchase: the amount paid "
                                                   "cannot be less than that").arg(paid));
    double total = 0;
    for (const json& line : edit.value("items", json::array()))
        total += lineMoney(line).total;
    const double settled = number(existing, "debitNoteAmount") - number(existing, "debitNoteRefund");
    if (round2(total) + 0.005 < since + settled)
        return Response::error(400, QStringLiteral("Payments of %1 are recorded on this purchase: its total cannot be "
                                                   "less than %2").arg(paid, QString::number(round2(since + settled), 'f', 2)));
    return std::nullopt;
}

// The answer to a create or an update.
json saveReply(const json& stored)
{
    const json shown = present(stored);
    json reply = json::object();
    for (const char* key : {"id", "purchaseNumber", "supplierName", "totalAmount", "amountPaid", "amountRemaining", "status"})
        reply[key] = shown.at(key);
    return reply;
}

Response listPurchases(ServerContext& ctx, Request& request)
{
    const int page = positive(request.queryValue(QStringLiteral("page")), 1);
    const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 25), 500);
    ListQuery query;
    query.search = request.queryValue(QStringLiteral("search"));
    query.searchFields = {QStringLiteral("purchaseNumber"), QStringLiteral("invoiceReference"),
                          QStringLiteral("supplierName")};
    query.sortField = QStringLiteral("createdAt");
    query.descending = true;
    const QString status = request.queryValue(QStringLiteral("status")).trimmed();
    // The status is worked out on reading, so the filter is too.
    std::vector<json> rows;
    for (json& doc : ctx.store.list(request.tenantId(), kPurchases, query).items) {
        json row = present(std::move(doc), false);
        if (status.isEmpty() || status.compare(textField(row, "status"), Qt::CaseInsensitive) == 0)
            rows.push_back(std::move(row));
    }
    const qint64 total = qint64(rows.size());
    json items = json::array();
    for (qint64 i = qint64(page - 1) * pageSize; i < total && i < qint64(page) * pageSize; ++i)
        items.push_back(std::move(rows[size_t(i)]));
    const qint64 pages = (total + pageSize - 1) / pageSize;
    return Response::ofJson(json{{"items", std::move(items)}, {"totalCount", total}, {"page", page},
                                 {"pageSize", pageSize}, {"totalPages", pages}});
}

Response recordPayment(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    const QString id = request.param(QStringLiteral("id"));
    auto purchase = ctx.store.get(tenant, kPurchases, id);
    if (!purchase)
        return Response::error(404, QStringLiteral("Purchase not found"));
    const auto body = request.jsonObject();
    if (!body || !body->contains("amount") || !(*body)["amount"].is_number())
        return Response::error(400, QStringLiteral("amount is required"));
    const double amount = round2(number(*body, "amount"));
    if (amount <= 0)
        return Response::error(400, QStringLiteral("Amount must be greater than zero"));
    const double remaining = billStillOwed(*purchase);
    if (amount > remaining)
        return Response::error(400, QStringLiteral("Amount is more than the remaining balance"));
    (*purchase)["amountPaid"] = round2(number(*purchase, "amountPaid") + amount);
    (*purchase)["payments"].push_back(json{{"amount", amount},
                                           {"paymentMode", body->value("paymentMode", json("Cash"))},
                                           {"paymentDate", body->value("paymentDate", json(nowIso()))},
                                           {"notes", body->value("notes", json(""))}});
    (*purchase)["updatedAt"] = nowIso();
    return ctx.store.transaction([&] {
        json stored = ctx.store.put(tenant, kPurchases, id, *purchase);
        const json& payment = stored["payments"].back();
        const qint64 paise = bookPaise(amount);
        postDocument(ctx, tenant, QStringLiteral("purchase:%1:payment:%2").arg(id).arg(stored["payments"].size()),
                     QStringLiteral("Payment"), textField(payment, "paymentDate"),
                     QStringLiteral("Payment for %1 to %2").arg(textField(stored, "purchaseNumber"), textField(stored, "supplierName")),
                     {{"2001", true, paise}, {moneyAccount(textField(payment, "paymentMode")), false, paise}});
        return Response::ofJson(present(stored));
    });
}

void registerPurchaseRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/purchase"), Access::Tenant,
                   [&ctx](Request& request) { return listPurchases(ctx, request); });

    ctx.router.get(QStringLiteral("/api/purchase/{id}"), Access::Tenant, [&ctx](Request& request) {
        auto doc = ctx.store.get(request.tenantId(), kPurchases, request.param(QStringLiteral("id")));
        if (!doc)
            return Response::error(404, QStringLiteral("Purchase not found"));
        return Response::ofJson(present(*doc));
    });

    ctx.router.post(QStringLiteral("/api/purchase"), Access::Tenant, BodyRule::record(kPurchaseMembers), [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("A JSON object is required"));
        json supplier;
        if (auto refusal = checkPurchase(ctx, tenant, *body, supplier))
            return *refusal;
        json bill = *body;
        dropReturnedCounts(bill);
        const json stored = ctx.store.transaction([&] {
            json made = ctx.store.insert(tenant, kPurchases, buildPurchase(ctx, tenant, bill, supplier, nullptr));
            postPurchase(ctx, tenant, made);
            return made;
        });
        return Response::ofJson(saveReply(stored), 201);
    });

    ctx.router.put(QStringLiteral("/api/purchase/{id}"), Access::Tenant, BodyRule::record(kPurchaseMembers), [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto existing = ctx.store.get(tenant, kPurchases, id);
        if (!existing)
            return Response::error(404, QStringLiteral("Purchase not found"));
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("A JSON object is required"));
        json supplier;
        if (auto refusal = checkPurchase(ctx, tenant, *body, supplier))
            return *refusal;
        json edit = *body;
        dropReturnedCounts(edit);
        const std::vector<json> notes = notesAgainst(ctx, tenant, QStringLiteral("debitNotes"), "originalPurchaseId", id);
        if (auto refusal = refusedAgainstDebitNotes(ctx, tenant, *existing, edit, notes))
            return *refusal;
        if (auto refusal = refusedAgainstPayments(*existing, edit))
            return *refusal;
        fillDebitNoteRefund(ctx, tenant, *existing);
        const json stored = ctx.store.transaction([&] {
            // The stock moves by the difference: what the old lines added comes off, the new lines add
            // theirs to the same batches (found again by medicine, or by name and batch).
            std::map<QString, double> stockBefore;
            for (const json& line : existing->value("items", json::array())) {
                const QString medicineId = textField(line.value("stockEntry", json::object()), "medicineId");
                if (auto medicine = ctx.store.get(tenant, kMedicines, medicineId))
                    stockBefore.emplace(medicineId, number(*medicine, "stockQuantity"));
            }
            takeBackStock(ctx, tenant, *existing, true);
            json edited = buildPurchase(ctx, tenant, edit, supplier, &*existing, true);
            // What was paid at the bill counts no more than the bill still asks after the payments since.
            if (const double since = paidSince(edited); since > 0) {
                const double settled = number(edited, "debitNoteAmount") - number(edited, "debitNoteRefund");
                edited["amountPaid"] =
                    round2(std::clamp(number(edited, "amountPaid"), since, std::max(since, number(edited, "totalAmount") - settled)));
            }
            settleTakenBack(ctx, tenant, *existing, edited, stockBefore);
            json saved = ctx.store.put(tenant, kPurchases, id, edited);
            postPurchase(ctx, tenant, saved);
            return saved;
        });
        return Response::ofJson(saveReply(stored));
    });

    ctx.router.post(QStringLiteral("/api/purchase/{id}/payment"), Access::Tenant, BodyRule::record(kPurchasePaymentMembers),
                    [&ctx](Request& request) { return recordPayment(ctx, request); });

    ctx.router.del(QStringLiteral("/api/purchase/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto existing = ctx.store.get(tenant, kPurchases, id);
        if (!existing)
            return Response::error(404, QStringLiteral("Purchase not found"));
        // A debit note is a tax document of its own, numbered and filed: the purchase it was raised on stays.
        if (const auto notes = notesAgainst(ctx, tenant, QStringLiteral("debitNotes"), "originalPurchaseId", id); !notes.empty())
            return Response::error(409, QStringLiteral("This purchase has %1 against it and cannot be deleted")
                                            .arg(notesNamed(notes, QStringLiteral("debit note"), "debitNoteNumber")));
        // The bill a delivery challan was reconciled with goes with the reconciliation, which moved the
        // stock to it (unreconciling gives that back); a purchase saved as a delivery challan is the
        // incoming challan too, and goes with it unless that is reconciled.
        const auto challan = ctx.store.findOne(tenant, kChallans, QStringLiteral("linkedPurchaseId"), id);
        const auto ownChallan = ctx.store.findOne(tenant, kChallans, QStringLiteral("challanPurchaseId"), id);
        if (challan && textField(*challan, "challanPurchaseId") != id)
            return Response::error(409, QStringLiteral("This purchase is the bill of delivery challan %1: unreconcile "
                                                       "the challan instead").arg(textField(*challan, "challanNumber")));
        if (ownChallan && textField(*ownChallan, "reconciliationStatus").compare(QLatin1String("Pending"), Qt::CaseInsensitive) != 0)
            return Response::error(409, QStringLiteral("Delivery challan %1 is reconciled with its bill: unreconcile it "
                                                       "before deleting it").arg(textField(*ownChallan, "challanNumber")));
        const bool deleteInventory =
            request.queryValue(QStringLiteral("deleteInventory")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        ctx.store.transaction([&] {
            if (deleteInventory)
                takeBackStock(ctx, tenant, *existing, false);
            if (ownChallan)
                ctx.store.remove(tenant, kChallans, textField(*ownChallan, "id"));
            ctx.store.remove(tenant, kPurchases, id);
            unpostDocuments(ctx, tenant, QStringLiteral("purchase:%1").arg(id));
        });
        return Response::message(QStringLiteral("Purchase deleted successfully"));
    });
}

// Three purchases of the demo pharmacy from its demo suppliers: one paid, one overdue, one open and
// partly paid. Each is made as the purchase screen makes one: its lines add their batches to the stock
// (made the first time), listed in the stock adjustments, and the bill is posted. The demo sales
// (invoice.cpp) sell these batches by these names, which is how the profit and loss finds their cost, so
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
                            {"amountPaid", round2(total * demo.paidShare)}};
            json doc = buildPurchase(ctx, tenant, body, supplier, nullptr);
            doc["createdAt"] = date;
            doc["updatedAt"] = date;
            postPurchase(ctx, tenant, ctx.store.insert(tenant, kPurchases, std::move(doc)));
        }
    });
}

}  // namespace

double billStillOwed(const json& purchase)
{
    return std::max(0.0, round2(number(purchase, "totalAmount") - number(purchase, "amountPaid") -
                                number(purchase, "debitNoteAmount") + number(purchase, "debitNoteRefund")));
}

void fillDebitNoteRefund(ServerContext& ctx, const QString& tenant, json& purchase)
{
    if (purchase.contains("debitNoteRefund"))
        return;
    const std::vector<json> notes = notesAgainst(ctx, tenant, QStringLiteral("debitNotes"), "originalPurchaseId",
                                                 textField(purchase, "id"));
    if (notes.empty())
        return;
    std::string payables;
    for (const json& account : chartOfAccounts(ctx, tenant))
        if (account.value("code", "") == "2001")
            payables = account.value("id", "");
    qint64 refund = 0;
    for (const json& note : notes)
        for (const json& voucher : documentVouchers(ctx, tenant, QStringLiteral("debitnote:%1").arg(textField(note, "id")))) {
            qint64 owed = 0;
            for (const json& line : voucher.value("lines", json::array()))
                if (line.value("accountId", "") == payables && line.value("entryType", "") == "Dr")
                    owed += bookPaise(number(line, "amount"));
            refund += bookPaise(number(note, "debitAmount")) - owed;
        }
    purchase["debitNoteRefund"] = bookRupees(refund);
}

void pricePurchaseLine(json& line)
{
    const LineMoney m = lineMoney(line);
    line["taxableAmount"] = m.taxable;
    line["gstAmount"] = m.gst;
    line["totalAmount"] = m.total;
}

void postPurchase(ServerContext& ctx, const QString& tenant, const json& purchase)
{
    const QString source = QStringLiteral("purchase:%1").arg(textField(purchase, "id"));
    if (textField(purchase, "documentType") != kFinalBill) {
        postDocument(ctx, tenant, source, QStringLiteral("Purchase"), {}, {}, {});
        return;
    }
    const qint64 total = bookPaise(number(purchase, "totalAmount"));
    qint64 gst = 0;
    for (const json& line : purchase.value("items", json::array()))
        gst += bookPaise(number(line, "gstAmount"));
    gst = std::clamp<qint64>(gst, 0, total);
    // Payments recorded later have vouchers of their own. What the debit notes settled of the dues is
    // not paid again: the bill is paid at most what it asks after them.
    qint64 later = 0;
    for (const json& payment : purchase.value("payments", json::array()))
        later += bookPaise(number(payment, "amount"));
    const qint64 settled = bookPaise(number(purchase, "debitNoteAmount")) - bookPaise(number(purchase, "debitNoteRefund"));
    const qint64 paid = std::clamp<qint64>(bookPaise(number(purchase, "amountPaid")) - later, 0, std::max<qint64>(0, total - settled));
    const auto [central, state] = gstHalves(gst);
    const QString mode = textField(purchase, "paymentMode");
    const char* till = mode.compare(QLatin1String("Credit"), Qt::CaseInsensitive) == 0 ? "1001" : moneyAccount(mode);
    postDocument(ctx, tenant, source, QStringLiteral("Purchase"), textField(purchase, "purchaseDate"),
                 QStringLiteral("Purchase %1 from %2").arg(textField(purchase, "purchaseNumber"), textField(purchase, "supplierName")),
                 {{"5001", true, total - gst}, {"1310", true, central}, {"1320", true, state},
                  {till, false, paid}, {"2001", false, total - paid}});
}

// The demo bills are of the demo suppliers (master data).
KELVORA_ROUTE_FAMILY_SEEDED_AFTER(purchase, registerPurchaseRoutes, seedPurchaseDemo, "master_data,medicine")

}  // namespace kelvora::server
