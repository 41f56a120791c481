#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace kelvora::testing {

// How an injected fault treats the requests it catches (see server/README.md, "Test controls").
enum class FaultMode {
    Delay,         // wait delayMs, then answer as usual
    Status,        // answer `status` (with `body`/`contentType` when given) without handling the request
    Unauthorized,  // answer 401 {"message":"Unauthorized"}
    Drop,          // close the connection without an answer. Qt's HTTP client sends a request again (up to
                   // three times) when the connection closes before any byte of an answer, so a single drop
                   // goes unnoticed: use count -1 (until clearFaults) for a failure the caller sees.
    Malformed,     // answer 200 with a body that is not valid JSON
};

struct ServerFault {
    QString path;                // requests whose path starts with this are caught
    FaultMode mode = FaultMode::Status;
    int count = 1;               // the next `count` such requests; -1: all of them until clearFaults()
    QString method;              // empty: any method
    int delayMs = 0;
    int status = 500;
    QByteArray body;
    QByteArray contentType;
    bool afterHandling = false;  // Drop/Malformed: the request is handled (and its changes kept) first

    // The next request to `path` is answered with this status and body instead of being handled.
    static ServerFault answer(const QString& path, int status, const QByteArray& body = {},
                              const QString& method = {}, const QByteArray& contentType = {})
    {
        ServerFault f;
        f.path = path;
        f.status = status;
        f.body = body;
        f.method = method;
        f.contentType = contentType;
        return f;
    }
};

// The stand-in server (KELVORA_SERVER_BIN) in a child process, for one test: its own free loopback port,
// its own temporary data file, demo tenants and the test controls. Stopped (and its files removed) when
// destroyed. stop() and start() again keep the port and the data, so a test can take the server away
// and bring it back. Every call here blocks (spinning the event loop) until the server has answered.
class TestServer {
public:
    struct Options {
        int tokenTtlSeconds = 3600;
        bool demo = true;
        bool testControls = true;
        QString updateFeedDir;   // the client's update feed folder; empty: the bundled one
        int headerTimeoutMs = 0; // time limits of the server's connections; 0: the server's own
        int idleTimeoutMs = 0;
        QString dataFile;        // the server's data file; empty: one in the server's own temporary folder
    };

    TestServer();
    explicit TestServer(Options options);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Starts the server (on a free port the first time, on the same port afterwards) and waits until
    // it answers. False when it could not be started; log() tells why.
    bool start();
    void stop();
    bool restart();
    bool isRunning() const;

    quint16 port() const { return port_; }
    qint64 processId() const { return process_ ? process_->processId() : 0; }  // 0 when not running
    QUrl baseUrl() const;                 // http://127.0.0.1:<port>
    QString baseUrlText() const { return baseUrl().toString(); }
    QString dataPath() const;
    QString log() const;                  // everything the server printed so far

    // Test controls.
    bool addFault(const ServerFault& fault);
    bool clearFaults();
    QString lastCode(const QString& email);  // the last one-time code sent to the address; empty if none
    int requestCount(const QString& pathPrefix, const QString& method = {});  // -1 when the server did not answer
    // The bodies of those requests in the order they came; nullopt when the server did not answer.
    std::optional<QList<QByteArray>> requestBodies(const QString& pathPrefix, const QString& method = {});
    bool clearRequestCounts();
    bool setLatestVersion(const QString& version);
    bool resetControls();                  // faults, request counts and codes
    // The server's clock reads `moment` and runs on from it (everything it dates or counts by day), so a
    // test can hold it inside one day; the machine's clock again when the server restarts.
    bool setClock(const QDateTime& moment);

    // Plain blocking calls, for a test's own set-up and checks.
    struct Reply {
        int status = 0;                    // 0: no HTTP answer (see error)
        QByteArray body;
        QString error;
        nlohmann::ordered_json json() const;  // the body parsed; null when it is not JSON
    };
    Reply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
               const QString& bearerToken = {});
    Reply sendJson(const QByteArray& method, const QString& pathAndQuery, const nlohmann::ordered_json& body,
                   const QString& bearerToken = {});
    // POST /api/auth/login; the reply body (null when the sign-in failed).
    nlohmann::ordered_json signIn(const QString& email, const QString& password = QStringLiteral("Demo@1234"),
                                  const QString& subdomain = {});
    QString accessToken(const QString& email, const QString& password = QStringLiteral("Demo@1234"));

    static inline const QString kAdminEmail = QStringLiteral("admin@greenlife.test");
    static inline const QString kPharmacistEmail = QStringLiteral("pharmacist@greenlife.test");
    static inline const QString kHospitalAdminEmail = QStringLiteral("admin@carewell.test");
    static inline const QString kDemoPassword = QStringLiteral("Demo@1234");
    // The public half of the development key the stand-in signs its update feed's release lists with.
    static inline const QByteArray kDevelopmentReleaseKey =
        QByteArray::fromBase64("HcDeyiX1jI1EP0e59PEVnqUerrYS59i+UOqccmHMsHs=");

private:
    bool startOnce();
    bool waitUntilAnswering(int timeoutMs);

    Options options_;
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    QNetworkAccessManager network_;
    quint16 port_ = 0;
};

}  // namespace kelvora::testing
