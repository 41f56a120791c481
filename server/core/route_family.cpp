#include "core/route_family.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>

namespace kelvora::server {

namespace {
// A function-local list, so announcements from other files' static objects never meet an unbuilt one.
std::vector<RouteFamily>& families()
{
    static std::vector<RouteFamily> list;
    return list;
}
}  // namespace

RouteFamilies::Announce::Announce(RouteFamily family)
{
    auto& list = families();
    const auto at = std::lower_bound(list.begin(), list.end(), family, [](const RouteFamily& a, const RouteFamily& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    list.insert(at, family);
}

const std::vector<RouteFamily>& RouteFamilies::all()
{
    return families();
}

void RouteFamilies::seedAll(ServerContext& ctx)
{
    QSet<QByteArray> started;
    std::function<void(const RouteFamily&)> seed = [&](const RouteFamily& family) {
        if (started.contains(family.name))
            return;
        started.insert(family.name); // also ends a circle of families that name each other
        if (family.seedAfter)
            for (const QByteArray& before : QByteArray(family.seedAfter).split(','))
                for (const RouteFamily& other : families())
                    if (before.trimmed() == other.name)
                        seed(other);
        if (family.seedDemo)
            family.seedDemo(ctx);
    };
    for (const RouteFamily& family : families())
        seed(family);
}

}  // namespace kelvora::server
