// Medicines of a tenant (one document per batch): GET /api/medicine with paging, search and the list
// filters, GET/PUT/PATCH/DELETE /api/medicine/{id}, POST /api/medicine (answers 201 with the stored
// document; a repeated name and batch gets 400 with the batch's error), POST /api/medicine/bulk-delete;
// the inventory's counters of GET /api/dashboard (routes/dashboard.cpp); and the master drug
// list GET /api/master-drugs/export (generated, the same for every tenant). A new or edited medicine is
// held to the medicine's members (kMedicineMembers): what a medicine does not have is dropped, a text
// longer than its form takes or a number past its bound is refused with 400 naming it.
// With the test controls on, POST /__test/medicine/generate?tenant=&count= fills a tenant quickly.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "routes/medicine_counts.h"
#include "routes/returns_shared.h"
#include "records/master_records.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>

#include <array>

namespace kelvora::server {

namespace {

// The same collection name is written out as a literal in the supplier and manufacturer counts of
// master_data.cpp, so a rename has to reach both places.
const QString kMedicines = QStringLiteral("medicines");

// The server's verdicts on stock and expiry, computed when a medicine is sent.
json present(json doc)
{
    const double stock = num(doc, "stockQuantity");
    // A medicine without a minimum is judged against 10, the same figure completeMedicine writes
    // into the stored document.
    const double minimum = num(doc, "minStockLevel", 10);
    // The first ten characters are the date of a text such as "2027-03-01T00:00:00". A missing or
    // unreadable date gives an invalid QDate, and the medicine is then neither expired nor
    // expiring soon.
    const QDate expiry = QDate::fromString(textField(doc, "expiryDate").left(10), Qt::ISODate);
    const QDate today = serverToday();
    // Held to the days the table takes, so that a batch stored before the door held them reads the same.
    const int alertDays = int(std::clamp(num(doc, "expiryAlertDays", 30), 0.0, kAlertDaysLimit));
    // Stock equal to the minimum is already low: with a minimum of 10, a stock of 10 is low and
    // 10.5 is not.
    doc["isLowStock"] = stock <= minimum;
    // The medicine is still good on its expiry day and counts as expired from the day after.
    doc["isExpired"] = expiry.isValid() && expiry < today;
    // Both ends are included: with 30 alert days, an expiry today or 30 days from today is
    // expiring soon and one 31 days away is not. An expired medicine is never expiring soon as
    // well.
    doc["isExpiringSoon"] = expiry.isValid() && expiry >= today && expiry <= today.addDays(alertDays);
    if (!doc.contains("isActive"))
        doc["isActive"] = true;
    return doc;
}

// The text "true" in any letter case turns a filter on; "1", "yes" or a missing parameter leaves
// it off.
bool flag(const Request& request, const char* key)
{
    return request.queryValue(QString::fromLatin1(key)).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// `total` is the count of all matches, not of the items passed in, which are one page of them. The
// verdicts are added here, so callers hand over documents as they are stored.
json pagedReply(std::vector<json> items, qint64 total, int page, int pageSize)
{
    json list = json::array();
    for (auto& item : items)
        list.push_back(present(std::move(item)));
    // Rounds up so that a part-filled last page counts: 41 matches in pages of 20 give (41 + 19) /
    // 20 = 3. No matches give 0 pages.
    const qint64 pages = pageSize > 0 ? (total + pageSize - 1) / pageSize : 0;
    return json{{"items", std::move(list)}, {"total", total}, {"totalCount", total},
                {"page", page},            {"pageSize", pageSize}, {"totalPages", pages}};
}

// Works in one of two ways: without a filter on computed verdicts the store cuts the page itself;
// with one, the matching documents are judged here first and the page is cut afterwards, so that
// the totals count what the filters left.
Response listMedicines(ServerContext& ctx, Request& request)
{
    const int page = positive(request.queryValue(QStringLiteral("page")), 1);
    // The cap bounds how many documents one reply can carry, whatever page size is asked for.
    const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 20), 10000);
    ListQuery query;
    query.search = request.queryValue(QStringLiteral("search"));
    query.searchFields = {QStringLiteral("name"), QStringLiteral("genericName"), QStringLiteral("manufacturer"),
                          QStringLiteral("batchNumber")};
    // This runs in the store against the stored member, before present() could fill in a default,
    // which is why completeMedicine writes isActive into what it completes.
    if (flag(request, "activeOnly"))
        query.equals.emplace_back(QStringLiteral("isActive"), QStringLiteral("true"));
    const QString schedule = request.queryValue(QStringLiteral("schedule"));
    if (!schedule.isEmpty())
        query.equals.emplace_back(QStringLiteral("schedule"), schedule);
    query.sortField = QStringLiteral("name");

