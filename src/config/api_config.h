#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora {

// Which server the client talks to and as whom.
struct ApiConfig {
    QString baseUrl = defaultBaseUrl();
    // The signed-in user's access token; absent or empty means signed out.
    std::optional<QString> token;
    QString module = QStringLiteral("purchase");

    // The service's own server: used when the command line names none, and asked for the update feed.
    static QString defaultBaseUrl() { return QStringLiteral(KELVORA_DEFAULT_SERVER); }

    // From the command line: `--api=`, `--token=` and `--module=` (case-sensitive prefixes, the rest taken
    // unchanged, a later argument of a kind wins); other arguments are ignored.
    static ApiConfig fromArgs(const QStringList& args);

    bool hasToken() const { return token && !token->isEmpty(); }

    friend bool operator==(const ApiConfig&, const ApiConfig&) = default;
};

} // namespace kelvora
