#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/supplier.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kelvora {

// The purchase form's pick lists (the first 100 suppliers, manufacturers and categories, in the server's
// order) and the creation of a supplier from the form. Keeps nothing: every call asks the server again.
class MasterDataRepository {
public:
    static constexpr int pageSize = 100;

    explicit MasterDataRepository(ApiClient& api) : m_api(api) {}

    QCoro::Task<Result<std::vector<Supplier>>> getSuppliers();
    QCoro::Task<Result<std::vector<ManufacturerItem>>> getManufacturers();
    QCoro::Task<Result<std::vector<CategoryItem>>> getCategories();
    QCoro::Task<Result<Supplier>> createSupplier(SupplierDetails details);

private:
    ApiClient& m_api;
};

inline const Provider<MasterDataRepository> masterDataRepositoryProvider{
    QStringLiteral("masterDataRepository"),
    [](Ref& ref) { return std::make_unique<MasterDataRepository>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
