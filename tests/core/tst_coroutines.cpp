#include <QTest>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <coroutine>
#include <stdexcept>
#include <utility>

#include "core/guarded.h"
#include "core/json_readers.h"
#include "core/result.h"
#include "services/api_error.h"
#include "support/await.h"

using namespace kelvora;
using kelvora::testing::await;
using kelvora::testing::runToEnd;
using namespace std::chrono_literals;

namespace {

QCoro::Task<int> doubledLater(int value)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10ms);
    co_await timer;
    co_return value * 2;
}

// A one-shot HTTP server on a free loopback port that answers every request with `body`.
class OneReplyServer : public QTcpServer {
public:
    OneReplyServer(QByteArray status, QByteArray body) : status_(std::move(status)), body_(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (auto* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    buffer_ += socket->readAll();
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 " + status_ + "\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

private:
    QByteArray status_, body_, buffer_;
};

// Fetches a record and reads one lenient field, the way services turn replies into results.
QCoro::Task<Result<double>> fetchPrice(QNetworkAccessManager& nam, QUrl url)
{
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(url)));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto body = json::parse(reply->readAll().toStdString(), nullptr, false);
    if (status != 200)
        co_return Failure(readString(body, "message", QStringLiteral("Failed to fetch price")), status);
    co_return Success{readDouble(body, "price")};
}

// Parks the coroutine that awaits it; whoever holds the handle resumes it, at once.
struct Parked {
    std::coroutine_handle<>& handle;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { handle = waiting; }
    void await_resume() const noexcept {}
};

// The shape of a client whose destructor ends its calls: a waiting coroutine resumes inside the
// destructor, while the object is half destroyed.
class Waiter : public QObject {
    Q_OBJECT
public:
    explicit Waiter(bool endsGuardsFirst = true) : m_endsGuardsFirst(endsGuardsFirst) {}
    ~Waiter() override
    {
        if (m_endsGuardsFirst)
            endGuards(this);
        m_whole = false;
        release();
    }

    QCoro::Task<void> waitThenTouch(QStringList& log)
    {
        const Guarded<Waiter> self(this);
        co_await Parked{m_parked};
        if (!self)
            log << QStringLiteral("left alone");
        else
            log << (self->m_whole ? QStringLiteral("touched") : QStringLiteral("touched half destroyed"));
    }

    // Waits on a timer of its own frame; this object may be deleted meanwhile.
    QCoro::Task<void> waitOnThenTouch(QStringList& log)
    {
        const Guarded<Waiter> self(this);
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0ms);
        co_await timer;
        if (!self) {
            log << QStringLiteral("left alone");
            co_return;
        }
        ++m_touches; // on a deleted object, a use after free that the sanitizer build stops at
        log << QStringLiteral("touched");
    }

    void release()
    {
        if (m_parked)
            std::exchange(m_parked, {}).resume();
    }

private:
    bool m_endsGuardsFirst;
    bool m_whole = true;
    int m_touches = 0;
    std::coroutine_handle<> m_parked;
};

// A task that ends as `how` says: with a value, a throw of some kind, or never.
QCoro::Task<int> endingWith(QString how)
{
    co_await QCoro::sleepFor(1ms); // ends on a later turn of the event loop, as a server call does
    if (how == QStringLiteral("value"))
        co_return 7;
    if (how == QStringLiteral("std exception"))
        throw std::runtime_error("disk full");
    if (how == QStringLiteral("server error"))
        throw ApiError(ApiError::Kind::Connection, QStringLiteral("Connection refused"));
    if (how == QStringLiteral("other throw"))
        throw 42;
    co_await QCoro::sleepFor(std::chrono::hours(1)); // a reply that never comes
    co_return 0;
}

} // namespace

