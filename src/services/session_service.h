#pragma once

#include "services/preferences.h"

#include <QString>

#include <optional>

namespace kelvora {

// What a sign-in leaves behind so that a restarted client is still signed in.
struct StoredSession {
    QString accessToken;
    QString baseUrl;
    QString email;
    QString pharmacyName;
    QString phone;
    QString refreshToken;
    QString role;
    QString subdomain;
    QString tenantId;
    QString userFullName;
};

// Typed access to the stored sign-in and to the values that belong to this machine. Keeps no state of
// its own: every instance over the same preferences sees the same values.
class SessionService {
public:
    static constexpr auto kAccessToken = "session_access_token";
    static constexpr auto kRefreshToken = "session_refresh_token";
    static constexpr auto kBaseUrl = "session_base_url";
    static constexpr auto kEmail = "session_email";
    static constexpr auto kSubdomain = "session_subdomain";
    static constexpr auto kTenantId = "session_tenant_id";
    static constexpr auto kUserFullName = "session_user_full_name";
    static constexpr auto kRole = "session_role";
    static constexpr auto kPhone = "session_phone";
    static constexpr auto kPharmacyName = "session_pharmacy_name";
    static constexpr auto kDeviceFingerprint = "device_fingerprint";
    static constexpr auto kUpdateChannel = "device_update_channel";
    static constexpr auto kTerminalPrefix = "device_terminal_prefix";
    static constexpr auto kInvoiceSeq = "device_invoice_seq";

    // The base URL of a stored sign-in that names none: the local development server.
    static QString defaultSessionBaseUrl() { return QStringLiteral("https://localhost:7039"); }

    explicit SessionService(Preferences& preferences) : m_prefs(preferences) {}

    Preferences& preferences() const { return m_prefs; }

    void saveSession(const StoredSession& session);
    void updateTokens(const QString& accessToken, const QString& refreshToken);
    // Removes the stored sign-in; the device values stay.
    void clearSession();
    bool hasSession() const;

    std::optional<QString> accessToken() const;
    std::optional<QString> refreshToken() const;
    QString baseUrl() const;
    QString email() const;
    QString subdomain() const;
    QString tenantId() const;
    QString userFullName() const;
    QString role() const;
    // The signed-in user is the tenant's administrator ("TenantAdmin"): the screens only administrators
    // may use (the audit trail, the e-invoice and e-way bill accounts) are shown to them alone.
    bool isAdministrator() const { return isAdministratorRole(role()); }
    static bool isAdministratorRole(const QString& role) { return role == QLatin1String("TenantAdmin"); }
    QString phone() const;
    QString pharmacyName() const;

    // This installation's identifier: a version-4 UUID made and stored on first use.
    QString deviceFingerprint();
    QString updateChannel() const;
    void setUpdateChannel(const QString& channel);
    QString terminalPrefix() const;
    void setTerminalPrefix(const QString& prefix);
    // The number for the next sale made at this counter: 1, 2, 3, ... Never the same number twice, also
    // across client processes on one profile; the following number is on disk before this one is
    // returned.
    qint64 nextInvoiceSeq();

private:
    QString text(const char* key, const QString& fallback = {}) const;

    Preferences& m_prefs;
};

} // namespace kelvora
