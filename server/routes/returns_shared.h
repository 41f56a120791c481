#pragma once

// What the return routes share with the sales and purchase routes.

#include "core/http.h"

namespace kelvora::server {

struct ServerContext;

// Sold lines leave the stock (sign 1) or come back into it (sign -1), each line's quantity and free
// quantity in its sale unit; lines of unknown medicines are passed over. Defined with the invoices.
void moveSaleStock(ServerContext& ctx, const QString& tenant, const json& items, double sign);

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