    const bool lowStock = flag(request, "lowStockOnly"), zeroStock = flag(request, "zeroStockOnly"),
               expiring = flag(request, "expiringOnly"), expired = flag(request, "expiredOnly"),
               nonExpired = flag(request, "nonExpiredOnly");
    const QDateTime hideBefore =
        QDateTime::fromString(request.queryValue(QStringLiteral("hideZeroAndExpiredBefore")), Qt::ISODate);
    // A new filter that depends on present() must be added to this condition too, or a request
    // using it alone would take the quick path and be answered unfiltered.
    if (!lowStock && !zeroStock && !expiring && !expired && !nonExpired && !hideBefore.isValid()) {
        // Page 3 of 20 starts at offset 40. Widening to 64 bits before multiplying keeps a very
        // large page number from overflowing an int.
        query.offset = qint64(page - 1) * pageSize;
        query.limit = pageSize;
        ListResult found = ctx.store.list(request.tenantId(), kMedicines, query);
        return Response::ofJson(pagedReply(std::move(found.items), found.total, page, pageSize));
    }
    // Filters on the server's verdicts: decided per document.
    ListResult all = ctx.store.list(request.tenantId(), kMedicines, query);
    std::vector<json> kept;
    for (json& doc : all.items) {
        // present() works on its own copy, so `doc` stays as stored and can be handed to
        // pagedReply, which computes the verdicts again for the page sent.
        const json p = present(doc);
        const bool isExpired = p["isExpired"].get<bool>();
        const double stock = num(doc, "stockQuantity");
        // The filters narrow together: a medicine must pass each one that is on. Negative stock
        // passes as zero stock. Asking for expired and non-expired at once, or for expired and
        // expiring, therefore gives an empty list.
        if ((lowStock && !p["isLowStock"].get<bool>()) || (zeroStock && stock > 0)
            || (expiring && !p["isExpiringSoon"].get<bool>()) || (expired && !isExpired) || (nonExpired && isExpired))
            continue;
        // Hides old leftovers: a medicine that is expired or out of stock goes when it was created
        // before the given moment. One created at or after it stays, and so does one whose
        // creation time cannot be read. medicineCounters applies the same test, and the two must
        // stay alike for the list and the counters to agree.
        if (hideBefore.isValid() && (isExpired || stock <= 0)) {
            const QDateTime created = QDateTime::fromString(textField(doc, "createdAt"), Qt::ISODate);
            if (created.isValid() && created < hideBefore)
                continue;
        }
        kept.push_back(std::move(doc));
    }
    // Taken before paging, so it counts all that passed the filters.
    const qint64 total = qint64(kept.size());
    std::vector<json> pageItems;
    // With 45 kept and pages of 20, page 3 takes indexes 40 to 44. A page past the end gives no
    // items but still reports the true total.
    for (qint64 i = qint64(page - 1) * pageSize; i < total && i < qint64(page) * pageSize; ++i)
        pageItems.push_back(std::move(kept[size_t(i)]));
    return Response::ofJson(pagedReply(std::move(pageItems), total, page, pageSize));
}

}  // namespace

