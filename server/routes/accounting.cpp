// The tenant's books, kept by double entry below /api/v1/accounting:
//   POST seed-accounts                 the five account types' groups and a starting chart ("Cash", "Bank", ...)
//   GET  chart-of-accounts             every account, by code (a bare list)
//   POST accounts                      a new account (201); 409 when the code is taken
//   POST journal-entries               a voucher (201), numbered JV-/PV-/RV-/CV-0001 per voucher type
//   POST journal-entries/{id}/reverse  a "Reversal" voucher with the sides swapped (201); 409 the second time,
//                                      and for a document's own voucher
//   GET  daybook?date=                 the vouchers of that local day, with their two totals
//   GET  trial-balance?startDate=&endDate=, profit-loss?startDate=&endDate=, balance-sheet?asOfDate=
//   GET  accounts/{id}/ledger[?startDate=][&endDate=]
//
// Rules the client relies on:
// - A voucher needs two or more lines on accounts of the chart, every amount above zero, and debits equal
//   to credits counted in paise; otherwise 400 (the sum rule reads "Voucher is not balanced").
// - Every figure comes from the postings. Dates are compared by the local day they name; a date sent
//   without a zone is the local wall-clock value. The trial balance gives the balances at the end of its
//   period: income and expenses of the period, every other account with all before it brought forward
//   (and the earlier income less expenses in Retained Earnings). The statements' account lists carry each account's
//   balance for the period in "openingBalance" (debit-positive for assets and expenses, credit-positive
//   for the others).
// - The cash and bank accounts of the starting chart have the account types "Cash" and "Bank" (what a
//   contra voucher chooses between); the statements count them as assets.
// Contra vouchers and expenses (accounting_expenses.cpp) and the advanced routes (budgets, fixed assets,
// aging) live in families of their own.

#include "core/server_clock.h"
#include "core/tenant_clock.h"
#include "routes/accounting_postings.h"

#include "core/calc_engine/gst_halves.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/books_records.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace kelvora::server {

namespace {

// Keeps each tenant's accounts and vouchers as JSON documents and works the statements out again
// from the voucher lines on every request, so no running balance is stored. Vouchers typed by a
// user, reversals and those posted for documents all end in storeVoucher, which numbers and
// inserts them but leaves the check that debits equal credits to its callers. Amounts are stored
// in rupees and added or compared in whole paise. The statements read postedBalances, while the
// day book and the ledger walk the vouchers themselves. A document's voucher carries a "source"
// key, by which later edits and deletes find it again.
const QString kAccounts = QStringLiteral("accounting-accounts");
// Both collection names are part of the stored data: under another name the existing books would
// no longer be found.
const QString kEntries = QStringLiteral("accounting-entries");

// The types a request may give a new account. "Cash" and "Bank" are left out, so POST accounts
// refuses them and the chart gets its two from seedChart.
const QStringList kAccountTypes{"Asset", "Liability", "Equity", "Income", "Expense"};

// The type is the text stored as "voucherType". The prefix starts the voucher number and also
// names its counter, so two kinds with the same prefix would share one sequence.
struct VoucherKind {
    const char* type;
    const char* prefix;
};
// Positions count here: reverseEntry takes entry 4 and the demo data takes entries 0 and 1, so a
// new kind belongs at the end.
const VoucherKind kVoucherKinds[] = {{"Journal", "JV"},  {"Payment", "PV"},       {"Receipt", "RV"},
                                     {"Contra", "CV"},   {"Reversal", "REV"},     {"Expense", "EXP"},
                                     {"Sales", "SV"},    {"Purchase", "PJ"},      {"Credit Note", "CRN"},
                                     {"Debit Note", "DRN"}, {"Depreciation", "DEP"}};

// Vouchers only the server posts (for the documents it keeps): a request cannot make one.
bool postedOnly(const VoucherKind& kind)
{
    // Named by exclusion, so a kind added to the table stays closed to requests until it is listed
    // here.
    const QLatin1String type(kind.type);
    return type != QLatin1String("Journal") && type != QLatin1String("Payment") && type != QLatin1String("Receipt") &&
           type != QLatin1String("Contra");
}

// Rounds to the nearest paisa, which removes the noise of binary fractions: 0.29 * 100 comes out
// just below 29, and cutting it off would lose a paisa.
qint64 paise(double amount)
{
    return std::llround(amount * 100.0);
}

// Used only once the adding is done, for what is stored or sent; sums kept in rupees would drift.
double rupees(qint64 paise)
{
    return double(paise) / 100.0;
}

// Tries ISO text with milliseconds, then plain ISO, then the date part alone. Empty or unreadable
// text gives nullopt, which createEntry turns into a 400 and bookDay into an invalid date.
std::optional<QDateTime> parseMoment(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid()) {
        // A readable day with an unreadable time still counts: "2024-03-05Tnoon" becomes the start
        // of 5 March.
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        moment = day.startOfDay();
    }
    return moment;
}

// An empty or unreadable text gives an invalid date, which the statements take as an open bound
// and the day book refuses.
QDate localDay(const QString& text)
{
    return bookDay(text);
}

