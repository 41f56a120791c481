#pragma once

#include <QDateTime>
#include <QString>

namespace kelvora {

// A moment as the server takes it in request bodies: converted to UTC, ISO 8601 with three digits of
// milliseconds and a trailing "Z" (2027-03-31T18:30:00.000Z). An invalid date gives "".
QString isoUtcText(const QDateTime& moment);

} // namespace kelvora
