#pragma once

// What the tests of both reconcile holders build alike: the server's reading of a supplier's bill, and
// a text member of what was posted.

#include "models/ocr_invoice.h"

#include <optional>

namespace kelvora::testing {

// A text member as sent; "<not a text>" for anything else.
inline QString text(const json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QStringLiteral("<not a text>");
}

// The recognition's answer for a bill of `items` (lines of medicine_name, quantity, rate, gst_pct), read
// with `confidence`; the bill's number and grand total when given.
inline OcrExtractResponse recognised(const json& items, double confidence, const char* number = nullptr,
                                     std::optional<double> total = {})
{
    json invoice{{"items", items}};
    if (number)
        invoice["invoice_number"] = number;
    if (total)
        invoice["grand_total"] = *total;
    return OcrExtractResponse::fromJson(json{{"invoice_data", invoice}, {"confidence", confidence}});
}

} // namespace kelvora::testing
