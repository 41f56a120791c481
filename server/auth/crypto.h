#pragma once

#include <QByteArray>
#include <QString>

namespace kelvora::server {

// Bytes from the operating system's random source.
QByteArray randomBytes(int count);
// URL-safe Base64 without padding of count random bytes: tokens, secrets.
QString randomToken(int count = 32);
// Compares without an early exit, so the time taken tells nothing about where two secrets differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);
QString sha256Hex(const QString& text);

// Salted, slow password hashes: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64 parts), PBKDF2 with
// HMAC-SHA256 at the count OWASP asks for today.
inline constexpr int kPasswordIterations = 600'000;
QString hashPassword(const QString& password);
bool verifyPassword(const QString& password, const QString& stored);
// Whether a stored hash was made with fewer iterations than hashes are made with now.
bool needsRehash(const QString& stored);
// Takes as long as verifyPassword on a real hash and finds nothing: a sign-in for an address without an
// account must not answer sooner than one with a wrong password.
void verifyAgainstNothing(const QString& password);

}  // namespace kelvora::server
