#pragma once

// What the books' other route families read of the posted vouchers (routes/accounting.cpp).

#include "core/http.h"
#include "core/request_failure.h"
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

// A document's voucher that cannot be posted: its lines do not balance, one is below 0, or it names an
// account the chart does not have. Thrown from inside the request's transactions, so that the document
// is never stored (or edited) without its voucher: nothing the request did is kept, and it is answered
// 500 with a message saying that the books could not be posted and nothing was saved. The request
// passed every rule of its route before this, so the fault lies with figures the server worked out or
// a document it stored earlier, not with what the request could have sent otherwise.
class BooksNotPosted : public RequestFailure {
public:
    explicit BooksNotPosted(const QString& why);
};

// The voucher of one document under `source` ("sale:<id>", ...), dated as the document: posted again it
// is replaced (keeping its number). Lines of 0 are left out; a document that leaves none (an estimate,
// a sale of 0) has no voucher, and one it had is removed. Otherwise the lines must be above 0 and
// balance, in paise, on accounts of the chart (seeded when an account is missing): else BooksNotPosted,
// and the voucher stays as it was.
void postDocument(ServerContext& ctx, const QString& tenant, const QString& source, const QString& type,
                  const QString& date, const QString& narration, const std::vector<BookLine>& lines);

// Removes the vouchers of every source that starts with `sourcePrefix`.
void unpostDocuments(ServerContext& ctx, const QString& tenant, const QString& sourcePrefix);

// The vouchers of every source that starts with `sourcePrefix`, each with its `source`.
std::vector<json> documentVouchers(ServerContext& ctx, const QString& tenant, const QString& sourcePrefix);

// The tenant's chart of accounts, by code.
std::vector<json> chartOfAccounts(ServerContext& ctx, const QString& tenant);

}  // namespace kelvora::server
