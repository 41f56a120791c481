#include "app/app_wiring.h"

#include "features/challans/screens/challan_form_screen.h"
#include "features/invoices/screens/invoice_detail_screen.h"
#include "features/prescriptions/providers/prescription_provider.h"
#include "features/sync/services/sync_service.h"
#include "features/updates/providers/velopack_update_provider.h"
#include "services/connectivity_service.h"
#include "services/heartbeat_service.h"
#include "widgets/entry_points.h"

#include <stdexcept>

namespace kelvora {

namespace {

QCoro::Task<void> startSyncRun(ProviderContainer* container)
{
    try {
        co_await container->read(syncServiceProvider).syncNow();
    } catch (...) {
        // The synchroniser reports its own failures.
    }
}

} // namespace

void setEntryPoints()
{
    EntryPoints& points = entryPoints();
    points.invoiceDetail = [](ProviderContainer& scope, json invoice) -> QWidget* {
        return new InvoiceDetailScreen(scope, std::move(invoice));
    };
    points.newChallan = [](ProviderContainer& scope, std::optional<QString> invoiceId, QWidget* over,
                           std::function<void(bool)> closed) {
        return ChallanFormScreen::open(scope, std::nullopt, std::move(invoiceId), over, std::move(closed));
    };
}

std::vector<Override> appWiring()
{
    setEntryPoints();
    // A pass of the synchroniser that uploaded a counter's prescription reloads the prescription list.
    prescriptionListReloadHook() = [](ProviderContainer& container) {
        container.read(prescriptionListProvider).loadFirstPage();
    };
    return {
        overrideProvider(onlineSyncHookProvider, [](Ref& ref) {
            ProviderContainer* container = &ref.container();
            auto hook = std::make_unique<OnlineSyncHook>();
            hook->syncNow = [container] { startSyncRun(container); };
            return hook;
        }),
        overrideProvider(updateCheckHookProvider, [](Ref& ref) {
            // The self-update state holder checks and downloads (it starts nothing while a download runs
            // or waits to be installed). Read at each signal: a change of the update channel renews it.
            ProviderContainer* container = &ref.container();
            auto hook = std::make_unique<UpdateCheckHook>();
            hook->checkAndDownload = [container] {
                try {
                    container->read(velopackUpdateProvider).checkAndDownload();
                } catch (const std::logic_error&) {
                    // A container without the preferences store (bare test containers): no self-update.
                }
            };
            return hook;
        }),
    };
}

} // namespace kelvora
