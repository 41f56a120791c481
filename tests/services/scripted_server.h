/*
 * Listens on a loopback port picked by the system and turns the bytes of a connection into a
 * ScriptedRequest, which is stored and then passed to a handler that a test may replace at any
 * time. The ScriptedReply that comes back decides when and whether an answer is written: at once,
 * after a delay, once a condition holds, or not at all. The work is done on the event loop of the
 * server's own thread, so a test must let that loop run, and the handler, the requests and the
 * held answers are used without a lock.
 */
#pragma once

// A tiny HTTP/1.1 server on a free loopback port whose answers a test scripts request by request: it
// records every request it gets and answers each through `handler`, optionally late or not at all.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

struct ScriptedRequest {
    QByteArray method;
    QByteArray target; // path and query as sent (encoded)
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first match wins when a header is repeated. A missing header and an empty one both give
    // an empty array; hasHeader tells them apart.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    bool hasHeader(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    QByteArray path() const { return target.split('?').value(0); }
};

struct ScriptedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // Has no effect on an answer that was held by heldUntil: once released, it goes out at once.
    int delayMs = 0;
    bool drop = false; // close the connection without answering
    // When set, the answer waits until this holds; checked as each later request comes in.
    std::function<bool()> heldUntil = {};

    static ScriptedReply json(int status, QByteArray body) { return ScriptedReply{status, std::move(body)}; }
};

// Lets a reply be a column of a data-driven test.
Q_DECLARE_METATYPE(ScriptedReply)

class ScriptedServer : public QTcpServer {
public:
    std::function<ScriptedReply(const ScriptedRequest&)> handler = [](const ScriptedRequest&) {
        return ScriptedReply::json(200, "{}");
    };
    // Filled before the handler runs, so a handler or a heldUntil that counts requests already
    // sees the current one.
    QList<ScriptedRequest> requests;

    ScriptedServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                serve(socket);
        });
        listen(QHostAddress::LocalHost, 0);
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

    int count(const QByteArray& path) const
    {
        int n = 0;
        for (const auto& r : requests)
            n += r.path() == path ? 1 : 0;
        return n;
    }

private:
    void serve(QTcpSocket* socket)
    {
        // Shared by all readyRead calls of this socket, since a request may arrive in several
        // pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            ScriptedRequest request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray key = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append({key, value});
                if (key.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            // The 4 is the length of the blank-line mark. With the mark at 100 and a
            // Content-Length of 20, the buffer must hold 124 bytes; without that header the length
            // stays 0 and the request ends at the mark.
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            buffer->clear();
            requests.append(request);
            const ScriptedReply reply = handler(request);
            // A delayed or held answer may come due after the socket has deleted itself; the guard
            // is then null.
            QPointer<QTcpSocket> guard(socket);
            auto answer = [guard, reply] {
                if (!guard)
                    return;
                if (reply.drop) {
                    guard->abort();
                    return;
                }
                QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
                if (!reply.contentType.isEmpty())
                    out += "Content-Type: " + reply.contentType + "\r\n";
                out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
                out += reply.body;
                guard->write(out);
                // Unlike abort, this lets the written bytes go out before the connection closes.
                guard->disconnectFromHost();
            };
            if (reply.heldUntil && !reply.heldUntil())
                m_held.append({reply.heldUntil, answer});
            else if (reply.delayMs > 0)
                QTimer::singleShot(reply.delayMs, socket, answer);
            else
                answer();
            // Held answers are looked at here and nowhere else, so a condition that turns true
            // releases nothing until another request arrives.
            releaseHeld();
        });
    }

    void releaseHeld()
    {
        for (qsizetype i = 0; i < m_held.size();) {
            if (m_held[i].first()) {
                // Taking the entry out moves the next one to index i, so i stays as it is.
                const auto answer = m_held.takeAt(i).second;
                answer();
            } else {
                ++i;
            }
        }
    }

    QList<QPair<std::function<bool()>, std::function<void()>>> m_held;
};
