#pragma once

#include "core/http.h"
#include "core/rate_limit.h"

#include <QString>

#include <optional>

namespace kelvora::server {

class AccountStore;
class DocumentStore;
class Router;
class TestControls;
class TokenService;

struct ServerOptions {
    int tokenTtlSeconds = 3600;   // lifetime of access tokens
    bool testControls = false;    // the /__test/ routes (faults, codes, request counts)
    bool demo = false;            // demo tenants and their data
    bool logCodes = false;        // one-time codes printed to the log (trying sign-up and reset without mail)
    QString updateFeedDir;        // the client's update feed folder; empty: the bundled server/update_feed
    int headerTimeoutMs = 10'000; // a request's line and headers must arrive within this
    int idleTimeoutMs = 60'000;   // a kept-alive connection without a request (or a stalled body) is closed
};

// What a route family gets to work with. Everything lives as long as the server.
struct ServerContext {
    ServerOptions options;
    DocumentStore& store;
    Router& router;
    TokenService& tokens;
    AccountStore& accounts;
    TestControls* controls = nullptr;  // only with --test-controls
    // Who sent the request being handled (none outside a request, and on public routes): the audit log
    // names them beside each change the request makes.
    std::optional<AuthUser> actingUser;

    // What the routes that need no token let one peer or account do in a while.
    Throttles throttles;

    // The newest client version; the heartbeat tells older clients that an update is available.
    QString latestAppVersion = QStringLiteral("1.5.9");

    // Stand-in for e-mail: keeps the one-time code for the test controls, and prints it to the log only
    // with --log-codes (a code is as good as a password while it lives).
    void sendCode(const QString& email, const QString& purpose, const QString& code);
};

}  // namespace kelvora::server
