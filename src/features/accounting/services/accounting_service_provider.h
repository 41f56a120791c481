#pragma once

#include "core/container/provider_container.h"
#include "features/accounting/services/accounting_service.h"
#include "services/api_client.h"

namespace kelvora {

// Made over the shared HTTP client, and anew whenever that client is rebuilt (a sign-in to another
// server), so vouchers always go to the server the user is signed in to.
inline const Provider<AccountingService> accountingServiceProvider{
    QStringLiteral("accountingService"),
    [](Ref& ref) { return std::make_unique<AccountingService>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
