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
    // unchanged, a later argument of a kind wins); other arguments are ignored. A server that is neither
    // https nor plain http to this computer (refusedServer) is not used: the built-in server is, and a
    // `--token=` given with it is dropped, as it was meant for that server.
    //
    // `--token=` is for development and tests only: a token on the command line can be read by every
    // user of the machine in the process list. Users sign in, and the sign-in is kept in the system's
    // credential store.
    static ApiConfig fromArgs(const QStringList& args);

    // The `--api=` address that fromArgs refused (the last one given, when it is refused).
    static std::optional<QString> refusedServer(const QStringList& args);

    bool hasToken() const { return token && !token->isEmpty(); }

    friend bool operator==(const ApiConfig&, const ApiConfig&) = default;
};

} // namespace kelvora
