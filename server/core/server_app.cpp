/*
 * Builds the server's parts in the order they depend on each other and joins them in one context
 * of references. Routes are registered before demo data is seeded, and the demo tenants come
 * before the families' data that builds on them.
 */
#include "core/server_app.h"

#include "auth/account_store.h"
#include "auth/token_service.h"
#include "core/document_store.h"
#include "core/http_server.h"
#include "core/log.h"
#include "core/route_family.h"
#include "core/router.h"
#include "demo/demo_tenants.h"
#include "testing/test_controls.h"

namespace kelvora::server {

ServerApp::ServerApp(const QString& dataPath, ServerOptions options)
    : store_(std::make_unique<DocumentStore>(dataPath)),
      router_(std::make_unique<Router>()),
      tokens_(std::make_unique<TokenService>(*store_, options.tokenTtlSeconds)),
      accounts_(std::make_unique<AccountStore>(*store_))
{
    if (options.testControls)
        controls_ = std::make_unique<TestControls>();
    ctx_ = std::make_unique<ServerContext>(
        ServerContext{options, *store_, *router_, *tokens_, *accounts_, controls_.get()});
    for (const RouteFamily& family : RouteFamilies::all())
        family.registerRoutes(*ctx_);
    if (options.demo) {
        seedDemoTenants(*ctx_);
        RouteFamilies::seedAll(*ctx_);
    }
    http_ = std::make_unique<HttpServer>(*ctx_);
}

// Defined here, where the types the header only declares are complete, as unique_ptr needs to
// delete them.
ServerApp::~ServerApp() = default;

Router& ServerApp::router()
{
    return *router_;
}

quint16 ServerApp::listen(const QHostAddress& address, quint16 port)
{
    return http_->listen(address, port);
}

}  // namespace kelvora::server
