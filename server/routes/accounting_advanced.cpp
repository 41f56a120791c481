// Budgets, fixed assets and the aging of what is owed, below /api/v1/accounting/advanced:
//   GET  budgets                        every budget (a bare list)
//   GET  budgets/{id}/vs-actuals        the budget's lines beside what was posted to their accounts within
//                                       the budget's dates; 404 for an unknown budget
//   GET  fixed-assets                   the register (a bare list)
//   POST fixed-assets                   a new asset (201); 400 for a missing name, a negative cost or
//                                       salvage, a salvage above the cost or a life that is not a whole
//                                       number of years from 1
//   POST fixed-assets/{id}/depreciate   posts one month of straight-line depreciation and answers the asset;
//                                       404 unknown, 409 when the asset is no longer "Active"
//   GET  aging/receivable, aging/payable
//                                       what customers owe on unpaid sales (estimates aside) and what is
//                                       owed to suppliers on unpaid bills, in five buckets by days past due:
//                                       "current" (not yet due), "days30" (1-30), "days60", "days90",
//                                       "days90Plus", each {"total", "count"} with an integer count. A sale
//                                       falls due on its day; a bill on its due date, else on its day; a
//                                       customer's opening balance on the day it was posted.
//
// A budget's actual for an account is its posted balance in the period, on the account's own side
// (debit-positive for assets and expenses). Money is summed in paise.

#include "core/server_clock.h"
#include "routes/accounting_postings.h"
#include "routes/party_accounts.h"

#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "records/books_records.h"

#include <QDateTime>

#include <array>
#include <cmath>

namespace kelvora::server {

namespace {

const QString kBudgets = QStringLiteral("accounting-budgets");
const QString kAssets = QStringLiteral("accounting-fixed-assets");

qint64 paise(double amount)
{
    return std::llround(amount * 100.0);
}

double rupees(qint64 paise)
{
    return double(paise) / 100.0;
}

Response vsActuals(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    const auto budget = ctx.store.get(tenant, kBudgets, request.param("id"));
    if (!budget)
        return Response::error(404, "Budget not found");
    const auto sums = postedBalances(ctx, tenant, bookDay(textField(*budget, "startDate")),
                                     bookDay(textField(*budget, "endDate")));
    std::map<std::string, json> accounts;
    for (json& account : chartOfAccounts(ctx, tenant)) {
        const std::string id = textOf(account, "id");
        accounts[id] = std::move(account);
    }
    json lines = json::array();
    qint64 totalBudget = 0, totalActual = 0;
    for (const json& line : (*budget)["lines"]) {
        const std::string accountId = textOf(line, "accountId");
        const auto account = accounts.find(accountId);
        const auto posted = sums.find(accountId);
        qint64 actual = posted == sums.end() ? 0 : posted->second;
        if (account != accounts.end()) {
            if (!debitSideType(textOf(account->second, "accountType")))
                actual = -actual;
        }
        const qint64 planned = paise(num(line, "budget"));
        totalBudget += planned;
        totalActual += actual;
        lines.push_back(json{{"accountId", accountId},
                             {"accountName", account == accounts.end() ? json("") : account->second["name"]},
                             {"budget", rupees(planned)},
                             {"actual", rupees(actual)}});
    }
    return Response::ofJson(json{{"budgetId", (*budget)["id"]},
                                 {"name", (*budget)["name"]},
                                 {"totalBudget", rupees(totalBudget)},
                                 {"totalActual", rupees(totalActual)},
                                 {"lines", std::move(lines)}});
}

Response createAsset(ServerContext& ctx, Request& request)
{
    const std::optional<json> body = request.jsonObject();
    if (!body)
        return Response::error(400, "Request body must be a JSON object");
    const QString name = textField(*body, "name").trimmed();
    if (name.isEmpty())
        return Response::error(400, "Asset name is required");
    const auto real = [&](const char* key) -> std::optional<double> {
        const auto it = body->find(key);
        if (it == body->end() || !it->is_number())
            return std::nullopt;
        return it->get<double>();
    };
    const std::optional<double> cost = real("purchaseCost");
    const std::optional<double> salvage = real("salvageValue");
    if (!cost || *cost < 0 || !std::isfinite(*cost))
        return Response::error(400, "Purchase cost must be a number of 0 or more");
    if (!salvage || *salvage < 0 || !std::isfinite(*salvage) || paise(*salvage) > paise(*cost))
        return Response::error(400, "Salvage value must lie between 0 and the purchase cost");
    const auto life = body->find("usefulLifeYears");
    if (life == body->end() || !life->is_number_integer() || life->get<qint64>() < 1 || life->get<qint64>() > 100)
        return Response::error(400, "Useful life must be a whole number of years from 1 to 100");
    QString purchaseDate = textField(*body, "purchaseDate");
    if (!bookDay(purchaseDate).isValid())
        purchaseDate = serverNowUtc().toString(Qt::ISODateWithMs);
    json asset{{"assetCode", toStd(textField(*body, "assetCode"))},
               {"name", toStd(name)},
               {"category", toStd(textField(*body, "category"))},
               {"purchaseDate", toStd(purchaseDate)},
               {"purchaseCost", rupees(paise(*cost))},
               {"salvageValue", rupees(paise(*salvage))},
               {"usefulLifeYears", life->get<qint64>()},
               {"depreciationMethod", "StraightLine"},
               {"accumulatedDepreciation", 0.0},
               {"currentBookValue", rupees(paise(*cost))},
               {"status", "Active"},
               {"depreciations", json::array()}};
    return Response::ofJson(ctx.store.insert(request.tenantId(), kAssets, std::move(asset)), 201);
}

Response depreciate(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    const QString id = request.param("id");
    return ctx.store.transaction([&] {
        auto asset = ctx.store.get(tenant, kAssets, id);
        if (!asset)
            return Response::error(404, "Asset not found");
        if (textOf(*asset, "status") != "Active")
            return Response::error(409, "Only an active asset can be depreciated");
        const qint64 cost = paise(num(*asset, "purchaseCost"));
        const qint64 salvage = paise(num(*asset, "salvageValue"));
        const qint64 months = std::max<qint64>(1, asset->value("usefulLifeYears", qint64(1)) * 12);
        const qint64 book = paise(num(*asset, "currentBookValue"));
        const qint64 charge = std::min((cost - salvage + months - 1) / months, std::max<qint64>(0, book - salvage));
        const qint64 accumulated = paise(num(*asset, "accumulatedDepreciation")) + charge;
        (*asset)["accumulatedDepreciation"] = rupees(accumulated);
        (*asset)["currentBookValue"] = rupees(book - charge);
        if (book - charge <= salvage)
            (*asset)["status"] = "Fully Depreciated";
        const QString date = serverNowUtc().toString(Qt::ISODateWithMs);
        (*asset)["depreciations"].push_back(json{{"date", toStd(date)}, {"amount", rupees(charge)}});
        json stored = ctx.store.put(tenant, kAssets, id, *asset);
        // The month's charge in the books: an expense against the assets' accumulated depreciation.
        postDocument(ctx, tenant, QStringLiteral("depreciation:%1:%2").arg(id).arg(stored["depreciations"].size()),
                     QStringLiteral("Depreciation"), date,
                     QStringLiteral("Depreciation of %1").arg(textField(stored, "name").isEmpty()
                                                                  ? textField(stored, "assetCode")
                                                                  : textField(stored, "name")),
                     {{"5500", true, charge}, {"1500", false, charge}});
        return Response::ofJson(stored);
    });
}

// Five buckets of what is still owed, by days past the day each document fell due.
struct Aging {
    std::array<qint64, 5> totals{};
    std::array<qint64, 5> counts{};

