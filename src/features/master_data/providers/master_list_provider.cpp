/*
 * Builds the two list holders by filling their request slots with lambdas over the master data
 * service. The holders call these slots without knowing the service, which keeps one template
 * usable for both masters.
 */
#include "features/master_data/providers/master_list_provider.h"

#include "features/master_data/services/master_data_service.h"

namespace kelvora {

std::unique_ptr<ManufacturerListNotifier> createManufacturerListNotifier(Ref& ref)
{
    auto service = ref.read(masterDataServiceProvider);
    ManufacturerListNotifier::Sources s;
    // `service` is captured by value and called anew for every request, not once during the
    // wiring, so each request uses what it yields at that moment. The slot owns its arguments and
    // can move them on.
    s.list = [service](int page, QString search) { return service().getManufacturers(page, std::move(search)); };
    s.create = [service](AddManufacturerRequest r) { return service().createManufacturer(std::move(r)); };
    s.update = [service](QString id, UpdateManufacturerRequest r) {
        return service().updateManufacturer(std::move(id), std::move(r));
    };
    s.remove = [service](QString id) { return service().deleteManufacturer(std::move(id)); };
    return std::make_unique<ManufacturerListNotifier>(std::move(s));
}

std::unique_ptr<CategoryListNotifier> createCategoryListNotifier(Ref& ref)
{
    auto service = ref.read(masterDataServiceProvider);
    CategoryListNotifier::Sources s;
    s.list = [service](int page, QString search) { return service().getCategories(page, std::move(search)); };
    s.create = [service](AddCategoryRequest r) { return service().createCategory(std::move(r)); };
    s.update = [service](QString id, UpdateCategoryRequest r) {
        return service().updateCategory(std::move(id), std::move(r));
    };
    s.remove = [service](QString id) { return service().deleteCategory(std::move(id)); };
    return std::make_unique<CategoryListNotifier>(std::move(s));
}

} // namespace kelvora
