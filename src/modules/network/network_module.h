#pragma once

// The network module (Qt Network, and what it loads in turn: Kerberos, the proxy resolver): what it
// exports, for core/network_on_demand. A reply is handed out as the QIODevice it is, so its body is read
// and its readyRead followed with Qt Core alone; everything else of it goes through these functions.

#include "core/multipart_part.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QIODevice;
class QObject;

namespace kelvora::networkmodule {

inline constexpr char kModule[] = "kelvora_network";

// One request as the manager sends it.
struct Request {
    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    // Without a body a GET or HEAD goes as one; any other method goes with an empty body.
    std::optional<QByteArray> body;
    // When set, sent as multipart/form-data instead of `body`.
    std::optional<std::vector<MultipartPart>> parts;
    // The longest wait without data before the reply ends with a time-out; 0: none.
    int transferTimeoutMs = 0;
};

// What a reply says about itself so far.
struct ReplyState {
    std::optional<int> status; // none until the status line came, and when none came
    int error = 0;             // QNetworkReply::NetworkError
    QList<QPair<QByteArray, QByteArray>> headers;
    bool redirected = false;   // the status is a redirect the manager follows
    qint64 contentLength = 0;  // 0 when the reply names none
};

// A network access manager (a QNetworkAccessManager); `sameOriginRedirects` follows only redirects to
// the same host, scheme and port, else Qt's default policy. The caller owns it.
inline constexpr char kMakeManager[] = "kelvoraNetworkManager";
using MakeManager = QObject* (*)(bool sameOriginRedirects);

// Sends the request on `manager`; the reply (a QNetworkReply) belongs to the manager until the caller
// takes it, as QNetworkAccessManager's own replies do.
inline constexpr char kSend[] = "kelvoraNetworkSend";
using Send = QIODevice* (*)(QObject* manager, const Request& request);

inline constexpr char kState[] = "kelvoraNetworkReplyState";
using State = ReplyState (*)(const QIODevice* reply);

inline constexpr char kAbort[] = "kelvoraNetworkAbort";
using Abort = void (*)(QIODevice* reply);

// Calls `changed` with whether any network is reachable, each time that changes, until `context` goes
// or stopWatching(context); false when the platform has no network-status back end that tells.
inline constexpr char kWatchReachability[] = "kelvoraNetworkWatchReachability";
using WatchReachability = bool (*)(QObject* context, std::function<void(bool reachable)> changed);

inline constexpr char kStopWatching[] = "kelvoraNetworkStopWatching";
using StopWatching = void (*)(QObject* context);

} // namespace kelvora::networkmodule
