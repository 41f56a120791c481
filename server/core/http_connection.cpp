/*
 * Runs one socket through a small state machine: Idle until a byte comes, Head until the blank
 * line, Body until Content-Length bytes are in, Busy while the request is answered, then Idle
 * again or Closed. readAvailable() drives the reading side, parseHead() checks the head and asks
 * m_admit about the body, and finishRequest() passes the request to m_handle, whose answer comes
 * back through respond(). A refusal goes through Discarding instead, where unread input is skipped
 * before closing. One timer serves each state in turn, so a change of state goes with setting it
 * again through enter() or close().
 */
#include "core/http_connection.h"

#include "core/log.h"
#include "core/router.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace kelvora::server {

namespace {

// What the socket itself may hold before Qt stops reading from the network.
constexpr qint64 kSocketBufferBytes = 256 * 1024;
// After a refusal the unread body is read and thrown away (so that the peer sees the answer rather than a
// reset), but only this much of it and only for kDiscardMs.
constexpr qint64 kMaxDiscardBytes = 4 * 1024 * 1024;
constexpr int kDiscardMs = 2000;
// A streamed body is handed to the socket in pieces of this size, while it holds less than kSocketBufferBytes.
constexpr qint64 kStreamChunkBytes = 64 * 1024;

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
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Entity";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

// Methods and header names must pass this. A space fails it too, so "Host : x" is refused as a
// malformed header line.
bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    }
    return true;
}

// "close" among the comma-separated options of a Connection header.
bool asksToClose(const QByteArray& connection)
{
    for (const QByteArray& option : connection.split(','))
        if (option.trimmed().compare("close", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The 413 of a body past its route's limit, naming the limit ("... at most 26 MiB").
QString bodyTooLarge(qint64 limit)
{
    // A whole number of MiB is named as such: 27,262,976 is 26 * 1,048,576 and reads "26 MiB".
    // Another limit, such as 1,500,000, is given in bytes.
    const QString size = limit >= (qint64(1) << 20) && limit % (qint64(1) << 20) == 0
                             ? QStringLiteral("%1 MiB").arg(limit >> 20)
                             : QStringLiteral("%L1 bytes").arg(limit);
    return QStringLiteral("Request body is too large: this request takes at most %1").arg(size);
}

}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const ConnectionLimits& limits, Admit admit, Handle handle,
                               QObject* parent)
    : QObject(parent), m_socket(socket), m_limits(limits), m_admit(std::move(admit)), m_handle(std::move(handle))
{
    // The socket becomes a child of the connection and is deleted with it.
    socket->setParent(this);
    socket->setReadBufferSize(kSocketBufferBytes);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // In Closed the timer bounds the last flush; in the other states its end starts the close,
        // which sets it once more for that flush.
        if (m_state == State::Closed) {
            if (m_socket)
                m_socket->abort();  // the peer does not take the rest of the answer
            return;
        }
        if (m_state == State::Head || m_state == State::Body)
            logLine(QStringLiteral("connection closed: the request did not arrive in time"));
        close();
    });
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pump);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_state = State::Closed;
        m_timer.stop();
        Q_EMIT closed();
        // Deletion is deferred because this runs inside a signal of the socket, a child that would
        // be destroyed with the connection.
        deleteLater();
    });
    enter(State::Idle, m_limits.idleTimeoutMs);
    // Bytes that came before readyRead was connected may raise no further signal, so they are
    // looked for now.
    readAvailable();
}

bool HttpConnection::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState && m_state != State::Closed;
}

void HttpConnection::enter(State state, int timeoutMs)
{
    m_state = state;
    m_lastActivity = now();
    // A timeout of 0 stops the timer. Busy is entered that way, so a handler may take as long as
    // it needs.
    if (timeoutMs > 0)
        m_timer.start(timeoutMs);
    else
        m_timer.stop();
}

