#pragma once

// The bulk add grid's search feed: the text typed, after 150 ms without another keystroke (and two
// characters or more) the local stock and master catalogue searched, the hits kept here; a choice goes
// to the grid's holder, which fills a row. A search started after another drops the older one's hits
// when they come late.

#include "core/clock.h"
#include "features/inventory/providers/local_medicine_search.h"
#include "features/inventory/widgets/master_search_card.h"

#include <functional>

namespace kelvora {

class BulkMasterSearch : public MasterSearchFeed {
    Q_OBJECT
public:
    // `chosen` fills a row from the hit and gives the toast to show.
    BulkMasterSearch(LocalMedicineSources sources, std::function<QString(const MasterDrugSearchResult&)> chosen,
                     QObject* parent = nullptr);
    ~BulkMasterSearch() override;

    const std::vector<MasterDrugSearchResult>& hits() const override { return m_hits; }
    bool isSearching() const override { return m_searching; }
    QString text() const override { return m_text; }
    void setText(const QString& text) override;
    QCoro::Task<QString> choose(MasterDrugSearchResult hit) override;

private:
    QCoro::Task<void> run(QString text);

    LocalMedicineSources m_sources;
    std::function<QString(const MasterDrugSearchResult&)> m_chosen;
    Timer m_delay;
    QString m_text;
    std::vector<MasterDrugSearchResult> m_hits;
    bool m_searching = false;
    quint64 m_generation = 0;
};

// The card of the bulk add page and of a row's search dialog.
MasterSearchCard::Look bulkSearchLook(QString hint = {});

} // namespace kelvora
