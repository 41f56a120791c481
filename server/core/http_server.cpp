#include "core/http_server.h"

#include "auth/account_store.h"
#include "auth/token_service.h"
#include "core/log.h"
#include "core/router.h"
#include "core/server_context.h"
#include "testing/test_controls.h"

#include <QHttpServerRequest>
#include <QTimer>

namespace kelvora::server {

namespace {

QString methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

bool isControlPath(const QString& path)
{
    return path == QLatin1String("/__test") || path.startsWith(QLatin1String("/__test/"));
}

Request convert(const QHttpServerRequest& source)
{
    Request request;
    request.method = methodText(source.method());
    const QUrl url = source.url();
    request.path = url.path(QUrl::FullyDecoded);
    request.segments = splitPath(url.path(QUrl::FullyEncoded).toUtf8());
    request.query = source.query();
    request.headers = source.headers();
    request.body = source.body();
    return request;
}

}  // namespace

HttpServer::HttpServer(ServerContext& ctx, QObject* parent) : QAbstractHttpServer(parent), ctx_(ctx) {}

bool HttpServer::handleRequest(const QHttpServerRequest& source, QTcpSocket* socket)
{
    QElapsedTimer timer;
    timer.start();
    Request request = convert(source);
    QPointer<QTcpSocket> guarded(socket);

    if (ctx_.controls && !isControlPath(request.path)) {
        ctx_.controls->recordRequest(request.method, request.path);
        if (const auto fault = ctx_.controls->takeFault(request.method, request.path)) {
            applyFault(*fault, std::move(request), guarded, timer);
            return true;
        }
    }
    const Response response = dispatch(request);
    answer(guarded, request, response, timer);
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // handleRequest answers everything.
}

void HttpServer::applyFault(const Fault& fault, Request request, QPointer<QTcpSocket> socket, QElapsedTimer timer)
{
    const QString note = QStringLiteral("fault:") + faultModeText(fault.mode);
    switch (fault.mode) {
    case FaultMode::Delay:
        QTimer::singleShot(fault.delayMs, this, [this, request, socket, timer, note]() mutable {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
                logLine(QStringLiteral("%1 %2 -> client gone [%3]").arg(request.method, request.path, note));
                return;
            }
            const Response response = dispatch(request);
            answer(socket, request, response, timer, note);
        });
        return;
    case FaultMode::Status: {
        Response response;
        response.status = fault.status;
        response.body = fault.body;
        response.contentType = fault.contentType.isEmpty() && !fault.body.isEmpty() ? QByteArray("application/json")
                                                                                     : fault.contentType;
        answer(socket, request, response, timer, note);
        return;
    }
    case FaultMode::Unauthorized:
        answer(socket, request, Response::error(401, QStringLiteral("Unauthorized")), timer, note);
        return;
    case FaultMode::Drop:
        if (fault.afterHandling)
            dispatch(request);
        drop(socket, request, timer, note);
        return;
    case FaultMode::Malformed: {
        if (fault.afterHandling)
            dispatch(request);
        Response response;
        response.body = "{\"message\": \"truncated";
        answer(socket, request, response, timer, note);
        return;
    }
    }
}

Response HttpServer::dispatch(Request& request)
{
    const Router::Match match = ctx_.router.match(request.method, request.segments);
    if (match.kind == Router::Match::Kind::NotFound)
        return Response::error(404, QStringLiteral("Not found"));
    if (match.kind == Router::Match::Kind::MethodNotAllowed)
        return Response::error(405, QStringLiteral("Method not allowed"));

    if (match.access != Access::Public) {
        const QByteArray authorization = request.header("Authorization");
        if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
            return Response::error(401, QStringLiteral("Unauthorized"));
        const auto verified = ctx_.tokens.verifyAccessToken(QString::fromLatin1(authorization.mid(7).trimmed()));
        if (!verified.user)
            return Response::error(401, verified.error);
        // The account may have been removed or switched off since the token was issued.
        const auto profile = ctx_.accounts.user(verified.user->tenantId, verified.user->userId);
        if (!profile || !profile->value("isActive", true))
            return Response::error(401, QStringLiteral("Unauthorized"));
        request.user = verified.user;
        request.user->role = textField(*profile, "role");
        if (match.access == Access::Admin && request.user->role != QLatin1String("TenantAdmin"))
            return Response::error(403, QStringLiteral("Forbidden"));
    }
    request.params = match.params;
    try {
        return (*match.handler)(request);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("%1 %2 failed: %3").arg(request.method, request.path, QString::fromUtf8(error.what())));
        return Response::error(500, QStringLiteral("Internal server error"));
    }
}

void HttpServer::answer(const QPointer<QTcpSocket>& socket, const Request& request, const Response& response,
                        const QElapsedTimer& timer, const QString& note)
{
    logLine(QStringLiteral("%1 %2 -> %3 (%4 ms)%5")
                .arg(request.method, request.path)
                .arg(response.status)
                .arg(timer.elapsed())
                .arg(note.isEmpty() ? QString() : QStringLiteral(" [") + note + ']'));
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    if (request.method != QLatin1String("HEAD"))
        out += response.body;
    socket->write(out);
}

void HttpServer::drop(const QPointer<QTcpSocket>& socket, const Request& request, const QElapsedTimer& timer,
                      const QString& note)
{
    logLine(QStringLiteral("%1 %2 -> connection dropped (%3 ms) [%4]")
                .arg(request.method, request.path)
                .arg(timer.elapsed())
                .arg(note));
    if (!socket)
        return;
    // Closed once Qt's reader has finished with the socket.
    QTimer::singleShot(0, socket.data(), [socket] {
        if (socket)
            socket->disconnectFromHost();
    });
}

}  // namespace kelvora::server
