// The shared client as the container provides it: wired to the server configuration, the stored
// sign-in and the sign-out of the sign-in state.

#include "config/api_config_notifier.h"
#include "providers/api_config_provider.h"
#include "providers/auth_provider.h"
#include "providers/session_service_provider.h"
#include "services/api_client.h"

namespace kelvora {

const Provider<ApiClient> httpClientProvider{QStringLiteral("httpClient"), [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    ApiConfigNotifier& config = ref.watch(apiConfigProvider);
    const QString baseUrl = config.state().baseUrl;

    // A new base URL makes a new client; a new token alone does not.
    Ref* self = &ref;
    ref.listen(apiConfigProvider, [self, baseUrl](const ApiConfig& next) {
        if (next.baseUrl != baseUrl)
            self->invalidateSelf();
    });

    ApiClient::Options options;
    options.baseUrl = QUrl(baseUrl);

    // Read through the container at the moment of use: the session service may be made anew while
    // the client lives.
    ApiClient::Session session;
    session.accessToken = [container] {
        return container->read(apiConfigProvider).state().token.value_or(QString());
    };
    session.refreshToken = [container] {
        return container->read(sessionServiceProvider).refreshToken().value_or(QString());
    };
    session.applyTokens = [container](QString accessToken, QString refreshToken) -> QCoro::Task<void> {
        container->read(sessionServiceProvider).updateTokens(accessToken, refreshToken);
        ApiConfigNotifier& apiConfig = container->read(apiConfigProvider);
        apiConfig.setAuthenticated(apiConfig.state().baseUrl, accessToken);
        co_return;
    };
    session.signOut = [container] {
        container->read(authProvider).logout(); // started, not awaited
    };
    return std::make_unique<ApiClient>(options, session);
}};

} // namespace kelvora
