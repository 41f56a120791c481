#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/purchase.h"
#include "models/purchase_summary.h"
#include "models/supplier.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kelvora {

inline const QString kFinalBill = QStringLiteral("Final Bill");
inline const QString kDeliveryChallan = QStringLiteral("Delivery Challan");

// Whether a line goes into a purchase request: a name and a quantity above 0 and, on a final bill, a
// unit cost above 0 (a delivery challan may carry lines without a cost).
bool qualifiesForPurchase(const PurchaseFormItem& line, const QString& documentType);

// What the entry form sends to create or update a purchase.
struct PurchaseSubmission {
    Supplier supplier;
    QString invoiceReference;
    QDateTime purchaseDate;
    std::optional<QDateTime> dueDate;
    QString paymentMode;
    double amountPaid = 0;
    QString notes;
    QString documentType = kFinalBill;
    PurchaseLines items; // all of the form's lines; only the qualifying ones are sent

    // The request body: supplierId, invoiceReference, purchaseDate, dueDate (or null), paymentMode,
    // amountPaid, notes, documentType, items (the qualifying lines in the form's order).
    json toJson() const;
    bool hasQualifyingLine() const;
};

// The client of the server's purchases (/api/purchase). Keeps nothing between calls; every outcome is a
// Result, never an exception. Failures of create and update for a refused reply carry its status.
class PurchaseRepository {
public:
    static constexpr int pageSize = 25;

    explicit PurchaseRepository(ApiClient& api) : m_api(api) {}

    // `search` is sent only when not empty, `status` only when not "All". The reply is a list of rows or
    // an object holding it under `items`; a row that cannot be read fails the whole page.
    QCoro::Task<Result<std::vector<PurchaseSummary>>> getPurchases(int page, QString search, QString status);
    QCoro::Task<Result<PurchaseDetailResponse>> getPurchaseById(QString id);
    // "No valid items to submit", without a request, when no line qualifies.
    QCoro::Task<Result<PurchaseResponse>> create(PurchaseSubmission purchase);
    QCoro::Task<Result<PurchaseResponse>> updatePurchase(QString id, PurchaseSubmission purchase);
    // Only a 200 with the purchase after the payment counts.
    QCoro::Task<Result<PurchaseDetailResponse>> recordPayment(QString id, QString paymentMode, QString notes,
                                                              double amount);
    QCoro::Task<Result<bool>> deletePurchase(QString id, bool deleteInventory);

private:
    QCoro::Task<Result<PurchaseResponse>> save(std::optional<QString> id, PurchaseSubmission purchase);

    ApiClient& m_api;
};

inline const Provider<PurchaseRepository> purchaseRepositoryProvider{
    QStringLiteral("purchaseRepository"),
    [](Ref& ref) { return std::make_unique<PurchaseRepository>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
