#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/customers/models/customer_models.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

namespace kelvora {

// The client of the server's customer master (/api/customer). Keeps nothing between calls. A create is
// accepted on 201 only, every other call on 200 only; any other reply is a failure carrying its status,
// a reply of the accepted status whose body cannot be read is the call's own fixed failure with that
// status, and a call that got no usable reply fails without a status. Ids join the path as one encoded
// segment, so an id can never name another resource.
class CustomerService {
public:
    static constexpr int pageSize = 50;

    explicit CustomerService(ApiClient& api) : m_api(api) {}

    // `search` is sent as given (blanks included) and only when not empty.
    QCoro::Task<Result<CustomerListResponse>> getCustomers(int page, QString search);
    QCoro::Task<Result<Customer>> addCustomer(AddCustomerRequest request);
    QCoro::Task<Result<Customer>> updateCustomer(QString id, AddCustomerRequest request);
    QCoro::Task<Result<void>> deleteCustomer(QString id);
    QCoro::Task<Result<CustomerHistoryResponse>> getHistory(QString id);

private:
    QCoro::Task<Result<Customer>> writeCustomer(QByteArray method, ApiPath path, json body, int accepted,
                                                QString fixed);

    ApiClient& m_api;
};

extern const Provider<CustomerService> customerServiceProvider;

} // namespace kelvora
