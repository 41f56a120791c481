#include "config/api_config.h"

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
    return config;
}

} // namespace kelvora