// Counts in one pass over the tenant's active medicines, using the verdicts of present() so that
// the figures follow the same rules as the list. The stock and expiry counters overlap: a medicine
// with no stock and a minimum of 10 adds to both the low and the zero count.
json medicineCounters(ServerContext& ctx, const Request& request)
{
    ListQuery query;
    query.equals.emplace_back(QStringLiteral("isActive"), QStringLiteral("true"));
    const QDateTime hideBefore =
        QDateTime::fromString(request.queryValue(QStringLiteral("hideZeroAndExpiredBefore")), Qt::ISODate);
    qint64 total = 0, low = 0, zero = 0, expiring = 0, expired = 0, general = 0, h = 0, h1 = 0, x = 0;
    for (const json& doc : ctx.store.list(request.tenantId(), kMedicines, query).items) {
        const json p = present(doc);
        const bool isExpired = p["isExpired"].get<bool>();
        const double stock = num(doc, "stockQuantity");
        if (hideBefore.isValid() && (isExpired || stock <= 0)) {
            const QDateTime created = QDateTime::fromString(textField(doc, "createdAt"), Qt::ISODate);
            if (created.isValid() && created < hideBefore)
                continue;
        }
        // Reached only by medicines that were not hidden, so a hidden one is missing from the
        // total as well as from the other counters.
        ++total;
        low += p["isLowStock"].get<bool>() ? 1 : 0;
        zero += stock <= 0 ? 1 : 0;
        expiring += p["isExpiringSoon"].get<bool>() ? 1 : 0;
        expired += isExpired ? 1 : 0;
        const QString schedule = textField(doc, "schedule");
        // A medicine with no schedule counts as General. One with a schedule other than General,
        // H, H1 or X adds to the total alone, so the four schedule counts can sum to less than the
        // total.
        general += schedule.isEmpty() || schedule == QLatin1String("General") ? 1 : 0;
        h += schedule == QLatin1String("H") ? 1 : 0;
        h1 += schedule == QLatin1String("H1") ? 1 : 0;
        x += schedule == QLatin1String("X") ? 1 : 0;
    }
    return json{{"totalMedicines", total},    {"lowStockCount", low},     {"zeroStockCount", zero},
                {"expiringSoonCount", expiring}, {"expiredCount", expired}, {"generalScheduleCount", general},
                {"scheduleHCount", h},        {"scheduleH1Count", h1},   {"scheduleXCount", x}};
}

