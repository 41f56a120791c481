#pragma once

#include "core/json_readers.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

namespace kelvora::pdfdoc {

// Readers of the invoice, item and challan maps that printed documents share. "Strict" readers end
// the document with a PdfError for a present value of the wrong kind; absent and null read as empty.

// A number: absent or null 0, an integer widened, a real as it is; anything else (a numeric text
// included) is a fault.
double number(const json& map, std::string_view key);
// The first present key of the two, read as `number`.
double numberEither(const json& map, std::string_view key, std::string_view otherKey);
// Set only when the value is the boolean true.
bool flag(const json& map, std::string_view key);
// A value's own text: a text as it is, a number or boolean in its JSON form; absent or null "".
QString textOf(const json& map, std::string_view key);
// The text of the first key whose text is not empty.
QString firstText(const json& map, std::initializer_list<std::string_view> keys);
// The text of the first key that is present and not null (an empty text included).
QString firstPresentText(const json& map, std::initializer_list<std::string_view> keys);
// A quantity by its own text: an integer without decimals, a real with its decimal part (2.0, 2.5).
// A present value that is no number is a fault.
QString quantityText(const json& map, std::string_view key);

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