// Counts per tenant and prefix in the store's meta values. Call it inside the transaction that
// inserts the voucher, as storeVoucher does, so that the number and its voucher are saved
// together.
QString nextVoucherNumber(ServerContext& ctx, const QString& tenant, const VoucherKind& kind)
{
    const QString key = QStringLiteral("accounting-seq:%1:%2").arg(tenant, QLatin1String(kind.prefix));
    const int next = ctx.store.meta(key).toInt() + 1;
    ctx.store.setMeta(key, QString::number(next));
    // The width of 4 pads but does not cut: 7 gives "JV-0007" and 12345 gives "JV-12345".
    return QStringLiteral("%1-%2").arg(QLatin1String(kind.prefix)).arg(next, 4, 10, QLatin1Char('0'));
}

// The match is exact, so "journal" finds nothing. The pointer leads into the constant table: it
// stays valid and nobody frees it; nullptr means an unknown type.
const VoucherKind* voucherKind(const QString& type)
{
    for (const VoucherKind& kind : kVoucherKinds)
        if (type == QLatin1String(kind.type))
            return &kind;
    return nullptr;
}

// The stored opening balance is 0 for every account made here; money reaches an account through
// vouchers alone. The statements overwrite "openingBalance" in their own copies, not in the store.
json makeAccount(const QString& group, const QString& code, const QString& name, const QString& type, bool system)
{
    const bool debitSide = debitSideType(type.toStdString());
    return json{{"accountGroupId", toStd(group)},
                {"parentAccountId", nullptr},
                {"code", toStd(code)},
                {"name", toStd(name)},
                {"accountType", toStd(type)},
                {"isSystemAccount", system},
                {"openingBalance", 0.0},
                {"openingBalanceType", debitSide ? "Dr" : "Cr"},
                {"isActive", true},
                {"children", nullptr}};
}

// The sort by code set here is also the order of the accounts in the trial balance, the profit and
// loss and the balance sheet.
std::vector<json> accountsOf(ServerContext& ctx, const QString& tenant)
{
    ListQuery query;
    query.sortField = QStringLiteral("code");
    return ctx.store.list(tenant, kAccounts, query).items;
}

// No period goes to the store, so each caller filters by day itself and the cost of a report grows
// with the tenant's whole books.
std::vector<json> entriesOf(ServerContext& ctx, const QString& tenant)
{
    return ctx.store.list(tenant, kEntries).items;
}

// Can be run again at any time, since it adds only the codes that are missing. postDocument calls
// it inside its own transaction, so it relies on transactions being able to nest.
void seedChart(ServerContext& ctx, const QString& tenant)
{
    struct Seed {
        const char* group;
        const char* code;
        const char* name;
        const char* type;
    };
    // Other code finds accounts by these codes: moneyAccount answers 1001 or 1002, and
    // trialBalance carries earlier profit to 3100. "Accumulated Depreciation" is an asset that is
    // normally credited, so 5,000 credited to it appears as -5000 among the assets and lowers
    // their total.
    static const Seed seeds[] = {
        {"current-assets", "1001", "Cash", "Cash"},
        {"current-assets", "1002", "Bank", "Bank"},
        {"current-assets", "1100", "Accounts Receivable", "Asset"},
        {"current-assets", "1200", "Inventory", "Asset"},
        {"current-assets", "1310", "Input CGST", "Asset"},
        {"current-assets", "1320", "Input SGST", "Asset"},
        {"current-assets", "1500", "Accumulated Depreciation", "Asset"},
        {"current-liabilities", "2001", "Accounts Payable", "Liability"},
        {"current-liabilities", "2100", "GST Payable", "Liability"},
        {"current-liabilities", "2110", "Output CGST", "Liability"},
        {"current-liabilities", "2120", "Output SGST", "Liability"},
        {"capital", "3001", "Owner's Capital", "Equity"},
        {"capital", "3100", "Retained Earnings", "Equity"},
        {"revenue", "4001", "Sales", "Income"},
        {"revenue", "4100", "Other Income", "Income"},
        {"operating-expenses", "5001", "Purchases", "Expense"},
        {"operating-expenses", "5100", "Rent", "Expense"},
        {"operating-expenses", "5200", "Salaries", "Expense"},
        {"operating-expenses", "5300", "Electricity", "Expense"},
        {"operating-expenses", "5500", "Depreciation", "Expense"},
    };
    ctx.store.transaction([&] {
        for (const Seed& seed : seeds) {
            // An account that already has the code is left as it is, even if a user made it under
            // another name or type.
            if (ctx.store.findOne(tenant, kAccounts, "code", seed.code))
                continue;
            ctx.store.insert(tenant, kAccounts,
                             makeAccount(seed.group, seed.code, seed.name, seed.type, true));
        }
    });
}

// The name is written into the voucher as text, so renaming the user later does not change old
// vouchers. Without a user record or a full name, the e-mail of the signed-in user stands in;
// request.user must therefore be set.
QString userName(ServerContext& ctx, const Request& request)
{
    if (auto user = ctx.store.get(request.tenantId(), "users", request.user->userId)) {
        const QString name = textField(*user, "fullName");
        if (!name.isEmpty())
            return name;
    }
    return request.user->email;
}

