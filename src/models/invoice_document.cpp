/*
 * Reads invoices and credit or debit notes into documents ready for printing, and derives their
 * line figures, totals and footer. NumberMember keeps several readings of each numeric key, so
 * parsing succeeds on a value of the wrong kind and the error appears only when a strict reading
 * is asked for. Lines take strict readings for their own figures, while the document's totals take
 * the lenient ones. Both hand their inputs to InvoiceCalculator::computeStored, and footerTaxes
 * works on the totals result that its caller passes in.
 */
#include "models/invoice_document.h"

#include "core/calc_engine/invoice_calculator.h"
#include "core/calc_engine/tax_engine.h"
#include "core/number_text.h"

#include <QStringList>

namespace kelvora {

NumberMember NumberMember::read(const json& object, std::string_view key)
{
    NumberMember m;
    m.key_ = key;
    // The text and the lenient reading are taken before any check of the kind, so they are filled
    // even when the value turns out missing or not a number.
    m.text_ = readString(object, key);
    m.loose_ = readDouble(object, key);
    if (jsonIsMissing(object, key))
        return m;
    const json& value = *jsonField(object, key);
    if (!value.is_number()) {
        // The wrong kind is only noted here; number() and numberText() throw for it later, so a
        // bad key that no output asks for does no harm.
        m.kind_ = Kind::Other;
        return m;
    }
    m.kind_ = Kind::Number;
    m.value_ = *strictOptNumber(object, key);
    // Only a JSON integer has a whole value: 2 has one, 2.0 does not. quantitySum depends on this
    // to choose its format.
    if (value.is_number_integer())
        m.whole_ = value.get<qint64>();
    return m;
}

void NumberMember::fault() const
{
    throw JsonKindError(key_, "a number");
}

// A missing key gives nothing and a wrong kind throws, so a caller can tell "not sent" from "sent
// as something else".
std::optional<double> NumberMember::number() const
{
    if (kind_ == Kind::Other)
        fault();
    return kind_ == Kind::Number ? std::optional(value_) : std::nullopt;
}

std::optional<QString> NumberMember::numberText() const
{
    if (kind_ == Kind::Other)
        fault();
    return kind_ == Kind::Number ? std::optional(text_) : std::nullopt;
}

InvoiceLine InvoiceLine::fromJson(const json& o)
{
    InvoiceLine l;
    l.medicineName = readOptString(o, "medicineName");
    l.itemName = readOptString(o, "itemName");
    l.name = readOptString(o, "name");
    l.saleUnit = readString(o, "saleUnit");
    l.hsnCode = readOptString(o, "hsnCode");
    l.hsn = readOptString(o, "hsn");
    l.batchNumber = readString(o, "batchNumber");
    l.expiryDate = readString(o, "expiryDate");
    // The expiry is kept both as sent and as a parsed time, so the original text survives when it
    // is no date.
    l.expiryTime = readDateTime(o, "expiryDate");
    l.mrp = NumberMember::read(o, "mrp");
    l.mrpPrice = NumberMember::read(o, "mrpPrice");
    l.quantity = NumberMember::read(o, "quantity");
    l.freeQuantity = NumberMember::read(o, "freeQuantity");
    l.unitPrice = NumberMember::read(o, "unitPrice");
    l.gstPercent = NumberMember::read(o, "gstPercent");
    l.tradeDiscountPercent = NumberMember::read(o, "tradeDiscountPercent");
    l.schemeDiscountPercent = NumberMember::read(o, "schemeDiscountPercent");
    l.itemDiscountPercent = NumberMember::read(o, "itemDiscountPercent");
    l.discountAmount = NumberMember::read(o, "discountAmount");
    l.totalPrice = NumberMember::read(o, "totalPrice");
    return l;
}

// Gives one printed line its discount, net rate and amount. The quantity and GST rate come from
// the caller, not from the line's own members. tradeMode selects the trade discount, compounded
// with the scheme, in place of the item discount.
LineFigures InvoiceLine::figures(double quantity, double gst, bool tradeMode, bool estimate) const
{
    const double rate = unitPrice.numberOr();
    const double trade = tradeDiscountPercent.numberOr();
    const double scheme = schemeDiscountPercent.numberOr();
    const double itemDiscount = itemDiscountPercent.numberOr();
    const double rupees = discountAmount.numberOr();
    const double total = totalPrice.numberOr();

    LineFigures f;
    f.discountPercent = tradeMode ? trade : itemDiscount;
    // A discount stored only in rupees is turned into a percentage: 20 off a rate of 50 times 4 is
    // 20 / 200, or 10, and the net rate becomes 45. The test of the product also prevents a
    // division by zero.
    if (f.discountPercent == 0.0 && rupees > 0.0 && rate * quantity > 0.0)
        f.discountPercent = rupees / (rate * quantity) * 100.0;
    f.netRate = rate * (1.0 - f.discountPercent / 100.0);
    // The scheme applies to the already reduced rate and is not added to the trade discount: a
    // rate of 100 with 10 trade and 5 scheme gives 90, then 85.5, not 85.
    if (tradeMode)
        f.netRate *= 1.0 - scheme / 100.0;
    // The amount is the line's own: the total the invoice stored for it, else the line as the totals
    // compute it (discounts, then GST, each rounded to paise), so the lines add up to the net total and a
    // queued sale prints as the server's copy of it does. On an estimate a discounted line, and one
    // without a stored total, is its value before GST.
    const InvoiceTotalsResult own = InvoiceCalculator::computeStored(
        false, {{rate, quantity, gst, trade, scheme, itemDiscount, rupees}});
    // front() on an empty vector is undefined, so an empty result falls back to a default one.
    const ItemCalcResult line = own.items.empty() ? ItemCalcResult{} : own.items.front();
    // This comes before the stored total is looked at, so a discounted estimate line ignores that
    // total. A percentage derived from rupees above counts as a discount here too.
    if (estimate && (f.discountPercent > 0.0 || scheme > 0.0))
        f.amount = line.taxable;
    else if (total > 0.0)
        f.amount = total;
    else
        f.amount = estimate ? line.taxable : line.total;
    return f;
}

bool InvoiceLine::hasTradeOrScheme() const
{
    return tradeDiscountPercent.numberOr() > 0.0 || schemeDiscountPercent.numberOr() > 0.0;
}

// The lines come from items and not from a key of o, so the caller must pass the list that belongs
// to this invoice.
InvoiceDocument InvoiceDocument::fromJson(const json& o, const std::vector<json>& items)
{
    InvoiceDocument d;
    d.type = readOptString(o, "type");
    d.invoiceType = readString(o, "invoiceType");
    // Three outcomes are kept apart: absent or null leaves isZeroGst unset, a boolean sets it, and
    // another kind only raises zeroGstFault, which strictZeroGst turns into an exception.
    if (const json* zeroGst = jsonField(o, "isZeroGst"); zeroGst && !zeroGst->is_null()) {
        if (zeroGst->is_boolean())
            d.isZeroGst = zeroGst->get<bool>();
        else
            d.zeroGstFault = true;
    }
    d.isWholesale = readFlag(o, "isWholesale");
    d.excludeFromGst = readFlag(o, "excludeFromGst");
    d.isPaid = readFlag(o, "isPaid");

    d.invoiceNumber = readOptString(o, "invoiceNumber");
    d.localId = readOptString(o, "localId");
    d.creditNoteNumber = readOptString(o, "creditNoteNumber");
    d.debitNoteNumber = readOptString(o, "debitNoteNumber");
    d.date = readOptString(o, "date");
    d.createdAt = readOptString(o, "createdAt");
    d.createdAtTime = readDateTime(o, "createdAt");
    d.paymentMode = readOptString(o, "paymentMode");
    d.paymentStatus = readOptString(o, "paymentStatus");
    d.terms = readOptString(o, "termsAndConditions");
    // termsText is a fallback, read only when termsAndConditions gave nothing.
    if (!d.terms)
        d.terms = readOptString(o, "termsText");

    d.customerName = readString(o, "customerName");
    d.customerPhone = readString(o, "customerPhone");
    d.customerAddress = readString(o, "customerAddress");
    d.customerState = readString(o, "customerState");
    d.customerStateCode = readString(o, "customerStateCode");
    d.customerGstNumber = readString(o, "customerGstNumber");
    d.customerPanNumber = readString(o, "customerPanNumber");
    d.customerAadharNumber = readString(o, "customerAadharNumber");
    d.customerFoodLicenceNumber = readString(o, "customerFoodLicenceNumber");
    d.customerDlNumber = readFirstString(o, {"customerDlNumber", "dlNumber"});

    d.cgstAmount = NumberMember::read(o, "cgstAmount");
    d.sgstAmount = NumberMember::read(o, "sgstAmount");
    d.amountPaid = NumberMember::read(o, "amountPaid");
    d.amountRemaining = NumberMember::read(o, "amountRemaining");

    d.lines.reserve(items.size());
    for (const json& item : items)
        d.lines.push_back(InvoiceLine::fromJson(item));
    return d;
}

// Pairs each invoice with the list at the same index, so both vectors must be in the same order.
Result<std::vector<InvoiceDocument>> InvoiceDocument::fromJsonLists(const std::vector<std::vector<json>>& itemLists,
                                                                    const std::vector<json>& invoices)
{
    // Checked before the loop so that itemLists[i] stays within bounds; a shortage fails the whole
    // batch. Surplus lists are ignored.
    if (itemLists.size() < invoices.size())
        return Failure(QStringLiteral("An invoice has no list of items"));
    std::vector<InvoiceDocument> documents;
    documents.reserve(invoices.size());
    for (std::size_t i = 0; i < invoices.size(); ++i)
        documents.push_back(fromJson(invoices[i], itemLists[i]));
    return Success{std::move(documents)};
}

// Unlike totals(), which treats a flag of the wrong kind as false, this throws for it.
bool InvoiceDocument::strictZeroGst() const
{
    if (zeroGstFault)
        throw JsonKindError("isZeroGst", "true or false");
    return isZeroGst.value_or(false);
}

QString InvoiceDocument::documentNumber() const
{
    // The first number that is present wins, even if its text is empty. The list holds pointers so
    // that the optionals are not copied.
    for (const std::optional<QString>* number : {&invoiceNumber, &localId, &creditNoteNumber, &debitNoteNumber})
        if (*number)
            return **number;
    return {};
}

QString InvoiceDocument::partyAddressLine() const
{
    const QString& address = customerAddress;
    const QString& state = customerState;
    QStringList parts;
    if (!address.isEmpty())
        parts << address;
    // A state already in the address (or containing it, an empty address included) is left out.
    if (!state.isEmpty() && state != address && !address.contains(state) && !state.contains(address))
        parts << state;
    if (!customerStateCode.isEmpty())
        parts << QStringLiteral("Code: ") + customerStateCode;
    return parts.join(QStringLiteral(", "));
}

QString InvoiceDocument::quantitySum() const
{
    // Two sums run side by side because one fractional quantity changes the format of the whole
    // result. Integers go into both: 2 and 3 print as 5, while 2 and 1.5 need the real sum, 3.5.
    qint64 whole = 0;
    double real = 0.0;
    bool anyReal = false;
    for (const InvoiceLine& line : lines) {
        if (line.quantity.missing())
            continue;
        if (const std::optional<qint64> w = line.quantity.whole()) {
            whole += *w;
            real += double(*w);
        } else {
            real += line.quantity.numberOr();
            anyReal = true;
        }
    }
    return anyReal ? formatReal(real) : QString::number(whole);
}

// Uses the lenient readings, so a quantity sent as the text "2" still counts. The values are
// matched by position and must keep the order that figures() uses for the same calculator input.
InvoiceTotalsResult InvoiceDocument::totals() const
{
    std::vector<StoredItemInput> inputs;
    inputs.reserve(lines.size());
    for (const InvoiceLine& l : lines)
        inputs.push_back({l.unitPrice.loose(), l.quantity.loose(), l.gstPercent.loose(), l.tradeDiscountPercent.loose(),
                          l.schemeDiscountPercent.loose(), l.itemDiscountPercent.loose(), l.discountAmount.loose()});
    return InvoiceCalculator::computeStored(isZeroGst.value_or(false), inputs);
}

FooterTaxes InvoiceDocument::footerTaxes(const InvoiceTotalsResult& totals, bool estimate) const
{
    FooterTaxes t;
    if (!estimate) {
        // Without the invoice's own amounts, the GST is split as the counter shows it.
        const GstHalves halves = splitGst(totals.gst);
        // Each half falls back on its own, so an invoice that stores only one of the two amounts
        // gets the other from the split.
        t.cgst = cgstAmount.missing() ? halves.cgst : cgstAmount.numberOr();
        t.sgst = sgstAmount.missing() ? halves.sgst : sgstAmount.numberOr();
    }
    // The taxes must be set before this line, since they are taken back out of the grand total: a
    // subtotal of 200, a grand total of 189 and two halves of 4.5 leave 180 before tax, hence a
    // discount of 20.
    t.discount = totals.subTotal - (totals.grandTotal - t.sgst - t.cgst);
    return t;
}

} // namespace kelvora
