/*
 * Accepts sockets, keeps at most kMaxConnections of them as HttpConnection objects and turns
 * complete requests into answers. A connection first calls admit() with the head alone, then
 * handle() with the whole request. handle() may apply a test fault; otherwise dispatch() matches
 * the route, checks the token, reads the body and runs the handler inside a store transaction, in
 * that order. Answers go back through answer(), which logs them and copes with a connection that
 * is already gone. ctx_.actingUser is shared state, set only around the handler's run.
 */
#include "core/http_server.h"

#include "auth/account_store.h"
#include "auth/token_service.h"
#include "core/document_store.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/multipart.h"
#include "core/request_failure.h"
#include "core/router.h"
#include "core/server_context.h"
#include "testing/test_controls.h"

#include <QTimer>

namespace kelvora::server {

namespace {

// The slash in the prefix keeps a path such as "/__tests" an ordinary one. Control requests are
// neither recorded nor given faults in handle().
bool isControlPath(const QString& path)
{
    return path == QLatin1String("/__test") || path.startsWith(QLatin1String("/__test/"));
}

}  // namespace

HttpServer::HttpServer(ServerContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx)
{
    limits_.headerTimeoutMs = ctx.options.headerTimeoutMs;
    limits_.idleTimeoutMs = ctx.options.idleTimeoutMs;
    connect(&tcp_, &QTcpServer::newConnection, this, &HttpServer::accept);
}

// Returns the port actually bound, which matters when 0 asked the system to choose one, and 0 when
// listening failed.
quint16 HttpServer::listen(const QHostAddress& address, quint16 port)
{
    return tcp_.listen(address, port) ? tcp_.serverPort() : 0;
}

void HttpServer::accept()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied each
    // time.
    while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
        while (connections_.size() >= kMaxConnections) {
            HttpConnection* oldest = nullptr;
            // Only connections without a request in progress may be dropped to make room, the
            // longest inactive first. If all are busy, the new socket is turned away below.
            for (HttpConnection* connection : std::as_const(connections_))
                if (!connection->isBusy() && (!oldest || connection->lastActivity() < oldest->lastActivity()))
                    oldest = connection;
            if (!oldest)
                break;
            // Taken off the list here so that the loop sees the smaller count at once; closed()
            // may come later, when the answer under way has gone out, and then finds nothing to
            // remove.
            connections_.removeOne(oldest);
            oldest->drop();
        }
        if (connections_.size() >= kMaxConnections) {
            logLine(QStringLiteral("connection refused: %1 requests are being answered").arg(kMaxConnections));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new HttpConnection(
            socket, limits_, [this](Request& request, qint64 length) { return admit(request, length); },
            [this](HttpConnection* from, Request request) { handle(from, std::move(request)); }, this);
        connections_.append(connection);
        connect(connection, &HttpConnection::closed, this, [this, connection] { connections_.removeOne(connection); });
    }
}

Admission HttpServer::admit(Request& request, qint64 contentLength)
{
    const Router::Match match = ctx_.router.match(request.method, request.segments);
    Admission admission;
    admission.maxBodyBytes = match.maxBodyBytes;
    // No refusal is set here: the connection compares the same two numbers and sends the 413
    // itself.
    if (contentLength > admission.maxBodyBytes)
        return admission;  // refused as too large by the connection
    // A large body for a route that needs a token is authenticated before it is read, so that a
    // bad token does not cost the memory. Smaller ones wait for dispatch().
    if (match.kind == Router::Match::Kind::Found && match.access != Access::Public && contentLength > kUncheckedBodyBytes) {
        // The check fills in the user on a copy. dispatch() authenticates again, as the account
        // may have changed while the body arrived.
        Request head = request;
        admission.refusal = authenticate(head, match.access);
    }
    return admission;
}

