#pragma once

// What the books' other route families read of the posted vouchers (routes/accounting.cpp).

#include "core/http.h"
#include "core/server_context.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <utility>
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

// The documents the server keeps (sales, purchases, returns, notes, payments, depreciation) reach the
// books as automatic vouchers on the starting chart's accounts, named by code: 1001 Cash, 1002 Bank,
// 1100 Accounts Receivable, 1310/1320 Input CGST/SGST, 1500 Accumulated Depreciation, 2001 Accounts
// Payable, 2110/2120 Output CGST/SGST, 4001 Sales, 5001 Purchases, 5500 Depreciation.
struct BookLine {
    const char* code;
    bool debit;
    qint64 amountPaise;
};

// The account money moves through for a payment mode: Cash for cash (or none given), Bank for the rest.
const char* moneyAccount(const QString& paymentMode);

// A GST amount split into its central and state halves, which add up to it: as the client splits it.
std::pair<qint64, qint64> gstHalves(qint64 gstPaise);

// The voucher of one document under `source` ("sale:<id>", ...), dated as the document: posted again it
// is replaced (keeping its number); lines of 0 are left out, and with fewer than two lines left it is
// removed. The chart is seeded when an account is missing. The lines must balance.
void postDocument(ServerContext& ctx, const QString& tenant, const QString& source, const QString& type,
                  const QString& date, const QString& narration, const std::vector<BookLine>& lines);

// Removes the vouchers of every source that starts with `sourcePrefix`.
void unpostDocuments(ServerContext& ctx, const QString& tenant, const QString& sourcePrefix);

// The vouchers of every source that starts with `sourcePrefix`, each with its `source`.
std::vector<json> documentVouchers(ServerContext& ctx, const QString& tenant, const QString& sourcePrefix);

// The tenant's chart of accounts, by code.
std::vector<json> chartOfAccounts(ServerContext& ctx, const QString& tenant);

}  // namespace kelvora::server
