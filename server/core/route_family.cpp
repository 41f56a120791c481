#include "core/route_family.h"

#include <algorithm>
#include <cstring>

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

}  // namespace kelvora::server