class Coroutines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A test waiting on a task learns how it ended; one that throws or never ends does not hang the test.
    void runningATaskToItsEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("value") << "value" << true << 7 << QString();
        QTest::newRow("std exception") << "std exception" << true << 0 << "disk full";
        QTest::newRow("server error") << "server error" << true << 0 << "Connection refused";
        QTest::newRow("other throw") << "other throw" << true << 0 << "an exception that is not a std::exception";
        QTest::newRow("never ends") << "never" << false << 0 << QString();
    }
    void runningATaskToItsEnd()
    {
        QFETCH(QString, how);
        QFETCH(bool, finished);
        QFETCH(int, value);
        QFETCH(QString, error);
        const auto end = runToEnd(endingWith(how), 200ms);
        QCOMPARE(end.finished(), finished);
        QCOMPARE(end.value.value_or(0), value);
        QCOMPARE(end.error.value_or(QString()), error);
    }

    void awaitsATimer()
    {
        QCOMPARE(await(doubledLater(21)), 42);
    }

    void awaitsANetworkReply_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("ok, price as text") << QByteArray("200 OK") << QByteArray(R"({"price":"45.50"})") << true
                                           << 45.5 << QString();
        QTest::newRow("not found") << QByteArray("404 Not Found") << QByteArray(R"({"message":"No such item"})")
                                   << false << 0.0 << QStringLiteral("No such item");
        QTest::newRow("error without body") << QByteArray("500 Internal Server Error") << QByteArray("oops")
                                            << false << 0.0 << QStringLiteral("Failed to fetch price");
    }

    // What a coroutine finds of its object after the wait.
    void guardAfterAWait_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::addColumn<bool>("endsGuardsFirst");
        QTest::addColumn<QString>("expected");
        QTest::newRow("still there") << false << true << "touched";
        QTest::newRow("destroyed, guards ended first") << true << true << "left alone";
        // Without ending its guards first, the object would be touched while half destroyed: the fault
        // that endGuards exists for.
        QTest::newRow("destroyed, guards not ended") << true << false << "touched half destroyed";
    }
    void guardAfterAWait()
    {
        QFETCH(bool, destroyed);
        QFETCH(bool, endsGuardsFirst);
        QFETCH(QString, expected);
        QStringList log;
        auto* waiter = new Waiter(endsGuardsFirst);
        auto waiting = waiter->waitThenTouch(log);
        if (destroyed)
            delete waiter;
        else
            waiter->release();
        QCOMPARE(log, QStringList{expected});
        if (!destroyed)
            delete waiter;
    }

    // The object is deleted while its coroutine waits on something else: when the wait ends, the guard
    // reads null and the coroutine leaves it alone.
    void objectDeletedDuringAWait_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kept") << false << "touched";
        QTest::newRow("deleted") << true << "left alone";
    }
    void objectDeletedDuringAWait()
    {
        QFETCH(bool, deleted);
        QFETCH(QString, expected);
        QStringList log;
        auto* waiter = new Waiter;
        auto waiting = waiter->waitOnThenTouch(log);
        if (deleted)
            delete waiter;
        QVERIFY(log.isEmpty());
        await(waiting); // the timer fires on a later turn of the event loop

        QCOMPARE(log, QStringList{expected});
        if (!deleted)
            delete waiter;
    }

    void endedGuardsStayEndedAndStayTheirs()
    {
        QObject one;
        QObject other;
        const Guarded<QObject> before(&one);
        const Guarded<QObject> ofOther(&other);
        endGuards(&one);
        QVERIFY(!before);
        QVERIFY(!Guarded<QObject>(&one));
        QCOMPARE(ofOther.get(), &other);

        auto* gone = new QObject;
        const Guarded<QObject> kept(gone);
        delete gone;
        QVERIFY(!kept);
        // An object made later at the same address starts with guards of its own.
        auto* next = new QObject;
        QCOMPARE(Guarded<QObject>(next).get(), next);
        delete next;
    }

    void awaitsANetworkReply()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(double, price);
        QFETCH(QString, message);
        OneReplyServer server(status, body);
        QVERIFY(server.isListening());
        QNetworkAccessManager nam;
        const auto result = await(fetchPrice(nam, server.url(QStringLiteral("/api/medicine/1"))));
        QCOMPARE(result.isSuccess(), success);
        if (success)
            QCOMPARE(result.data(), price);
        else
            QCOMPARE(result.failure().message, message);
    }
};

QTEST_GUILESS_MAIN(Coroutines)
#include "tst_coroutines.moc"
