#pragma once

// What the invoice list shows of one row (a server invoice or a local copy, as a JSON map), the status
// filter of its chips, and its selection.

#include "core/json_readers.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace kelvora {

namespace invoice_rows {

// The chips, in their order.
inline const QStringList kFilters{QStringLiteral("All"),  QStringLiteral("Online"), QStringLiteral("Offline"),
                                  QStringLiteral("Paid"), QStringLiteral("Unpaid"), QStringLiteral("Estimate")};

// The payment status in lower case; "paid" when the row has none.
QString paymentStatus(const json& row);
// Whether the row passes the status filter ("All", "Online", "Offline", "Estimate", "Unpaid"; any
// other text is a payment status compared in lower case).
bool passesFilter(const json& row, const QString& filter);
// The places in rows of the rows that pass, in their order.
std::vector<int> visibleRows(const std::vector<json>& rows, const QString& filter);

// The invoice number, else the id, else the queue id, else "N/A".
QString label(const json& row);
// totalAmount when above 0; else the sum of the lines' totalPrice; else amountReceived (or 0).
double amount(const json& row);
// "₹" and the amount with two decimals.
QString amountText(const json& row);
// The number of lines: the items list's length, else totalItemsCount, else 1.
int lineCount(const json& row);

enum class SyncChip { None, Pending, Failed };
SyncChip syncChip(const json& row);

// The small badges under a row, in their order.
enum class Badge { GstExcluded, ZeroGst, EInvoice, IrnCancelled, EWaybill };
std::vector<Badge> badges(const json& row);
QString badgeText(Badge badge);

} // namespace invoice_rows

// Everything a row card shows, read once from the row.
struct InvoiceRowView {
    QString id; // what selects the row (its id, else its queue id)
    QString label;
    bool wholesale = false;
    QString returnBadge; // "Full Return", "Partial Return" or empty
    QString customer;
    QString date;
    QString itemsText; // "3 items"
    std::vector<invoice_rows::Badge> badges;
    QString amount;
    invoice_rows::SyncChip chip = invoice_rows::SyncChip::None;
    QString syncError;
    QString paymentBadge; // the payment status as the row has it, when it is not "paid"
    QString paymentMode;

    static InvoiceRowView of(const json& row);
};

// The rows chosen in selection mode. Ids of rows no longer loaded stay chosen.
struct InvoiceSelection {
    QSet<QString> ids;
    bool active = false; // selection mode

    // Adds the id, or removes it when chosen; selection mode ends when nothing is left chosen.
    void toggle(const QString& id);
    // Adds every id given (removes none); selection mode stays on.
    void addAll(const QStringList& visibleIds);
    void clear();
    bool contains(const QString& id) const { return ids.contains(id); }
};

} // namespace kelvora
