#pragma once

#include "models/billing_item_dto.h"

#include <vector>

namespace kelvora {

// A sale as it is sent to the server and kept in the local queue of unsent sales.
struct InvoiceRequestDto {
    std::optional<QString> customerId;
    QString paymentMode = QStringLiteral("Cash");
    std::vector<BillingItemDto> items;
    double discountAmount = 0;
    double billDiscountPercent = 0;
    double amountReceived = 0;
    bool excludeFromGst = false;
    bool isZeroGst = false;
    QStringList prescriptionIds;
    bool isWholesale = false;
    std::optional<QDateTime> invoiceDate;
    std::optional<QString> invoiceNumber;
    std::optional<QString> offlineId;

    json toJson() const;
    // Rebuilds a queued sale; keys beyond the request (such as `id`) are ignored. Throws
    // std::runtime_error on a value of the wrong kind.
    static InvoiceRequestDto fromJson(const json& object);
};

} // namespace kelvora
