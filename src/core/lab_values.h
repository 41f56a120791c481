#pragma once

// What a laboratory result may hold, by its test's reference range: shared by the client's result entry
// and the stand-in server's, so both refuse the same values. Qt Core only.

#include <QString>

namespace kelvora {

// A reference range that is numeric ("70-100", "13.5 - 17.5", "< 140", ">= 60"); a test with one takes a
// number. Anything else (empty, "Negative", a titre "< 1:80") takes text.
bool isNumericRange(const QString& range);

// A finite number, perhaps after "<", ">", "<=" or ">=" (a value beyond what the analyser reads:
// "< 0.1"); blanks around it allowed.
bool isNumericResult(const QString& value);

} // namespace kelvora
