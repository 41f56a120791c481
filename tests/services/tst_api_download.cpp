// ApiClient::downloadToFile against the stand-in, whose test route makes a body of any size as it sends
// it: a whole file written, an error reply kept out of the file, and every transfer that does not end
// (a cut connection, a stalled reply, the client going away, a file that cannot be made) leaving neither
// a file nor a piece of one, and an existing file as it was.

#include "services/api_client.h"
#include "support/api_outcome.h"
#include "support/await.h"
#include "support/settle.h"
#include "support/test_server.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <stdexcept>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// What the stand-in's test body holds at `offset`.
QByteArray expectedBytes(qint64 offset, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + (offset + i) % 26);
    return bytes;
}

ApiQuery bodyQuery(qint64 bytes, const char* cut = nullptr, qint64 at = 0)
{
    ApiQuery query;
    query.add(QStringLiteral("bytes"), QString::number(bytes));
    if (cut)
        query.add(QString::fromLatin1(cut), QString::number(at));
    return query;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The size of a file this process has open in `folder`, found through /proc (the file being written may
// have no name there yet); -1 when there is none.
qint64 openFileSize(const QString& folder)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString link = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (link.startsWith(folder + QLatin1Char('/')))
            return QFileInfo(fds.filePath(fd)).size();
    }
    return -1;
}

// The call's end: the reply, or the text of what it threw.
struct Ended {
    std::optional<ApiResponse> reply;
    QString error;
    std::optional<ApiError::Kind> kind;
};

QCoro::Task<Ended> fetch(ApiClient& api, ApiPath path, ApiQuery query, QString file,
                         std::chrono::milliseconds receive = 30s)
{
    Ended ended;
    try {
        ended.reply = co_await api.downloadToFile(std::move(path), std::move(query), std::move(file), receive);
    } catch (const ApiError& e) {
        ended.error = e.message();
        ended.kind = e.kind();
    } catch (const std::exception& e) {
        ended.error = QString::fromUtf8(e.what());
    }
    co_return ended;
}

} // namespace

class TestApiDownload : public QObject {
    Q_OBJECT

    TestServer server;
    QString token;
    std::unique_ptr<ApiClient> api;

    std::unique_ptr<ApiClient> makeClient()
    {
        ApiClient::Options options;
        options.baseUrl = server.baseUrl();
        ApiClient::Session session;
        session.accessToken = [this] { return token; };
        return std::make_unique<ApiClient>(options, session);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
        api = makeClient();
    }

    void init() { QVERIFY(server.resetControls()); }

    void aWholeBodyReplacesTheFile()
    {
        QTemporaryDir dir;
        // Missing folders are made; a file already there is replaced only by the whole new one.
        const QString path = dir.filePath(QStringLiteral("reports/2026/report.xlsx"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older report") > 0);
        old.close();
        // An older copy readable by all, and the usual umask: the report is the user's alone all the same.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther));
        const mode_t umaskWas = ::umask(022);

        const qint64 size = 3 * 1024 * 1024 + 17; // many chunks, the last one short
        const Ended ended = await(fetch(*api, ApiPath("/__test/large-body"), bodyQuery(size), path));
        QVERIFY2(ended.reply, qPrintable(ended.error));
        QCOMPARE(ended.reply->statusCode, 200);
        QVERIFY(ended.reply->body.isEmpty()); // the body went to the file, not to memory
        QCOMPARE(contents(path), expectedBytes(0, size));
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("report.xlsx")});
        ::umask(umaskWas);
        QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // An empty report is a file too.
        const QString empty = dir.filePath(QStringLiteral("empty.json"));
        QVERIFY(await(fetch(*api, ApiPath("/__test/large-body"), bodyQuery(0), empty)).reply);
        QVERIFY(QFile::exists(empty));
        QCOMPARE(QFileInfo(empty).size(), 0);
    }

    void anErrorReplyIsNotWritten_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("refused") << 403;
    }
    void anErrorReplyIsNotWritten()
    {
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gstr3b.xlsx"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("kept") > 0);
        old.close();
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/reports/gstr3b/excel"), status,
                                                    R"({"message":"No such report"})", {}, "application/json")));
        const Ended ended = await(fetch(*api, ApiPath("/api/reports/gstr3b/excel"), {}, path));
        QVERIFY2(ended.reply, qPrintable(ended.error));
        QCOMPARE(ended.reply->statusCode, status);
        QCOMPARE(readString(ended.reply->data, "message"), QStringLiteral("No such report"));
        QCOMPARE(contents(path), QByteArray("kept"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("gstr3b.xlsx")});
    }

    void anUnfinishedTransferLeavesNoFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind"); // -1: not an ApiError
        // How long the client waits for the next bytes: only the stalled reply is meant to run out of it (on a
        // busy machine a cut reply could otherwise time out before the cut is seen).
        QTest::addColumn<int>("waitMs");
        QTest::newRow("connection cut") << "cutAfter" << "Cannot reach the server" << int(ApiError::Kind::Connection) << 10000;
        QTest::newRow("reply stalls") << "stallAfter" << "no answer within 0.3 seconds" << int(ApiError::Kind::Timeout) << 300;
        QTest::newRow("file cannot be made") << "unwritable" << "Cannot write " << -1 << 10000;
    }
    void anUnfinishedTransferLeavesNoFile()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(int, waitMs);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("report.xlsx"));
        ApiQuery query = bodyQuery(4 * 1024 * 1024, how.toLatin1().constData(), 1024 * 1024);
        if (how == QLatin1String("unwritable")) {
            // A folder where a plain file stands cannot be made.
            QFile blocker(dir.filePath(QStringLiteral("plain")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            path = dir.filePath(QStringLiteral("plain/report.xlsx"));
            query = bodyQuery(1024);
        }
        const Ended ended = await(fetch(*api, ApiPath("/__test/large-body"), query, path, std::chrono::milliseconds(waitMs)));
        QVERIFY(!ended.reply);
        QVERIFY2(ended.error.contains(message), qPrintable(ended.error));
        QCOMPARE(ended.kind ? int(*ended.kind) : -1, kind);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("report")), QStringList());
        QVERIFY(settleNetwork());
    }

    void aClientGoneMidwayLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.xlsx"));
        std::unique_ptr<ApiClient> client = makeClient();
        // The reply stops after a megabyte, so the client goes while the file is half written.
        auto call = fetch(*client, ApiPath("/__test/large-body"), bodyQuery(8 * 1024 * 1024, "stallAfter", 1024 * 1024), path);
        QTRY_VERIFY_WITH_TIMEOUT(openFileSize(dir.path()) >= 512 * 1024, 10000);
        client.reset();
        const Ended ended = await(std::move(call));
        QCOMPARE(ended.kind, std::optional(ApiError::Kind::Cancelled));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestApiDownload)
#include "tst_api_download.moc"