// Works on a copy for the day book, so the totals are sent but not stored. Debits of 100.10 and
// 200.20 are added as 10010 + 20020 = 30030 paise and sent as 300.3.
json withTotals(json entry)
{
    qint64 dr = 0, cr = 0;
    for (const json& line : entry["lines"])
        (textOf(line, "entryType") == "Dr" ? dr : cr) += paise(line.value("amount", 0.0));
    entry["debitTotal"] = rupees(dr);
    entry["creditTotal"] = rupees(cr);
    return entry;
}

// Stores the lines as given, without checking accounts or balance, so the caller must have done
// both. The returned document carries the id that reverseEntry and postDocument need next.
json storeVoucher(ServerContext& ctx, const QString& tenant, const VoucherKind& kind, const QString& date,
                  const QString& narration, json lines, const QString& createdBy, bool automatic)
{
    // Taking the number and inserting the voucher form one transaction; apart, a failed insert
    // could leave a gap in the numbering.
    return ctx.store.transaction([&] {
        json entry{{"voucherNumber", toStd(nextVoucherNumber(ctx, tenant, kind))},
                   {"voucherType", kind.type},
                   {"voucherDate", toStd(date)},
                   {"narration", toStd(narration)},
                   {"isAutoGenerated", automatic},
                   {"lines", std::move(lines)},
                   {"createdByName", toStd(createdBy)},
                   {"createdAt", toStd(serverNowUtc().toString(Qt::ISODateWithMs))}};
        return ctx.store.insert(tenant, kEntries, std::move(entry));
    });
}

// What a posted voucher is sent as: its own members, without the server's bookkeeping.
json present(json entry)
{
    // Only the copy loses these members. In the store, "reversedBy" stops a second reversal and
    // "source" ties the voucher to its document.
    entry.erase("reversedBy");
    entry.erase("source");
    return entry;
}

// Checks the kind, the date and every line before anything is stored, so a refused request leaves
// no voucher and uses up no number.
Response createEntry(ServerContext& ctx, Request& request)
{
    const std::optional<json> body = request.jsonObject();
    if (!body)
        return Response::error(400, "Request body must be a JSON object");
    // Kinds kept for the server get the same answer as unknown ones.
    const VoucherKind* kind = voucherKind(textField(*body, "voucherType"));
    if (!kind || postedOnly(*kind))
        return Response::error(400, "Unknown voucher type");
    const QString date = textField(*body, "voucherDate");
    // Parsed only as a check: the date is stored as it was sent, with or without a zone, and read
    // again by each report.
    if (!parseMoment(date))
        return Response::error(400, "Voucher date is required");
    const auto lines = body->find("lines");
    if (lines == body->end() || !lines->is_array() || lines->size() < 2)
        return Response::error(400, "Voucher is not balanced");
    const QString tenant = request.tenantId();
    json stored = json::array();
    qint64 dr = 0, cr = 0;
    for (const json& line : *lines) {
        if (!line.is_object())
            return Response::error(400, "Voucher is not balanced");
        const QString accountId = textField(line, "accountId");
        const QString side = textField(line, "entryType");
        const auto amount = line.find("amount");
        // The lookup is within the tenant, so the id of another tenant's account counts as
        // unknown. An empty id is refused without asking the store.
        auto account = accountId.isEmpty() ? std::nullopt : ctx.store.get(tenant, kAccounts, accountId);
        if (!account)
            return Response::error(400, QStringLiteral("Unknown account: %1").arg(accountId));
        if (side != "Dr" && side != "Cr")
            return Response::error(400, "Each line must be Dr or Cr");
        // Tested after rounding, so 0.004 is refused: it is above zero but comes to 0 paise.
        if (amount == line.end() || !amount->is_number() || paise(amount->get<double>()) <= 0)
            return Response::error(400, "Line amounts must be above zero");
        const qint64 p = paise(amount->get<double>());
        (side == "Dr" ? dr : cr) += p;
        // Stores the rounded amount, not the one sent: 10.004 is kept as 10.0, so the stored lines
        // add up to exactly what is compared below. The account's name comes from the chart, not
        // from the request.
        stored.push_back(json{{"id", toStd(DocumentStore::newId())},
                              {"accountId", toStd(accountId)},
                              {"accountName", (*account)["name"]},
                              {"entryType", toStd(side)},
                              {"amount", rupees(p)}});
    }
    // Compared as whole numbers: debits of 33.33 and 66.67 are 3333 + 6667 = 10000 paise and match
    // a credit of 100.00.
    if (dr != cr)
        return Response::error(400, "Voucher is not balanced");
    const json entry = storeVoucher(ctx, tenant, *kind, date, textField(*body, "narration"), std::move(stored),
                                    userName(ctx, request), false);
    return Response::ofJson(present(entry), 201);
}

