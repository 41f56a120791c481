/*
 * Reads invoices and credit notes for a sales return and writes the request for one.
 * returnableItemsOf() turns a read invoice into the lines that can still come back, each priced at
 * its share of what the invoice came to. Search results and document headers go through the
 * lenient readers, but an invoice's lines use the strict ones, since refund prices are worked out
 * from them.
 */
#include "features/returns/models/sales_return.h"

#include "core/calc_engine/paise.h"

#include "features/returns/models/return_lines.h"

#include <algorithm>

namespace kelvora {

InvoiceSearchItem InvoiceSearchItem::fromJson(const json& o)
{
    InvoiceSearchItem i;
    i.id = readAnyText(o, "id");
    i.invoiceNumber = readAnyText(o, "invoiceNumber");
    i.customerName = readAnyText(o, "customerName");
    i.totalAmount = readDouble(o, "totalAmount");
    i.createdAt = readDateTimeOrNow(o, "createdAt");
    return i;
}

InvoiceItemDetail InvoiceItemDetail::fromJson(const json& o)
{
    InvoiceItemDetail i;
    // A figure that is no number raises an error here, and with it the reading of the whole
    // invoice fails, instead of giving a wrong price later.
    i.medicineId = strictText(o, "medicineId");
    i.medicineName = strictText(o, "medicineName");
    i.quantity = strictNumber(o, "quantity");
    i.unitPrice = strictNumber(o, "unitPrice");
    i.totalPrice = strictNumber(o, "totalPrice");
    i.cgstAmount = strictNumber(o, "cgstAmount");
    i.sgstAmount = strictNumber(o, "sgstAmount");
    i.freeQuantity = strictNumber(o, "freeQuantity");
    i.returnedQuantity = strictNumber(o, "returnedQuantity");
    i.returnedFreeQuantity = strictNumber(o, "returnedFreeQuantity");
    i.gstPercent = strictNumber(o, "gstPercent");
    return i;
}

InvoiceDetail InvoiceDetail::fromJson(const json& o)
{
    InvoiceDetail d;
    d.id = readAnyText(o, "id");
    d.invoiceNumber = readAnyText(o, "invoiceNumber");
    d.customerName = readAnyText(o, "customerName");
    d.totalAmount = readDouble(o, "totalAmount");
    d.items = readDocumentLines<InvoiceItemDetail>(o);
    return d;
}

CreditNoteResponse CreditNoteResponse::fromJson(const json& o)
{
    CreditNoteResponse c;
    c.id = readAnyText(o, "id");
    c.creditNoteNumber = readAnyText(o, "creditNoteNumber");
    c.reason = readAnyText(o, "reason");
    c.refundAmount = readDouble(o, "refundAmount");
    c.gstRefund = readDouble(o, "gstRefund");
    // A negative amount is taken as 0, so it cannot raise the paid-out part worked out below.
    c.adjustedAgainstDues = std::max(0.0, readDoubleOr(o, "adjustedAgainstDues", 0.0));
    const std::optional<double> paidOut = readOptDouble(o, "refundPaidOut");
    // When the server sends no paid-out part it is the refund less the dues, subtracted in paise
    // to avoid fractions drifting: 50000 - 20000 = 30000, or 300.00. Both amounts must have been
    // read by now.
    c.refundPaidOut = paidOut ? *paidOut : double(toPaise(c.refundAmount) - toPaise(c.adjustedAgainstDues)) / 100.0;
    c.isFullReturn = readFlag(o, "isFullReturn");
    c.originalInvoiceNumber = readAnyText(o, "originalInvoiceNumber");
    c.createdAt = readDateTimeOrNow(o, "createdAt");
    return c;
}

json CreateReturnRequest::toJson() const
{
    json lines = json::array();
    // A line is named by its medicine alone; no line id is sent, unlike in a debit note request.
    for (const ReturnItemRequest& item : items)
        lines.push_back(json{{"medicineId", ss(item.medicineId)},
                             {"quantityToReturn", item.quantityToReturn},
                             {"freeQuantityToReturn", item.freeQuantityToReturn}});
    return json{{"originalInvoiceId", ss(originalInvoiceId)}, {"reason", ss(reason)}, {"items", std::move(lines)}};
}

double clampQuantity(double value, double max)
{
    // std::clamp needs an upper bound no lower than the lower one, so a negative max counts as 0.
    // With max 3, 5 becomes 3 and -1 becomes 0.
    return std::clamp(value, 0.0, std::max(max, 0.0));
}

std::vector<ReturnableItem> returnableItemsOf(const InvoiceDetail& invoice)
{
    double lineSum = 0;
    for (const InvoiceItemDetail& line : invoice.items)
        lineSum += line.totalPrice;
    // Spreads the difference between the invoice total and its lines over all lines: lines of 600
    // and 400 on an invoice of 900 give 0.9. Without a positive sum the ratio is 0, which avoids
    // the division.
    const double ratio = lineSum > 0 ? invoice.totalAmount / lineSum : 0.0;
    std::vector<ReturnableItem> items;
    for (const InvoiceItemDetail& line : invoice.items) {
        ReturnableItem item;
        item.medicineId = line.medicineId;
        item.medicineName = line.medicineName;
        item.maxQuantity = leftToReturn(line.quantity, line.returnedQuantity);
        item.maxFreeQuantity = leftToReturn(line.freeQuantity, line.returnedFreeQuantity);
        // Divided by the quantity sold, not by what is left, so earlier returns do not change the
        // price: 600 * 0.9 / 10 = 54. A line with no paid units keeps its own unit price.
        item.unitPrice = line.quantity > 0 ? line.totalPrice * ratio / line.quantity : line.unitPrice;
        if (canComeBack(item))
            items.push_back(std::move(item));
    }
    return items;
}

} // namespace kelvora
