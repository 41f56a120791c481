/*
 * Builds the inputs the billing tests share: medicine rows as JSON, a cart line sold by strip or
 * box, and a billing state whose totals already match its lines. JSON_COMPARE evaluates each side
 * once and puts both dumps into the failure text; it rests on QVERIFY2, so a failure returns from
 * the calling function.
 */
#pragma once

// Cart lines and medicine rows for the billing tests.

#include "core/calc_engine/helpers.h"
#include "features/billing/logic/cart_operations.h"

// Two JSON values equal, with both shown when they are not.
#define JSON_COMPARE(actual, expected)                                                                        \
    do {                                                                                                      \
        const ::kelvora::json a_ = (actual);                                                                  \
        const ::kelvora::json e_ = (expected);                                                                \
        QVERIFY2(a_ == e_, (a_.dump() + " != " + e_.dump()).c_str());                                         \
    } while (false)

namespace kelvora::test {

// A row of the local medicine search.
inline json medicineRow(const QString& id, const QString& name, json stock, json unitOptions = nullptr,
                        const QString& unit = {})
{
    // Stock and unit options come in as JSON, so a caller can pass a number or null and the row
    // carries it unchanged.
    json row{{"id", ss(id)},           {"name", ss(name)},         {"batchNumber", "B1"},
             {"expiryDate", "2028-01-31T00:00:00.000"},            {"sellingPrice", 10.0},
             {"purchasePrice", 6.0},   {"mrp", 12.0},              {"gstPercent", 12.0},
             {"stockQuantity", stock}, {"unitOptions", unitOptions}, {"schedule", "General"}};
    // With an empty unit the key is left out, so readers meet a missing unit and not an empty
    // string.
    if (!unit.isEmpty())
        row["unit"] = ss(unit);
    return row;
}

// Ten strips at 10 would cost 100 but a box costs 95, so a test can tell the box price from a
// multiplied strip price.
inline const char* kStripBox = R"([{"Unit":"Strip","Price":10,"ConversionToBase":1},{"Unit":"Box","Price":95,"ConversionToBase":10}])";

// A cart line of medicine id priced per strip, with strips and boxes of ten.
inline BillingItemDto stripLine(const QString& medicineId, double quantity, double maxStock, double price = 10,
                                double cost = 6)
{
    BillingItemDto::Required r;
    r.medicineId = medicineId;
    r.medicineName = QStringLiteral("Med ") + medicineId;
    r.mrp = 12;
    r.baseSellingPrice = price;
    r.basePurchasePrice = cost;
    r.purchasePrice = cost;
    r.gstPercent = 12;
    r.maxStock = maxStock;
    r.batchNumber = QStringLiteral("B1");
    r.expiryDate = QDateTime(QDate(2028, 1, 31), QTime(0, 0));
    r.quantity = quantity;
    r.selectedSaleUnit = QStringLiteral("Strip");
    BillingItemDto line(r);
    line.availableUnits = {QStringLiteral("Strip"), QStringLiteral("Box")};
    // Only the strip price follows the argument; a box stays at 95 whatever is passed.
    line.unitPrices = {{QStringLiteral("Strip"), price}, {QStringLiteral("Box"), 95}};
    line.unitConversions = {{QStringLiteral("Strip"), 1}, {QStringLiteral("Box"), 10}};
    return line;
}

// Totals come from cart::recalculateTotals, not from numbers filled in by hand.
inline BillingState stateWith(std::vector<BillingItemDto> lines)
{
    BillingState s;
    s.cart = std::move(lines);
    return cart::recalculateTotals(std::move(s));
}

} // namespace kelvora::test