// Leaves the original in the books and adds a mirrored voucher beside it, so the two cancel in
// every sum while both stay visible.
Response reverseEntry(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    auto original = ctx.store.get(tenant, kEntries, request.param("id"));
    if (!original)
        return Response::error(404, "Voucher not found");
    // This mark is written at the end of this method, once the reversal has been stored.
    if (original->contains("reversedBy"))
        return Response::error(409, "Voucher is already reversed");
    if (textOf(*original, "voucherType") == "Reversal")
        return Response::error(409, "A reversal cannot be reversed");
    // A document's voucher (a sale's, a payment's, a note's, a depreciation, an opening balance) follows
    // its document: reversed on its own, the books would part from the document, the party's figures and
    // the reports, and the reversal would outlive an edit or a delete of the document.
    if (!textField(*original, "source").isEmpty())
        return Response::error(409, QStringLiteral("Voucher %1 is posted from its document and cannot be reversed: "
                                                   "edit or delete the document instead")
                                        .arg(textField(*original, "voucherNumber")));
    json lines = json::array();
    // Each line is taken by value on purpose. The original is saved again below, and swapping
    // through a reference would turn its own sides round too.
    for (json line : (*original)["lines"]) {
        line["id"] = toStd(DocumentStore::newId());
        line["entryType"] = textOf(line, "entryType") == "Dr" ? "Cr" : "Dr";
        lines.push_back(std::move(line));
    }
    const QString narration = QStringLiteral("Reversal of %1").arg(textField(*original, "voucherNumber"));
    // Dated as the voucher it takes back, so that both fall in the same day book and period.
    const QString date = textField(*original, "voucherDate");
    // Entry 4 of the table is "Reversal". The voucher counts as generated automatically, though it
    // bears the name of the user who asked for it.
    const json reversal = storeVoucher(ctx, tenant, kVoucherKinds[4], date, narration, std::move(lines),
                                       userName(ctx, request), true);
    (*original)["reversedBy"] = reversal["id"];
    // Saved after the reversal, because the mark holds the reversal's id.
    ctx.store.put(tenant, kEntries, request.param("id"), *original);
    return Response::ofJson(present(reversal), 201);
}

// Takes the stored account where debitSideType takes the bare type; the two must agree, or new
// accounts and statements would show different sides.
bool debitSide(const json& account)
{
    const std::string type = textOf(account, "accountType");
    return assetType(type) || type == "Expense";
}

// An account as the statements list it: its balance in the period as "openingBalance".
json withBalance(json account, qint64 debitPositive)
{
    // Turns a debit-positive sum to the account's usual side: Sales at -500 shows 500, while a
    // bank account at -200 is overdrawn and stays at -200.
    account["openingBalance"] = rupees(debitSide(account) ? debitPositive : -debitPositive);
    return account;
}

// A bound that is missing or unreadable comes back invalid and leaves that side open; a valid
// bound includes its own day.
std::pair<QDate, QDate> period(const Request& request)
{
    return {localDay(request.queryValue("startDate")), localDay(request.queryValue("endDate"))};
}

// Needs two passes over the accounts: the earlier profit that belongs in Retained Earnings is
// known only after all income and expense accounts have been seen. Accounts without a balance
// entry get no row.
Response trialBalance(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    const auto [from, to] = period(request);
    // The balances as they stand at the end of the period: assets, liabilities and equity with all
    // before it brought forward (the receivables and payables every other screen shows), income and
    // expenses of the period alone, and what those earned before it brought forward in Retained
    // Earnings, so that the two columns agree.
    const auto upTo = postedBalances(ctx, tenant, QDate(), to);
    // Without a start date the period is everything up to its end, so nothing is left over as
    // earlier profit.
    const auto inPeriod = from.isValid() ? postedBalances(ctx, tenant, from, to) : upTo;
    const std::vector<json> accounts = accountsOf(ctx, tenant);
    std::map<std::string, qint64> sums;
    qint64 earnedBefore = 0;
    std::string retained;
    for (const json& account : accounts) {
        const std::string id = textOf(account, "id"), type = textOf(account, "accountType");
        if (textOf(account, "code") == "3100")
            retained = id;
        // Whatever was posted in the period is also in the sums up to its end, so an account
        // missing here has nothing in either.
        const auto all = upTo.find(id);
        if (all == upTo.end())
            continue;
        if (type == "Income" || type == "Expense") {
            const auto within = inPeriod.find(id);
            const qint64 now = within == inPeriod.end() ? 0 : within->second;
            // What was earned before the period is the difference. Sales at -1400 in all and -400
            // in the period leave -1000, a credit to bring forward.
            earnedBefore += all->second - now;
            // An income or expense account used only before the period gets no row; its amount is
            // in the earlier profit alone.
            if (within != inPeriod.end())
                sums[id] = now;
        } else {
            sums[id] = all->second;
        }
    }
    // Added, not assigned, because the account may have postings of its own. When the earlier
    // profit is 0, no row is made for its sake.
    if (earnedBefore != 0 && !retained.empty())
        sums[retained] += earnedBefore;
    json rows = json::array();
    for (const json& account : accounts) {
        const auto it = sums.find(textOf(account, "id"));
        if (it == sums.end())
            continue;
        // The sign chooses the column, so at most one of the two is above 0: a net of -250 gives
        // debit 0 and credit 250.
        rows.push_back(json{{"accountId", account["id"]},
                            {"code", account["code"]},
                            {"accountName", account["name"]},
                            {"accountGroup", account["accountGroupId"]},
                            {"debitBalance", rupees(std::max<qint64>(it->second, 0))},
                            {"creditBalance", rupees(std::max<qint64>(-it->second, 0))}});
    }
    return Response::ofJson(rows);
}

