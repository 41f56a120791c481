/*
 * Recasts the server's reply for a credit or debit note as an invoice-shaped map plus one map per
 * returned line. Both builders settle the note's number first, then fill the document, then pass
 * each line through noteLine(), which gives the items of both notes the same keys. They differ in
 * their base: a credit note overwrites a copy of the original invoice, while a debit note builds
 * its map from nothing. The credit note also reads its main amounts strictly, and a reply of the
 * wrong shape ends in a JsonKindError rather than a half-filled note.
 */
#include "features/returns/models/note_documents.h"

#include "core/calc_engine/helpers.h"
#include "core/calc_engine/paise.h"
#include "core/number_text.h"
#include "features/returns/models/sales_return.h"
#include "core/calc_engine/tax_engine.h"

namespace kelvora {

namespace {

// The member as it was sent, or `fallback` when absent or null.
json sentOr(const json& object, std::string_view key, json fallback)
{
    const json* value = jsonField(object, key);
    // Only null and absence bring in the fallback: a sent 0, false or empty text is kept, and the
    // value's kind is not checked.
    return value && !value->is_null() ? *value : fallback;
}

// The tax inside `amount` at `rate` percent, to the paisa, split into its CGST and SGST halves.
GstHalves taxInside(double amount, double rate)
{
    if (rate <= 0)
        return {};
    // The amount already includes the tax, so it is divided rather than multiplied: 112 at 12
    // percent is 112 - 112 / 1.12 = 12, split into 6 and 6.
    return splitGst(roundTo2(amount - amount / (1 + rate / 100.0)));
}

// The document's CGST and SGST: the GST to the paisa, one half rounded and the other the rest.
void putHalves(json& document, double gst)
{
    const GstHalves halves = splitGst(roundTo2(gst));
    document["sgstAmount"] = halves.sgst;
    document["cgstAmount"] = halves.cgst;
}

// What a note works out for one of its lines; the rest the line carries as it was sent.
struct NoteLineFigures {
    // Kept as json so that the value goes into the item just as it was sent, without conversion.
    json freeQuantity;
    double unitPrice = 0;
    double totalPrice = 0;
    double gstPercent = 0;
    json saleUnit;
};

// A returned line as the invoice layout prints it; its tax is the GST inside its total.
json noteLine(const json& line, const NoteLineFigures& f)
{
    // Worked out from the line's total, so any tax amounts the reply carries for the line are not
    // used.
    const GstHalves halves = taxInside(f.totalPrice, f.gstPercent);
    json item = json::object();
    item["medicineName"] = sentOr(line, "medicineName", "");
    item["hsnCode"] = sentOr(line, "hsnCode", "");
    item["batchNumber"] = sentOr(line, "batchNumber", "");
    item["expiryDate"] = sentOr(line, "expiryDate", "");
    item["quantity"] = sentOr(line, "quantityReturned", 0);
    item["freeQuantity"] = f.freeQuantity;
    item["unitPrice"] = f.unitPrice;
    item["totalPrice"] = f.totalPrice;
    item["mrpPrice"] = sentOr(line, "mrpPrice", 0);
    item["gstPercent"] = f.gstPercent;
    item["cgstAmount"] = halves.cgst;
    item["sgstAmount"] = halves.sgst;
    // Written as 0 instead of copied, so a discount on the original line does not appear on the
    // note.
    item["tradeDiscountPercent"] = 0;
    item["schemeDiscountPercent"] = 0;
    item["discountAmount"] = 0;
    item["saleUnit"] = f.saleUnit;
    return item;
}

// Hands back the same reference, so a check can stand inside an expression; the value must outlive
// its use.
const json& objectOrThrow(const json& value, std::string_view key)
{
    if (!value.is_object())
        throw JsonKindError(key, "an object");
    return value;
}

} // namespace

NoteDocument creditNoteDocument(const json& reply, const QString& id)
{
    objectOrThrow(reply, "credit note");
    NoteDocument note;
    const QString own = readAnyText(reply, "creditNoteNumber");
    note.number = own.isEmpty() ? id : own;
    const double refund = strictNumber(reply, "refundAmount");
    const double gst = strictNumber(reply, "gstRefund");

    // Absent and null are caught here, before the pointer is read; any other value that is no
    // object is caught by objectOrThrow() below.
    const json* original = jsonField(reply, "originalInvoice");
    if (!original || original->is_null())
        throw JsonKindError("originalInvoice", "an object", true);
    // A copy, so the reply stays unchanged. Fields not overwritten below keep the invoice's
    // values, which is why each amount that differs on the note has to be set here.
    json document = objectOrThrow(*original, "originalInvoice");
    document["invoiceNumber"] = ss(note.number);
    document["creditNoteNumber"] = ss(note.number);
    document["discountAmount"] = 0;
    putHalves(document, gst);
    document["totalAmount"] = refund;
    // The refund as it was settled: on a sale still owed, first against its dues (then the note shows
    // that part beside what was paid out), the rest paid out.
    const CreditNoteResponse settled = CreditNoteResponse::fromJson(reply);
    // Compared in paise, so an amount that comes to 0 paise does not count as set against dues.
    const bool againstDues = toPaise(settled.adjustedAgainstDues) > 0;
    // For a refund of 500 with 200 set against dues and no paid-out figure sent, this is 300,
    // isPaid is false and the status text names the 200.
    document["amountPaid"] = settled.refundPaidOut;
    document["amountRemaining"] = 0;
    document["isPaid"] = !againstDues;
    // Without such a part, paymentStatus stays as the invoice had it.
    if (againstDues)
        document["paymentStatus"] = ss(QStringLiteral("Adjusted Against Dues: Rs. ") + formatMoney2(settled.adjustedAgainstDues));
    note.document = std::move(document);

    for (const json& line : requiredList(reply, "items")) {
        objectOrThrow(line, "items");
        const double rate = strictNumber(line, "gstPercent");
        const double lineRefund = strictNumber(line, "refundAmount");
        const double price = strictNumber(line, "unitPrice");
        // The unit price loses its tax but the line total keeps it: 112 at 12 percent prints as
        // 100. Free units come from freeQuantityReturned, then freeQuantity, then 0.
        json item = noteLine(line, {.freeQuantity = sentOr(line, "freeQuantityReturned", sentOr(line, "freeQuantity", 0)),
                                    .unitPrice = rate > 0 ? price / (1 + rate / 100.0) : price,
                                    .totalPrice = lineRefund,
                                    .gstPercent = rate,
                                    .saleUnit = sentOr(line, "saleUnit", "Strip")});
        note.items.push_back(std::move(item));
    }
    return note;
}

NoteDocument debitNoteDocument(const json& reply, const QString& id)
{
    objectOrThrow(reply, "debit note");
    NoteDocument note;
    const QString own = readAnyText(reply, "debitNoteNumber");
    note.number = own.isEmpty() ? id : own;
    // The purchase may be missing: the payment mode then becomes "Credit" and the GST number stays
    // empty. If present, it must be an object.
    const json purchase = sentOr(reply, "originalPurchase", json());
    if (!purchase.is_null())
        objectOrThrow(purchase, "originalPurchase");
    const QString paymentMode = purchase.is_null() ? QString() : readAnyText(purchase, "paymentMode");
    // Held as json and used for both the total and the amount paid, so the two cannot differ.
    const json total = sentOr(reply, "debitAmount", 0);
    const double gst = readDouble(reply, "gstDebit");

    json document = json::object();
    document["invoiceNumber"] = ss(note.number);
    document["debitNoteNumber"] = ss(note.number);
    document["createdAt"] = sentOr(reply, "createdAt", json());
    document["customerName"] = ss(readAnyText(reply, "supplierName"));
    document["paymentMode"] = ss(paymentMode.isEmpty() ? QStringLiteral("Credit") : paymentMode);
    document["totalAmount"] = total;
    document["amountPaid"] = total;
    document["amountRemaining"] = 0;
    putHalves(document, gst);
    document["discountAmount"] = 0;
    document["isWholesale"] = false;
    document["excludeFromGst"] = false;
    document["isZeroGst"] = false;
    document["customerGstNumber"] = ss(purchase.is_null() ? QString() : readAnyText(purchase, "supplierGst"));
    document["customerPhone"] = "";
    note.document = std::move(document);

    // Unlike a credit note, a debit note without a list of items is accepted and simply has no
    // lines.
    if (!jsonIsMissing(reply, "items")) {
        for (const json& line : requiredList(reply, "items")) {
            objectOrThrow(line, "items");
            const double amount = readDouble(line, "debitAmount");
            const double rate = readDouble(line, "gstPercent");
            // The unit cost is taken as it stands, with no tax removed, unlike the unit price of a
            // credit note.
            json item = noteLine(line, {.freeQuantity = sentOr(line, "freeQuantityReturned", 0),
                                        .unitPrice = readDouble(line, "unitCost"),
                                        .totalPrice = amount,
                                        .gstPercent = rate,
                                        .saleUnit = sentOr(line, "unit", "Strip")});
            note.items.push_back(std::move(item));
        }
    }
    return note;
}

} // namespace kelvora
