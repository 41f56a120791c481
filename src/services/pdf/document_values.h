#pragma once

#include "core/json_readers.h"
#include "models/invoice_document.h"

#include <QDateTime>

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

namespace kelvora::pdfdoc {

// Values that printed documents share: numbers of the invoice record and the challan map read strictly (a
// present value of another kind ends the document with a JsonKindError), texts as readString reads them.

// x written with a fixed count of decimals, halves away from zero (0.25 -> "0.3", 0.125 -> "0.13"); what
// rounds to zero has no sign (-0.001 -> "0.00").
QString fixed(double x, int decimals);
// Up to two decimals, trailing zeros and a trailing point removed (2.5 -> "2.5", 12 -> "12").
QString upToTwoDecimals(double x);
// The whole-rupee figure of an amount, halves away from zero.
qint64 wholeRupees(double amount);
// The words of a whole-rupee amount for documents (Indian numbering, "and" after a hundred, "Minus"
// before a negative amount). Amounts of 2,000 crore or more are a fault.
QString rupeesInWords(qint64 rupees);

// The calendar date a parsed timestamp prints as: a moment (with a zone) in the machine's local time,
// a text without a zone as written.
QDate printedDateOf(const QDateTime& dt);
// The printed date of a timestamp member `key`. A text with a zone ("Z" or an offset) is a moment and
// prints as the machine's local date; a text without one prints as written. Absent (`missing`): today.
// A present value that is not a readable date text (`time` empty) is a fault.
QString printedDate(bool missing, const std::optional<QDateTime>& time, std::string_view key, const QString& pattern);

// An expiry (`raw` as written, `time` when it is an ISO date): "" when empty; a readable date in
// `pattern`; otherwise the first `fallbackChars` characters (or the whole text when shorter, unless
// `wholeWhenShorter` is off, in which case a shorter text prints nothing).
QString expiryText(const QString& raw, const std::optional<QDateTime>& time, const QString& pattern, int fallbackChars,
                   bool wholeWhenShorter = true);

// The terms lines of an invoice: its terms, else the default terms, split at line breaks with blank
// lines dropped.
QStringList termsLines(const std::optional<QString>& terms);

// Flags every invoice document derives from its invoice.
struct InvoiceFlags {
    bool estimate = false;
    bool zeroGst = false;
    bool wholesale = false;
    // `isZeroGst` must be a boolean (JsonKindError otherwise).
    static InvoiceFlags of(const InvoiceDocument& invoice);
};

} // namespace kelvora::pdfdoc