// Lists every income and expense account, also those without postings, which show 0; the trial
// balance leaves those out.
Response profitLoss(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    const auto [from, to] = period(request);
    const auto sums = postedBalances(ctx, tenant, from, to);
    json income = json::array(), expenses = json::array();
    qint64 totalIncome = 0, totalExpenses = 0;
    for (const json& account : accountsOf(ctx, tenant)) {
        const auto it = sums.find(textOf(account, "id"));
        const qint64 net = it == sums.end() ? 0 : it->second;
        const std::string type = textOf(account, "accountType");
        if (type == "Income") {
            // Sums are debit-positive, so income is subtracted: Sales credited with 1000 and
            // debited with 200 for a return has a net of -800 and adds 800.
            totalIncome -= net;
            income.push_back(withBalance(account, net));
        } else if (type == "Expense") {
            totalExpenses += net;
            expenses.push_back(withBalance(account, net));
        }
    }
    return Response::ofJson(json{{"incomeAccounts", income},
                                 {"expenseAccounts", expenses},
                                 {"totalIncome", rupees(totalIncome)},
                                 {"totalExpenses", rupees(totalExpenses)},
                                 {"netProfitOrLoss", rupees(totalIncome - totalExpenses)}});
}

Response balanceSheet(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    // The start is left open because a balance sheet holds everything since the first voucher.
    // Without a readable "asOfDate" the end is open as well.
    const auto sums = postedBalances(ctx, tenant, QDate(), localDay(request.queryValue("asOfDate")));
    json assets = json::array(), liabilities = json::array(), equity = json::array();
    qint64 totalAssets = 0, totalLiabilities = 0, totalEquity = 0, retained = 0;
    for (const json& account : accountsOf(ctx, tenant)) {
        const auto it = sums.find(textOf(account, "id"));
        const qint64 net = it == sums.end() ? 0 : it->second;
        const std::string type = textOf(account, "accountType");
        if (assetType(type)) {
            totalAssets += net;
            assets.push_back(withBalance(account, net));
        } else if (type == "Liability") {
            totalLiabilities -= net;
            liabilities.push_back(withBalance(account, net));
        } else if (type == "Equity") {
            totalEquity -= net;
            equity.push_back(withBalance(account, net));
        } else {
            // Every type that is not an asset, a liability or equity lands here.
            retained -= net; // income less expenses
        }
    }
    // The profit so far is sent apart from "totalEquity". With balanced vouchers on accounts of
    // the chart, assets equal liabilities plus equity plus "retainedEarnings". Postings on account
    // 3100 itself are part of the equity.
    return Response::ofJson(json{{"assetAccounts", assets},
                                 {"liabilityAccounts", liabilities},
                                 {"equityAccounts", equity},
                                 {"totalAssets", rupees(totalAssets)},
                                 {"totalLiabilities", rupees(totalLiabilities)},
                                 {"totalEquity", rupees(totalEquity)},
                                 {"retainedEarnings", rupees(retained)}});
}

// Walks every voucher once, adds what lies before the start to the opening balance, lists what
// lies in the period, and then builds the running balance from the sorted rows.
Response ledger(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    const QString accountId = request.param("id");
    auto account = ctx.store.get(tenant, kAccounts, accountId);
    if (!account)
        return Response::error(404, "Account not found");
    const auto [from, to] = period(request);
    // Sets the sign for the whole ledger, so the balance rises with postings on the account's
    // usual side.
    const bool debitPositive = debitSide(*account);
    // The moment serves the sorting only; the row is what is sent.
    struct Posting {
        QDateTime at;
        json row;
    };
    std::vector<Posting> postings;
    qint64 opening = 0;
    for (const json& entry : entriesOf(ctx, tenant)) {
        const QString dateText = textField(entry, "voucherDate");
        const QDate day = localDay(dateText);
        for (const json& line : entry["lines"]) {
            if (textOf(line, "accountId") != toStd(accountId))
                continue;
            const qint64 p = paise(line.value("amount", 0.0));
            // A posting counts as plus when its side is the account's own: Dr on Cash and Cr on
            // Sales both add, while Cr on Cash and Dr on Sales take away.
            const qint64 signedP = (textOf(line, "entryType") == "Dr") == debitPositive ? p : -p;
            // Earlier postings are not listed but carried in the opening balance. Without a start
            // date nothing comes here and the opening balance is 0.
            if (from.isValid() && day < from) {
                opening += signedP;
                continue;
            }
            if (to.isValid() && day > to)
                continue;
            const bool dr = textOf(line, "entryType") == "Dr";
            postings.push_back({parseMoment(dateText).value_or(QDateTime()),
                                json{{"date", toStd(dateText)},
                                     {"description", textOf(entry, "narration")},
                                     {"voucherNumber", textOf(entry, "voucherNumber")},
                                     {"debit", dr ? rupees(p) : 0.0},
                                     {"credit", dr ? 0.0 : rupees(p)},
                                     {"signed", signedP}}});
        }
    }
    // Must come before the running balance, which depends on the order of the rows. Postings of
    // the same moment keep the order the store gave them.
    std::stable_sort(postings.begin(), postings.end(), [](const Posting& a, const Posting& b) { return a.at < b.at; });
    qint64 running = opening;
    json rows = json::array();
    for (Posting& posting : postings) {
        // "signed" is a helper in paise that is taken out again before the row is sent.
        running += posting.row["signed"].get<qint64>();
        posting.row.erase("signed");
        posting.row["balance"] = rupees(running);
        rows.push_back(std::move(posting.row));
    }
    // With no rows in the period the closing balance equals the opening one.
    return Response::ofJson(json{{"accountId", toStd(accountId)},
                                 {"accountName", (*account)["name"]},
                                 {"openingBalance", rupees(opening)},
                                 {"closingBalance", rupees(running)},
                                 {"entries", rows}});
}

