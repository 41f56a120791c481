// Contra vouchers, expense categories and expenses below /api/v1/accounting, posted into the books of
// routes/accounting.cpp:
//   POST contra                a "Contra" voucher (201): Dr toAccountId, Cr fromAccountId; 400 for an unknown
//                              account, the same account twice, or an amount not above zero
//   GET  expense-categories    the categories, each with the code of its mapped account
//   POST expense-categories    a category (201); accountId may be null
//   POST expenses              an expense (201): an EXP- voucher, Dr the category's account, Cr the cash
//                              account (mode "Cash") or the bank account (any other mode); 400 for an unknown
//                              category or an amount not above zero

#include "core/server_clock.h"
#include "routes/accounting_postings.h"

#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/books_records.h"

#include <QDateTime>

namespace kelvora::server {

namespace {

const QString kCategories = QStringLiteral("accounting-expense-categories");

json postingLine(const json& account, const char* side, qint64 amountPaise)
{
    return json{{"id", toStd(DocumentStore::newId())},
                {"accountId", account["id"]},
                {"accountName", account["name"]},
                {"entryType", side},
                {"amount", bookRupees(amountPaise)}};
}

// A positive amount in paise from a body's member; none when it is missing, not a number or not above 0.
std::optional<qint64> positiveAmount(const json& body, const char* key)
{
    const auto amount = body.find(key);
    if (amount == body.end() || !amount->is_number() || bookPaise(amount->get<double>()) <= 0)
        return std::nullopt;
    return bookPaise(amount->get<double>());
}

Response createContra(ServerContext& ctx, Request& request)
{
    const std::optional<json> body = request.jsonObject();
    if (!body)
        return Response::error(400, "Request body must be a JSON object");
    const QString tenant = request.tenantId();
    const QString fromId = textField(*body, "fromAccountId");
    const QString toId = textField(*body, "toAccountId");
    const auto from = bookAccount(ctx, tenant, fromId);
    const auto to = bookAccount(ctx, tenant, toId);
    if (!from || !to)
        return Response::error(400, "Unknown account");
    if (fromId == toId)
        return Response::error(400, "From and To accounts must be different");
    const std::optional<qint64> amount = positiveAmount(*body, "amount");
    if (!amount)
        return Response::error(400, "Amount must be above zero");
    const json entry = postVoucher(ctx, request, QStringLiteral("Contra"),
                                   serverNowUtc().toString(Qt::ISODateWithMs), textField(*body, "narration"),
                                   json::array({postingLine(*to, "Dr", *amount), postingLine(*from, "Cr", *amount)}));
    return Response::ofJson(entry, 201);
}

Response createCategory(ServerContext& ctx, Request& request)
{
    const std::optional<json> body = request.jsonObject();
    if (!body)
        return Response::error(400, "Request body must be a JSON object");
    const QString tenant = request.tenantId();
    const QString name = textField(*body, "name");
    if (name.trimmed().isEmpty())
        return Response::error(400, "Name is required");
    json category{{"name", toStd(name)}, {"description", toStd(textField(*body, "description"))},
                  {"accountId", nullptr}, {"accountCode", nullptr}, {"status", "Active"}};
    if (const QString accountId = textField(*body, "accountId"); !accountId.isEmpty()) {
        const auto account = bookAccount(ctx, tenant, accountId);
        if (!account)
            return Response::error(400, "Unknown account");
        category["accountId"] = toStd(accountId);
        category["accountCode"] = (*account)["code"];
    }
    return Response::ofJson(ctx.store.insert(tenant, kCategories, std::move(category)), 201);
}

// The account an expense of this mode is paid from: the first of the chart of type "Cash" for cash,
// else the first of type "Bank".
std::optional<json> payingAccount(ServerContext& ctx, const QString& tenant, const QString& mode)
{
    const std::string type = mode == QLatin1String("Cash") ? "Cash" : "Bank";
    for (json& account : chartOfAccounts(ctx, tenant))
        if (textOf(account, "accountType") == type)
            return std::move(account);
    return std::nullopt;
}

Response createExpense(ServerContext& ctx, Request& request)
{
    const std::optional<json> body = request.jsonObject();
    if (!body)
        return Response::error(400, "Request body must be a JSON object");
    const QString tenant = request.tenantId();
    const QString categoryId = textField(*body, "categoryId");
    const auto category = categoryId.isEmpty() ? std::nullopt : ctx.store.get(tenant, kCategories, categoryId);
    if (!category)
        return Response::error(400, "Unknown expense category");
    const std::optional<qint64> amount = positiveAmount(*body, "amount");
    if (!amount)
        return Response::error(400, "Amount must be above zero");
    const QString date = textField(*body, "expenseDate");
    if (!bookDay(date).isValid())
        return Response::error(400, "Expense date is required");
    const QString accountId = textField(*category, "accountId");
    const auto charged = bookAccount(ctx, tenant, accountId);
    if (!charged)
        return Response::error(400, "The category has no account");
    const QString mode = textField(*body, "paymentMode");
    const auto paying = payingAccount(ctx, tenant, mode);
    if (!paying)
        return Response::error(400, QStringLiteral("No %1 account in the chart").arg(mode == "Cash" ? "cash" : "bank"));
    json reply = postVoucher(ctx, request, QStringLiteral("Expense"), date, textField(*body, "description"),
                             json::array({postingLine(*charged, "Dr", *amount), postingLine(*paying, "Cr", *amount)}));
    reply["categoryId"] = toStd(categoryId);
    reply["paymentMode"] = toStd(mode);
    return Response::ofJson(reply, 201);
}

void registerExpenseRoutes(ServerContext& ctx)
{
    const QString base = QStringLiteral("/api/v1/accounting");
    ctx.router.post(base + "/contra", Access::Tenant, BodyRule::record(kContraMembers),
                    [&ctx](Request& r) { return createContra(ctx, r); });
    ctx.router.get(base + "/expense-categories", Access::Tenant, [&ctx](Request& request) {
        json list = json::array();
        for (json& category : ctx.store.list(request.tenantId(), kCategories).items)
            list.push_back(std::move(category));
        return Response::ofJson(list);
    });
    ctx.router.post(base + "/expense-categories", Access::Tenant, BodyRule::record(kExpenseCategoryMembers),
                    [&ctx](Request& r) { return createCategory(ctx, r); });
    ctx.router.post(base + "/expenses", Access::Tenant, BodyRule::record(kExpenseMembers),
                    [&ctx](Request& r) { return createExpense(ctx, r); });
}

// Two categories for the demo tenant's starting chart (seeded by the books' family, named before this one).
void seedExpenseDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kCategories).total > 0)
        return;
    const std::vector<json> chart = chartOfAccounts(ctx, tenant);
    for (const auto& [name, code] : {std::pair{"Rent", "5100"}, std::pair{"Electricity", "5300"}})
        for (const json& account : chart)
            if (textOf(account, "code") == code)
                ctx.store.insert(tenant, kCategories,
                                 json{{"name", name}, {"description", ""}, {"accountId", account["id"]},
                                      {"accountCode", code}, {"status", "Active"}});
}

}  // namespace

KELVORA_ROUTE_FAMILY(accounting_expenses, registerExpenseRoutes, seedExpenseDemo)

}  // namespace kelvora::server
