#pragma once

#include <QString>

namespace kelvora {

// The first letters of a name's first two words, upper-cased ("ravi kumar sharma" -> "RK", "asha" ->
// "A"); `none` when the name is blank.
QString nameInitials(const QString& fullName, const QString& none);

} // namespace kelvora