// The handlers hold the context by reference, so it must outlive the router's use of them.
void registerAccountingRoutes(ServerContext& ctx)
{
    const QString base = QStringLiteral("/api/v1/accounting");
    ctx.router.post(base + "/seed-accounts", Access::Tenant, BodyRule::none(), [&ctx](Request& request) {
        seedChart(ctx, request.tenantId());
        return Response::message("Accounts seeded");
    });
    ctx.router.get(base + "/chart-of-accounts", Access::Tenant, [&ctx](Request& request) {
        json list = json::array();
        for (json& account : accountsOf(ctx, request.tenantId()))
            list.push_back(std::move(account));
        return Response::ofJson(list);
    });
    ctx.router.post(base + "/accounts", Access::Tenant, BodyRule::record(kAccountMembers), [&ctx](Request& request) {
        const std::optional<json> body = request.jsonObject();
        if (!body)
            return Response::error(400, "Request body must be a JSON object");
        // Trimmed before the check for a taken code, so " 1001 " cannot stand beside "1001"; a
        // value of spaces alone counts as missing.
        const QString group = textField(*body, "accountGroupId").trimmed();
        const QString code = textField(*body, "code").trimmed();
        const QString name = textField(*body, "name").trimmed();
        const QString type = textField(*body, "accountType");
        if (group.isEmpty() || code.isEmpty() || name.isEmpty())
            return Response::error(400, "Group, code and name are required");
        if (!kAccountTypes.contains(type))
            return Response::error(400, "Unknown account type");
        const QString tenant = request.tenantId();
        // The check and the insert share a transaction, so that no other account can take the code
        // between them.
        return ctx.store.transaction([&] {
            if (ctx.store.findOne(tenant, kAccounts, "code", code))
                return Response::error(409, QStringLiteral("Account code %1 already exists").arg(code));
            json account = makeAccount(group, code, name, type, false);
            if (const QString parent = textField(*body, "parentAccountId"); !parent.isEmpty())
                account["parentAccountId"] = toStd(parent);
            return Response::ofJson(ctx.store.insert(tenant, kAccounts, std::move(account)), 201);
        });
    });
    ctx.router.post(base + "/journal-entries", Access::Tenant, BodyRule::record(kJournalEntryMembers),
                    [&ctx](Request& request) { return createEntry(ctx, request); });
    ctx.router.post(base + "/journal-entries/{id}/reverse", Access::Tenant, BodyRule::none(),
                    [&ctx](Request& request) { return reverseEntry(ctx, request); });
    ctx.router.get(base + "/daybook", Access::Tenant, [&ctx](Request& request) {
        const QDate day = localDay(request.queryValue("date"));
        if (!day.isValid())
            return Response::error(400, "A date is required");
        std::vector<json> found;
        // Server-only members are dropped first and the totals added after, on copies alone.
        for (json& entry : entriesOf(ctx, request.tenantId()))
            if (localDay(textField(entry, "voucherDate")) == day)
                found.push_back(withTotals(present(std::move(entry))));
        // In the order of the moments, not of their texts: a sale sent with the tenant's wall-clock time
        // ("…T09:05:26") and a credit note stored in UTC ("…T04:04:37Z", 09:34 in India) compare wrongly
        // as text.
        const auto at = [](const json& entry) {
            const std::optional<QDateTime> moment = parseMoment(textField(entry, "voucherDate"));
            return moment ? onTenantClock(*moment).toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        };
        std::stable_sort(found.begin(), found.end(), [&at](const json& a, const json& b) { return at(a) < at(b); });
        json list = json::array();
        for (json& entry : found)
            list.push_back(std::move(entry));
        return Response::ofJson(list);
    });
    ctx.router.get(base + "/trial-balance", Access::Tenant, [&ctx](Request& r) { return trialBalance(ctx, r); });
    ctx.router.get(base + "/profit-loss", Access::Tenant, [&ctx](Request& r) { return profitLoss(ctx, r); });
    ctx.router.get(base + "/balance-sheet", Access::Tenant, [&ctx](Request& r) { return balanceSheet(ctx, r); });
    ctx.router.get(base + "/accounts/{id}/ledger", Access::Tenant, [&ctx](Request& r) { return ledger(ctx, r); });
}

