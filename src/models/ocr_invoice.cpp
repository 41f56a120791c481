/*
 * Turns the recognition service's reply into typed records from the top down: the reply's reader
 * passes the bill object to the bill's reader, which passes each list element to the line's
 * reader. Nothing is caught on the way, so one member of the wrong kind, however deep, costs the
 * caller the whole reply. Members without a field of their own are still read, so that their kind
 * counts too.
 */
#include "models/ocr_invoice.h"

#include <stdexcept>

namespace kelvora {

namespace {

// Members that are checked for their kind but not kept.
void checkTexts(const json& object, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        (void)strictOptText(object, key);
}

} // namespace

OcrInvoiceItem OcrInvoiceItem::fromJson(const json& o)
{
    OcrInvoiceItem item;
    item.medicineName = strictOptText(o, "medicine_name");
    item.packSize = strictOptText(o, "pack_size");
    item.hsnCode = strictOptText(o, "hsn_code");
    item.batchNo = strictOptText(o, "batch_no");
    item.expiryDate = strictOptText(o, "expiry_date");
    checkTexts(o, {"dosage_form"});
    item.quantity = readOptDouble(o, "quantity");
    item.freeQty = readOptDouble(o, "free_qty");
    item.mrp = readOptDouble(o, "mrp");
    item.rate = readOptDouble(o, "rate");
    item.discountPct = readOptDouble(o, "discount_pct");
    item.schemeDiscountPct = readOptDouble(o, "scheme_discount_pct");
    item.gstPct = readOptDouble(o, "gst_pct");
    item.netAmount = readOptDouble(o, "net_amount");
    return item;
}

OcrInvoiceData OcrInvoiceData::fromJson(const json& o)
{
    OcrInvoiceData data;
    // Members are read one after another and the first bad one ends the read: if both `items` and
    // `supplier_name` have the wrong kind, the error names `items`.
    if (const json* items = strictOptList(o, "items")) {
        for (const json& element : *items) {
            // An element that is no object, null included, is refused here and not skipped.
            if (!element.is_object())
                throw JsonKindError("items", "a list of objects");
            data.items.push_back(OcrInvoiceItem::fromJson(element));
        }
    }
    data.supplierName = strictOptText(o, "supplier_name");
    checkTexts(o, {"supplier_gstin", "supplier_phone"});
    data.invoiceNumber = strictOptText(o, "invoice_number");
    data.invoiceDate = strictOptText(o, "invoice_date");
    checkTexts(o, {"payment_terms"});
    data.grandTotal = readOptDouble(o, "grand_total");
    checkTexts(o, {"supplier_address", "supplier_dl_no"});
    data.invoiceDateParsed = strictOptText(o, "invoice_date_parsed");
    (void)strictOptInt(o, "total_items_count");
    checkTexts(o, {"notes"});
    return data;
}

OcrExtractResponse OcrExtractResponse::fromJson(const json& o)
{
    // Comes before any member is looked up, so a reply that is a list or a bare text gets this
    // message and not one about a member.
    if (!o.is_object())
        throw std::runtime_error("the reply is not a JSON object");
    OcrExtractResponse r;
    checkTexts(o, {"scan_id", "status"});
    // Without a bill object `invoiceData` stays unset, which differs from a bill whose `items`
    // list is empty.
    if (const json* data = strictOptObject(o, "invoice_data"))
        r.invoiceData = OcrInvoiceData::fromJson(*data);
    r.confidence = readDoubleOr(o, "confidence", 0);
    (void)strictOptInt(o, "processing_time_ms");
    checkTexts(o, {"message"});
    r.extractionMethod = strictOptText(o, "extraction_method");
    return r;
}

} // namespace kelvora
