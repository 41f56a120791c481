#pragma once

#include "core/json_readers.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

namespace kelvora::pdfdoc {

// Values that printed documents share, read from the invoice, item and challan maps through the
// readers of core/json_readers: numbers strictly (a present value of another kind ends the document with
// a JsonKindError), texts by readString.

// x written with a fixed count of decimals, halves away from zero (0.25 -> "0.3", 0.125 -> "0.13").
QString fixed(double x, int decimals);
// Up to two decimals, trailing zeros and a trailing point removed (2.5 -> "2.5", 12 -> "12").
QString upToTwoDecimals(double x);
// The whole-rupee figure of an amount, halves away from zero.
qint64 wholeRupees(double amount);
// The words of a whole-rupee amount for documents (Indian numbering, "and" after a hundred, "Minus"
// before a negative amount). Amounts of 2,000 crore or more are a fault.
QString rupeesInWords(qint64 rupees);

// The printed date of a timestamp text. A text with a zone ("Z" or an offset) is a moment and prints
// as the machine's local date; a text without one prints as written. Absent: today. A present value
// that is not a readable date text is a fault.
QString printedDate(const json& map, std::string_view key, const QString& pattern);
// A date that may not be readable: nullopt when absent, empty or unreadable.
std::optional<QDate> readableDate(const json& map, std::string_view key);

// The expiry of an item: "" when absent or empty; a readable ISO date in `pattern`; otherwise the
// first `fallbackChars` characters (or the whole text when shorter, unless `wholeWhenShorter` is off,
// in which case a shorter text prints nothing).
QString expiryText(const json& item, const QString& pattern, int fallbackChars, bool wholeWhenShorter = true);

// The terms lines of an invoice: `termsAndConditions`, else `termsText`, else the default terms, split
// at line breaks with blank lines dropped.
QStringList termsLines(const json& invoice);

// Document number: invoiceNumber, else localId, else creditNoteNumber, else debitNoteNumber.
QString documentNumber(const json& invoice);

// Flags every invoice document derives from its map.
struct InvoiceFlags {
    bool estimate = false;
    bool zeroGst = false;
    bool wholesale = false;
    static InvoiceFlags of(const json& invoice);
};

// The figures of one item row of an invoice document.
struct LineFigures {
    double discountPercent = 0.0;
    double netRate = 0.0;
    double amount = 0.0;
};
// The discount, net rate and amount of one item row. `tradeMode` is the row's trade mode (its
// discount is the trade discount and the scheme discount applies to the net rate); `quantity` the
// quantity as a number; `gst` the GST percent the row uses.
LineFigures lineFigures(const json& item, double quantity, double gst, bool tradeMode, bool estimate);

} // namespace kelvora::pdfdoc
