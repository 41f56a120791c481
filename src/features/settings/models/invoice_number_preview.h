#pragma once

// The preview of the next invoice numbers under the store's prefix and sequence fields, and the
// number readings the store form shares with it.

#include <QDate>
#include <QString>

#include <optional>

namespace kelvora {

// "INV/2627/" for the financial year that starts in April 2026 (January to March belong to the year
// before).
QString defaultInvoicePrefix(QDate today);

struct InvoiceNumberPreview {
    QString first;       // prefix + number
    QString next;        // prefix + number + 1
    qint64 number = 1;
    int length = 0;      // characters of `first`
    bool tooLong = false;  // longer than 16 characters
};

InvoiceNumberPreview previewInvoiceNumbers(const QString& prefixText, const QString& sequenceText, QDate today);

// The trimmed text read as a whole number (optional sign, digits only); none otherwise.
std::optional<qint64> parseWholeNumber(const QString& text);
// The trimmed text read as a decimal number; none otherwise (also for infinities and NaN).
std::optional<double> parseDecimal(const QString& text);

// The shortest text that reads back as the value, with at least one digit after the point: 5 -> "5.0",
// 7.5 -> "7.5".
QString decimalText(double value);

} // namespace kelvora
