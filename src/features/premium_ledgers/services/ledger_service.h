#pragma once

// The server's ledgers below /api/v1/ledgers: one customer's, one supplier's (purchases or stock entered
// by hand), one category's or manufacturer's, and the spreadsheets of the customer and supplier ledgers.
// Every call answers with a Result: a reply outside 2xx fails with the server's message, so a refusal
// never reads as a ledger of zero totals; only a 200 reply's bytes are a spreadsheet.
// Periods go as local days, "yyyy-MM-dd"; a spreadsheet's as local date-times without a zone.

#include "core/result.h"
#include "features/premium_ledgers/models/ledger_records.h"
#include "services/api_path.h"

#include <QCoro/QCoroTask>

#include <QDateTime>

#include <optional>

namespace kelvora {

class ApiClient;

struct LedgerPeriod {
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    friend bool operator==(const LedgerPeriod&, const LedgerPeriod&) = default;
};

class LedgerService {
public:
    explicit LedgerService(ApiClient& api) : m_api(api) {}

    QCoro::Task<Result<CustomerLedgerResponse>> customer(QString id, LedgerPeriod period);
    QCoro::Task<Result<SupplierLedgerResponse>> supplier(QString id, LedgerPeriod period);
    QCoro::Task<Result<SupplierLedgerResponse>> supplierManualInventory(QString id);
    QCoro::Task<Result<MasterDataLedgerResponse>> category(QString id, LedgerPeriod period);
    QCoro::Task<Result<MasterDataLedgerResponse>> manufacturer(QString id, LedgerPeriod period);

    // The bytes of a spreadsheet below the ledgers ("customer/<id>/export", ...).
    QCoro::Task<Result<QByteArray>> download(ApiPath path, ApiQuery query);

    // The query of a load ("yyyy-MM-dd") and of a spreadsheet (date-times).
    static ApiQuery dayQuery(const LedgerPeriod& period);
    static ApiQuery momentQuery(const LedgerPeriod& period);

private:
    template <class T>
    QCoro::Task<Result<T>> load(ApiPath path, ApiQuery query);

    ApiClient& m_api;
};

} // namespace kelvora
