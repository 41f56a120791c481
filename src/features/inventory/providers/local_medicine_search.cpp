#include "features/inventory/providers/local_medicine_search.h"

#include "core/exception_text.h"

#include <QDebug>
#include <QSet>

namespace kelvora {

namespace {
constexpr int kHitsPerSource = 20;
} // namespace

QCoro::Task<std::vector<MasterDrugSearchResult>> searchLocalMedicines(LocalMedicineSources sources, QString text,
                                                                      QString logPrefix)
{
    std::vector<MasterDrugSearchResult> hits;
    try {
        const localdb::Rows rows = co_await sources.searchInventory(text);
        for (const localdb::Row& row : rows)
            hits.push_back(MasterDrugSearchResult::fromInventory(row));
    } catch (...) {
        qDebug().noquote() << logPrefix + QStringLiteral("Search Inventory Error: ") + exceptionText(std::current_exception());
    }
    try {
        QSet<QString> names;
        for (const MasterDrugSearchResult& hit : hits)
            names.insert(hit.name.toLower());
        const localdb::Rows rows = co_await sources.searchDrugs(text);
        int taken = 0;
        for (const localdb::Row& row : rows) {
            if (taken == kHitsPerSource)
                break;
            ++taken;
            const QString lower = row.value(QStringLiteral("name")).toString().toLower();
            if (names.contains(lower))
                continue;
            names.insert(lower);
            hits.push_back(MasterDrugSearchResult::fromMaster(row));
        }
    } catch (...) {
        qDebug().noquote() << logPrefix + QStringLiteral("Search Master DB Error: ") + exceptionText(std::current_exception());
    }
    co_return hits;
}

} // namespace kelvora
