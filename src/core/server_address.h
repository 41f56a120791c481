#pragma once

// Which addresses the client sends a sign-in, a token or a request for code to: https, or plain http to
// this computer only (the stand-in server, a developer's own). Anything else is refused before a
// request is made.

#include <QString>
#include <QUrl>

namespace kelvora {

// "localhost" (any letter case, with or without a final dot), 127.0.0.0/8 written as four numbers, or ::1.
bool isLoopbackHost(const QString& host);

// An absolute https URL with a host, or an http one whose host is a loopback host.
bool isSecureOrLoopback(const QUrl& url);

} // namespace kelvora
