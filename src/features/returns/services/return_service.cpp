/*
 * Hands the shared note calls the invoice path, the return path and the credit-note wording for
 * names and failures.
 */
#include "features/returns/services/return_service.h"

namespace kelvora {

ReturnService::ReturnService(ApiClient& api)
    : m_calls(api, ApiPath("/api/invoice"), ApiPath("/api/return"),
              {"invoice", "credit note", "credit notes", QStringLiteral("Failed to load invoice"),
               QStringLiteral("Failed to process return"), QStringLiteral("Failed to load returns")})
{
}

} // namespace kelvora