namespace {

// `doc` is what will be stored (the body that made or changed it held to kMedicineMembers already).
std::optional<Response> checkMedicine(const json& doc)
{
    if (textField(doc, "name").trimmed().isEmpty())
        return Response::error(400, QStringLiteral("Name is required"));
    // An absent number passes, since completeMedicine fills it with 0; a member that is present
    // but null or a text is refused.
    for (const char* key : {"mrpPrice", "purchasePrice", "stockQuantity"})
        if (doc.contains(key) && !doc[key].is_number())
            return Response::error(400, QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
    return std::nullopt;
}

// A new medicine repeats a stored one's name (letter case and blanks aside) and batch.
bool hasBatchOfName(ServerContext& ctx, const QString& tenant, const json& doc)
{
    // Medicines without a batch number are never treated as repeats of each other. The same batch
    // under a different name is allowed too: the store narrows by batch, then the names are
    // compared here.
    const QString batch = textField(doc, "batchNumber").trimmed();
    if (batch.isEmpty())
        return false;
    ListQuery query;
    query.equals.emplace_back(QStringLiteral("batchNumber"), batch);
    const QString name = textField(doc, "name").trimmed();
    for (const json& stored : ctx.store.list(tenant, kMedicines, query).items)
        if (textField(stored, "name").trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Fills what a stored medicine always has.
json completeMedicine(json doc)
{
    // Runs on create, on edit and on generated data, so later readers find these members as
    // numbers. It must come after checkMedicine, because it would replace a bad value with 0
    // before it could be refused.
    for (const char* key : {"mrpPrice", "purchasePrice", "sellingPrice", "stockQuantity", "gstPercent"})
        if (!doc.contains(key) || !doc[key].is_number())
            doc[key] = 0.0;
    if (!doc.contains("minStockLevel") || !doc["minStockLevel"].is_number())
        doc["minStockLevel"] = 10.0;
    if (!doc.contains("isActive"))
        doc["isActive"] = true;
    const QString now = serverNowUtc().toString(Qt::ISODateWithMs);
    // An edit hands in the stored document with its creation time, which is kept; updatedAt is
    // renewed on each call.
    if (!doc.contains("createdAt"))
        doc["createdAt"] = toStd(now);
    doc["updatedAt"] = toStd(now);
    return doc;
}

// ---- generated data ---------------------------------------------------------------------------------

constexpr std::array kStems{"Paracet", "Amoxi", "Azithro", "Cetiri", "Metfor", "Atorva", "Pantopra", "Omepra",
                            "Dolo", "Crocin", "Ibupro", "Diclo", "Levoceti", "Montelu", "Losar", "Telmi",
                            "Amlodi", "Glimepi", "Rosuva", "Cefixi", "Ofloxa", "Cipro", "Domperi", "Ondanse",
                            "Ranitid", "Vitami", "Calcito", "Ferro", "Zinco", "Neurobi", "Becosu", "Limcee"};
// The order and length of these tables decide what a given seed produces, so adding, removing or
// moving an entry changes the generated medicines and the master drug list.
constexpr std::array kEndings{"mol", "cillin", "mycin", "zine", "min", "statin", "zole", "lol", "pril", "sartan",
                              "dipine", "xime", "floxacin", "done", "tron", "tidine", "n", "cal", "vit", "plex"};
constexpr std::array kForms{"Tablet", "Capsule", "Syrup", "Injection", "Drops", "Gel", "Suspension", "Cream"};
constexpr std::array kStrengths{"5mg", "10mg", "25mg", "50mg", "100mg", "250mg", "500mg", "650mg", "1g", "200ml"};
constexpr std::array kMakers{"Cipla", "Sun Pharma", "Lupin", "Mankind", "Alkem", "Zydus", "Torrent", "Glenmark",
                             "Micro Labs", "Abbott", "Intas", "Dr Reddys", "GSK", "Pfizer", "Merck", "Emcure"};
// Drawn independently of the name, so the generic name of a generated drug need not fit its brand
// name.
constexpr std::array kGenerics{"Paracetamol", "Amoxicillin", "Azithromycin", "Cetirizine", "Metformin",
                               "Atorvastatin", "Pantoprazole", "Omeprazole", "Ibuprofen", "Diclofenac",
                               "Montelukast", "Losartan", "Telmisartan", "Amlodipine", "Cefixime", "Ofloxacin"};

// Maps any random number onto an entry by remainder: 27 in the ten strengths gives index 7,
// "650mg". The list must not be empty, as the remainder would divide by zero.
template <class A>
const char* pick(const A& list, quint32 n)
{
    return list[n % list.size()];
}

// The master drug list: several thousand drugs, always the same.
const json& masterDrugs()
{
    // Built on the first call and kept for the life of the process, so the first export pays for
    // the generation and later ones share the same read-only list.
    static const json drugs = [] {
        json list = json::array();
        QRandomGenerator random(20261217);
        for (int i = 0; i < 6000; ++i) {
            const QString name = QStringLiteral("%1%2 %3 %4")
                                     .arg(QLatin1String(pick(kStems, random.generate())),
                                          QLatin1String(pick(kEndings, random.generate())),
                                          QLatin1String(pick(kStrengths, random.generate())),
                                          QLatin1String(pick(kForms, random.generate())));
            // Whole hundredths from 200 to 50199, so prices run from 2.00 to 501.99.
            const double mrp = double(200 + random.bounded(50000)) / 100.0;
            // The number is padded to five digits: the first id is md-00001 and the last md-06000.
            list.push_back(json{{"id", toStd(QStringLiteral("md-%1").arg(i + 1, 5, 10, QLatin1Char('0')))},
                                {"name", toStd(name)},
                                {"genericName", pick(kGenerics, random.generate())},
                                {"manufacturer", pick(kMakers, random.generate())},
                                {"mrp", mrp}});
        }
        return list;
    }();
    return drugs;
}

json generatedMedicine(QRandomGenerator& random, int index, bool allActive)
{
    const QString name = QStringLiteral("%1%2 %3")
                             .arg(QLatin1String(pick(kStems, random.generate())),
                                  QLatin1String(pick(kEndings, random.generate())),
                                  QLatin1String(pick(kStrengths, random.generate())));
    const double mrp = double(500 + random.bounded(40000)) / 100.0;
    const double gst = index % 5 == 0 ? 5.0 : 12.0;
    // At an MRP of 100.00 and 12% GST the purchase price is 60.00 and the selling price 90 / 1.12
    // = 80.357, cut to 80.35, which comes to 89.99 with GST.
    const double purchase = std::round(mrp * 0.6 * 100.0) / 100.0;
    // The selling rate is before GST and the printed MRP includes it: with GST a sale stays at 90% of
    // the MRP (rounded down, so never above it).
    const double selling = std::floor(mrp * 0.9 / (1.0 + gst / 100.0) * 100.0) / 100.0;
    // Gives -120 to 779 days from today, so about 13 in 100 are expired already. Being relative to
    // today, the expiry dates of one seed move with the day it is run.
    const int days = int(random.bounded(900)) - 120; // some already expired
    const QString unit = QStringLiteral("Strip");
    // A box is ten strips at ten times the strip price. The options are stored as JSON text, by
    // the dump() below, and not as a nested array.
    const json unitOptions = json::array({json{{"Unit", "Strip"}, {"Price", selling}, {"ConversionToBase", 1.0}},
                                          json{{"Unit", "Box"}, {"Price", selling * 10}, {"ConversionToBase", 10.0}}});
    // Members taken from the index spread evenly whatever the seed: index 13 gets batch B10013,
    // schedule General, rack 2 and row D. Unless allActive is set, indexes divisible by 97 are
    // inactive, index 0 among them.
    return json{{"name", toStd(name)},
                {"genericName", pick(kGenerics, random.generate())},
                {"manufacturer", pick(kMakers, random.generate())},
                {"batchNumber", toStd(QStringLiteral("B%1").arg(10000 + index))},
                {"hsnCode", "3004"},
                {"schedule", index % 7 == 0 ? "H" : "General"},
                {"mrpPrice", mrp},
                {"purchasePrice", purchase},
                {"sellingPrice", selling},
                {"gstPercent", gst},
                {"stockQuantity", double(random.bounded(200))},
                {"minStockLevel", 10.0},
                {"unit", toStd(unit)},
                {"unitOptions", unitOptions.dump()},
                {"packSize", "10 TAB"},
                {"expiryDate", toStd(serverToday().addDays(days).toString(Qt::ISODate) + QStringLiteral("T00:00:00"))},
                {"rackNumber", toStd(QString::number(1 + index % 12))},
                {"rackRow", toStd(QString(QChar(u'A' + index % 5)))},
                {"supplierName", "MedSupply Distributors"},
                {"isActive", allActive || index % 97 != 0}};
}

void generateMedicines(ServerContext& ctx, const QString& tenant, int count, quint32 seed, bool allActive = false)
{
    // One generator serves the whole run, so each medicine depends on the draws made for those
    // before it. These inserts skip the batch check of the create route, and a second run for a
    // tenant repeats the batch numbers from B10000 on.
    QRandomGenerator random(seed);
    ctx.store.transaction([&] {
        for (int i = 0; i < count; ++i)
            ctx.store.insert(tenant, kMedicines, completeMedicine(generatedMedicine(random, i, allActive)));
    });
}

// The handlers hold `ctx` by reference, so the context must outlive the router's use of them.
void registerMedicineRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/medicine"), Access::Tenant,
                   [&ctx](Request& request) { return listMedicines(ctx, request); });

    ctx.router.get(QStringLiteral("/api/medicine/{id}"), Access::Tenant, [&ctx](Request& request) {
        auto doc = ctx.store.get(request.tenantId(), kMedicines, request.param(QStringLiteral("id")));
        if (!doc)
            return Response::error(404, QStringLiteral("Medicine not found"));
        return Response::ofJson(present(*doc));
    });

    ctx.router.post(QStringLiteral("/api/medicine"), Access::Tenant, BodyRule::record(kMedicineMembers), [&ctx](Request& request) {
        auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("A JSON object is required"));
        if (auto refusal = checkMedicine(*body))
            return *refusal;
        // The error is keyed by the member it concerns, with a list of messages, unlike the plain
        // errors of the other refusals.
        if (hasBatchOfName(ctx, request.tenantId(), *body))
            return Response::ofJson({{"errors", {{"batchNumber", json::array({"Batch already exists"})}}}}, 400);
        // An id sent by the client is dropped before the insert, so a create cannot name the
        // document it writes.
        body->erase("id");
        // The verdicts are added to the reply after storing. They depend on today's date, and a
        // stored copy would go stale.
        json stored = ctx.store.insert(request.tenantId(), kMedicines, completeMedicine(*body));
        return Response::ofJson(present(stored), 201);
    });

    // Serves PUT and PATCH alike: both merge the body into the stored medicine, so a member left
    // out of a PUT keeps its value and is not cleared.
    const auto update = [&ctx](Request& request) {
        const QString id = request.param(QStringLiteral("id"));
        auto existing = ctx.store.get(request.tenantId(), kMedicines, id);
        if (!existing)
            return Response::error(404, QStringLiteral("Medicine not found"));
        auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("A JSON object is required"));
        // Merging into a copy leaves `existing` untouched, and its stock is needed below as the
        // quantity before the change.
        json merged = *existing;
        for (auto it = body->begin(); it != body->end(); ++it)
            if (it.key() != "id" && it.key() != "createdAt")
                merged[it.key()] = it.value();
        // The merged document is checked, not the body, so a quick update sending just a stock
        // passes on the stored name, while one that blanks the name is refused.
        if (auto refusal = checkMedicine(merged))
            return *refusal;
        // The new stock and its movement are written in one transaction so that the adjustments do
        // not drift from the medicine. The movement call is made on each edit, even when both
        // quantities are equal.
        return ctx.store.transaction([&] {
            json stored = ctx.store.put(request.tenantId(), kMedicines, id, completeMedicine(merged));
            // A stock typed in (a quick update, the edit form) is a correction in the stock adjustments.
            recordStockMovement(ctx, request.tenantId(), stored, StockMovement::Correction,
                                num(*existing, "stockQuantity"), num(stored, "stockQuantity"),
                                QStringLiteral("Stock updated"), {});
            return Response::ofJson(present(std::move(stored)));
        });
    };
    ctx.router.put(QStringLiteral("/api/medicine/{id}"), Access::Tenant, BodyRule::record(kMedicineMembers), update);
    ctx.router.patch(QStringLiteral("/api/medicine/{id}"), Access::Tenant, BodyRule::record(kMedicineMembers), update);

