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

// Salted, slow password hashes: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64 parts).
QString hashPassword(const QString& password);
bool verifyPassword(const QString& password, const QString& stored);

}  // namespace kelvora::server
