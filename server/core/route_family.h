#pragma once

#include <vector>

namespace kelvora::server {

struct ServerContext;

// A family of routes (one file under routes/): a name, the function that adds its routes to
// ctx.router, and optionally one that adds its demo data (run with --demo, after the demo tenants and
// users exist; it must leave data that is already there alone, since the data file may be reused).
// Demo data is added in name order, except that a family's `seedAfter` (names separated by commas)
// have theirs added first: the demo's sales sell what its purchases brought in.
struct RouteFamily {
    const char* name;
    void (*registerRoutes)(ServerContext& ctx);
    void (*seedDemo)(ServerContext& ctx) = nullptr;
    const char* seedAfter = nullptr;
};

class RouteFamilies {
public:
    // Every family announced with KELVORA_ROUTE_FAMILY, ordered by name.
    static const std::vector<RouteFamily>& all();

    // Every family's demo data, each once, in the order described above.
    static void seedAll(ServerContext& ctx);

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
// A family whose demo data builds on other families' (their names, separated by commas):
//   KELVORA_ROUTE_FAMILY_SEEDED_AFTER(invoice, registerInvoiceRoutes, seedInvoiceDemo, "purchase")
#define KELVORA_ROUTE_FAMILY_SEEDED_AFTER(id, registerFn, seedFn, after)                                      \
    namespace {                                                                                                \
    const ::kelvora::server::RouteFamilies::Announce kelvoraRouteFamily_##id{{#id, registerFn, seedFn, after}}; \
    }
