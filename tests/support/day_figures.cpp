/*
 * Supports tests that compare many figures and need medicines to work with. Disagreements collects
 * each mismatch as text in found instead of stopping at the first. The two lookups each wait for a
 * single page from InventoryService and pick from it.
 */
#include "support/day_figures.h"

#include "services/inventory_service.h"
#include "support/await.h"
#include "support/failure_text.h"
#include "support/json_fields.h"

#include <cmath>

namespace kelvora::testing {

namespace {

QString rupees(qint64 paise)
{
    // 12345 paise become "123.45".
    return QString::number(double(paise) / 100.0, 'f', 2);
}

} // namespace

void Disagreements::money(const QString& what, qint64 shown, qint64 expected)
{
    if (shown != expected)
        found << QStringLiteral("%1: %2, expected %3").arg(what, rupees(shown), rupees(expected));
}

void Disagreements::count(const QString& what, double shown, double expected)
{
    // Quantities are doubles, so differences up to 1e-6 count as equal, while money is compared
    // exactly in whole paise.
    if (std::abs(shown - expected) > 1e-6)
        found << QStringLiteral("%1: %2, expected %3").arg(what).arg(shown).arg(expected);
}

void Disagreements::check(const QString& what, bool holds)
{
    if (!holds)
        found << what;
}

nlohmann::ordered_json boxedMedicine(InventoryService& inventory)
{
    const auto page = succeeded(await(inventory.getMedicines(1, 500)), "medicines");
    // The unit options are searched as text, with the quotes included so that only the whole word
    // Box matches.
    for (const nlohmann::ordered_json& m : page.items)
        if (!text(m, "batchNumber").empty() && text(m, "unitOptions").find("\"Box\"") != std::string::npos &&
            number(m, "stockQuantity") >= 30)
            return m;
    // A null JSON value tells the caller that no medicine qualified.
    return {};
}

std::map<QString, nlohmann::ordered_json> batchesOf(InventoryService& inventory, const QString& name)
{
    MedicineFilters filters;
    filters.search = name;
    const auto page = succeeded(await(inventory.getMedicines(1, 200, filters)), "medicine search");
    // The search may return other names, so only exact matches are kept; a repeated batch number
    // keeps the last row.
    std::map<QString, nlohmann::ordered_json> out;
    for (const nlohmann::ordered_json& m : page.items)
        if (qtext(m, "name") == name)
            out[qtext(m, "batchNumber")] = m;
    return out;
}

} // namespace kelvora::testing
