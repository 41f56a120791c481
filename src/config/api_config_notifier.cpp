/*
 * Both methods edit the configuration inside update(); sign-out keeps baseUrl and drops the token
 * before it clears the optional session.
 */
#include "config/api_config_notifier.h"

#include "services/session_service.h"

namespace kelvora {

void ApiConfigNotifier::setAuthenticated(const QString& baseUrl, const QString& accessToken)
{
    update([&](ApiConfig& c) {
        c.baseUrl = baseUrl;
        c.token = accessToken;
    });
}

void ApiConfigNotifier::clearAuth()
{
    update([](ApiConfig& c) { c.token.reset(); });
    if (m_session)
        m_session->clearSession();
}

} // namespace kelvora
