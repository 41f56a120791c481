#pragma once

#include "core/json_readers.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora {

// One line of the point-of-sale cart: the batch sold, its units of sale, quantity, prices, discounts and
// the amounts of the last recalculation. An immutable value: withChanges makes the changed copy.
class BillingItemDto {
public:
    // The required fields; the others take their defaults and may be set on the value before it is used.
    struct Required {
        QString medicineId;
        QString medicineName;
        double mrp = 0;
        double baseSellingPrice = 0;
        double basePurchasePrice = 0;
        double purchasePrice = 0;
        double gstPercent = 0;
        double maxStock = 0;
        QString batchNumber;
        QDateTime expiryDate; // invalid when the batch's expiry is not known
        double quantity = 0;
        QString selectedSaleUnit;
        bool isWholesale = false;
    };
    static QStringList defaultUnits();

    BillingItemDto(const Required& r, std::optional<double> customSellingPrice = std::nullopt,
                   std::optional<QString> id = std::nullopt);

    QString id;
    QString medicineId;
    QString medicineName;
    std::optional<QString> hsnCode;
    double mrp = 0;
    double baseSellingPrice = 0;
    double basePurchasePrice = 0;
    double purchasePrice = 0;
    double gstPercent = 0;
    double maxStock = 0;
    QString batchNumber;
    QDateTime expiryDate; // invalid when the batch's expiry is not known: shown as N/A, never sent
    QString baseUnit = QStringLiteral("Strip");
    QStringList availableUnits = defaultUnits();
    QMap<QString, double> unitPrices;
    QMap<QString, double> unitConversions;
    double quantity = 0;
    double originalInvoiceQty = 0;
    QString selectedSaleUnit;
    double unitPrice = 0;
    double itemDiscountPercent = 0;
    bool isWholesale = false;
    double tradeDiscountPercent = 0;
    double schemeDiscountPercent = 0;
    double freeQuantity = 0;
    QString schedule = QStringLiteral("General");
    std::optional<QString> packSize;
    std::optional<QString> rackNumber;
    std::optional<QString> rackRow;
    std::optional<QString> rackColumn;
    double finalTaxableAmount = 0;
    double finalTotalGst = 0;
    double finalTotalPrice = 0;
    double finalItemDiscountAmount = 0;

    double conversionFactor() const;
    double baseQuantityEquivalent() const;
    double totalCost() const;
    double profitAmount() const;
    bool isLossMaking() const;
    QString rackDisplay() const;
    bool hasRackInfo() const;
    bool hasPackSize() const;

    // The line as the sale sends it; a line without a known expiry has no "expiryDate" key.
    json toJson() const;
    // Reads a line of a queued sale back, with the tax, batch and expiry it was sold with (no expiry when
    // the key is absent or unreadable). Throws std::runtime_error when a key holds a value of the wrong kind.
    static BillingItemDto fromJson(const json& object);
};

// Date-times on the wire: yyyy-MM-ddTHH:mm:ss.zzz, with Z for a UTC time.
QString isoDateTime(const QDateTime& value);

} // namespace kelvora
