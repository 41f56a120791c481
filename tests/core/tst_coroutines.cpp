#include <QTest>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include "core/json_readers.h"
#include "core/result.h"

using namespace kelvora;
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

} // namespace

class Coroutines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void awaitsATimer()
    {
        QCOMPARE(QCoro::waitFor(doubledLater(21)), 42);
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
        const auto result = QCoro::waitFor(fetchPrice(nam, server.url(QStringLiteral("/api/medicine/1"))));
        QCOMPARE(result.isSuccess(), success);
        if (success)
            QCOMPARE(result.data(), price);
        else
            QCOMPARE(result.failure().message, message);
    }
};

QTEST_GUILESS_MAIN(Coroutines)
#include "tst_coroutines.moc"
