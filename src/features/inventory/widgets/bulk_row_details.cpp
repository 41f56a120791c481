/*
 * Builds the details panel for a bulk row and fills its two pick lists through one closure, run
 * once at the start and again whenever either master list changes.
 */
#include "features/inventory/widgets/bulk_row_details.h"

#include "core/container/provider_container.h"
#include "features/master_data/providers/master_list_provider.h"

namespace kelvora {

PurchaseLineDetails* bulkRowDetails(ProviderContainer& root, PurchaseLineDetails::Fields fields, std::function<void()> changed)
{
    // Made without a parent, so the caller has to place or own it.
    auto* details = new PurchaseLineDetails(std::move(fields), std::move(changed));
    ProviderContainer* c = &root;
    // Both lists are rebuilt on each run, whichever changed. The container is held by pointer and
    // must outlive the panel.
    const auto fill = [c, details] {
        std::vector<CategoryItem> categories;
        for (const CategoryResponse& e : c->read(categoryListProvider).state().items)
            if (e.isActive)
                categories.push_back(CategoryItem{e.id, e.name});
        std::vector<ManufacturerItem> manufacturers;
        for (const ManufacturerResponse& e : c->read(manufacturerListProvider).state().items)
            if (e.isActive)
                manufacturers.push_back(ManufacturerItem{e.id, e.name});
        details->setPickLists(categories, manufacturers);
    };
    fill();
    // With the panel as context, Qt drops both connections when it is destroyed, so the closure
    // never runs on a dead panel.
    QObject::connect(&root.read(categoryListProvider), &StateNotifierBase::changed, details, fill);
    QObject::connect(&root.read(manufacturerListProvider), &StateNotifierBase::changed, details, fill);
    return details;
}

} // namespace kelvora
