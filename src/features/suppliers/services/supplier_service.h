#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/suppliers/models/supplier_models.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

namespace kelvora {

// The client of the server's supplier master (/api/supplier). Keeps nothing between calls. A create is
// accepted on 201 only, an update (PATCH) and a delete on 200 only, the list on 200 only; any other reply
// is a failure carrying its status. The writes prefer the server's message, then its field errors, then
// their own text; the list always says "Failed to load suppliers". A call that got no usable reply fails
// without a status. Ids join the path as one encoded segment.
class SupplierService {
public:
    explicit SupplierService(ApiClient& api) : m_api(api) {}

    // `search` is sent as given and only when not empty.
    QCoro::Task<Result<SupplierListResponse>> getSuppliers(int page, int pageSize, QString search);
    QCoro::Task<Result<SupplierResponse>> addSupplier(AddSupplierRequest request);
    QCoro::Task<Result<SupplierResponse>> updateSupplier(QString id, UpdateSupplierRequest request);
    QCoro::Task<Result<void>> deleteSupplier(QString id);

private:
    ApiClient& m_api;
};

extern const Provider<SupplierService> supplierServiceProvider;

} // namespace kelvora