    void add(const QDate& due, qint64 owed)
    {
        if (owed <= 0)
            return; // a document without a readable date is owed still, and counted as due today
        const qint64 late = due.isValid() ? due.daysTo(serverToday()) : 0;
        const size_t bucket = late <= 0 ? 0 : late <= 30 ? 1 : late <= 60 ? 2 : late <= 90 ? 3 : 4;
        totals[bucket] += owed;
        ++counts[bucket];
    }

    json toJson() const
    {
        static const char* keys[] = {"current", "days30", "days60", "days90", "days90Plus"};
        json out = json::object();
        for (size_t i = 0; i < 5; ++i)
            out[keys[i]] = json{{"total", rupees(totals[i])}, {"count", counts[i]}};
        return out;
    }
};

// What each sale and each bill still owes, by the rule of the parties' dues (routes/party_accounts.h),
// aged from its date; an opening balance from the day it was posted.
Response receivableAging(ServerContext& ctx, Request& request)
{
    Aging aging;
    for (const json& invoice : ctx.store.list(request.tenantId(), QStringLiteral("invoices")).items)
        if (isSale(invoice))
            aging.add(documentDay(invoice, "invoiceDate"), saleFigures(invoice).owing);
    for (const auto& [id, opening] : customerOpenings(ctx, request.tenantId()))
        aging.add(opening.day.isValid() ? opening.day : serverToday(), opening.amount);
    return Response::ofJson(aging.toJson());
}

Response payableAging(ServerContext& ctx, Request& request)
{
    Aging aging;
    for (const json& bill : ctx.store.list(request.tenantId(), QStringLiteral("purchases")).items) {
        if (!isBill(bill))
            continue;
        QDate due = bookDay(textField(bill, "dueDate"));
        if (!due.isValid())
            due = documentDay(bill, "purchaseDate");
        aging.add(due, billFigures(bill).owing);
    }
    return Response::ofJson(aging.toJson());
}

void registerAdvancedRoutes(ServerContext& ctx)
{
    const QString base = QStringLiteral("/api/v1/accounting/advanced");
    ctx.router.get(base + "/budgets", Access::Tenant, [&ctx](Request& request) {
        json list = json::array();
        for (json& budget : ctx.store.list(request.tenantId(), kBudgets).items)
            list.push_back(std::move(budget));
        return Response::ofJson(list);
    });
    ctx.router.get(base + "/budgets/{id}/vs-actuals", Access::Tenant, [&ctx](Request& r) { return vsActuals(ctx, r); });
    ctx.router.get(base + "/fixed-assets", Access::Tenant, [&ctx](Request& request) {
        json list = json::array();
        for (json& asset : ctx.store.list(request.tenantId(), kAssets).items)
            list.push_back(std::move(asset));
        return Response::ofJson(list);
    });
    ctx.router.post(base + "/fixed-assets", Access::Tenant, BodyRule::record(kFixedAssetMembers),
                    [&ctx](Request& r) { return createAsset(ctx, r); });
    ctx.router.post(base + "/fixed-assets/{id}/depreciate", Access::Tenant, BodyRule::none(),
                    [&ctx](Request& r) { return depreciate(ctx, r); });
    ctx.router.get(base + "/aging/receivable", Access::Tenant, [&ctx](Request& r) { return receivableAging(ctx, r); });
    ctx.router.get(base + "/aging/payable", Access::Tenant, [&ctx](Request& r) { return payableAging(ctx, r); });
}

// The demo pharmacy's budget for this financial year over the seeded expense accounts, and two assets.
void seedAdvancedDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kBudgets).total > 0 || ctx.store.list(tenant, kAssets).total > 0)
        return;
    const auto accountId = [&](const char* code) {
        auto account = ctx.store.findOne(tenant, QStringLiteral("accounting-accounts"), "code", code);
        return account ? (*account)["id"] : json(nullptr);
    };
    const QDate today = serverToday();
    const int firstYear = today.month() >= 4 ? today.year() : today.year() - 1;
    const auto iso = [](QDate day) { return toStd(day.startOfDay().toString(Qt::ISODateWithMs)); };
    const QString year = QStringLiteral("%1-%2").arg(firstYear).arg(firstYear + 1);
    ctx.store.transaction([&] {
        ctx.store.insert(tenant, kBudgets,
                         json{{"name", "Operating Budget"},
                              {"financialYear", toStd(year)},
                              {"startDate", iso(QDate(firstYear, 4, 1))},
                              {"endDate", iso(QDate(firstYear + 1, 3, 31))},
                              {"isActive", true},
                              {"lines", json::array({json{{"accountId", accountId("5100")}, {"budget", 216000.0}},
                                                     json{{"accountId", accountId("5200")}, {"budget", 480000.0}},
                                                     json{{"accountId", accountId("5300")}, {"budget", 36000.0}}})}});
        ctx.store.insert(tenant, kBudgets,
                         json{{"name", "Previous Year"},
                              {"financialYear", toStd(QStringLiteral("%1-%2").arg(firstYear - 1).arg(firstYear))},
                              {"startDate", iso(QDate(firstYear - 1, 4, 1))},
                              {"endDate", iso(QDate(firstYear, 3, 31))},
                              {"isActive", false},
                              {"lines", json::array({json{{"accountId", accountId("5100")}, {"budget", 200000.0}}})}});
        const auto asset = [&](const char* code, const char* name, const char* category, int monthsAgo, double cost,
                               double salvage, int life, double depreciated) {
            ctx.store.insert(tenant, kAssets,
                             json{{"assetCode", code},
                                  {"name", name},
                                  {"category", category},
                                  {"purchaseDate", iso(today.addMonths(-monthsAgo))},
                                  {"purchaseCost", cost},
                                  {"salvageValue", salvage},
                                  {"usefulLifeYears", life},
                                  {"depreciationMethod", "StraightLine"},
                                  {"accumulatedDepreciation", depreciated},
                                  {"currentBookValue", cost - depreciated},
                                  {"status", "Active"},
                                  {"depreciations", json::array()}});
        };
        asset("FA-001", "Medicine Refrigerator", "Equipment", 14, 85000.0, 5000.0, 8, 11666.69);
        asset("FA-002", "Billing Counter", "Furniture", 30, 42000.0, 2000.0, 10, 10000.0);
    });
}

}  // namespace

KELVORA_ROUTE_FAMILY(accounting_advanced, registerAdvancedRoutes, seedAdvancedDemo)

}  // namespace kelvora::server
