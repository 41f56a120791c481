#pragma once

#include "core/http.h"

#include <optional>

namespace kelvora::server {

class DocumentStore;

// Tenants, their users and the sign-in accounts.
// - kGlobalScope "tenants": {id, subdomain, name, kind ("pharmacy"/"hospital"), createdAt}; id == subdomain.
// - <tenant> "users": the staff profile {id, fullName, email, phone, role, isActive, createdAt, lastLoginAt};
//   never holds a password, so it can be listed as it is.
// - kGlobalScope "accounts": one per e-mail address (id = the address in lower case), {email, tenantId,
//   userId, passwordHash}. An address signs in to exactly one tenant, which is why sign-in works
//   with the e-mail and password alone.
class AccountStore {
public:
    explicit AccountStore(DocumentStore& store);

    static QString normalizeEmail(const QString& email);
    // Sub-domains: 3 to 31 characters, a-z and 0-9, hyphens after the first.
    static bool isValidSubdomain(const QString& subdomain);

    std::optional<json> tenant(const QString& tenantId);
    json createTenant(const QString& id, const QString& name, const QString& kind);

    struct NewUser {
        QString fullName;
        QString email;
        QString phone;
        QString role;
        QString password;
        QString id;            // empty: a fresh id
        QString passwordHash;  // used instead of hashing password when given (a sign-up already hashed it)
        // Whether the address is known to reach its owner: a sign-up's (its code came by e-mail) and the
        // demo's are; an account an administrator adds is not until a code sent to it is used.
        bool emailVerified = true;
    };
    // Creates the profile and the account together. Throws std::invalid_argument when the e-mail address
    // already has an account.
    json createUser(const QString& tenantId, const NewUser& user);
    // Removes the profile and the account.
    bool removeUser(const QString& tenantId, const QString& userId);

    std::optional<json> account(const QString& email);
    std::optional<json> user(const QString& tenantId, const QString& userId);
    bool checkPassword(const json& account, const QString& password) const;
    void setPassword(const QString& email, const QString& newPassword);
    // A code mailed to the address came back: it reaches its owner.
    void markEmailVerified(const QString& email);
    // Accounts stored before the flag existed were all made through a code or by the demo: verified.
    static bool emailVerified(const json& account);
    // Ends the account's sessions at once (their access tokens are refused from the next request on),
    // except the sign-in keepSessionId when given. Refresh tokens are TokenService's to retire.
    void endSessions(const QString& email, const QString& keepSessionId = {});
    // The account's count of ended sessions, which tokens are made with.
    static qint64 sessionEpoch(const json& account);
    // Whether a token of `user` belongs to a session that endSessions ended.
    static bool sessionEnded(const json& account, const AuthUser& user);

private:
    DocumentStore& store_;
};

}  // namespace kelvora::server