void HttpConnection::readAvailable()
{
    if (!m_socket)
        return;
    // Skipped bytes count towards the announced length. Once that or the fixed cap is reached the
    // connection closes, without waiting for the timer.
    if (m_state == State::Discarding) {
        m_discarded += m_socket->skip(m_socket->bytesAvailable());
        if (m_discarded >= kMaxDiscardBytes || m_discarded >= m_bodyLength)
            close();
        return;
    }
    if (m_state == State::Idle || m_state == State::Head) {
        // One byte past the limit is enough to know that the head is too large.
        const qint64 room = m_limits.maxHeaderBytes + 4 - m_buffer.size();
        // The buffer stays within maxHeaderBytes + 4, which is 65,540 with the default. Anything
        // more waits in the socket, whose own buffer is limited as well.
        if (room > 0)
            m_buffer += m_socket->read(room);
        if (m_state == State::Idle) {
            // Blank lines before a request line are allowed (and ignored).
            qsizetype blanks = 0;
            while (blanks < m_buffer.size() && (m_buffer[blanks] == '\r' || m_buffer[blanks] == '\n'))
                ++blanks;
            m_buffer.remove(0, blanks);
            if (m_buffer.isEmpty())
                return;
            enter(State::Head, m_limits.headerTimeoutMs);
            m_request = Request();
        }
        qsizetype end = m_buffer.indexOf("\r\n\r\n");
        qsizetype separator = 4;
        // Lines may end in a bare LF, so whichever blank line comes first ends the head. Taking
        // the CRLF form first could run past a bare one into the body.
        if (const qsizetype bare = m_buffer.indexOf("\n\n"); bare >= 0 && (end < 0 || bare < end)) {
            end = bare;
            separator = 2;
        }
        // Without a blank line and still within the limit, this only waits for more bytes; the
        // header timer, started at the first byte, keeps running.
        if (end < 0 || end > m_limits.maxHeaderBytes) {
            if (m_buffer.size() > m_limits.maxHeaderBytes) {
                m_bodyLength = kMaxDiscardBytes;  // the rest of the head may still be on its way
                refuse(Response::error(431, QStringLiteral("Request headers are too large")));
            }
            return;
        }
        const QByteArray head = m_buffer.left(end);
        // What is left in the buffer is the start of the body, or of the next request when there
        // is no body.
        m_buffer.remove(0, end + separator);
        if (!parseHead(head))
            return;
    }
    // Not an else: after parseHead() the same call goes on here, since body bytes already received
    // may raise no new readyRead. A request with no body is finished here at once.
    if (m_state == State::Body) {
        const qint64 need = m_bodyLength - m_request.body.size();
        const qint64 fromBuffer = std::min<qint64>(need, m_buffer.size());
        m_request.body += m_buffer.left(fromBuffer);
        m_buffer.remove(0, fromBuffer);
        // Only the missing bytes are read, so a following request stays in the socket. With a
        // length of 100, 30 bytes buffered and 50 in the socket, the body reaches 80 and waits for
        // 20 more.
        if (m_request.body.size() < m_bodyLength)
            m_request.body += m_socket->read(m_bodyLength - m_request.body.size());
        if (m_request.body.size() < m_bodyLength) {
            enter(State::Body, m_limits.idleTimeoutMs);  // the body moves: its time starts again
            return;
        }
        finishRequest();
    }
}

