#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/master_data/models/master_data_models.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

namespace kelvora {

// The client of the manufacturer and category masters (/api/Manufacturer, /api/Category) for the master
// data screen; the pickers of the medicine and purchase forms have their own. Pages of 25. A create is
// accepted on 201 only, an update (PATCH) on 200 only, a delete on 200 or 204; any other reply is a
// failure with its status and the server's `message` (the list: its own fixed text). Without a usable
// reply: the server's message, else the client's text, else "Network error", without a status. Ids join
// the path as one encoded segment.
class MasterDataService {
public:
    static constexpr int pageSize = 25;

    explicit MasterDataService(ApiClient& api) : m_api(api) {}

    // `search` is sent as given (blanks too) and only when not empty.
    QCoro::Task<Result<PaginatedResult<ManufacturerResponse>>> getManufacturers(int page, QString search);
    QCoro::Task<Result<PaginatedResult<CategoryResponse>>> getCategories(int page, QString search);
    QCoro::Task<Result<ManufacturerResponse>> createManufacturer(AddManufacturerRequest request);
    QCoro::Task<Result<CategoryResponse>> createCategory(AddCategoryRequest request);
    QCoro::Task<Result<ManufacturerResponse>> updateManufacturer(QString id, UpdateManufacturerRequest request);
    QCoro::Task<Result<CategoryResponse>> updateCategory(QString id, UpdateCategoryRequest request);
    QCoro::Task<Result<void>> deleteManufacturer(QString id);
    QCoro::Task<Result<void>> deleteCategory(QString id);

private:
    template <class T>
    QCoro::Task<Result<PaginatedResult<T>>> list(ApiPath path, int page, QString search, QString fixed);
    template <class T>
    QCoro::Task<Result<T>> write(QByteArray method, ApiPath path, json body, int accepted, QString fixed);
    QCoro::Task<Result<void>> remove(ApiPath path, QString fixed);

    ApiClient& m_api;
};

extern const Provider<MasterDataService> masterDataServiceProvider;

} // namespace kelvora
