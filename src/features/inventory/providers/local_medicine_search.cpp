/*
 * Runs the two searches one after the other and gathers their hits in one list. The stock search
 * has to come first, because the names it finds decide which catalogue rows are skipped.
 */
#include "features/inventory/providers/local_medicine_search.h"

#include "core/exception_text.h"

#include <QDebug>
#include <QSet>

namespace kelvora {

namespace {
constexpr int kHitsPerSource = 20;
} // namespace

LocalSearchLogTexts medicineFormSearchLogTexts()
{
    return {QStringLiteral("Inventory Search Error: "), QStringLiteral("Master DB Search Error: ")};
}

LocalSearchLogTexts bulkSearchLogTexts()
{
    return {QStringLiteral("Bulk Search Inventory Error: "), QStringLiteral("Bulk Search Master DB Error: ")};
}

QCoro::Task<std::vector<MasterDrugSearchResult>> searchLocalMedicines(LocalMedicineSources sources, QString text,
                                                                      LocalSearchLogTexts logTexts)
{
    std::vector<MasterDrugSearchResult> hits;
    try {
        const localdb::Rows rows = co_await sources.searchInventory(text);
        for (const localdb::Row& row : rows)
            hits.push_back(MasterDrugSearchResult::fromInventory(row));
    } catch (...) {
        // The handler ends here, so hits already added are kept and the catalogue is still
        // searched.
        qDebug().noquote() << logTexts.inventory + exceptionText(std::current_exception());
    }
    try {
        // Names are compared in lower case: "Dolo" in stock hides "DOLO" from the catalogue.
        QSet<QString> names;
        for (const MasterDrugSearchResult& hit : hits)
            names.insert(hit.name.toLower());
        const localdb::Rows rows = co_await sources.searchDrugs(text);
        int taken = 0;
        for (const localdb::Row& row : rows) {
            if (taken == kHitsPerSource)
                break;
            // Counted before the name check, so skipped rows use up the limit too: 20 rows with 5
            // known names add 15 hits.
            ++taken;
            const QString lower = row.value(QStringLiteral("name")).toString().toLower();
            if (names.contains(lower))
                continue;
            // Also keeps a name repeated within the catalogue from being added twice.
            names.insert(lower);
            hits.push_back(MasterDrugSearchResult::fromMaster(row));
        }
    } catch (...) {
        qDebug().noquote() << logTexts.master + exceptionText(std::current_exception());
    }
    co_return hits;
}

} // namespace kelvora
