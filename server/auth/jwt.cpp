/*
 * Signs JSON claims into three-part text tokens and reads them back. Both directions compute the
 * HMAC over the encoded header and claims joined by a dot, and verifyJwt returns claims only after
 * the form, algorithm and signature have all passed.
 */
#include "auth/jwt.h"

#include "auth/crypto.h"
#include "core/json_parse.h"

#include <QMessageAuthenticationCode>

namespace kelvora::server {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encode(const QByteArray& bytes)
{
    return bytes.toBase64(kBase64Url);
}

std::optional<QByteArray> decode(const QByteArray& text)
{
    // Strict decoding makes a stray character fail the whole part; the default would skip it and
    // accept altered text.
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QByteArray signature(const QByteArray& signingInput, const QByteArray& secret)
{
    return QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256);
}

std::optional<json> parseObject(const QByteArray& bytes)
{
    json value = parseJson(bytes).value;
    // Valid JSON that is not an object, such as an array or a number, is refused too, so callers
    // can look up claims by name.
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

}  // namespace

QString signJwt(const json& claims, const QByteArray& secret)
{
    const json header{{"alg", "HS256"}, {"typ", "JWT"}};
    const QByteArray signingInput = encode(QByteArray::fromStdString(header.dump())) + '.'
                                    + encode(QByteArray::fromStdString(claims.dump()));
    return QString::fromLatin1(signingInput + '.' + encode(signature(signingInput, secret)));
}

std::optional<json> verifyJwt(const QString& token, const QByteArray& secret)
{
    const QByteArray raw = token.toLatin1();
    const QList<QByteArray> parts = raw.split('.');
    // Splitting keeps empty pieces: "a.b." also has three parts, the last one empty, hence the
    // separate tests.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty())
        return std::nullopt;
    const auto headerBytes = decode(parts[0]);
    const auto claimBytes = decode(parts[1]);
    const auto givenSignature = decode(parts[2]);
    if (!headerBytes || !claimBytes || !givenSignature)
        return std::nullopt;
    // Only our own algorithm: a token that names another one ("none" among them) is refused outright.
    const auto header = parseObject(*headerBytes);
    if (!header || textField(*header, "alg") != QLatin1String("HS256"))
        return std::nullopt;
    // The received text is signed again as it stands; dumping the parsed JSON anew could change
    // spacing or key order and break a good signature.
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    if (!constantTimeEquals(signature(signingInput, secret), *givenSignature))
        return std::nullopt;
    return parseObject(*claimBytes);
}

}  // namespace kelvora::server
