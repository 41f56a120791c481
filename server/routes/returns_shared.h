#pragma once

// What the return routes share with the sales and purchase routes.

#include "core/http.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

namespace kelvora::server {

struct ServerContext;

// Sold lines leave the stock (sign 1) or come back into it (sign -1), each line's quantity and free
// quantity in its sale unit, whatever the stock holds (it may go below 0); lines of unknown medicines
// are passed over. Defined with the invoices.
void moveSaleStock(ServerContext& ctx, const QString& tenant, const json& items, double sign);

// The kinds of a stock movement, as the stock adjustments list keeps them.
enum class StockMovement { Purchase = 0, Return = 1, Damage = 2, Correction = 3, Sale = 4 };

// Records a change of a medicine's stock made by another document (a purchase, a return, an edit of the
// medicine) in the stock adjustments list, with the stock before and after it; nothing when it did not
// change. Defined with the stock adjustments.
void recordStockMovement(ServerContext& ctx, const QString& tenant, const json& medicine, StockMovement kind,
                         double before, double after, const QString& reason, const QString& reference);

// The stock of each medicine the lines name (by medicineId) before a document moves it, for
// recordMovementsSince. Defined with the stock adjustments.
std::map<QString, double> stockOfLines(ServerContext& ctx, const QString& tenant, std::initializer_list<const json*> lineLists);

// Each of those medicines' net change of stock since `before` as one stock movement: `in` when it rose,
// `out` when it fell, nothing when it is where it was. Defined with the stock adjustments.
void recordMovementsSince(ServerContext& ctx, const QString& tenant, const std::map<QString, double>& before,
                          StockMovement in, StockMovement out, const QString& reason, const QString& reference);

// A purchase line's amounts (taxableAmount, gstAmount, totalAmount) worked out from its quantity,
// unitCost, discounts and gstPercent, as the purchase bills compute them. Defined with the purchases.
void pricePurchaseLine(json& line);

// The purchase in the books, dated as the bill (nothing for a delivery challan): purchases before GST
// and the input GST halves, against the money paid at the bill and what is owed to the supplier.
// Defined with the purchases.
void postPurchase(ServerContext& ctx, const QString& tenant, const json& purchase);

// What a sale still owes, written onto it (amountRemaining, isPaid, paymentStatus): its total less what
// was paid and what came back by credit notes, the part of the refunds paid out in money aside (that
// part came out of what was paid, not out of what was owed). Defined with the invoices.
void settleSaleDues(json& invoice);

// What a bill still owes: its total less what was paid and what went back by debit notes, the part the
// supplier pays back in money aside. Defined with the purchases.
double billStillOwed(const json& purchase);

// A document stored before it kept what its notes paid back in money is given it from the notes: a
// sale's `refundPaidOut` from its credit notes (defined with the sales returns), a purchase's
// `debitNoteRefund` from its debit notes' vouchers, each note's amount less what it took off the
// payables (defined with the purchases). Nothing when the document has it, or has no notes.
void fillRefundPaidOut(ServerContext& ctx, const QString& tenant, json& invoice);
void fillDebitNoteRefund(ServerContext& ctx, const QString& tenant, json& purchase);

// The credit notes raised against a sale (`collection` "creditNotes", `key` "originalInvoiceId") or the
// debit notes against a purchase ("debitNotes", "originalPurchaseId"), oldest first. Defined with the
// sales returns.
std::vector<json> notesAgainst(ServerContext& ctx, const QString& tenant, const QString& collection, const char* key,
                               const QString& documentId);

// The notes named as a sentence names them: "credit note CN-0003", "debit notes DN-0001, DN-0002"
// (`kind` the singular, `numberKey` the member holding a note's number). Defined with the sales returns.
QString notesNamed(const std::vector<json>& notes, const QString& kind, const char* numberKey);

// What an edit of a document that replaces its lines would leave short of what came back of them.
struct ReturnedShort {
    QString key;          // the goods, by their key
    QString name;         // the goods, as the stored line names them
    double returned = 0;  // what came back of them: paid units, or free units when `free`
    bool free = false;
    bool removed = false; // no edited line holds those goods any more
};

// Carries what came back of a document's lines by notes (their returnedQuantity and returnedFreeQuantity,
// which only the server sets) onto the edited lines that replace them. The lines carry no ids of their
// own: `storedKeys` and `editedKeys` say which goods each line is (a line whose goods no stored line has
// gets an empty key). What came back of the stored lines of one key is given to the edited lines of that
// key in their order, each up to its quantity and its free quantity. Whatever the edited lines held of
// these counts is replaced. The first goods the edited lines hold less of than came back, when there are
// any (the edited lines are then left as they are); `nameKey` names the goods of a stored line.
std::optional<ReturnedShort> carryReturned(const json& stored, const std::vector<QString>& storedKeys, json& edited,
                                           const std::vector<QString>& editedKeys, const char* nameKey);

// A sales return as POST /api/return records it (`body` of the same shape), dated `when` (now when
// empty): the credit note, the goods back in stock, the invoice and the books. Defined with the returns.
Response recordSalesReturn(ServerContext& ctx, const QString& tenant, const json& body, const QString& when = {});

// A page of a tenant's notes (credit or debit), newest first, as a bare list without their lines:
// ?page= (1) and ?pageSize= (50, at most 500). Defined with the sales returns.
Response listNotes(ServerContext& ctx, Request& request, const QString& collection);

// The id of a purchase's line: its own when it has one, else the purchase's id and the line's place.
inline QString purchaseLineId(const json& purchase, size_t index)
{
    const json& line = purchase.at("items").at(index);
    const QString own = textField(line, "id");
    return own.isEmpty() ? QStringLiteral("%1-%2").arg(textField(purchase, "id")).arg(index + 1) : own;
}

}  // namespace kelvora::server
