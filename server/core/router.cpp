/*
 * Keeps the routes in the order they were added and finds the one for a request by trying each in
 * turn. Patterns and request paths go through the same split, so both are compared as decoded
 * segments. A lookup first settles the winner and then matches it once more to capture its
 * parameters. Pointers in the results lead into the route list, so they hold only until another
 * route is added.
 */
#include "core/router.h"

#include <QUrl>

#include <stdexcept>

namespace kelvora::server {

// Splits before decoding, so an encoded slash stays inside its segment: "/a%2Fb/c/" gives "a/b"
// and "c". Empty segments in the middle are kept, and "/" gives none at all.
QStringList splitPath(const QByteArray& encodedPath)
{
    QList<QByteArray> raw = encodedPath.split('/');
    if (!raw.isEmpty() && raw.first().isEmpty())
        raw.removeFirst();
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    QStringList segments;
    segments.reserve(raw.size());
    for (const QByteArray& part : raw)
        segments.append(QUrl::fromPercentEncoding(part));
    return segments;
}

std::vector<Router::Segment> Router::parse(const QString& pattern)
{
    std::vector<Segment> segments;
    const QStringList parts = splitPath(pattern.toUtf8());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Tested before the "{name}" form, which "{*rest}" would fit too; mid(2, 7 - 3) then cuts
        // out "rest".
        if (part.startsWith(QLatin1String("{*")) && part.endsWith('}')) {
            if (i != parts.size() - 1)
                throw std::invalid_argument("a {*rest} segment must come last: " + pattern.toStdString());
            segments.push_back({Segment::Kind::Rest, part.mid(2, part.size() - 3)});
        } else if (part.startsWith('{') && part.endsWith('}')) {
            segments.push_back({Segment::Kind::Param, part.mid(1, part.size() - 2)});
        } else {
            segments.push_back({Segment::Kind::Literal, part});
        }
    }
    return segments;
}

void Router::add(const QString& method, const QString& pattern, Access access, BodyRule body, Handler handler,
                 qint64 maxBodyBytes)
{
    const QString upper = method.toUpper();
    // Only the same text counts as a duplicate: "/a/{x}" and "/a/{y}" may both be added for one
    // method, and the earlier one then wins.
    for (const Route& route : routes_) {
        if (route.method == upper && route.pattern == pattern)
            throw std::logic_error("route registered twice: " + upper.toStdString() + " " + pattern.toStdString());
    }
    routes_.push_back({upper, pattern, parse(pattern), access, std::move(body), std::move(handler), maxBodyBytes});
}

bool Router::matches(const Route& route, const QStringList& segments, QHash<QString, QString>* params)
{
    const auto& pattern = route.segments;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const Segment& segment = pattern[i];
        // Comes before the length check, so the rest may be empty: "/f/{*p}" takes "/f" with p as
        // "" and "/f/a/b" with p as "a/b".
        if (segment.kind == Segment::Kind::Rest) {
            if (params)
                params->insert(segment.text, segments.mid(qsizetype(i)).join('/'));
            return true;
        }
        if (qsizetype(i) >= segments.size())
            return false;
        if (segment.kind == Segment::Kind::Literal) {
            if (segment.text != segments[qsizetype(i)])
                return false;
        } else if (params) {
            params->insert(segment.text, segments[qsizetype(i)]);
        }
    }
    return qsizetype(pattern.size()) == segments.size();
}

// Compares two routes that match the same path, so kinds are enough: two literals at one position
// are the same word.
bool Router::moreSpecific(const Route& a, const Route& b)
{
    const size_t n = std::min(a.segments.size(), b.segments.size());
    for (size_t i = 0; i < n; ++i) {
        if (a.segments[i].kind != b.segments[i].kind)
            return a.segments[i].kind < b.segments[i].kind;  // Literal < Param < Rest
    }
    return a.segments.size() > b.segments.size();
}

Router::Match Router::match(const QString& method, const QStringList& segments) const
{
    const Route* best = nullptr;
    bool pathKnown = false;
    for (const Route& route : routes_) {
        if (!matches(route, segments, nullptr))
            continue;
        // Noted before the method is compared, so a known path asked with another method ends as
        // MethodNotAllowed, not NotFound.
        pathKnown = true;
        if (route.method != method)
            continue;
        if (!best || moreSpecific(route, *best))
            best = &route;
    }
    Match result;
    if (!best) {
        result.kind = pathKnown ? Match::Kind::MethodNotAllowed : Match::Kind::NotFound;
        return result;
    }
    result.kind = Match::Kind::Found;
    result.handler = &best->handler;
    result.access = best->access;
    result.maxBodyBytes = best->maxBodyBytes;
    result.body = &best->body;
    matches(*best, segments, &result.params);
    return result;
}

std::vector<Router::Listed> Router::routes() const
{
    std::vector<Listed> listed;
    listed.reserve(routes_.size());
    for (const Route& route : routes_)
        listed.push_back({route.method, route.pattern, route.access, &route.body});
    return listed;
}

}  // namespace kelvora::server
