#pragma once

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvora {

// One purchase line of a medicine as the purchase price history reports it: when it was bought, from
// whom, on which purchase, in which batch, at what unit cost and MRP. Only read from replies.
struct MedicinePriceHistoryDto {
    QString purchaseNumber;
    QDateTime purchaseDate;
    QString supplierId;
    QString supplierName;
    QString itemName; // "Unknown" when the line names none
    double quantity = 0;
    double freeQuantity = 0;
    double unitCost = 0;
    double mrpPrice = 0;
    double tradeDiscountPct = 0;
    std::optional<QString> batchNumber;
    std::optional<QDateTime> expiryDate;

    // Throws std::runtime_error (JsonKindError for a member) when a required member is missing, a member
    // holds another kind, or a date does not read as ISO 8601; no partial record is made.
    static MedicinePriceHistoryDto fromJson(const json& object);
};

} // namespace kelvora
