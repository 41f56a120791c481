/*
 * Entry points with C linkage send HTTP requests and watch reachability through Qt Network,
 * passing managers and replies across as QObject and QIODevice. A send fills a QNetworkRequest,
 * takes the multipart or the plain route and returns the live reply, which the state and abort
 * functions then accept. The casts are unchecked, so a pointer must come from the matching
 * function here.
 */
#include "modules/network/network_module.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace kelvora;
using namespace kelvora::networkmodule;

namespace {

// Backslashes are doubled first; done after the quotes, that step would double the backslash just
// put before each quote. Line breaks become %0D and %0A, so a name cannot end the header line. For
// example, a"b comes out as "a\"b".
QByteArray quoted(const QString& text)
{
    QByteArray out = text.toUtf8();
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

QHttpMultiPart* buildMultipart(const std::vector<MultipartPart>& parts)
{
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartPart& part : parts) {
        QHttpPart httpPart;
        QByteArray disposition = "form-data; name=" + quoted(part.name);
        // Without a file name the part goes as a plain form field and its contentType is not used.
        if (!part.fileName.isEmpty()) {
            disposition += "; filename=" + quoted(part.fileName);
            const QString type = part.contentType.isEmpty() ? QStringLiteral("application/octet-stream")
                                                            : part.contentType;
            httpPart.setHeader(QNetworkRequest::ContentTypeHeader, type.toLatin1());
        }
        httpPart.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        httpPart.setBody(part.data);
        multi->append(httpPart);
    }
    return multi;
}

} // namespace

extern "C" Q_DECL_EXPORT QObject* kelvoraNetworkManager(bool sameOriginRedirects)
{
    auto* manager = new QNetworkAccessManager;
    if (sameOriginRedirects)
        manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    return manager;
}

extern "C" Q_DECL_EXPORT QIODevice* kelvoraNetworkSend(QObject* managerObject, const Request& request)
{
    auto* manager = static_cast<QNetworkAccessManager*>(managerObject);
    QNetworkRequest netRequest(request.url);
    for (const auto& [name, value] : request.headers)
        netRequest.setRawHeader(name, value);
    if (request.transferTimeoutMs > 0)
        netRequest.setTransferTimeout(request.transferTimeoutMs);
    if (request.parts) {
        QHttpMultiPart* multi = buildMultipart(*request.parts);
        QNetworkReply* reply = manager->sendCustomRequest(netRequest, request.method, multi);
        // The upload reads from the multipart object while the reply runs, so it must live that
        // long; as the reply's child it is deleted with it.
        multi->setParent(reply);
        return reply;
    }
    if (!request.body && request.method == "GET")
        return manager->get(netRequest);
    if (!request.body && request.method == "HEAD")
        return manager->head(netRequest);
    return manager->sendCustomRequest(netRequest, request.method, request.body.value_or(QByteArray()));
}

extern "C" Q_DECL_EXPORT ReplyState kelvoraNetworkReplyState(const QIODevice* device)
{
    const auto* reply = static_cast<const QNetworkReply*>(device);
    ReplyState state;
    // The attribute is invalid before a status line has come, and the optional then stays empty
    // instead of reading as 0.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        state.status = status.toInt();
    state.error = reply->error();
    state.headers = reply->rawHeaderPairs();
    state.redirected = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
    state.contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    return state;
}

extern "C" Q_DECL_EXPORT void kelvoraNetworkAbort(QIODevice* device)
{
    static_cast<QNetworkReply*>(device)->abort();
}

extern "C" Q_DECL_EXPORT bool kelvoraNetworkWatchReachability(QObject* context, std::function<void(bool)> changed)
{
    // instance() is null until a back end is loaded, so the first watch loads one and later calls
    // reuse it.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return false;
    auto* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return false;
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, context,
                     [changed = std::move(changed)](QNetworkInformation::Reachability r) {
                         // Only Disconnected counts as unreachable; Unknown, Local and Site report
                         // true like Online.
                         changed(r != QNetworkInformation::Reachability::Disconnected);
                     });
    return true;
}

extern "C" Q_DECL_EXPORT void kelvoraNetworkStopWatching(QObject* context)
{
    // Drops every connection from the information object to the context, whichever signal it is
    // for; with no back end loaded there is nothing to drop.
    if (auto* info = QNetworkInformation::instance())
        QObject::disconnect(info, nullptr, context, nullptr);
}