void HttpServer::handle(HttpConnection* connection, Request request)
{
    QElapsedTimer timer;
    timer.start();
    // The connection may be deleted before a delayed answer is ready; the guarded pointer then
    // turns null instead of dangling.
    QPointer<HttpConnection> guarded(connection);

    if (ctx_.controls && !isControlPath(request.path)) {
        // Recorded before a fault is taken, so requests that get a fault are in the record too.
        ctx_.controls->recordRequest(request.method, request.path, request.body);
        if (const auto fault = ctx_.controls->takeFault(request.method, request.path)) {
            applyFault(*fault, std::move(request), guarded, timer);
            return;
        }
    }
    const Response response = dispatch(request);
    answer(guarded, request, response, timer);
}

void HttpServer::applyFault(const Fault& fault, Request request, QPointer<HttpConnection> connection, QElapsedTimer timer)
{
    const QString note = QStringLiteral("fault:") + faultModeText(fault.mode);
    switch (fault.mode) {
    case FaultMode::Delay:
        // The request is captured by value because it must outlast this call, and the lambda is
        // mutable because dispatch() changes it. If the client has left by then, the handler does
        // not run at all.
        QTimer::singleShot(fault.delayMs, this, [this, request, connection, timer, note]() mutable {
            if (!connection || !connection->isConnected()) {
                logLine(QStringLiteral("%1 %2 -> client gone [%3]").arg(request.method, request.path, note));
                return;
            }
            const Response response = dispatch(request);
            answer(connection, request, response, timer, note);
        });
        return;
    case FaultMode::Status: {
        Response response;
        response.status = fault.status;
        response.body = fault.body;
        // A body without a type is sent as JSON; with neither, the type stays empty and no
        // Content-Type line goes out.
        response.contentType = fault.contentType.isEmpty() && !fault.body.isEmpty() ? QByteArray("application/json")
                                                                                     : fault.contentType;
        answer(connection, request, response, timer, note);
        return;
    }
    case FaultMode::Unauthorized:
        answer(connection, request, Response::error(401, QStringLiteral("Unauthorized")), timer, note);
        return;
    case FaultMode::Drop:
        // With afterHandling the handler runs and its writes are kept, but the client does not
        // learn the result: the case of an answer lost on the way.
        if (fault.afterHandling)
            dispatch(request);
        drop(connection, request, timer, note);
        return;
    case FaultMode::Malformed: {
        if (fault.afterHandling)
            dispatch(request);
        Response response;
        // The JSON stops inside a string, yet the status is 200 and Content-Length fits the
        // shortened text, so the client fails only when it parses the body.
        response.body = "{\"message\": \"truncated";
        answer(connection, request, response, timer, note);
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

    // The token comes before the body, so a request without a valid one does not get its JSON
    // parsed.
    if (auto refused = authenticate(request, match.access))
        return *refused;
    if (auto refused = takeBody(request, *match.body))
        return *refused;
    request.params = match.params;
    // The destructor clears the acting user on each way out, exceptions included; otherwise the
    // next request could run under this user's name.
    struct Acting {
        ServerContext& ctx;
        ~Acting() { ctx.actingUser.reset(); }
    } acting{ctx_};
    ctx_.actingUser = request.user;
    try {
        // One transaction for the whole request: whatever it wrote before a failure is taken back with
        // it, so no document is kept without its stock, its voucher or its other records.
        return ctx_.store.transaction([&] { return (*match.handler)(request); });
    } catch (const RequestFailure& failure) {
        // Its transactions have rolled back what the request did; the answer says why.
        logLine(QStringLiteral("%1 %2 failed: %3").arg(request.method, request.path, failure.message()));
        return Response::error(failure.status(), failure.message());
    } catch (const std::exception& error) {
        // The exception's text goes to the log only; the client gets a general message.
        logLine(QStringLiteral("%1 %2 failed: %3").arg(request.method, request.path, QString::fromUtf8(error.what())));
        return Response::error(500, QStringLiteral("Internal server error"));
    }
}

// The body is read here, once, and the handler is given that document, held to its route's rule. A
// hostile one is refused before any handler sees it: a document nested thousands deep overflows the
// stack when copied, one of too many members or values holds the server (and every tenant) far longer
// than its size, and one carrying what its record does not hold would be stored and sent with every list.
std::optional<Response> HttpServer::takeBody(Request& request, const BodyRule& rule)
{
    const bool form = request.header("Content-Type").toLower().startsWith("multipart/");
    if (rule.kind() == BodyRule::Kind::Upload && form) {
        // The form is split into its parts only when some are held here: the file of a spreadsheet or
        // a bill's photograph is the route's to read, once.
        if (!rule.holdsFormFields())
            return std::nullopt;
        for (const MultipartPart& part : multipartParts(request))
            if (auto why = rule.holdFormField(part.name, part.data))
                return Response::error(400, *why);
        return std::nullopt;
    }
    // An empty body, or a form sent to a JSON route, leaves this discarded value. It is stored all
    // the same, so jsonBody() finds a document set and does not parse the raw bytes again.
    json body(json::value_t::discarded);
    if (rule.kind() == BodyRule::Kind::Json && !form && !request.body.isEmpty()) {
        JsonParseResult read = parseJson(request.body, kRequestJsonLimits);
        switch (read.error) {
        case JsonParseResult::Error::TooDeep:
            return Response::error(400, QStringLiteral("Request body is nested too deeply"));
        case JsonParseResult::Error::TooManyMembers:
        case JsonParseResult::Error::TooManyValues:
            return Response::error(400, QStringLiteral("Request body holds %1").arg(QString::fromStdString(read.message)));
        case JsonParseResult::Error::None:
        // Malformed JSON is not refused by this switch: its value goes on to rule.hold(), which
        // has the say.
        case JsonParseResult::Error::Malformed:
            break;
        }
        body = std::move(read.value);
        if (auto why = rule.hold(body))
            return Response::error(400, *why);
    }
    request.setJsonBody(std::move(body));
    return std::nullopt;
}

// Returns nothing when the request may go on, 401 when the caller is not accepted and 403 when a
// known user lacks the admin role.
std::optional<Response> HttpServer::authenticate(Request& request, Access access)
{
    if (access == Access::Public)
        return std::nullopt;
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        return Response::error(401, QStringLiteral("Unauthorized"));
    const auto verified = ctx_.tokens.verifyAccessToken(QString::fromLatin1(authorization.mid(7).trimmed()));
    if (!verified.user)
        return Response::error(401, verified.error);
    // The account may have been removed or switched off since the token was issued.
    const auto profile = ctx_.accounts.user(verified.user->tenantId, verified.user->userId);
    // A profile without an isActive member counts as active.
    if (!profile || !profile->value("isActive", true))
        return Response::error(401, QStringLiteral("Unauthorized"));
    // A new password ends the sessions made with the old one at once, not only at their next refresh.
    const auto account = ctx_.accounts.account(textField(*profile, "email"));
    // The account is looked up by e-mail address, so its userId is compared as well: the address
    // may now belong to another account.
    if (!account || textField(*account, "userId") != verified.user->userId
        || AccountStore::sessionEnded(*account, *verified.user))
        return Response::error(401, QStringLiteral("Session ended"));
    request.user = verified.user;
    // The role comes from the stored profile, not the token, so a changed role counts from the
    // next request on.
    request.user->role = textField(*profile, "role");
    if (access == Access::Admin && request.user->role != QLatin1String("TenantAdmin"))
        return Response::error(403, QStringLiteral("Forbidden"));
    return std::nullopt;
}

void HttpServer::answer(const QPointer<HttpConnection>& connection, const Request& request, const Response& response,
                        const QElapsedTimer& timer, const QString& note)
{
    // The timer started in handle(), so the time logged for a delayed request includes its delay.
    // The line is written even when the connection is gone.
    logLine(QStringLiteral("%1 %2 -> %3 (%4 ms)%5")
                .arg(request.method, request.path)
                .arg(response.status)
                .arg(timer.elapsed())
                .arg(note.isEmpty() ? QString() : QStringLiteral(" [") + note + ']'));
    if (connection)
        connection->respond(request, response);
}

void HttpServer::drop(const QPointer<HttpConnection>& connection, const Request& request, const QElapsedTimer& timer,
                      const QString& note)
{
    logLine(QStringLiteral("%1 %2 -> connection dropped (%3 ms) [%4]")
                .arg(request.method, request.path)
                .arg(timer.elapsed())
                .arg(note));
    if (connection)
        connection->drop();
}

}  // namespace kelvora::server
