#pragma once

// The purchase form's services signed in to the stand-in server, for the tests of the purchase pages:
// the server, a demo user's client, and the repositories the form holder and the pages call.

#include "services/inventory_service.h"
#include "features/purchase/providers/purchase_form_provider.h"
#include "features/purchase/screens/purchase_entry_screen.h"
#include "services/master_data_service.h"
#include "services/ocr_service.h"
#include "services/purchase_service.h"
#include "support/signed_in_api.h"

#include <memory>

namespace kelvora::test {

struct PurchaseServerRig {
    testing::TestServer server;
    std::unique_ptr<testing::SignedInApi> client;
    std::unique_ptr<PurchaseRepository> purchases;
    std::unique_ptr<MasterDataRepository> masterData;
    std::unique_ptr<OcrRepository> ocr;
    std::unique_ptr<InventoryService> inventory;

    // Starts the server and signs in; false when the server did not start (server.log() says why).
    bool start()
    {
        if (!server.start())
            return false;
        client = std::make_unique<testing::SignedInApi>(server);
        purchases = std::make_unique<PurchaseRepository>(*client->api);
        masterData = std::make_unique<MasterDataRepository>(*client->api);
        ocr = std::make_unique<OcrRepository>(*client->api);
        inventory = std::make_unique<InventoryService>(*client->api, [] { return nullptr; });
        return true;
    }

    // The form holder's services over the server; the inventory snapshot is not refreshed.
    PurchaseFormNotifier::Sources formSources()
    {
        PurchaseFormNotifier::Sources s = PurchaseFormNotifier::liveSources(
            [this]() -> PurchaseRepository& { return *purchases; }, [this]() -> OcrRepository& { return *ocr; },
            [this]() -> MasterDataRepository& { return *masterData; }, {}, [this]() -> InventoryService& { return *inventory; });
        s.refreshInventory = []() -> QCoro::Task<void> { co_return; };
        return s;
    }
};

// The entry page's services over `form`: `search` answers the search bar (none: no hits), GST slabs
// 0, 5, 12 and 18.
inline PurchaseEntryScreen::Deps entryDeps(PurchaseFormNotifier& form, MedicineSearchBar::Search search = {})
{
    if (!search)
        search = [](QString) -> QCoro::Task<std::optional<localdb::CounterHits>> { co_return localdb::CounterHits{}; };
    return PurchaseEntryScreen::Deps{form, std::move(search), [] { return std::vector<double>{0, 5, 12, 18}; }};
}

} // namespace kelvora::test
