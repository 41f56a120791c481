#pragma once

#include "core/http.h"
#include "core/http_connection.h"
#include "core/router.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <optional>

namespace kelvora::server {

struct ServerContext;
struct Fault;

// Takes every connection, applies injected faults, checks the bearer token of routes that need one, runs
// the route's handler and writes the answer. Answers are written by hand so that they can be late (delay
// fault), absent (dropped connection) or broken (malformed body) on request.
class HttpServer : public QObject {
public:
    // At most this many connections are open at once; beyond it the one idle (or half-sent) the longest
    // is closed to make room.
    static constexpr int kMaxConnections = 256;
    // A body larger than this is read only once the route's token has been checked.
    static constexpr qint64 kUncheckedBodyBytes = 64 * 1024;

    explicit HttpServer(ServerContext& ctx, QObject* parent = nullptr);

    // The port listened on (the chosen one when port is 0); 0 when listening failed.
    quint16 listen(const QHostAddress& address, quint16 port);

    // Routing and token checks only, without faults or sockets.
    Response dispatch(Request& request);

private:
    void accept();
    Admission admit(Request& request, qint64 contentLength);
    std::optional<Response> authenticate(Request& request, Access access);
    std::optional<Response> takeBody(Request& request, const BodyRule& rule);
    void handle(HttpConnection* connection, Request request);
    void applyFault(const Fault& fault, Request request, QPointer<HttpConnection> connection, QElapsedTimer timer);
    void answer(const QPointer<HttpConnection>& connection, const Request& request, const Response& response,
                const QElapsedTimer& timer, const QString& note = {});
    void drop(const QPointer<HttpConnection>& connection, const Request& request, const QElapsedTimer& timer,
              const QString& note);

    ServerContext& ctx_;
    QTcpServer tcp_;
    ConnectionLimits limits_;
    QList<HttpConnection*> connections_;
};

}  // namespace kelvora::server
