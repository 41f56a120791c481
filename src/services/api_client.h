#pragma once

// The shared HTTP client: every service reaches the tenant's server through it.
//
// A service takes it when it is created and awaits its calls; paths are ApiPath values (a literal plus
// encoded segments), query parameters an ApiQuery, bodies nlohmann::ordered_json:
//
//   class MedicineService {
//   public:
//       explicit MedicineService(ApiClient& api) : m_api(api) {}
//
//       QCoro::Task<Result<Medicine>> fetch(QString id)
//       {
//           try {
//               const ApiQuery query{{"include", "units"}};
//               const ApiResponse r = co_await m_api.get(ApiPath("/api/medicine") / id, query);
//               if (r.statusCode != 200 || !r.data.is_object())   // 4xx arrive as replies
//                   co_return Failure(readString(r.data, "message", QStringLiteral("Failed to load")),
//                                     r.statusCode);
//               co_return Success{Medicine::fromJson(r.data)};
//           } catch (const ApiError& e) {   // 5xx, time-out, no connection, session expired
//               co_return Failure(e.message(), e.statusCode() ? std::optional(e.statusCode()) : std::nullopt);
//           }
//       }
//   private:
//       ApiClient& m_api;
//   };
//
//   inline const Provider<MedicineService> medicineServiceProvider{"medicineService", [](Ref& ref) {
//       return std::make_unique<MedicineService>(ref.watch(httpClientProvider));
//   }};
//
// Never `co_return` a member or anything else that outlives the coroutine (QCoro 0.8 moves from any
// non-const lvalue given to co_return): copy it into a local first. The other coroutine rules of this
// code are in docs/code-map.md ("Coroutines").
//
// Other calls: head(path, query), post/put/patch(path, body, query), del(path, query), upload(method, path, parts-builder,
// query) for multipart/form-data, download(path, query) for bytes (ApiResponse::body), downloadToFile(path,
// query, file, receive limit) for a file too large to hold (a report), send(ApiRequest) for anything else
// (own status rule, own send and receive time-outs).
//
// The rules every call follows:
// - Headers "Content-Type: application/json", "Accept: application/json", "X-App-Version: 1.5.9", and
//   "Authorization: Bearer <token>" while signed in (the token is read at the moment of each send).
// - Every status below 500 comes back as an ApiResponse (services judge 4xx themselves); 500 and above,
//   or no reply at all, throw ApiError. A 5xx error's message is "Server error (502)", or the server's
//   `message`, with "\n\nDetails: ..." appended when the server sent `details`.
// - Time-outs: 15 s to connect, 15 s between chunks sent, 30 s between chunks received.
// - No reply at all (refused, time-out, unknown server name, TLS failure, dropped connection): the
//   error's message is a sentence for the user that names the cause, "Cannot reach the server
//   (connection refused). Check the internet connection.", and screens show it as it is.
// - A 401 to a request that carried a token (outside /api/auth/) starts one refresh of the access token
//   shared by every call waiting at that moment; each call is then repeated once with the new token.
//   When the refresh is refused (no refresh token, /api/auth/refresh answers 400 or 401, or answers
//   without both an access and a refresh token) the user is signed out and the call throws "Session
//   expired. Please log in again."; when the refresh cannot reach the server (time-out, no connection,
//   5xx), the call throws that error and the user stays signed in.
//
// Everything runs on the UI thread, except decoding a JSON reply of kDecodeInBackgroundBytes or more, which
// runs on the background pool while the call waits. A request with leaveJsonText gets a 2xx reply's text
// undecoded, for a reader of its own. Destroying the client cancels the calls it is waiting for (they
// throw ApiError::Kind::Cancelled).
//
// A request is in flight from its send until its caller has the reply or the error, the shared refresh
// and the one repeat after a 401 included; inFlight() counts this client's, idle() says when the last one
// ends, and inFlightEverywhere() counts those of every client (the refresh runs on a client of its own),
// which is what tests wait on before they look at what the calls changed.

#include "core/container/provider_container.h"
#include "core/json_parse.h"
#include "core/network_on_demand.h"
#include "services/api_error.h"
#include "services/api_multipart.h"
#include "services/api_path.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelvora {

struct ApiRequest {
    QByteArray method = "GET";
    ApiPath path;
    ApiQuery query;
    std::optional<json> body;       // sent as JSON
    MultipartBuilder multipart;     // when set, sent as multipart/form-data instead of `body`
    // Which statuses come back as replies; every other status throws ApiError (BadResponse). Empty:
    // the client's own rule.
    std::function<bool(int)> acceptStatus;
    // This request's own limits in place of the client's (a slow upload, a long server job); the
    // connect limit stays the client's.
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // When set, a 200 reply's body goes into this file as it arrives instead of into ApiResponse::body
    // (see ApiClient::downloadToFile).
    QString saveTo;
    // A 2xx JSON reply is left as its text: `data` stays null and the caller reads `body` itself (a
    // reply of tens of thousands of records read straight into them, without building the document).
    // Replies of other statuses are decoded as usual, so their message can be read.
    bool leaveJsonText = false;
};

