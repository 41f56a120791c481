#pragma once

#include "config/api_config.h"
#include "core/container/state_notifier.h"

namespace kelvora {

class SessionService;

// Holds the server configuration for the whole run. Sign-in and a silent token refresh set the token;
// sign-out clears it and, when a SessionService was given, the stored sign-in with it.
class ApiConfigNotifier : public StateNotifier<ApiConfig> {
    Q_OBJECT
public:
    explicit ApiConfigNotifier(ApiConfig initial = {}, SessionService* session = nullptr)
        : StateNotifier<ApiConfig>(std::move(initial)), m_session(session)
    {
    }

    void setAuthenticated(const QString& baseUrl, const QString& accessToken);
    void clearAuth();

private:
    SessionService* m_session;
};

} // namespace kelvora
