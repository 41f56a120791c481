/*
 * Turns a seed into repeatable invoice lines: one generator supplies the price, quantity, rate and
 * discount draws, while names and batch numbers follow the line's index. The store header is fixed
 * and uses no draws.
 */
#include "support/invoice_data.h"

#include <random>
#include <string>

namespace kelvora::bench {

std::vector<nlohmann::ordered_json> invoiceLines(int count, unsigned seed, const char* mrpKey)
{
    // All draws share this sequence, so adding or reordering one changes the lines for a given
    // seed.
    std::mt19937 rng(seed);
    const double rates[] = {0, 5, 12, 18};
    std::uniform_int_distribution<int> paise(100, 250000), qty(1, 30), pick(0, 3), disc(0, 3);
    std::vector<nlohmann::ordered_json> lines;
    for (int i = 0; i < count; ++i) {
        // Drawn in whole paise from 1.00 to 2500.00: 12345 gives 123.45, and the MRP below becomes
        // about 154.3125, left unrounded.
        const double price = paise(rng) / 100.0;
        nlohmann::ordered_json line = {{"medicineName", "Medicine with a fairly long name " + std::to_string(i)},
                                       {"saleUnit", "10 TAB"},
                                       {"hsnCode", "30049099"},
                                       {"batchNumber", "BT" + std::to_string(10000 + i)},
                                       {"expiryDate", "2027-04-30"},
                                       {mrpKey, price * 1.25},
                                       {"quantity", qty(rng)},
                                       {"unitPrice", price},
                                       {"gstPercent", rates[pick(rng)]}};
        // One value in four gives a discount; the other lines lack the key instead of holding
        // zero.
        if (disc(rng) == 0)
            line["itemDiscountPercent"] = 7.5;
        lines.push_back(std::move(line));
    }
    return lines;
}

StoreHeader storeHeader()
{
    StoreHeader s;
    s.name = QStringLiteral("Sree Medicals");
    s.address = QStringLiteral("12 MG Road, Kochi");
    s.phone = QStringLiteral("9847012345");
    s.state = QStringLiteral("Kerala");
    s.stateCode = QStringLiteral("32");
    s.gstNumber = QStringLiteral("32ABCDE1234F1Z5");
    s.drugLicence = QStringLiteral("KL-EKM-123");
    s.foodLicenceNumber = QStringLiteral("11223344556677");
    return s;
}

} // namespace kelvora::bench
