/*
 * Supplies random tokens, digests and password hashes. A password hash carries its own scheme,
 * iteration count and salt, so verifyPassword can parse the stored text with readStored, repeat
 * the derivation with the same settings and compare the bytes without needing other state.
 */
#include "auth/crypto.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

#include <openssl/evp.h>

#include <stdexcept>

namespace kelvora::server {

namespace {
constexpr int kHashBytes = 32;
// Stored hashes name their own count, so hashes made with fewer (10,000 before) still verify and are
// made anew at the next sign-in; more than this is refused as no hash of ours (it would stall the server).
constexpr int kMostIterations = 10'000'000;

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int bytes)
{
    // The buffer starts uninitialized and is returned only when OpenSSL reports 1 for success; any
    // other result throws.
    QByteArray key(bytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), bytes, reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<StoredHash> readStored(const QString& stored)
{
    // Base64 never contains '$', so a well-formed hash splits into exactly four parts: scheme,
    // count, salt and hash.
    const QStringList parts = stored.split('$');
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return std::nullopt;
    bool ok = false;
    StoredHash read;
    read.iterations = parts[1].toInt(&ok);
    if (!ok || read.iterations <= 0 || read.iterations > kMostIterations)
        return std::nullopt;
    read.salt = QByteArray::fromBase64(parts[2].toLatin1());
    read.hash = QByteArray::fromBase64(parts[3].toLatin1());
    // The length read here later decides how many bytes are derived. An empty hash must be refused
    // because two empty arrays compare equal, which would leave no password to tell from another.
    if (read.hash.isEmpty() || read.hash.size() > 64)
        return std::nullopt;
    return read;
}
}  // namespace

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    auto* generator = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = char(generator->bounded(256));
    return bytes;
}

QString randomToken(int count)
{
    // Six bits go into each character, so the default 32 bytes give 43 characters.
    return QString::fromLatin1(randomBytes(count).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    // Different lengths return at once; only the contents of equal-length inputs are compared in
    // full.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences are gathered with OR, so one unequal byte keeps diff nonzero whatever follows.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString hashPassword(const QString& password)
{
    // A fresh salt makes the same password hash differently each time, so stored hashes must be
    // checked through verifyPassword, not by comparing strings.
    const QByteArray salt = randomBytes(16);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kPasswordIterations, kHashBytes);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kPasswordIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const auto read = readStored(stored);
    if (!read)
        return false;
    const QByteArray actual = pbkdf2(password.toUtf8(), read->salt, read->iterations, int(read->hash.size()));
    return constantTimeEquals(actual, read->hash);
}

bool needsRehash(const QString& stored)
{
    const auto read = readStored(stored);
    // Text that readStored cannot read also asks for a new hash.
    return !read || read->iterations < kPasswordIterations;
}

void verifyAgainstNothing(const QString& password)
{
    // Made once from a random password and kept, so later calls reuse it and cost one derivation
    // at the current iteration count.
    static const QString nobody = hashPassword(randomToken(16));
    (void)verifyPassword(password, nobody);
}

}  // namespace kelvora::server
