#pragma once

#include <vector>

namespace kelvora::server {

struct ServerContext;

// A family of routes (one file under routes/): a name, the function that adds its routes to
// ctx.router, and optionally one that adds its demo data (run with --demo, after the demo tenants and
// users exist; it must leave data that is already there alone, since the data file may be reused).
struct RouteFamily {
    const char* name;
    void (*registerRoutes)(ServerContext& ctx);
    void (*seedDemo)(ServerContext& ctx) = nullptr;
};

class RouteFamilies {
public:
    // Every family announced with KELVORA_ROUTE_FAMILY, ordered by name.
    static const std::vector<RouteFamily>& all();

    struct Announce {
        explicit Announce(RouteFamily family);
    };
};

}  // namespace kelvora::server

// Put one of these at namespace scope in routes/<family>.cpp:
//   KELVORA_ROUTE_FAMILY(customers, registerCustomerRoutes, seedCustomerDemo);   // or nullptr
#define KELVORA_ROUTE_FAMILY(id, registerFn, seedFn)                                                          \
    namespace {                                                                                                \
    const ::kelvora::server::RouteFamilies::Announce kelvoraRouteFamily_##id{{#id, registerFn, seedFn}};       \
    }
