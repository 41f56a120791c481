/*
 * Maps the sign-in and the per-machine values onto string keys in the preferences. Reads go
 * straight to the preferences each time, so a change shows up at once in later reads. The two
 * groups of keys have different lifetimes: signing out removes the session keys listed here, while
 * the device keys remain.
 */
#include "services/session_service.h"

#include <QUuid>

namespace kelvora {
namespace {

QString k(const char* key)
{
    return QString::fromLatin1(key);
}

// Has to cover each key that saveSession() writes; one left out would survive clearSession() and
// show up in the next sign-in. Device keys must stay out, or signing out would reset the invoice
// sequence.
const char* const kSessionKeys[] = {
    SessionService::kAccessToken, SessionService::kRefreshToken, SessionService::kBaseUrl,
    SessionService::kEmail,       SessionService::kSubdomain,    SessionService::kTenantId,
    SessionService::kUserFullName, SessionService::kRole,        SessionService::kPhone,
    SessionService::kPharmacyName,
};

} // namespace

// The fallback replaces a missing value only; a stored empty text is returned as it is.
QString SessionService::text(const char* key, const QString& fallback) const
{
    return m_prefs.getString(k(key)).value_or(fallback);
}

void SessionService::saveSession(const StoredSession& s)
{
    m_prefs.setStrings({
        {k(kAccessToken), s.accessToken},
        {k(kRefreshToken), s.refreshToken},
        {k(kBaseUrl), s.baseUrl},
        {k(kEmail), s.email},
        {k(kSubdomain), s.subdomain},
        {k(kTenantId), s.tenantId},
        {k(kUserFullName), s.userFullName},
        {k(kRole), s.role},
        {k(kPhone), s.phone},
        {k(kPharmacyName), s.pharmacyName},
    });
}

// Replaces both tokens in one call and leaves the rest of the session, such as the email and
// tenant, untouched.
void SessionService::updateTokens(const QString& accessToken, const QString& refreshToken)
{
    m_prefs.setStrings({{k(kAccessToken), accessToken}, {k(kRefreshToken), refreshToken}});
}

void SessionService::clearSession()
{
    QStringList keys;
    for (const char* key : kSessionKeys)
        keys << k(key);
    m_prefs.removeKeys(keys);
}

// Tells only that a non-empty access token is stored, not that the server still accepts it.
bool SessionService::hasSession() const
{
    const auto token = accessToken();
    return token && !token->isEmpty();
}

std::optional<QString> SessionService::accessToken() const { return m_prefs.getString(k(kAccessToken)); }
std::optional<QString> SessionService::refreshToken() const { return m_prefs.getString(k(kRefreshToken)); }
QString SessionService::baseUrl() const { return text(kBaseUrl, defaultSessionBaseUrl()); }
QString SessionService::email() const { return text(kEmail); }
QString SessionService::subdomain() const { return text(kSubdomain); }
QString SessionService::tenantId() const { return text(kTenantId); }
QString SessionService::userFullName() const { return text(kUserFullName); }
QString SessionService::role() const { return text(kRole); }
QString SessionService::phone() const { return text(kPhone); }
QString SessionService::pharmacyName() const { return text(kPharmacyName); }

QString SessionService::deviceFingerprint()
{
    // An empty stored value counts as missing and is replaced. The new identifier is stored before
    // it is returned, so later calls give the same one.
    const auto stored = m_prefs.getString(k(kDeviceFingerprint));
    if (stored && !stored->isEmpty())
        return *stored;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_prefs.setString(k(kDeviceFingerprint), fresh);
    return fresh;
}

QString SessionService::updateChannel() const { return text(kUpdateChannel, QStringLiteral("stable")); }
void SessionService::setUpdateChannel(const QString& channel) { m_prefs.setString(k(kUpdateChannel), channel); }
QString SessionService::terminalPrefix() const { return text(kTerminalPrefix, QStringLiteral("T1")); }
void SessionService::setTerminalPrefix(const QString& prefix) { m_prefs.setString(k(kTerminalPrefix), prefix); }

qint64 SessionService::nextInvoiceSeq()
{
    // Reading and advancing are one operation of the preferences. A separate read and write here
    // would let two callers take the same number.
    return m_prefs.fetchAndIncrement(k(kInvoiceSeq), 1);
}

} // namespace kelvora
