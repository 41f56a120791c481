#pragma once

// What the return routes share with the sales and purchase routes.

#include "core/http.h"

#include <initializer_list>
#include <map>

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
