#pragma once

#include <QString>

namespace kelvora::server {

// One diagnostic line on stderr, with a time stamp. Never give it a token, a password or a request body.
void logLine(const QString& line);

}  // namespace kelvora::server
