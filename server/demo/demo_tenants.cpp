/*
 * Fills the account store with a fixed table of demo tenants and users. One pass over the table
 * looks up a tenant by its id and a user by email, and creates what the lookup does not find. A
 * tenant comes before its users, because they are created under its id. Run again over the same
 * data, it creates nothing and hashes nothing.
 */
#include "demo/demo_tenants.h"

#include "auth/account_store.h"
#include "auth/crypto.h"
#include "core/log.h"
#include "core/server_context.h"

#include <optional>

namespace kelvora::server {

namespace {

const QString kDemoPassword = QStringLiteral("Demo@1234");

// Texts are read with fromLatin1, so a character outside Latin-1 would come out garbled.
struct DemoUser {
    const char* id;
    const char* fullName;
    const char* email;
    const char* phone;
    const char* role;
};

struct DemoTenant {
    const char* id;
    const char* name;
    const char* kind;
    std::vector<DemoUser> users;
};

const std::vector<DemoTenant>& demoTenants()
{
    static const std::vector<DemoTenant> tenants{
        {"greenlife",
         "GreenLife Pharmacy",
         "pharmacy",
         {
             {"greenlife-admin", "Ravi Kumar", "admin@greenlife.test", "9876543210", "TenantAdmin"},
             {"greenlife-pharmacist", "Priya Nair", "pharmacist@greenlife.test", "9876543211", "Pharmacist"},
         }},
        {"carewell",
         "CareWell Hospital",
         "hospital",
         {
             {"carewell-admin", "Anil Mehta", "admin@carewell.test", "9876543220", "TenantAdmin"},
         }},
    };
    return tenants;
}

}  // namespace

void seedDemoTenants(ServerContext& ctx)
{
    // Every demo user has the one published password: it is hashed once (a hash costs a good part of a
    // second), only when a demo user is missing.
    std::optional<QString> demoHash;
    for (const DemoTenant& tenant : demoTenants()) {
        const QString tenantId = QString::fromLatin1(tenant.id);
        if (!ctx.accounts.tenant(tenantId))
            ctx.accounts.createTenant(tenantId, QString::fromLatin1(tenant.name), QString::fromLatin1(tenant.kind));
        for (const DemoUser& user : tenant.users) {
            // The lookup takes the email alone, so an account holding that address under another
            // tenant or id also skips this entry.
            if (ctx.accounts.account(QString::fromLatin1(user.email)))
                continue;
            if (!demoHash)
                demoHash = hashPassword(kDemoPassword);
            // The values go by position, so their order matters. On an empty store, all three
            // users share the one hash.
            ctx.accounts.createUser(tenantId, {QString::fromLatin1(user.fullName), QString::fromLatin1(user.email),
                                               QString::fromLatin1(user.phone), QString::fromLatin1(user.role),
                                               kDemoPassword, QString::fromLatin1(user.id), *demoHash});
        }
    }
    logLine(QStringLiteral("[demo] tenants greenlife (pharmacy) and carewell (hospital) ready"));
}

}  // namespace kelvora::server
