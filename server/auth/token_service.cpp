/*
 * Signs and checks access tokens from their claims alone, without a store read, while a refresh
 * token counts only as long as its record is in the store. Both kinds carry the session id, which
 * is what lets revokeRefreshTokens spare one sign-in. consumeRefreshToken gives back a user with
 * ids but an empty email and role, so these must be filled in before that user goes to
 * issueAccessToken.
 */
#include "auth/token_service.h"

#include "auth/crypto.h"
#include "auth/jwt.h"
#include "core/document_store.h"

#include <QDateTime>

namespace kelvora::server {

namespace {
const QString kRefreshTokens = QStringLiteral("refresh_tokens");
const QString kSecretKey = QStringLiteral("jwt_secret");

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}
}  // namespace

TokenService::TokenService(DocumentStore& store, int accessTtlSeconds)
    : store_(store), accessTtl_(accessTtlSeconds)
{
    QString secret = store_.meta(kSecretKey);
    if (secret.isEmpty()) {
        secret = randomToken(48);
        store_.setMeta(kSecretKey, secret);
    }
    secret_ = secret.toLatin1();
}

QString TokenService::issueAccessToken(const AuthUser& user) const
{
    // The clock is read once, so exp minus iat is exactly the TTL: issued 1000 with a TTL of 900
    // gives exp 1900.
    const qint64 issued = now();
    json claims{
        {"sub", toStd(user.userId)},
        {"tenantId", toStd(user.tenantId)},
        {"email", toStd(user.email)},
        {"role", toStd(user.role)},
        {"iat", issued},
        {"exp", issued + accessTtl_},
        {"jti", toStd(randomToken(12))},
    };
    if (!user.sessionId.isEmpty())
        claims["sid"] = toStd(user.sessionId);
    if (user.sessionEpoch > 0)
        claims["sep"] = user.sessionEpoch;
    return signJwt(claims, secret_);
}

TokenService::Verified TokenService::verifyAccessToken(const QString& token) const
{
    const auto claims = verifyJwt(token, secret_);
    if (!claims)
        return {std::nullopt, QStringLiteral("Invalid token")};
    const auto exp = claims->find("exp");
    // A missing or non-integer exp is refused like a past one. The bound is exclusive: exp 1900
    // passes at 1899 and fails at 1900.
    if (exp == claims->end() || !exp->is_number_integer() || exp->get<qint64>() <= now())
        return {std::nullopt, QStringLiteral("Token expired")};
    AuthUser user{textField(*claims, "sub"), textField(*claims, "tenantId"), textField(*claims, "email"),
                  textField(*claims, "role"), textField(*claims, "sid")};
    if (const auto epoch = claims->find("sep"); epoch != claims->end() && epoch->is_number_integer())
        user.sessionEpoch = epoch->get<qint64>();
    if (user.userId.isEmpty() || user.tenantId.isEmpty())
        return {std::nullopt, QStringLiteral("Invalid token")};
    return {user, {}};
}

QString TokenService::issueRefreshToken(const AuthUser& user)
{
    // The plain token leaves only through the return value; consumeRefreshToken finds the record
    // by hashing what it is given again.
    const QString token = randomToken(32);
    store_.put(kGlobalScope, kRefreshTokens, sha256Hex(token),
               json{{"userId", toStd(user.userId)},
                    {"tenantId", toStd(user.tenantId)},
                    {"sessionId", toStd(user.sessionId)},
                    {"expiresAt", now() + kRefreshTtlSeconds}});
    return token;
}

std::optional<AuthUser> TokenService::consumeRefreshToken(const QString& token)
{
    if (token.isEmpty())
        return std::nullopt;
    const QString id = sha256Hex(token);
    const auto record = store_.get(kGlobalScope, kRefreshTokens, id);
    if (!record)
        return std::nullopt;
    // Removed before the expiry check, so an expired token's record goes too. A record without
    // expiresAt reads as 0 and counts as expired.
    store_.remove(kGlobalScope, kRefreshTokens, id);
    if (record->value("expiresAt", qint64(0)) <= now())
        return std::nullopt;
    return AuthUser{textField(*record, "userId"), textField(*record, "tenantId"), {}, {}, textField(*record, "sessionId")};
}

void TokenService::revokeRefreshTokens(const QString& userId, const QString& keepSessionId)
{
    if (keepSessionId.isEmpty()) {
        store_.removeWhere(kGlobalScope, kRefreshTokens, QStringLiteral("userId"), userId);
        return;
    }
    ListQuery query;
    query.equals = {{QStringLiteral("userId"), userId}};
    // list() returns copies with no limit set, so removing records inside the loop does not
    // disturb it. removeWhere can't serve here, as it knows equality only.
    store_.transaction([&] {
        for (const json& token : store_.list(kGlobalScope, kRefreshTokens, query).items)
            if (textField(token, "sessionId") != keepSessionId)
                store_.remove(kGlobalScope, kRefreshTokens, textField(token, "id"));
    });
}

}  // namespace kelvora::server