// On true the connection is in Body with m_bodyLength set. On false refuse() has already sent the
// answer, and the caller must not go on with the request.
bool HttpConnection::parseHead(const QByteArray& head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    const QList<QByteArray> requestLine = lines.first().split(' ');
    const auto bad = [this](int status, const QString& message) {
        m_bodyLength = kMaxDiscardBytes;  // what follows a head not understood is unknown
        refuse(Response::error(status, message));
        return false;
    };
    // The split keeps empty parts, so a doubled space gives four and is refused.
    if (requestLine.size() != 3)
        return bad(400, QStringLiteral("Malformed request line"));
    const QByteArray& method = requestLine[0];
    const QByteArray& target = requestLine[1];
    const QByteArray& version = requestLine[2];
    if (!isToken(method))
        return bad(400, QStringLiteral("Malformed request line"));
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return bad(505, QStringLiteral("HTTP version not supported"));
    // Both the usual "/path?query" and an absolute http URL are taken.
    QUrl url = QUrl::fromEncoded(target, QUrl::StrictMode);
    if (!url.isValid() || (!target.startsWith('/') && url.scheme() != QLatin1String("http")))
        return bad(400, QStringLiteral("Malformed request target"));

    m_request.method = QString::fromLatin1(method);
    m_request.peer = m_socket ? m_socket->peerAddress().toString() : QString();
    m_request.path = url.path(QUrl::FullyDecoded);
    // The path is split while still encoded, so a %2F inside a segment is not taken for a
    // separator.
    m_request.segments = splitPath(url.path(QUrl::FullyEncoded).toUtf8());
    m_request.query = QUrlQuery(url);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // A folded continuation line starts with a space or tab, so it has no valid name before a
        // colon and is refused here.
        if (colon <= 0 || !isToken(line.left(colon)))
            return bad(400, QStringLiteral("Malformed header line"));
        m_request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    m_closeAfter = version == "HTTP/1.0" || asksToClose(m_request.header("Connection"));

    // Bodies are delimited by Content-Length alone. If a chunked one were let through, its chunks
    // would be read as the next request.
    if (!m_request.header("Transfer-Encoding").isEmpty())
        return bad(411, QStringLiteral("A request body needs a Content-Length"));
    qint64 length = 0;
    QByteArray lengthText;
    for (const auto& [name, value] : m_request.headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // Repeated headers pass only when their texts are equal: "5" and "5" do, "5" and "05" do
        // not.
        if (!lengthText.isNull() && value != lengthText)
            return bad(400, QStringLiteral("Conflicting Content-Length headers"));
        lengthText = value;
    }
    if (!lengthText.isNull()) {
        // Only plain digits count, so "+5" and "-1" are refused before the conversion could accept
        // a sign.
        bool digits = !lengthText.isEmpty();
        for (const char c : lengthText)
            digits = digits && c >= '0' && c <= '9';
        if (!digits)
            return bad(400, QStringLiteral("Malformed Content-Length"));
        // Anything past 18 digits is over every limit anyway.
        length = lengthText.size() > 18 ? std::numeric_limits<qint64>::max() : lengthText.toLongLong();
    }
    // Set before m_admit is asked, because refuse() uses it to decide how much input to discard.
    m_bodyLength = length;

    const Admission admission = m_admit(m_request, length);
    if (admission.refusal) {
        refuse(*admission.refusal);
        return false;
    }
    if (length > admission.maxBodyBytes) {
        refuse(Response::error(413, bodyTooLarge(admission.maxBodyBytes)));
        return false;
    }
    // Sent only after the admission checks, so a peer that waits for it does not start sending a
    // body that is refused.
    if (length > 0 && m_request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    enter(State::Body, m_limits.idleTimeoutMs);
    return true;
}

void HttpConnection::finishRequest()
{
    // Busy must come before the call: the handler may answer straight away, and respond() ignores
    // an answer in another state.
    enter(State::Busy, 0);
    m_handle(this, std::move(m_request));
}

// The request is passed back in because finishRequest() moved m_request away; write() needs its
// method to leave the body out for HEAD.
void HttpConnection::respond(const Request& request, const Response& response)
{
    // A delayed answer may come after the peer has left or the connection was closed; it is then
    // let go.
    if (m_state != State::Busy || !isConnected())
        return;
    write(request, response, m_closeAfter);
    if (m_stream) {
        pump();  // the connection stays busy until the whole body went out
        return;
    }
    answered();
}

void HttpConnection::answered()
{
    if (m_closeAfter) {
        close();
        return;
    }
    // Input that arrived during Busy was left unread and may raise no new readyRead, so a read is
    // queued. Queueing it also keeps the next handler from running inside the call that answered
    // this one.
    enter(State::Idle, m_limits.idleTimeoutMs);
    // A request that came right behind this one is already waiting in the buffers.
    QTimer::singleShot(0, this, &HttpConnection::readAvailable);
}

// Runs once from respond() and then on each bytesWritten, so the peer's pace decides when the next
// pieces are made.
void HttpConnection::pump()
{
    if (!m_stream || !m_socket || m_state != State::Busy)
        return;
    const std::shared_ptr<const StreamedBody> held = m_stream;  // m_stream is let go below
    const StreamedBody& body = *held;
    // The nearest of length, cut and stall is where sending ends. With a length of 1,000,000, a
    // cut at 300,000 and no stall, that is 300,000.
    qint64 end = body.length;
    if (body.cutAfter)
        end = std::min(end, *body.cutAfter);
    if (body.stallAfter)
        end = std::min(end, *body.stallAfter);
    // A piece is added only while under 256 KiB are pending, so this loop passes that mark by at
    // most one 64 KiB piece.
    while (m_streamSent < end && m_socket->bytesToWrite() < kSocketBufferBytes) {
        const qint64 size = std::min(kStreamChunkBytes, end - m_streamSent);
        m_socket->write(body.chunk(m_streamSent, size));
        m_streamSent += size;
    }
    m_lastActivity = now();
    m_timer.start(m_limits.idleTimeoutMs);  // a peer that stops taking the body is cut off in time
    if (m_streamSent < end)
        return;
    // Tested before the cut, so a cutAfter at or beyond the length has no effect and the answer
    // ends normally.
    if (m_streamSent == body.length) {
        m_stream.reset();
        answered();
    } else if (body.cutAfter && m_streamSent >= *body.cutAfter) {
        m_stream.reset();
        logLine(QStringLiteral("connection cut after %1 of %2 body bytes").arg(m_streamSent).arg(body.length));
        close();
    }
    // A stalled body waits for the idle time-out.
}

void HttpConnection::drop()
{
    close();
}

void HttpConnection::refuse(const Response& response)
{
    logLine(QStringLiteral("%1 %2 -> %3 refused before the body: %4")
                .arg(m_request.method.isEmpty() ? QStringLiteral("?") : m_request.method,
                     m_request.path.isEmpty() ? QStringLiteral("?") : m_request.path)
                .arg(response.status)
                .arg(QString::fromUtf8(response.body)));
    write(m_request, response, /*close=*/true);
    // With a length of 1000 and 200 body bytes already buffered, 800 are left to discard.
    m_discarded = m_buffer.size();  // what came with the head counts as read
    m_buffer.clear();
    enter(State::Discarding, std::min(kDiscardMs, m_limits.idleTimeoutMs));
    // With no body announced there is nothing to wait for. Otherwise what already lies in the
    // socket is skipped now, as it may raise no further signal.
    if (m_bodyLength <= 0)
        close();
    else
        readAvailable();
}

void HttpConnection::write(const Request& request, const Response& response, bool close)
{
    if (!m_socket)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty()) {
        const bool safe = isSafeHeaderValue(response.contentType);
        if (!safe)
            logLine(QStringLiteral("%1 %2: a content type with control characters sent as octet-stream")
                        .arg(request.method, request.path));
        out += "Content-Type: " + (safe ? response.contentType : QByteArray("application/octet-stream")) + "\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        if (name.isEmpty() || !isSafeHeaderValue(name) || name.contains(':') || name.contains(' ') || !isSafeHeaderValue(value)) {
            logLine(QStringLiteral("%1 %2: a header with control characters left out").arg(request.method, request.path));
            continue;
        }
        out += name + ": " + value + "\r\n";
    }
    // HEAD gets the same length as the full answer would have. Its stream is not started below, so
    // respond() finishes it like an answer without one.
    const qint64 length = response.stream ? response.stream->length : response.body.size();
    out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    const bool withBody = request.method != QLatin1String("HEAD");
    if (withBody && !response.stream)
        out += response.body;
    m_socket->write(out);
    if (withBody && response.stream) {
        m_stream = response.stream;
        m_streamSent = 0;
    }
}

void HttpConnection::close()
{
    if (m_state == State::Closed)
        return;
    // Set before disconnectFromHost(), which may emit disconnected() before it returns. The timer
    // is started first for the same reason, so that the disconnected handler can stop it.
    m_state = State::Closed;
    m_buffer.clear();
    // Whatever is still being written goes out first; a peer that does not take it is cut off.
    m_timer.start(m_limits.idleTimeoutMs);
    if (m_socket)
        m_socket->disconnectFromHost();
}

}  // namespace kelvora::server
