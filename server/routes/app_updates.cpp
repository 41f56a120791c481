// The client's update feed: GET /api/app/version?platform=windows names the feed location (this server's
// own /updates/ folder), and GET /updates/<file> and /updates/beta/<file> serve the release lists and
// packages of the feed folder (--update-feed, by default the update_feed folder beside the server's
// sources). Only plain file names inside that folder are served.

#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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
        QFile file(QDir(feedFolder(ctx)).filePath(parts.join(QLatin1Char('/'))));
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
