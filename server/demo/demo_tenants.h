#pragma once

namespace kelvora::server {

struct ServerContext;

// The demo tenants and their users (all with the password "Demo@1234"):
// - "greenlife", the pharmacy "GreenLife Pharmacy": admin@greenlife.test ("TenantAdmin"),
//   pharmacist@greenlife.test ("Pharmacist");
// - "carewell", the hospital "CareWell Hospital": admin@carewell.test ("TenantAdmin").
// Only what is missing is added, so a data file that already holds them is left as it is.
void seedDemoTenants(ServerContext& ctx);

}  // namespace kelvora::server
