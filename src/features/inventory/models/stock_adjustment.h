#pragma once

// The server's record of one change to a medicine's stock, and the request that records a new one. The
// client sends a type as its index, so the order of StockAdjustmentType is part of the wire format.

#include "core/json_readers.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace kelvora {

enum class StockAdjustmentType { purchase = 0, returnType = 1, damage = 2, manualCorrection = 3, sale = 4 };

struct StockAdjustmentTypes {
    // In index order.
    static const std::array<StockAdjustmentType, 5>& all();
    static int index(StockAdjustmentType t) { return int(t); }
    static QString apiName(StockAdjustmentType t);
    // The fixed text on screen ("Correction" for manualCorrection).
    static QString label(StockAdjustmentType t);
    // Purchase and Return bring stock in (+); the others take it out (-).
    static bool isIncoming(StockAdjustmentType t);
    static QColor colour(StockAdjustmentType t);
    // The name of its icon among the shell icons.
    static QString icon(StockAdjustmentType t);
    // An integer 0..4 its member; a text its member by API name in any letter case; anything else
    // (another integer or text, a real such as 2.0, a boolean, absent) manualCorrection.
    static StockAdjustmentType fromApi(const json* value);
};

struct StockAdjustment {
    std::optional<QString> id;
    std::optional<QString> medicineId;
    QString medicineName = QStringLiteral("Unknown");
    StockAdjustmentType type = StockAdjustmentType::manualCorrection;
    double quantity = 0;
    double previousStock = 0;
    double newStock = 0;
    QString reason;
    std::optional<QString> referenceNumber;
    std::optional<QString> adjustedByName;
    QDateTime createdAt;

    // Throws JsonKindError when a stock figure is present but no number; a createdAt that is missing
    // or does not read gives the moment of reading.
    static StockAdjustment fromJson(const json& object);
};

struct AddStockAdjustmentRequest {
    QString medicineId;
    StockAdjustmentType type = StockAdjustmentType::manualCorrection;
    double quantity = 0;
    QString reason;
    QString referenceNumber;

    // Exactly medicineId, type (its index), quantity, reason and referenceNumber, in this order; an
    // empty reference is sent as an empty text.
    nlohmann::ordered_json toJson() const;
};

} // namespace kelvora
