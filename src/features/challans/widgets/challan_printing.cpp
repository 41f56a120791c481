/*
 * Prints one challan as a coroutine: it makes sure the store settings are there, builds the
 * document from the challan's JSON and the store header, then waits for the print facility.
 * `challan` is taken by value and so survives the waits, but `scope` is a reference and must
 * outlive the task.
 */
#include "features/challans/widgets/challan_printing.h"

#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "features/invoices/services/invoice_pdf_inputs.h"
#include "features/settings/providers/settings_provider.h"
#include "services/pdf/challan_document.h"
#include "widgets/pdf_print_facility.h"

namespace kelvora {

QCoro::Task<bool> printChallan(ProviderContainer& scope, ChallanDetail challan, QWidget* view)
{
    // The view can be destroyed while the coroutine is suspended, so `self` is tested after each
    // wait; once it is gone the answer is false and no toast is shown.
    const Guarded<QWidget> self(view);
    const auto fail = [&](const QString& why) {
        if (self)
            AppNotification::show(view, why, AppNotificationType::Error);
        return false;
    };
    StoreSettingsNotifier& settings = scope.read(storeSettingsProvider);
    if (!settings.state().settings) {
        const bool loaded = co_await settings.load();
        if (!self)
            co_return false;
        // A load that reports success can still leave no settings, and the dereference below needs
        // them.
        if (!loaded || !settings.state().settings)
            co_return fail(settings.state().errorMessage.value_or(QStringLiteral("Store settings could not be loaded")));
    }
    const StoreHeader store = invoice_pdf::settingsStoreHeader(&*settings.state().settings);
    std::vector<json> lines;
    for (const ChallanItem& item : challan.items)
        lines.push_back(item.toJson());
    PagedDocument document = challanpdf::challanDocument(challan.toJson(), std::move(lines), store);
    const Result<void> printed = co_await scope.read(pdfPrintFacilityProvider)
                                     .print(std::move(document), QStringLiteral("Challan_") + challan.challanNumber, view);
    if (!self)
        co_return false;
    if (printed.isFailure())
        co_return fail(printed.failure().message);
    co_return true;
}

} // namespace kelvora
