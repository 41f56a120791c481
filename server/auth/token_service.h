#pragma once

#include "core/http.h"

#include <optional>

namespace kelvora::server {

class DocumentStore;

// Access tokens (short-lived JWTs) and refresh tokens (long-lived random texts, kept only as hashes,
// each usable once: using one hands out a new pair and retires the old token).
class TokenService {
public:
    // The signing secret lives in the data file: made at random the first time a data file is used, so
    // tokens stay valid when the server is restarted on the same data, as they would on a real service.
    TokenService(DocumentStore& store, int accessTtlSeconds);

    QString issueAccessToken(const AuthUser& user) const;

    struct Verified {
        std::optional<AuthUser> user;
        QString error;  // why the token was refused, for the 401 reply
    };
    Verified verifyAccessToken(const QString& token) const;

    QString issueRefreshToken(const AuthUser& user);
    // The user of a valid refresh token, which is retired at once; nothing for an unknown, used or
    // expired one.
    std::optional<AuthUser> consumeRefreshToken(const QString& token);
    // Retires the user's refresh tokens, except those of the sign-in keepSessionId (when given).
    void revokeRefreshTokens(const QString& userId, const QString& keepSessionId = {});

    int accessTtlSeconds() const { return accessTtl_; }

    static constexpr qint64 kRefreshTtlSeconds = 30 * 24 * 3600;

private:
    DocumentStore& store_;
    QByteArray secret_;
    int accessTtl_;
};

}  // namespace kelvora::server
