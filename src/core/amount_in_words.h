#pragma once

#include <QString>
#include <QtGlobal>

namespace kelvora {

// How whole rupees are read out on printed documents (Indian numbering: thousand, lakh, crore).
enum class AmountWordsStyle {
    // PDF documents: "One Hundred and Fifteen"; the crore count is read like a group below two
    // thousand, so 1,000 to 1,999 crore read "Ten Hundred ..." up to "Nineteen Hundred ...".
    Document,
    // The dot-matrix page: "One Hundred Fifteen", no "and".
    DotMatrix,
};

// The words of a whole number: 0 gives "Zero", a negative number "Minus " and the words of its
// magnitude. Crore counts beyond what a style reads in one group are read out in full before "Crore"
// ("One Hundred Twenty Crore").
QString amountInWords(qint64 n, AmountWordsStyle style);

} // namespace kelvora