class ApiClient : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kDecodeInBackgroundBytes = 256 * 1024;

    struct Options {
        QUrl baseUrl;
        std::chrono::milliseconds connectTimeout{15000};
        std::chrono::milliseconds sendTimeout{15000};
        std::chrono::milliseconds receiveTimeout{30000};
        bool sendAppVersion = true;
        // Statuses that come back as replies; the shared client takes everything below 500.
        std::function<bool(int)> acceptStatus;
        // Time-outs of the separate client that renews the access token.
        std::chrono::milliseconds refreshTimeout{10000};
    };

    // What the client needs of the signed-in session. Every member may be left empty: a client without
    // `accessToken` sends no bearer token and never refreshes.
    struct Session {
        // The current access token; empty when signed out.
        std::function<QString()> accessToken;
        // The stored refresh token; empty when there is none.
        std::function<QString()> refreshToken;
        // Stores a renewed pair and puts the new access token into the server configuration.
        std::function<QCoro::Task<void>(QString accessToken, QString refreshToken)> applyTokens;
        // Starts sign-out; not awaited.
        std::function<void()> signOut;
    };

    ApiClient(Options options, Session session, QObject* parent = nullptr);
    ~ApiClient() override;

    const QUrl& baseUrl() const { return m_options.baseUrl; }

    QCoro::Task<ApiResponse> get(ApiPath path, ApiQuery query = {});
    QCoro::Task<ApiResponse> head(ApiPath path, ApiQuery query = {});
    QCoro::Task<ApiResponse> post(ApiPath path, json body = json::object(), ApiQuery query = {});
    QCoro::Task<ApiResponse> put(ApiPath path, json body = json::object(), ApiQuery query = {});
    QCoro::Task<ApiResponse> patch(ApiPath path, json body = json::object(), ApiQuery query = {});
    QCoro::Task<ApiResponse> del(ApiPath path, ApiQuery query = {});
    QCoro::Task<ApiResponse> upload(QByteArray method, ApiPath path, MultipartBuilder parts, ApiQuery query = {});
    // The reply's bytes are in ApiResponse::body.
    QCoro::Task<ApiResponse> download(ApiPath path, ApiQuery query = {});
    // GET whose 200 body is written into `file` as it arrives, so a file of any size costs little memory.
    // The file appears only when the whole body has come (written beside it, then renamed over it): a
    // dropped connection, a time-out or a cancelled call leaves no file, and an existing file as it was.
    // Any other status below 500 comes back as a reply with its body in memory (the error page) and
    // writes nothing; the rest throws ApiError as every call does. A file that cannot be made or written
    // throws std::runtime_error naming the file. Missing folders are made. `receiveTimeout` is the
    // longest wait between two chunks of the reply.
    QCoro::Task<ApiResponse> downloadToFile(ApiPath path, ApiQuery query, QString file,
                                            std::chrono::milliseconds receiveTimeout);

    QCoro::Task<ApiResponse> send(ApiRequest request);

    // The full URL of a path (for diagnostics and links; never for text from outside).
    QUrl urlFor(const ApiPath& path, const ApiQuery& query = {}) const;

    static constexpr const char* sessionExpiredMessage = "Session expired. Please log in again.";
    // The message of a reply the client accepted but could not read as JSON: "The server's reply could
    // not be read (status 200)." and, when it nests too deeply, ": it is nested too deeply." in place of
    // the full stop. A caller that reads a reply's text itself (leaveJsonText) says the same.
    static QString unreadableReplyMessage(int status, bool tooDeep);

    // Requests of this client in flight.
    int inFlight() const { return m_inFlightCount; }
    // Requests in flight on every client, and what they are ("GET /api/medicine/42", in the order sent).
    static int inFlightEverywhere();
    static QStringList requestsInFlight();

Q_SIGNALS:
    // The last request of this client in flight has ended (with a reply, an error or cancelled).
    void idle();

private:
    struct RefreshOutcome;
    class RefreshFlight;
    class InFlightMark;

    QCoro::Task<ApiResponse> attempt(const ApiRequest& request, QString token);
    QCoro::Task<RefreshOutcome> sharedRefresh();
    QCoro::Task<void> runRefresh(std::shared_ptr<RefreshFlight> flight);
    QCoro::Task<RefreshOutcome> doRefresh();
    // Whether the reply's JSON is left to the caller (ApiRequest::leaveJsonText).
    bool leavesJsonText(const ApiRequest& request, const ApiResponse& response) const;
    // Decodes the body (unless `decoded` holds it already, or it is left to the caller) and judges the status.
    ApiResponse finish(const ApiRequest& request, ApiResponse response, std::optional<JsonParseResult> decoded) const;

    Options m_options;
    Session m_session;
    NetworkOnDemand m_nam{NetworkOnDemand::SameOriginRedirects{}};
    QSet<QObject*> m_inflight; // what each waiting call waits on
    std::shared_ptr<RefreshFlight> m_refresh;
    // The access token of a sign-in whose renewal the server refused; its late 401s ask no more.
    QString m_refusedAccessToken;
    std::unique_ptr<ApiClient> m_refreshClient;
    int m_inFlightCount = 0;
};

// The shared client on the base URL of the server configuration, carrying the signed-in user's token.
// It is made again (with a fresh refresh state) when the base URL changes; a new token alone does not.
extern const Provider<ApiClient> httpClientProvider;

} // namespace kelvora
