#pragma once

// A bearer token made of the claims a test gives (tenant, user, expiry), for code that reads a token's
// claims without checking its signature; no server accepts it.

#include <QByteArray>
#include <QString>

namespace kelvora::testing {

inline QString claimsToken(const QByteArray& claims)
{
    const auto part = [](const QByteArray& b) {
        return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"HS256"})") + QLatin1Char('.') + part(claims) + QStringLiteral(".sig");
}

} // namespace kelvora::testing
