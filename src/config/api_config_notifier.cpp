#include "config/api_config_notifier.h"

#include "services/session_service.h"

namespace kelvora {

void ApiConfigNotifier::setAuthenticated(const QString& baseUrl, const QString& accessToken)
{
    setState(state().copyWith(baseUrl, accessToken));
}

void ApiConfigNotifier::clearAuth()
{
    setState(state().copyWith(state().baseUrl, std::nullopt));
    if (session_)
        session_->clearSession();
}

} // namespace kelvora
