#pragma once

#include "core/http.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <optional>

namespace kelvora::server {

// The limits every connection lives by.
struct ConnectionLimits {
    qint64 maxHeaderBytes = 64 * 1024;  // request line and headers together (431 beyond)
    int headerTimeoutMs = 10'000;       // from the first byte of a request to its blank line
    int idleTimeoutMs = 60'000;         // a kept-alive connection without a request, or a body that stalls
};

// What the server decides once a request's head is in, before any byte of its body is read.
struct Admission {
    qint64 maxBodyBytes = 0;
    std::optional<Response> refusal;  // answered at once; the body is never read and the connection closes
};

// One HTTP/1.1 connection: reads one request at a time (request line, headers, a body of Content-Length
// bytes), hands it over and writes the answer it is given. Nothing is read while a request is being
// answered, and what a peer may make the server hold is bounded: the head by maxHeaderBytes, the body by
// the route's limit, the socket's own buffer by a fixed size. A connection that sends half a request or
// stays idle is closed when its time is up. HTTP/1.0 and "Connection: close" close after the answer.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    // `admit` looks at a request whose head is complete (body empty) and says how much body it may have.
    // `handle` gets the complete request; someone must call respond() or drop() for it, now or later.
    using Admit = std::function<Admission(Request&, qint64 contentLength)>;
    using Handle = std::function<void(HttpConnection*, Request)>;

    HttpConnection(QTcpSocket* socket, const ConnectionLimits& limits, Admit admit, Handle handle,
                   QObject* parent = nullptr);

    // Writes the answer to the request handed over; the connection then waits for the next one, or closes.
    void respond(const Request& request, const Response& response);
    // Closes without an answer.
    void drop();

    bool isConnected() const;
    // Busy: a request has been handed over and not yet answered.
    bool isBusy() const { return m_state == State::Busy; }
    // When the connection last did something (a request began or ended, body bytes came).
    qint64 lastActivity() const { return m_lastActivity; }

Q_SIGNALS:
    void closed();

private:
    enum class State { Idle, Head, Body, Busy, Discarding, Closed };

    void readAvailable();
    bool parseHead(const QByteArray& head);
    void finishRequest();
    void refuse(const Response& response);
    void write(const Request& request, const Response& response, bool close);
    // Sends more of a streamed body while the socket has room; at its end the connection goes on as
    // after any answer.
    void pump();
    void answered();
    void enter(State state, int timeoutMs);
    void close();

    QPointer<QTcpSocket> m_socket;
    ConnectionLimits m_limits;
    Admit m_admit;
    Handle m_handle;
    QTimer m_timer;
    State m_state = State::Idle;
    QByteArray m_buffer;      // bytes read but not yet used: a head being gathered, or what follows a body
    Request m_request;
    qint64 m_bodyLength = 0;  // Content-Length of the request being read
    bool m_closeAfter = false;
    qint64 m_discarded = 0;
    qint64 m_lastActivity = 0;
    std::shared_ptr<const StreamedBody> m_stream;  // a streamed body still being sent
    qint64 m_streamSent = 0;
};

}  // namespace kelvora::server
