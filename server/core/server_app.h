#pragma once

#include "core/server_context.h"

#include <QHostAddress>

#include <memory>

namespace kelvora::server {

class HttpServer;

// The whole stand-in server: data, accounts, tokens, every route family, and the HTTP listener.
// Tests may build one in their own process, add routes of their own to router() and listen().
class ServerApp {
public:
    ServerApp(const QString& dataPath, ServerOptions options);
    ~ServerApp();

    ServerContext& context() { return *ctx_; }
    Router& router();
    HttpServer& http() { return *http_; }

    // The port listened on (the chosen one when port is 0); 0 when listening failed.
    quint16 listen(const QHostAddress& address, quint16 port);

private:
    std::unique_ptr<DocumentStore> store_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<TokenService> tokens_;
    std::unique_ptr<AccountStore> accounts_;
    std::unique_ptr<TestControls> controls_;
    std::unique_ptr<ServerContext> ctx_;
    std::unique_ptr<HttpServer> http_;
};

}  // namespace kelvora::server
