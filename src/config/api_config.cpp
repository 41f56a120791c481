/*
 * Reads the client's server, token and module from the command line. fromArgs collects the values
 * and then asks refusedServer whether the address given may be used, falling back to the built-in
 * one if not.
 */
#include "config/api_config.h"

#include "core/server_address.h"

namespace kelvora {

ApiConfig ApiConfig::fromArgs(const QStringList& args)
{
    static const QString api = QStringLiteral("--api=");
    static const QString token = QStringLiteral("--token=");
    static const QString module = QStringLiteral("--module=");

    ApiConfig config;
    for (const auto& arg : args) {
        if (arg.startsWith(api))
            config.baseUrl = arg.mid(api.size());
        else if (arg.startsWith(token))
            config.token = arg.mid(token.size());
        else if (arg.startsWith(module))
            config.module = arg.mid(module.size());
    }
    // Without an `--api=` argument nothing is refused, so a token given alone is kept.
    if (refusedServer(args)) {
        config.baseUrl = defaultBaseUrl();
        config.token.reset();
    }
    return config;
}

std::optional<QString> ApiConfig::refusedServer(const QStringList& args)
{
    static const QString api = QStringLiteral("--api=");
    std::optional<QString> given;
    for (const auto& arg : args) {
        if (arg.startsWith(api))
            given = arg.mid(api.size());
    }
    // Only the last address is judged: a refused one followed by an https one gives nullopt.
    if (!given || isSecureOrLoopback(QUrl(*given, QUrl::StrictMode)))
        return std::nullopt;
    return given;
}

} // namespace kelvora
