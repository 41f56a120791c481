#pragma once

// What a customer or a supplier has bought, paid, returned and still owes: one rule, used by every
// route that reports one of these figures (the customer list and card, its history, its ledger, the
// dashboard's credit due and the receivables' aging; the supplier list, its ledger and the payables'
// aging). The documents reach the books' receivables (1100) and payables (2001) by the same rule, so
// the trial balance carries the same dues: a sale owes its total less what was paid and what came back,
// a bill its total less what was paid and what went back by debit notes (what of a note was paid back
// in money came out of what was paid, not out of what is owed), and what a party owed before its
// documents here is an opening balance posted in the books.

#include "core/http.h"

#include <QDate>
#include <QString>

#include <map>

namespace kelvora::server {

struct ServerContext;

// A span of local days; an invalid bound is open.
struct PartyPeriod {
    QDate from;
    QDate to;
    bool contains(const QDate& day) const
    {
        return day.isValid() && (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
    }
};

// A party's figures, in paise.
struct PartyAccount {
    qint64 opening = 0;   // owed from before its documents here: the posted opening balance
    qint64 billed = 0;    // the documents' totals
    qint64 returned = 0;  // what came back by credit notes (or went back by debit notes)
    qint64 paid = 0;      // what was paid and kept: a refund paid out is no longer paid
    qint64 owing = 0;     // what the documents still owe
    qint64 documents = 0; // how many
    QString lastDate;     // the latest document's date text
    qint64 spent() const { return billed - returned; }
    qint64 due() const { return opening + owing; }
    void add(const PartyAccount& one);
};

// The local day a stored document counts on: its own date (`dateKey`), else its createdAt.
QDate documentDay(const json& doc, const char* dateKey);

// A sale: an invoice that is no estimate. A bill: a purchase that is no delivery challan.
bool isSale(const json& invoice);
bool isBill(const json& purchase);

// What one sale or one bill adds to its party's account.
PartyAccount saleFigures(const json& invoice);
PartyAccount billFigures(const json& purchase);

// Customers: one's account over the sales of `period`, the opening balance counted when the period is
// open at its start; every customer's (all time) by id, the sales of no known customer under "".
PartyAccount customerAccount(ServerContext& ctx, const QString& tenant, const QString& customerId, const PartyPeriod& period = {});
std::map<QString, PartyAccount> customerAccounts(ServerContext& ctx, const QString& tenant);
// What all customers owe: the books' receivables.
qint64 receivables(ServerContext& ctx, const QString& tenant);

// Suppliers, the same way over their bills.
PartyAccount supplierAccount(ServerContext& ctx, const QString& tenant, const QString& supplierId, const PartyPeriod& period = {});
qint64 payables(ServerContext& ctx, const QString& tenant);

// Opening balances: what a customer owed before its sales here, posted in the books as a voucher of
// its own (receivables against the owner's capital) dated `date`. Posting again replaces it.
struct OpeningBalance {
    qint64 amount = 0;
    QDate day;
};
void postCustomerOpening(ServerContext& ctx, const QString& tenant, const json& customer, qint64 amountPaise, const QString& date);
std::map<QString, OpeningBalance> customerOpenings(ServerContext& ctx, const QString& tenant);

}  // namespace kelvora::server