// Fills only the tenant "greenlife". The dates are counted back from now, so the vouchers fall in
// recent periods whenever the data is made.
void seedAccountingDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kAccounts).total > 0)
        return; // the data file may be reused: add only what is missing
    seedChart(ctx, tenant);
    // Looks the account up by code, so it works only after seedChart has run.
    const auto id = [&](const char* code) {
        auto account = ctx.store.findOne(tenant, kAccounts, "code", code);
        return account ? (*account)["id"] : json(nullptr);
    };
    const auto line = [&](const char* code, const char* side, double amount) {
        return json{{"id", toStd(DocumentStore::newId())},
                    {"accountId", id(code)},
                    {"accountName", ctx.store.findOne(tenant, kAccounts, "code", code).value_or(json::object())
                                        .value("name", "")},
                    {"entryType", side},
                    {"amount", amount}};
    };
    const QDateTime now = serverNowUtc();
    // storeVoucher does not check the balance, so the figures here must agree by themselves:
    // 200,000 + 50,000 = 250,000.
    storeVoucher(ctx, tenant, kVoucherKinds[0], now.addDays(-7).toString(Qt::ISODateWithMs),
                 QStringLiteral("Capital brought in"),
                 json::array({line("1002", "Dr", 200000.0), line("1001", "Dr", 50000.0),
                              line("3001", "Cr", 250000.0)}),
                 QStringLiteral("Admin"), false);
    // Entry 1 is "Payment". After it the bank stands at 200,000 - 18,000 = 182,000.
    storeVoucher(ctx, tenant, kVoucherKinds[1], now.addDays(-2).toString(Qt::ISODateWithMs),
                 QStringLiteral("Shop rent for the month"),
                 json::array({line("5100", "Dr", 18000.0), line("1002", "Cr", 18000.0)}), QStringLiteral("Admin"),
                 false);
}

}  // namespace

// Gives code outside this file the same rounding, so that its amounts agree with the vouchers to
// the paisa.
qint64 bookPaise(double amount)
{
    return paise(amount);
}

double bookRupees(qint64 amountPaise)
{
    return rupees(amountPaise);
}

// An empty id gives nullopt without a lookup.
std::optional<json> bookAccount(ServerContext& ctx, const QString& tenant, const QString& id)
{
    return id.isEmpty() ? std::nullopt : ctx.store.get(tenant, kAccounts, id);
}

// Accepts every kind in the table, also those a request cannot name. The lines must already be
// balanced and on known accounts. The voucher gets no "source", so it can be reversed through the
// route, unlike one made by postDocument.
json postVoucher(ServerContext& ctx, const Request& request, const QString& type, const QString& date,
                 const QString& narration, json lines)
{
    const VoucherKind* kind = voucherKind(type);
    // The type is expected to come from the calling code, so an unknown one is a programming error
    // and throws instead of giving a 400.
    if (!kind)
        throw std::logic_error("postVoucher: no voucher type " + type.toStdString());
    return present(storeVoucher(ctx, request.tenantId(), *kind, date, narration, std::move(lines),
                                userName(ctx, request), false));
}

// Cash and Bank are types of their own but count as assets wherever sides or totals are worked
// out.
bool assetType(const std::string& type)
{
    return type == "Asset" || type == "Cash" || type == "Bank";
}

bool debitSideType(const std::string& type)
{
    return assetType(type) || type == "Expense";
}

// The day is taken on the tenant's clock, not cut from the text: "2024-03-05T20:00:00Z" is 01:30
// on 6 March for a tenant on Indian time.
QDate bookDay(const QString& text)
{
    auto moment = parseMoment(text);
    return moment ? tenantDay(*moment) : QDate();
}

// The postings of the vouchers whose local day lies in [from, to] (an invalid bound is open), summed per
// account in paise, debit-positive.
std::map<std::string, qint64> postedBalances(ServerContext& ctx, const QString& tenant, QDate from, QDate to)
{
    // Accounts without a posting in the range are absent, and callers read that as 0. As each
    // balanced voucher adds up to 0, so do all the sums together, which is why the trial balance's
    // columns can agree.
    std::map<std::string, qint64> out;
    for (const json& entry : entriesOf(ctx, tenant)) {
        const QDate day = localDay(textField(entry, "voucherDate"));
        if ((from.isValid() && day < from) || (to.isValid() && day > to))
            continue;
        for (const json& line : entry["lines"]) {
            const qint64 p = paise(line.value("amount", 0.0));
            out[textOf(line, "accountId")] += textOf(line, "entryType") == "Dr" ? p : -p;
        }
    }
    return out;
}

std::vector<json> chartOfAccounts(ServerContext& ctx, const QString& tenant)
{
    return accountsOf(ctx, tenant);
}

// Blank counts as cash, and case and outer spaces are ignored. Every other mode goes to the bank,
// "UPI" and "Credit" alike, so ask only about money that was really paid.
const char* moneyAccount(const QString& paymentMode)
{
    return paymentMode.trimmed().compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0 || paymentMode.trimmed().isEmpty()
               ? "1001"
               : "1002";
}

std::pair<qint64, qint64> gstHalves(qint64 gstPaise)
{
    // The client's own split, so a bill shows, prints and is posted with the same halves.
    const qint64 central = paise(kelvora::splitGst(rupees(gstPaise)).cgst);
    // The second half is what remains, not a rounding of its own, so the two always add up to the
    // tax: of 5 paise, a first half of 3 leaves 2.
    return {central, gstPaise - central};
}

// The text promises that nothing was saved, so it has to be thrown inside the transaction that
// also writes the document.
BooksNotPosted::BooksNotPosted(const QString& why)
    : RequestFailure(500, QStringLiteral("The books could not be posted, so nothing was saved: %1").arg(why))
{
}

