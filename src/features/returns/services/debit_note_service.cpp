/*
 * Sets up the shared note calls for purchases: /api/purchase answers search and detail,
 * /api/debitnote takes new notes and lists them.
 */
#include "features/returns/services/debit_note_service.h"

namespace kelvora {

DebitNoteService::DebitNoteService(ApiClient& api)
    : m_calls(api, ApiPath("/api/purchase"), ApiPath("/api/debitnote"),
              {"purchase", "debit note", "debit notes", QStringLiteral("Failed to load purchase"),
               QStringLiteral("Failed to process debit note"), QStringLiteral("Failed to load debit notes")})
{
}

} // namespace kelvora
