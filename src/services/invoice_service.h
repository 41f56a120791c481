#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

namespace kelvora {

// Pages of server invoices with the totals of the whole list.
struct InvoicePage {
    json items = json::array();
    qint64 total = 0;
    qint64 totalPages = 1;
};

// The client of the server's sales invoices (/api/invoice). Holds nothing but the shared client; never
// touches the local database.
class InvoiceService {
public:
    explicit InvoiceService(ApiClient& api) : m_api(api) {}

    QCoro::Task<Result<json>> getInvoices(int page, QString search);
    QCoro::Task<Result<InvoicePage>> getInvoicesWithTotal(int page = 1, int pageSize = 50);
    QCoro::Task<Result<json>> getInvoiceById(QString id);
    QCoro::Task<Result<json>> getInvoicesByMedicineId(QString medicineId, int pageSize = 50);
    QCoro::Task<Result<bool>> markInvoicePaid(QString invoiceId, QString paymentMode, double amount);
    QCoro::Task<Result<QString>> deleteInvoice(QString invoiceId);

private:
    ApiClient& m_api;
};

inline const Provider<InvoiceService> invoiceServiceProvider{
    QStringLiteral("invoiceService"), [](Ref& ref) { return std::make_unique<InvoiceService>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
