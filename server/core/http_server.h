#pragma once

#include "core/http.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>

namespace kelvora::server {

struct ServerContext;
struct Fault;

// Takes every request from Qt's HTTP server, applies injected faults, checks the bearer token of routes
// that need one, runs the route's handler and writes the answer. Answers are written by hand so that
// they can be late (delay fault), absent (dropped connection) or broken (malformed body) on request.
class HttpServer : public QAbstractHttpServer {
public:
    explicit HttpServer(ServerContext& ctx, QObject* parent = nullptr);

    // Routing and token checks only, without faults or sockets.
    Response dispatch(Request& request);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void applyFault(const Fault& fault, Request request, QPointer<QTcpSocket> socket, QElapsedTimer timer);
    void answer(const QPointer<QTcpSocket>& socket, const Request& request, const Response& response,
                const QElapsedTimer& timer, const QString& note = {});
    void drop(const QPointer<QTcpSocket>& socket, const Request& request, const QElapsedTimer& timer,
              const QString& note);

    ServerContext& ctx_;
};

}  // namespace kelvora::server
