#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/invoice_request_dto.h"
#include "models/customer.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kelvora {

// The point of sale's calls to the server: new and edited sales, invoice numbers, customers. Every
// operation gives a Result and never throws for an HTTP or network failure.
class BillingService {
public:
    explicit BillingService(ApiClient& api) : m_api(api) {}

    QCoro::Task<Result<json>> submitInvoice(InvoiceRequestDto request);
    QCoro::Task<Result<json>> updateInvoice(QString invoiceId, InvoiceRequestDto request);
    QCoro::Task<Result<void>> updateInvoiceNumber(QString invoiceId, QString number);
    QCoro::Task<Result<std::vector<Customer>>> searchCustomers(QString query);
    // Creates a customer ({"name", "phoneNumber", "address"}, an empty address sent as null) and gives
    // back the server's record of it.
    QCoro::Task<Result<Customer>> addCustomer(QString name, QString phoneNumber, QString address);

    // One line of text for the user out of whatever the server or the network gave.
    static QString extractErrorMessage(const ApiError* error, const QString& fallback,
                                       const std::optional<ApiResponse>& response = std::nullopt);

private:
    ApiClient& m_api;
};

inline const Provider<BillingService> billingServiceProvider{
    QStringLiteral("billingService"),
    [](Ref& ref) { return std::make_unique<BillingService>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