// Makes the voucher for a source match the given lines: it creates one, rewrites the one there is,
// or removes it when nothing is left to post. Calling it again after an edit therefore does not
// count the document twice.
void postDocument(ServerContext& ctx, const QString& tenant, const QString& source, const QString& type,
                  const QString& date, const QString& narration, const std::vector<BookLine>& lines)
{
    const QString document = narration.isEmpty() ? source : narration;
    const VoucherKind* kind = voucherKind(type);
    if (!kind)
        throw BooksNotPosted(QStringLiteral("%1 has no voucher type %2").arg(document, type));
    ctx.store.transaction([&] {
        auto existing = ctx.store.findOne(tenant, kEntries, "source", source);
        json stored = json::array();
        qint64 dr = 0, cr = 0;
        bool seeded = false;
        for (const BookLine& line : lines) {
            // Lets a caller pass its full set of lines, such as tax lines for a sale without tax,
            // with no empty postings stored.
            if (line.amountPaise == 0)
                continue;
            auto account = ctx.store.findOne(tenant, kAccounts, "code", QLatin1String(line.code));
            // The first missing account brings in the starting chart, at most once per call. A
            // code that is not in that chart is still missing afterwards and ends in the exception
            // below.
            if (!account && !seeded) {
                seedChart(ctx, tenant);
                seeded = true;
                account = ctx.store.findOne(tenant, kAccounts, "code", QLatin1String(line.code));
            }
            if (!account)
                throw BooksNotPosted(QStringLiteral("%1 posts to account %2, which the chart of accounts does not have")
                                         .arg(document, QLatin1String(line.code)));
            // A negative debit would really be a credit, so it is refused even where the totals
            // would agree.
            if (line.amountPaise < 0)
                throw BooksNotPosted(QStringLiteral("%1 would post %2 of %3 to %4 %5")
                                         .arg(document, line.debit ? QStringLiteral("a debit") : QStringLiteral("a credit"),
                                              QString::number(rupees(line.amountPaise), 'f', 2), QLatin1String(line.code),
                                              textField(*account, "name")));
            (line.debit ? dr : cr) += line.amountPaise;
            // The account's id and name are copied from the chart, so callers need to know only
            // its code.
            stored.push_back(json{{"id", toStd(DocumentStore::newId())},
                                  {"accountId", (*account)["id"]},
                                  {"accountName", (*account)["name"]},
                                  {"entryType", line.debit ? "Dr" : "Cr"},
                                  {"amount", rupees(line.amountPaise)}});
        }
        // Also reached when every line was 0, because those were skipped above.
        if (stored.empty()) {
            // Nothing to post: the document is out of the books, or of 0.
            if (existing)
                ctx.store.remove(tenant, kEntries, textField(*existing, "id"));
            return;
        }
        // For a sale of 105.00 with 5.00 tax, the debit of 10500 paise must meet credits of 10000
        // + 250 + 250.
        if (dr != cr)
            throw BooksNotPosted(QStringLiteral("the debits of %1 (%2) and its credits (%3) do not agree")
                                     .arg(document, QString::number(rupees(dr), 'f', 2), QString::number(rupees(cr), 'f', 2)));
        // Only date, narration and lines are replaced; the voucher keeps its id, number, type and
        // creation time through every edit.
        if (existing) {
            (*existing)["voucherDate"] = toStd(date);
            (*existing)["narration"] = toStd(narration);
            (*existing)["lines"] = std::move(stored);
            ctx.store.put(tenant, kEntries, textField(*existing, "id"), *existing);
            return;
        }
        // storeVoucher does not know the source, so it is added by a second write in the same
        // transaction. Without it the next edit would post a second voucher, and the reverse route
        // would accept this one.
        json entry = storeVoucher(ctx, tenant, *kind, date, narration, std::move(stored), QStringLiteral("System"), true);
        entry["source"] = toStd(source);
        ctx.store.put(tenant, kEntries, textField(entry, "id"), entry);
    });
}

// Matches by the start of the text, so the prefix must end where the id ends: "sale:1" would also
// take out "sale:12". An empty prefix would match every voucher, typed ones included.
void unpostDocuments(ServerContext& ctx, const QString& tenant, const QString& sourcePrefix)
{
    ctx.store.transaction([&] {
        // The loop runs over a list already read from the store, so removing entries does not
        // disturb it.
        for (const json& entry : entriesOf(ctx, tenant))
            if (textField(entry, "source").startsWith(sourcePrefix))
                ctx.store.remove(tenant, kEntries, textField(entry, "id"));
    });
}

// Uses the same prefix match as unpostDocuments. The vouchers come back whole, with "source" and
// "reversedBy", so pass them through present before sending them to a client.
std::vector<json> documentVouchers(ServerContext& ctx, const QString& tenant, const QString& sourcePrefix)
{
    std::vector<json> found;
    for (json& entry : entriesOf(ctx, tenant))
        if (textField(entry, "source").startsWith(sourcePrefix))
            found.push_back(std::move(entry));
    return found;
}

// Both functions are local to this file; this line hands them on under the family name
// "accounting".
KELVORA_ROUTE_FAMILY(accounting, registerAccountingRoutes, seedAccountingDemo)

}  // namespace kelvora::server