    ctx.router.del(QStringLiteral("/api/medicine/{id}"), Access::Tenant, [&ctx](Request& request) {
        if (!ctx.store.remove(request.tenantId(), kMedicines, request.param(QStringLiteral("id"))))
            return Response::error(404, QStringLiteral("Medicine not found"));
        return Response::message(QStringLiteral("Medicine deleted successfully"));
    });

    // The inventory's bulk delete sends the ids of the medicines chosen, as a list of texts.
    ctx.router.post(QStringLiteral("/api/medicine/bulk-delete"), Access::Tenant, BodyRule::value({"ids", MemberKind::Texts, kIdLimit}),
                    [&ctx](Request& request) {
        // The body is the bare list itself, not an object with an `ids` member.
        const json& ids = request.jsonBody();
        if (!ids.is_array())
            return Response::error(400, QStringLiteral("A list of ids is required"));
        int removed = 0;
        // Ids that are unknown, repeated or not texts are passed over without failing the request:
        // ["a", "a", "x"] with only "a" stored answers 1 deleted.
        ctx.store.transaction([&] {
            for (const json& id : ids)
                if (id.is_string() && ctx.store.remove(request.tenantId(), kMedicines, QString::fromStdString(id.get<std::string>())))
                    ++removed;
        });
        return Response::ofJson(json{{"deleted", removed}});
    });

