// The client's update feed: GET /api/app/version?platform=windows names the feed location (this server's
// own /updates/ folder), and GET /updates/<file> and /updates/beta/<file> serve the release lists and
// packages of the feed folder (--update-feed, by default the update_feed folder beside the server's
// sources). Only plain file names inside that folder are served.
//
// A release list's signature, "<list>.sig", is the file of that name when the folder has one; otherwise
// the server signs the list as it is now with its development key (Ed25519, the base64 text of the
// signature). The development key's public half is kDevelopmentReleaseKey: a client accepts the demo
// feed only when given that key (its tests); a release build carries the real release key instead.

#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace kelvora::server {

namespace {

bool isPlainSegment(const QString& segment)
{
    if (segment.isEmpty() || segment.contains(QLatin1String("..")) || segment == QLatin1String("."))
        return false;
    for (const QChar c : segment) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// The development release key's private half (its 32-byte seed). It signs only this stand-in's demo
// feed; public half: HcDeyiX1jI1EP0e59PEVnqUerrYS59i+UOqccmHMsHs=
constexpr char kDevelopmentReleaseSeed[] = "Essn5SdrjlgAxNT5XBmBNnNWAvXVMucBbRc5PKd3IlA=";

// The base64 text of the Ed25519 signature of `bytes`; empty when it could not be made.
QByteArray developmentSignature(const QByteArray& bytes)
{
    const QByteArray seed = QByteArray::fromBase64(kDevelopmentReleaseSeed);
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(seed.constData()),
                                     size_t(seed.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray signature(64, Qt::Uninitialized);
    size_t length = size_t(signature.size());
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())) != 1
        || length != 64)
        return {};
    return signature.toBase64();
}

QString feedFolder(const ServerContext& ctx)
{
    return ctx.options.updateFeedDir.isEmpty() ? QStringLiteral(KELVORA_SERVER_UPDATE_FEED) : ctx.options.updateFeedDir;
}

void registerAppUpdateRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/app/version"), Access::Public, [](Request& request) {
        if (request.queryValue(QStringLiteral("platform")) != QLatin1String("windows"))
            return Response::error(404, QStringLiteral("No releases for this platform"));
        QString host = QString::fromLatin1(request.header("Host"));
        if (host.isEmpty())
            host = QStringLiteral("127.0.0.1");
        // With a trailing "/", as the real service names it; the client removes it.
        return Response::ofJson(json{{"platform", "windows"},
                                     {"downloadUrl", toStd(QStringLiteral("http://%1/updates/").arg(host))}});
    });

    ctx.router.get(QStringLiteral("/updates/{*file}"), Access::Public, [&ctx](Request& request) {
        const QStringList parts = request.segments.mid(1);
        const bool shapeOk = parts.size() == 1 || (parts.size() == 2 && parts.first() == QLatin1String("beta"));
        if (!shapeOk || !std::all_of(parts.begin(), parts.end(), isPlainSegment))
            return Response::error(404, QStringLiteral("Not found"));
        const QString path = QDir(feedFolder(ctx)).filePath(parts.join(QLatin1Char('/')));
        QFile file(path);
        const QString signedList = path.endsWith(QLatin1String(".json.sig")) ? path.chopped(4) : QString();
        if (!QFileInfo(file).isFile() && !signedList.isEmpty() && QFileInfo(signedList).isFile()) {
            QFile list(signedList);
            if (!list.open(QIODevice::ReadOnly))
                return Response::error(404, QStringLiteral("Not found"));
            Response response;
            response.contentType = QByteArray("text/plain");
            response.body = developmentSignature(list.readAll());
            return response;
        }
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            return Response::error(404, QStringLiteral("Not found"));
        Response response;
        response.contentType = parts.last().endsWith(QLatin1String(".json")) ? QByteArray("application/json")
                                                                              : QByteArray("application/octet-stream");
        response.body = file.readAll();
        return response;
    });
}

}  // namespace

KELVORA_ROUTE_FAMILY(app_updates, registerAppUpdateRoutes, nullptr)

}  // namespace kelvora::server
