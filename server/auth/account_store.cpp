/*
 * Keeps tenants, staff profiles and sign-in accounts as JSON documents in a DocumentStore. An
 * account is filed globally under its normalized address and points to a profile in the tenant's
 * own scope, so creating or removing a user touches both within one transaction. Session state
 * sits in the account too: endSessions raises its epoch, and sessionEnded compares a token's user
 * with that epoch. Later changes to an account read the whole record, alter it and put it back,
 * which keeps the fields they don't touch.
 */
#include "auth/account_store.h"

#include "auth/crypto.h"
#include "core/document_store.h"

#include <QDateTime>
#include <QRegularExpression>

#include <stdexcept>

namespace kelvora::server {

namespace {
const QString kTenants = QStringLiteral("tenants");
const QString kUsers = QStringLiteral("users");
const QString kAccounts = QStringLiteral("accounts");

std::string nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}
}  // namespace

AccountStore::AccountStore(DocumentStore& store) : store_(store) {}

QString AccountStore::normalizeEmail(const QString& email)
{
    // Account keys pass through here on both writing and lookup, so addresses differing only in
    // case or outer spaces share one account.
    return email.trimmed().toLower();
}

bool AccountStore::isValidSubdomain(const QString& subdomain)
{
    // Upper case is refused, not folded, so "Shop1" fails where "shop1" passes.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9-]{2,30}$"));
    return pattern.match(subdomain).hasMatch();
}

std::optional<json> AccountStore::tenant(const QString& tenantId)
{
    if (tenantId.isEmpty())
        return std::nullopt;
    return store_.get(kGlobalScope, kTenants, tenantId);
}

json AccountStore::createTenant(const QString& id, const QString& name, const QString& kind)
{
    // The id becomes both document key and subdomain as given; isValidSubdomain is not applied
    // here.
    return store_.put(kGlobalScope, kTenants, id,
                      json{{"subdomain", toStd(id)}, {"name", toStd(name)}, {"kind", toStd(kind)}, {"createdAt", nowIso()}});
}

json AccountStore::createUser(const QString& tenantId, const NewUser& user)
{
    const QString email = normalizeEmail(user.email);
    if (email.isEmpty())
        throw std::invalid_argument("an account needs an e-mail address");
    // The duplicate check and both writes belong together: a profile without its account could not
    // sign in, and an account without its profile would point nowhere.
    return store_.transaction([&] {
        if (store_.get(kGlobalScope, kAccounts, email))
            throw std::invalid_argument("Email already registered");
        const QString id = user.id.isEmpty() ? DocumentStore::newId() : user.id;
        json profile = store_.put(tenantId, kUsers, id,
                                  json{{"fullName", toStd(user.fullName)},
                                       {"email", toStd(email)},
                                       {"phone", toStd(user.phone)},
                                       {"role", toStd(user.role)},
                                       {"isActive", true},
                                       {"createdAt", nowIso()}});
        store_.put(kGlobalScope, kAccounts, email,
                   json{{"email", toStd(email)},
                        {"tenantId", toStd(tenantId)},
                        {"userId", toStd(id)},
                        {"emailVerified", user.emailVerified},
                        {"passwordHash", toStd(user.passwordHash.isEmpty() ? hashPassword(user.password) : user.passwordHash)}});
        return profile;
    });
}

bool AccountStore::removeUser(const QString& tenantId, const QString& userId)
{
    return store_.transaction([&] {
        const auto profile = store_.get(tenantId, kUsers, userId);
        if (!profile)
            return false;
        // The profile must be read before anything is removed, because the account's key is the
        // address stored in it, not the user id.
        store_.remove(kGlobalScope, kAccounts, normalizeEmail(textField(*profile, "email")));
        return store_.remove(tenantId, kUsers, userId);
    });
}

std::optional<json> AccountStore::account(const QString& email)
{
    const QString key = normalizeEmail(email);
    if (key.isEmpty())
        return std::nullopt;
    return store_.get(kGlobalScope, kAccounts, key);
}

std::optional<json> AccountStore::user(const QString& tenantId, const QString& userId)
{
    return store_.get(tenantId, kUsers, userId);
}

bool AccountStore::checkPassword(const json& account, const QString& password) const
{
    return verifyPassword(password, textField(account, "passwordHash"));
}

void AccountStore::endSessions(const QString& email, const QString& keepSessionId)
{
    // Raising the epoch from 2 to 3 ends sessions whose tokens carry 2, with no list of sessions
    // to maintain.
    auto record = account(email);
    if (!record)
        throw std::invalid_argument("no such account");
    (*record)["sessionEpoch"] = sessionEpoch(*record) + 1;
    // Without this erase, a session spared by an earlier call would survive this one as well.
    if (keepSessionId.isEmpty())
        record->erase("sessionKept");
    else
        (*record)["sessionKept"] = toStd(keepSessionId);
    store_.put(kGlobalScope, kAccounts, normalizeEmail(email), *record);
}

qint64 AccountStore::sessionEpoch(const json& account)
{
    const auto epoch = account.find("sessionEpoch");
    // A missing or non-integer epoch reads as 0, so an account that has never ended its sessions
    // matches tokens carrying 0.
    return epoch != account.end() && epoch->is_number_integer() ? epoch->get<qint64>() : 0;
}

bool AccountStore::sessionEnded(const json& account, const AuthUser& user)
{
    if (user.sessionEpoch == sessionEpoch(account))
        return false;
    // An epoch mismatch is forgiven only for the kept session. The empty test matters: with
    // nothing kept, a user with an empty session id would otherwise compare equal and pass.
    const QString kept = textField(account, "sessionKept");
    return kept.isEmpty() || kept != user.sessionId;
}

void AccountStore::markEmailVerified(const QString& email)
{
    auto record = account(email);
    // An unknown address is ignored here, unlike in setPassword and endSessions, which throw; an
    // already verified account is not written again.
    if (!record || emailVerified(*record))
        return;
    (*record)["emailVerified"] = true;
    store_.put(kGlobalScope, kAccounts, normalizeEmail(email), *record);
}

bool AccountStore::emailVerified(const json& account)
{
    const auto it = account.find("emailVerified");
    // Only an explicit false means unverified; a missing or non-boolean value counts as verified.
    return it == account.end() || !it->is_boolean() || it->get<bool>();
}

void AccountStore::setPassword(const QString& email, const QString& newPassword)
{
    // Only the hash changes. The session epoch stays as it was, so ending existing sessions takes
    // a separate call to endSessions.
    auto record = account(email);
    if (!record)
        throw std::invalid_argument("no such account");
    (*record)["passwordHash"] = toStd(hashPassword(newPassword));
    store_.put(kGlobalScope, kAccounts, normalizeEmail(email), *record);
}

}  // namespace kelvora::server