    ctx.router.get(QStringLiteral("/api/master-drugs/export"), Access::Tenant,
                   [](Request&) { return Response::ofJson(masterDrugs()); });

    // Without the test controls the route is not registered at all. It is public, so the tenant
    // comes from the query and not from a signed-in request.
    if (ctx.controls) {
        ctx.router.post(QStringLiteral("/__test/medicine/generate"), Access::Public, BodyRule::none(), [&ctx](Request& request) {
            const QString tenant = request.queryValue(QStringLiteral("tenant"));
            const int count = positive(request.queryValue(QStringLiteral("count")), 0);
            if (tenant.isEmpty() || count <= 0)
                return Response::error(400, QStringLiteral("tenant and count are required"));
            // Without `replace` the generated medicines are added to those already stored. The
            // value must be exactly "true" here, as this does not go through flag().
            if (request.queryValue(QStringLiteral("replace")) == QLatin1String("true"))
                for (const json& doc : ctx.store.list(tenant, kMedicines).items)
                    ctx.store.remove(tenant, kMedicines, textField(doc, "id"));
            generateMedicines(ctx, tenant, count, quint32(positive(request.queryValue(QStringLiteral("seed")), 7)),
                              request.queryValue(QStringLiteral("active")) == QLatin1String("all"));
            return Response::ofJson(json{{"generated", count}});
        });
    }
}

// A single stored medicine is enough to skip the seeding, so a restart does not add the demo
// again.
void seedMedicineDemo(ServerContext& ctx)
{
    if (ctx.store.list(QStringLiteral("greenlife"), kMedicines).total > 0)
        return;
    // Of these 400, the five at indexes 0, 97, 194, 291 and 388 are inactive. They name a supplier
    // from the master data demo without a supplierId, so that supplier's medicineCount finds them
    // by name.
    generateMedicines(ctx, QStringLiteral("greenlife"), 400, 42);
}

}  // namespace

KELVORA_ROUTE_FAMILY(medicine, registerMedicineRoutes, seedMedicineDemo)

}  // namespace kelvora::server
