/*
 * Builds separate API clients and supplies the address helpers that go with them. sameOrigin tells
 * whether two addresses share a server, originOf yields a base address, and pathOfUrl with
 * queryOfUrl turn the rest of an address into request parts.
 */
#include "services/own_client.h"

#include <QUrlQuery>

namespace kelvora {

std::unique_ptr<ApiClient> makeOwnClient(const QUrl& baseUrl, const QString& bearerToken,
                                         std::function<bool(int)> acceptStatus)
{
    ApiClient::Options options;
    options.baseUrl = baseUrl;
    options.acceptStatus = std::move(acceptStatus);
    ApiClient::Session session;
    // With an empty token the session gets no token source at all, rather than one that returns an
    // empty string.
    if (!bearerToken.isEmpty())
        session.accessToken = [bearerToken] { return bearerToken; };
    return std::make_unique<ApiClient>(options, session);
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

namespace {

int portOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // An explicit port wins; otherwise https counts as 443 and http as 80, so a missing https port
    // equals a written 443.
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    // Checking one host for emptiness is enough, because the hosts must also match below.
    if (!a.isValid() || !b.isValid() || a.isRelative() || b.isRelative() || a.host().isEmpty())
        return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

QUrl originOf(const QUrl& url)
{
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    origin.setHost(url.host());
    // port() is -1 when the address names none, and setPort(-1) leaves it out again.
    origin.setPort(url.port());
    return origin;
}

ApiPath pathOfUrl(const QUrl& url)
{
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return ApiPath("/");
    ApiPath path("");
    for (const QString& segment : segments)
        path /= segment;
    return path;
}

ApiQuery queryOfUrl(const QUrl& url)
{
    ApiQuery query;
    const QUrlQuery items(url);
    // queryItems lists the pairs in the address's order, repeated keys included.
    for (const auto& [key, value] : items.queryItems(QUrl::FullyDecoded))
        query.add(key, value);
    return query;
}

} // namespace kelvora
