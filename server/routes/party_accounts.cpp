/*
 * Works out what customers and suppliers were billed, returned, paid and still owe, from the
 * stored invoices and purchases each time it is asked. Each document is first turned into a
 * PartyAccount in whole paise, and these are then added up for one party, for every customer or
 * for the whole tenant. Customers' accounts also take in opening balances, which live only as
 * vouchers in the books: one function posts them and another reads them back from the voucher
 * lines. Estimates and delivery challans are left out of all the sums.
 */
#include "routes/party_accounts.h"

#include "core/document_store.h"
#include "core/server_context.h"
#include "routes/accounting_postings.h"
#include "routes/sales_figures.h"

#include <QSet>

#include <algorithm>

namespace kelvora::server {

namespace {

const QString kInvoices = QStringLiteral("invoices");
const QString kPurchases = QStringLiteral("purchases");
// A voucher's source is this prefix followed by the customer's id. Posting and reading back both
// rely on it.
const QString kOpeningPrefix = QStringLiteral("opening:customer:");

// A missing or non-numeric amount counts as 0. Each amount is converted before any adding, so the
// sums are of whole paise.
qint64 paiseOf(const json& doc, const char* key)
{
    const auto it = doc.find(key);
    return it != doc.end() && it->is_number() ? bookPaise(it->get<double>()) : 0;
}

// A document of `total`, of which `back` came back and `given` was paid: it owes what is left, and of
// what was paid only what the kept goods are worth stays paid (the rest came back as money).
PartyAccount figures(qint64 total, qint64 back, qint64 given, const QString& date)
{
    PartyAccount one;
    one.billed = total;
    one.returned = back;
    // With total 1000, back 300 and given 900, paid is cut to 700. The inner max keeps the upper
    // bound from falling below 0, which std::clamp does not allow.
    one.paid = std::clamp<qint64>(given, 0, std::max<qint64>(0, total - back));
    // With total 1000, back 300 and given 500, 200 is owed. An overpaid document owes 0 rather
    // than less, so its excess does not lower what the party's other documents owe.
    one.owing = std::max<qint64>(0, total - back - given);
    one.documents = 1;
    one.lastDate = date;
    return one;
}

// Without a partyKey it reads the tenant's whole collection, otherwise only the documents whose
// field equals partyId.
std::vector<json> all(ServerContext& ctx, const QString& tenant, const QString& collection, const char* partyKey = nullptr,
                      const QString& partyId = {})
{
    ListQuery query;
    if (partyKey)
        query.equals.emplace_back(QString::fromLatin1(partyKey), partyId);
    return ctx.store.list(tenant, collection, query).items;
}

}  // namespace

void PartyAccount::add(const PartyAccount& one)
{
    opening += one.opening;
    billed += one.billed;
    returned += one.returned;
    paid += one.paid;
    owing += one.owing;
    documents += one.documents;
    // Compared as text, which follows time for ISO dates of one form; an empty date sorts below
    // any other.
    lastDate = std::max(lastDate, one.lastDate);
}

QDate documentDay(const json& doc, const char* dateKey)
{
    // createdAt steps in when the document's own date is unreadable as well as when it is missing.
    // If neither can be read the day is invalid, and PartyPeriod::contains refuses it even for an
    // open period.
    QDateTime when = parseStoredTime(textField(doc, dateKey));
    if (!when.isValid())
        when = parseStoredTime(textField(doc, "createdAt"));
    return when.isValid() ? when.date() : QDate();
}

bool isSale(const json& invoice)
{
    // Only a boolean true makes an estimate; a missing flag or one of another type leaves the
    // invoice a sale.
    const auto estimate = invoice.find("isEstimate");
    return !(estimate != invoice.end() && estimate->is_boolean() && estimate->get<bool>());
}

bool isBill(const json& purchase)
{
    // A purchase without a documentType counts as a bill.
    return textField(purchase, "documentType") != QLatin1String("Delivery Challan");
}

PartyAccount saleFigures(const json& invoice)
{
    QString date = textField(invoice, "invoiceDate");
    if (date.isEmpty())
        date = textField(invoice, "createdAt");
    // A refund paid out came out of what was paid.
    return figures(paiseOf(invoice, "totalAmount"), paiseOf(invoice, "returnedAmount"),
                   paiseOf(invoice, "amountPaid") - paiseOf(invoice, "refundPaidOut"), date);
}

PartyAccount billFigures(const json& purchase)
{
    // What the supplier paid back on the debit notes came out of what was paid.
    return figures(paiseOf(purchase, "totalAmount"), paiseOf(purchase, "debitNoteAmount"),
                   paiseOf(purchase, "amountPaid") - paiseOf(purchase, "debitNoteRefund"), textField(purchase, "purchaseDate"));
}

PartyAccount customerAccount(ServerContext& ctx, const QString& tenant, const QString& customerId, const PartyPeriod& period)
{
    PartyAccount account;
    for (const json& invoice : all(ctx, tenant, kInvoices, "customerId", customerId))
        if (isSale(invoice) && period.contains(documentDay(invoice, "invoiceDate")))
            account.add(saleFigures(invoice));
    // An opening balance still has to be dated on or before the period's end to count.
    if (!period.from.isValid()) {
        const auto openings = customerOpenings(ctx, tenant);
        if (const auto it = openings.find(customerId); it != openings.end() && period.contains(it->second.day))
            account.opening = it->second.amount;
    }
    return account;
}

std::map<QString, PartyAccount> customerAccounts(ServerContext& ctx, const QString& tenant)
{
    std::map<QString, PartyAccount> accounts;
    // Used to send sales without a customer, or with one no longer stored, to the "" entry, so
    // that their dues stay in the total.
    QSet<QString> known;
    for (const json& customer : all(ctx, tenant, QStringLiteral("customers")))
        known.insert(textField(customer, "id"));
    for (const json& invoice : all(ctx, tenant, kInvoices))
        if (isSale(invoice)) {
            const QString id = textField(invoice, "customerId");
            accounts[known.contains(id) ? id : QString()].add(saleFigures(invoice));
        }
    // Openings follow the same rule as sales: one whose customer is not stored is added under "".
    for (const auto& [id, opening] : customerOpenings(ctx, tenant))
        accounts[known.contains(id) ? id : QString()].opening += opening.amount;
    return accounts;
}

// Includes the "" entry, so this can be more than the sum over the listed customers.
qint64 receivables(ServerContext& ctx, const QString& tenant)
{
    qint64 total = 0;
    for (const auto& [id, account] : customerAccounts(ctx, tenant))
        total += account.due();
    return total;
}

PartyAccount supplierAccount(ServerContext& ctx, const QString& tenant, const QString& supplierId, const PartyPeriod& period)
{
    PartyAccount account;
    for (const json& bill : all(ctx, tenant, kPurchases, "supplierId", supplierId))
        if (isBill(bill) && period.contains(documentDay(bill, "purchaseDate")))
            account.add(billFigures(bill));
    return account;
}

// Adds up bill by bill without grouping, so bills naming no known supplier count too.
qint64 payables(ServerContext& ctx, const QString& tenant)
{
    qint64 total = 0;
    for (const json& bill : all(ctx, tenant, kPurchases))
        if (isBill(bill))
            total += billFigures(bill).due();
    return total;
}

void postCustomerOpening(ServerContext& ctx, const QString& tenant, const json& customer, qint64 amountPaise, const QString& date)
{
    // true marks the debit line: 1100 is debited and 3001 credited with the same amount, which
    // keeps the voucher balanced.
    postDocument(ctx, tenant, kOpeningPrefix + textField(customer, "id"), QStringLiteral("Journal"), date,
                 QStringLiteral("Opening balance of %1").arg(textField(customer, "name")),
                 {{"1100", true, amountPaise}, {"3001", false, amountPaise}});
}

std::map<QString, OpeningBalance> customerOpenings(ServerContext& ctx, const QString& tenant)
{
    std::map<QString, OpeningBalance> openings;
    const std::vector<json> vouchers = documentVouchers(ctx, tenant, kOpeningPrefix);
    if (vouchers.empty())
        return openings;
    // Voucher lines name their account by id and not by code, so the id of 1100 is looked up
    // first.
    std::string receivable;
    for (const json& account : chartOfAccounts(ctx, tenant))
        if (textOf(account, "code") == "1100")
            receivable = textOf(account, "id");
    for (const json& voucher : vouchers) {
        // Cuts off the prefix: "opening:customer:c7" gives "c7".
        OpeningBalance& opening = openings[textField(voucher, "source").mid(kOpeningPrefix.size())];
        opening.day = bookDay(textField(voucher, "voucherDate"));
        // Only the receivable line counts, as the capital line carries the same amount on the
        // other side and would cancel it to 0. A debit adds and a credit subtracts.
        for (const json& line : voucher.value("lines", json::array()))
            if (textOf(line, "accountId") == receivable)
                opening.amount += (textOf(line, "entryType") == "Dr" ? 1 : -1) * paiseOf(line, "amount");
    }
    return openings;
}

}  // namespace kelvora::server
