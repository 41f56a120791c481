#pragma once

// Amounts compared as whole paise.

namespace kelvora {

// An amount in whole paise, rounded as roundTo2 rounds (300.79999999999995 -> 30080, 2.675 -> 267). A
// limit or an equality between amounts is decided on these, never on the doubles, whose sums carry
// fractions of a paisa (100.10 + 200.70 is not 300.80). NaN and the infinities give 0; magnitudes beyond
// 10^16 paise are held at that bound.
long long toPaise(double rupees);

} // namespace kelvora
