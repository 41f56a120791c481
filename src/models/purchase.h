#pragma once

// The records of a purchase from a supplier: one line of the entry form (mutable, shared by pointer
// between successive form states), its units of sale, a stored purchase read back in full, and the
// server's answer to a save.

#include "core/calc_engine/calc_results.h"
#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

// One unit of sale of a purchase line: the entry as it came, so keys of the medicine record that this
// form does not know pass through unchanged. The canonical keys are `Unit`, `Price` and
// `ConversionToBase`; the lower-camel `unit`, `price` and `conversionToBase` are read when the
// capitalised one is missing.
struct PurchaseUnitOption {
    json entry = json::object();

    static PurchaseUnitOption make(const QString& unit, double price, double conversionToBase = 1);

    QString unit() const;
    double price() const;
    // Missing, unreadable, or 0 and below: 1.
    double conversionToBase() const;
    // Writes the price under both `Price` and `price`.
    void setPrice(double price);

    friend bool operator==(const PurchaseUnitOption&, const PurchaseUnitOption&) = default;
};

using PurchaseUnitOptions = std::vector<PurchaseUnitOption>;

// The units of sale in `value`: a JSON list, or a text holding one. Every element that is an object is
// taken, others are skipped. Text that is no JSON list gives no options and, when `error` is given, why.
PurchaseUnitOptions readUnitOptions(const json& value, QString* error = nullptr);
// The options as the JSON text of a list of objects (how they travel); "[]" for none.
QString unitOptionsText(const PurchaseUnitOptions& options);

// One line of a purchase. Editors change the fields in place and then ask the form's holder to publish
// the list again; the money figures are computed once per change of the fields they depend on (quantity,
// unit cost, GST and the two discounts) and read from that result until the next change.
class PurchaseFormItem {
public:
    std::optional<QString> medicineId; // none for a line typed by hand or read from a bill
    QString itemName;
    QString unit = QStringLiteral("Strip");
    std::optional<QString> hsnCode;
    std::optional<QString> packSize;
    std::optional<QString> batchNumber;
    std::optional<QDateTime> expiryDate;
    std::optional<QString> genericName;
    std::optional<QString> barcode;
    std::optional<QString> schedule;
    double quantity = 0;
    double freeQuantity = 0; // received free; spreads the cost, never charged
    double unitCost = 0;
    double mrpPrice = 0;
    double sellingPrice = 0;
    double gstPercent = 0;
    double tradeDiscountPct = 0;
    double saleDiscountPct = 0; // taken after the trade discount
    double minStockLevel = 10;
    int expiryAlertDays = 30;
    std::optional<QString> categoryId;
    std::optional<QString> manufacturerId;
    PurchaseUnitOptions unitOptions;
    std::optional<QString> rackNumber;
    std::optional<QString> rackRow;
    std::optional<QString> rackColumn;

    // The line calculation: "Trade" then "Sale" percentage discounts (each only when above 0) and the
    // GST rate, intra-state, through ItemCalculator::compute.
    const ItemCalcResult& calculation() const;

    // quantity × unit cost, rounded to paise.
    double baseAmount() const { return calculation().gross; }
    // baseAmount × trade % / 100, not rounded.
    double tradeDiscountAmount() const { return baseAmount() * tradeDiscountPct / 100.0; }
    double afterTradeDiscount() const { return baseAmount() - tradeDiscountAmount(); }
    // afterTradeDiscount × sale % / 100, not rounded: the sale discount as the totals show it.
    double saleDiscountShare() const { return afterTradeDiscount() * saleDiscountPct / 100.0; }
    // After both discounts, before GST.
    double taxableAmount() const { return calculation().taxable; }
    double gstAmount() const { return calculation().gst; }
    double totalCost() const { return calculation().total; }
    // The total (GST included) over the billed and free units; 0 without units.
    double effectiveCostPerUnit() const;
    // (MRP − effective cost) / MRP × 100; 0 without an MRP.
    double marginPercent() const;
    // A selling price above 0 that is below the effective cost.
    bool isLossItem() const;
    // A name and a quantity above 0.
    bool isValid() const;
    // Expiry as MM/yy (03/27); "—" without one.
    QString expiryDisplay() const;

    // The line inside a purchase request: 26 keys in a fixed order, every key present (null when unset),
    // values as entered; dates in UTC with milliseconds and "Z".
    json toRequestJson() const;

    // A line of a stored purchase, read leniently: numbers or numeric texts (else 0), a missing unit
    // "Strip", a missing minStockLevel 10, a missing expiryAlertDays 60; units of sale are not read.
    static PurchaseFormItem fromStoredJson(const json& object);

private:
    struct Inputs {
        double quantity = 0, unitCost = 0, gstPercent = 0, tradeDiscountPct = 0, saleDiscountPct = 0;
        bool operator==(const Inputs&) const;
    };
    Inputs inputs() const;

    mutable std::optional<Inputs> m_calculatedFor;
    mutable ItemCalcResult m_calculation;
};

using PurchaseFormItemPtr = std::shared_ptr<PurchaseFormItem>;
// The lines of a form, in display order; two form states may hold the same line objects.
using PurchaseLines = std::vector<PurchaseFormItemPtr>;

// A new line with every default: the blank line of the form.
inline PurchaseFormItemPtr blankPurchaseLine() { return std::make_shared<PurchaseFormItem>(); }

// One purchase in full, as the detail and payment calls return it. Read leniently: never throws.
struct PurchaseDetailResponse {
    QString id;
    QString purchaseNumber;
    QString invoiceReference;
    QString supplierId;
    QString supplierName;
    QDateTime purchaseDate; // the time of reading when missing or no date
    std::optional<QDateTime> dueDate;
    QString paymentMode = QStringLiteral("Cash");
    double amountPaid = 0;
    QString notes;
    QString status;
    PurchaseLines items;
    double totalAmount = 0;
    double amountRemaining = 0;

    // Elements of `items` that are not objects are skipped.
    static PurchaseDetailResponse fromJson(const json& object);
};

// The server's answer to a create or an update.
struct PurchaseResponse {
    QString id;
    QString purchaseNumber;
    QString supplierName;
    double totalAmount = 0;
    double amountPaid = 0;
    double amountRemaining = 0;
    QString status;

    static PurchaseResponse fromJson(const json& object);
};

} // namespace kelvora
