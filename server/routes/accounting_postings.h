#pragma once

// What the books' other route families read of the posted vouchers (routes/accounting.cpp).

#include "core/http.h"
#include "core/server_context.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::server {

// Whether an account type is an asset ("Asset", and the cash and bank accounts' "Cash" and "Bank"), and
// whether its balance counts debits as positive (assets and expenses).
bool assetType(const std::string& type);
bool debitSideType(const std::string& type);

// Amounts as the books keep them: whole paise, and back to rupees.
qint64 bookPaise(double amount);
double bookRupees(qint64 amountPaise);

// An account of the tenant's chart by id; none for an empty or unknown id.
std::optional<json> bookAccount(ServerContext& ctx, const QString& tenant, const QString& id);

// Stores a voucher of `type` ("Contra", "Expense", ...) numbered in that type's sequence, made by the
// signed-in user; gives it as the server sends a voucher.
json postVoucher(ServerContext& ctx, const Request& request, const QString& type, const QString& date,
                 const QString& narration, json lines);

// The local day a date text names; an invalid date when it names none.
QDate bookDay(const QString& text);

// The postings of the vouchers whose local day lies in [from, to] (an invalid bound is open), summed per
// account id in paise, debit-positive.
std::map<std::string, qint64> postedBalances(ServerContext& ctx, const QString& tenant, QDate from, QDate to);

// The tenant's chart of accounts, by code.
std::vector<json> chartOfAccounts(ServerContext& ctx, const QString& tenant);

}  // namespace kelvora::server
