/*
 * Turns keystrokes into delayed searches and keeps the hits the card shows. setText arms m_delay,
 * its timeout starts run, and run stores what the search brings back; choose empties the feed and
 * hands the hit on. m_generation ties them together: a search stores its hits only if the number
 * it took at its start still stands when it returns.
 */
#include "features/inventory/widgets/bulk_master_search.h"

#include "core/guarded.h"

namespace kelvora {

BulkMasterSearch::BulkMasterSearch(LocalMedicineSources sources, std::function<QString(const MasterDrugSearchResult&)> chosen,
                                   QObject* parent)
    : MasterSearchFeed(parent), m_sources(std::move(sources)), m_chosen(std::move(chosen))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(std::chrono::milliseconds(150));
    connect(&m_delay, &Timer::timeout, this, [this] { run(m_text); });
}

BulkMasterSearch::~BulkMasterSearch()
{
    m_delay.stop();
}

void BulkMasterSearch::setText(const QString& text)
{
    m_text = text;
    m_delay.stop();
    // The trimmed length only decides whether to search: " a " counts as one character and clears
    // the hits, while " ab" is searched with its space.
    if (text.trimmed().size() >= 2) {
        m_delay.start();
        return;
    }
    ++m_generation; // a search still running shows nothing
    m_hits.clear();
    m_searching = false;
    Q_EMIT changed();
}

QCoro::Task<void> BulkMasterSearch::run(QString text)
{
    const Guarded<BulkMasterSearch> self(this);
    const quint64 generation = ++m_generation;
    m_searching = true;
    Q_EMIT changed();
    std::vector<MasterDrugSearchResult> hits = co_await searchLocalMedicines(m_sources, text, bulkSearchLogTexts());
    // self is tested first, since the feed may be gone after the wait and m_generation unreadable.
    // A superseded run leaves m_searching alone, because it now belongs to whatever raised the
    // number.
    if (!self || generation != m_generation)
        co_return;
    m_hits = std::move(hits);
    m_searching = false;
    Q_EMIT changed();
}

QCoro::Task<QString> BulkMasterSearch::choose(MasterDrugSearchResult hit)
{
    m_delay.stop();
    ++m_generation;
    m_hits.clear();
    m_searching = false;
    m_text.clear();
    Q_EMIT textReset();
    Q_EMIT changed();
    co_return m_chosen ? m_chosen(hit) : QString();
}

MasterSearchCard::Look bulkSearchLook(QString hint)
{
    MasterSearchCard::Look look;
    look.line = QStringLiteral("Search existing inventory or 2.5 Lakh+ master medicines to auto-fill & map row details "
                               "(Use ↑↓ arrows and Enter)");
    look.hint = hint.isEmpty() ? QStringLiteral("Type medicine name, generic / salt name, or barcode...") : hint;
    look.genericInDetails = true;
    look.highlightFirst = true;
    return look;
}

} // namespace kelvora
