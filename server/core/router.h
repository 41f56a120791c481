#pragma once

#include "core/http.h"
#include "core/record_shape.h"

#include <functional>
#include <vector>

namespace kelvora::server {

// Who may call a route.
enum class Access {
    Public,  // no token needed (sign-in family, reachability probe, test controls)
    Tenant,  // a valid bearer token; the handler works inside the token's tenant
    Admin,   // a valid bearer token of a "TenantAdmin"
};

using Handler = std::function<Response(Request&)>;

// The largest request body a route takes, checked against Content-Length before the body is read (413
// otherwise). JSON bodies are small; only uploads are given more.
inline constexpr qint64 kJsonBodyLimit = qint64(1) << 20;     // 1 MiB
inline constexpr qint64 kUploadBodyLimit = qint64(26) << 20;  // a 25 MB file and the form around it

// Maps method + path to a handler. Patterns are paths whose segments are literals, "{name}" (one segment,
// captured into Request::params) or, last only, "{*name}" (the rest of the path, possibly empty).
// When several patterns match, the most specific wins: at the first segment where they differ a literal
// beats "{name}", which beats "{*name}". So "/api/users/me" and "/api/users/{id}" may coexist in any order.
class Router {
public:
    // Every route names what it takes as its body (core/record_shape.h): the dispatcher holds the body
    // to that rule before the handler runs. GET, HEAD and DELETE take none.
    void add(const QString& method, const QString& pattern, Access access, BodyRule body, Handler handler,
             qint64 maxBodyBytes = kJsonBodyLimit);
    void get(const QString& pattern, Access access, Handler handler)
    {
        add("GET", pattern, access, BodyRule::none(), std::move(handler));
    }
    void del(const QString& pattern, Access access, Handler handler)
    {
        add("DELETE", pattern, access, BodyRule::none(), std::move(handler));
    }
    void post(const QString& pattern, Access access, BodyRule body, Handler handler, qint64 maxBodyBytes = kJsonBodyLimit)
    {
        add("POST", pattern, access, std::move(body), std::move(handler), maxBodyBytes);
    }
    void put(const QString& pattern, Access access, BodyRule body, Handler handler, qint64 maxBodyBytes = kJsonBodyLimit)
    {
        add("PUT", pattern, access, std::move(body), std::move(handler), maxBodyBytes);
    }
    void patch(const QString& pattern, Access access, BodyRule body, Handler handler, qint64 maxBodyBytes = kJsonBodyLimit)
    {
        add("PATCH", pattern, access, std::move(body), std::move(handler), maxBodyBytes);
    }

    struct Match {
        enum class Kind { Found, NotFound, MethodNotAllowed } kind = Kind::NotFound;
        const Handler* handler = nullptr;
        Access access = Access::Public;
        qint64 maxBodyBytes = kJsonBodyLimit;  // of the route found; the JSON limit when none is
        const BodyRule* body = nullptr;        // of the route found
        QHash<QString, QString> params;
    };
    // Looks up a request; segments are those of Request::segments.
    Match match(const QString& method, const QStringList& segments) const;

    // A registered route as a test walks them: what it answers and the rule of its body.
    struct Listed {
        QString method;
        QString pattern;
        Access access;
        const BodyRule* body;
    };
    std::vector<Listed> routes() const;

private:
    struct Segment {
        enum class Kind { Literal, Param, Rest } kind;
        QString text;  // the literal, or the parameter's name
    };
    struct Route {
        QString method;
        QString pattern;
        std::vector<Segment> segments;
        Access access;
        BodyRule body;
        Handler handler;
        qint64 maxBodyBytes;
    };
    static std::vector<Segment> parse(const QString& pattern);
    static bool matches(const Route& route, const QStringList& segments, QHash<QString, QString>* params);
    static bool moreSpecific(const Route& a, const Route& b);

    std::vector<Route> routes_;
};

// Splits a percent-encoded path into decoded segments, dropping the leading and a trailing '/'.
QStringList splitPath(const QByteArray& encodedPath);

}  // namespace kelvora::server
