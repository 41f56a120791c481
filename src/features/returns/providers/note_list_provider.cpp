/*
 * Builds the two note lists, giving each a function that fetches one page; that function keeps the
 * accessor and calls it for every page, so the list itself holds no service.
 */
#include "features/returns/providers/note_list_provider.h"

#include "features/returns/services/debit_note_service.h"
#include "features/returns/services/return_service.h"

namespace kelvora {

std::unique_ptr<CreditNoteListNotifier> createCreditNoteListNotifier(Ref& ref)
{
    auto service = ref.read(returnServiceProvider);
    return std::make_unique<CreditNoteListNotifier>([service](int page) { return service().getReturns(page); });
}

std::unique_ptr<DebitNoteListNotifier> createDebitNoteListNotifier(Ref& ref)
{
    auto service = ref.read(debitNoteServiceProvider);
    return std::make_unique<DebitNoteListNotifier>([service](int page) { return service().getDebitNotes(page); });
}

} // namespace kelvora
