#pragma once

#include "core/calc_engine/calc_results.h"
#include "core/json_readers.h"
#include "core/result.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace kelvora {

// A number member of a printed invoice as it came. The printed documents differ in what they make of a
// value of another kind (most end with a fault naming the member, the dot-matrix estimate prints a
// quantity as written, the totals read a numeric text), so the member keeps what each of them needs and
// the fault is raised only by the document that asks for the number.
class NumberMember {
public:
    NumberMember() = default;
    // `key` names the member in a fault; it must outlive the member (a literal).
    static NumberMember read(const json& object, std::string_view key);

    // Absent or null.
    bool missing() const { return kind_ == Kind::Missing; }
    // As strictOptNumber: absent or null nullopt; a value of another kind throws JsonKindError.
    std::optional<double> number() const;
    // As strictNumber.
    double numberOr(double fallback = 0.0) const { return number().value_or(fallback); }
    // As strictOptNumberText: a number in its text form (2 -> "2", 2.0 -> "2.0").
    std::optional<QString> numberText() const;
    // A number's value; anything else 0, never a fault.
    double numberOrZero() const { return kind_ == Kind::Number ? value_ : 0.0; }
    // As readString: the value's text whatever its kind ("" when absent or null).
    QString text() const { return text_; }
    // As readDouble: a number, or a text that is a number; anything else 0.
    double loose() const { return loose_; }
    // The value when it is held as an integer.
    std::optional<qint64> whole() const { return whole_; }

private:
    enum class Kind { Missing, Number, Other };
    void fault() const;

    std::string_view key_;
    Kind kind_ = Kind::Missing;
    double value_ = 0.0;
    double loose_ = 0.0;
    QString text_;
    std::optional<qint64> whole_;
};

// The figures of one item row of a printed invoice.
struct LineFigures {
    double discountPercent = 0.0;
    double netRate = 0.0;
    double amount = 0.0;
};

// One line of a printed invoice (an item map of the server's invoice).
struct InvoiceLine {
    std::optional<QString> medicineName;
    std::optional<QString> itemName;
    std::optional<QString> name;
    QString saleUnit;
    std::optional<QString> hsnCode;
    std::optional<QString> hsn;
    QString batchNumber;
    QString expiryDate;                    // as written
    std::optional<QDateTime> expiryTime;   // the expiry when it is an ISO 8601 text
    NumberMember mrp;
    NumberMember mrpPrice;
    NumberMember quantity;
    NumberMember freeQuantity;
    NumberMember unitPrice;
    NumberMember gstPercent;
    NumberMember tradeDiscountPercent;
    NumberMember schemeDiscountPercent;
    NumberMember itemDiscountPercent;
    NumberMember discountAmount; // rupees
    NumberMember totalPrice;

    // Never throws: a member of the wrong kind is a fault only where a document asks for its number.
    static InvoiceLine fromJson(const json& item);

    // The M.R.P.: `mrp`, else `mrpPrice`.
    double printedMrp() const { return (mrp.missing() ? mrpPrice : mrp).numberOr(); }
    // The discount, net rate and amount of the row. `tradeMode`: the row's discount is the trade discount
    // and the scheme discount applies to the net rate; `quantity` the quantity as a number; `gst` the GST
    // percent the row uses. The amount is the stored total price, else the line's total as the invoice's
    // totals compute it; on an estimate a discounted line's value before GST.
    LineFigures figures(double quantity, double gst, bool tradeMode, bool estimate) const;
    // A trade or scheme discount above 0 (the scheme column shows).
    bool hasTradeOrScheme() const;
};

// The taxes and the discount a printed invoice's footer shows.
struct FooterTaxes {
    double cgst = 0.0;
    double sgst = 0.0;
    double discount = 0.0; // sub total less what the grand total holds before tax (not rounded)
};

// An invoice, estimate, credit or debit note as the printed documents (the A5 and dot-matrix PDFs and
// the ESC/P pages) read it: the invoice map's members and its lines.
struct InvoiceDocument {
    std::optional<QString> type;
    QString invoiceType;
    std::optional<bool> isZeroGst;   // only a boolean; see zeroGstFault
    bool zeroGstFault = false;       // `isZeroGst` holds a value of another kind
    bool isWholesale = false;        // only the boolean true counts (as for the flags below)
    bool excludeFromGst = false;
    bool isPaid = false;

    std::optional<QString> invoiceNumber;
    std::optional<QString> localId;
    std::optional<QString> creditNoteNumber;
    std::optional<QString> debitNoteNumber;
    std::optional<QString> date;
    std::optional<QString> createdAt;
    std::optional<QDateTime> createdAtTime; // when createdAt is an ISO 8601 text
    std::optional<QString> paymentMode;
    std::optional<QString> paymentStatus;
    std::optional<QString> terms; // termsAndConditions, else termsText

    QString customerName;
    QString customerPhone;
    QString customerAddress;
    QString customerState;
    QString customerStateCode;
    QString customerGstNumber;
    QString customerPanNumber;
    QString customerAadharNumber;
    QString customerFoodLicenceNumber;
    QString customerDlNumber; // customerDlNumber, else dlNumber

    NumberMember cgstAmount;
    NumberMember sgstAmount;
    NumberMember amountPaid;
    NumberMember amountRemaining;

    std::vector<InvoiceLine> lines;

    // Never throws (see InvoiceLine::fromJson).
    static InvoiceDocument fromJson(const json& invoice, const std::vector<json>& items);
    // Each invoice with its list of item maps, in the same order; an invoice without a list fails.
    static Result<std::vector<InvoiceDocument>> fromJsonLists(const std::vector<std::vector<json>>& itemLists,
                                                              const std::vector<json>& invoices);

    // isZeroGst as a flag that must be a boolean: another kind throws JsonKindError.
    bool strictZeroGst() const;
    // invoiceNumber, else localId, else creditNoteNumber, else debitNoteNumber; "" when none.
    QString documentNumber() const;
    // The party's address, its state (unless the address holds it or it holds the address) and its code,
    // joined by ", ".
    QString partyAddressLine() const;
    // The sum of the quantities: whole while every quantity is held as an integer (absent ones count
    // none); a quantity of another kind throws JsonKindError.
    QString quantitySum() const;
    // The totals of the calculation engine, numbers read as computeFromMap reads them.
    InvoiceTotalsResult totals() const;
    // CGST and SGST: the invoice's own amounts, else the calculated GST split by splitGst; none on an
    // estimate.
    FooterTaxes footerTaxes(const InvoiceTotalsResult& totals, bool estimate) const;
};

} // namespace kelvora
