/*
 * Takes the search text to the local store, lowers each batch's stock by what the cart holds, and
 * publishes the rows as state that the keys then walk. The functions in mobile_pos work on the
 * values passed to them alone, while the controller keeps its sources and the current text. That
 * text decides whether a search coming back is still wanted, so it is set before anything waits.
 * After a wait the controller is reached through a guard, as it may be gone by then.
 */
#include "features/billing/providers/mobile_medicine_search.h"
#include "core/date_text.h"
#include "core/guarded.h"

#include "core/exception_text.h"
#include "core/number_text.h"
#include "features/billing/providers/billing_provider.h"
#include "features/premium_pos_search/providers/search_pipeline.h"
#include "services/database_service.h"
#include "services/local_db/db_worker.h"

#include <QDebug>
#include <QPointer>

namespace kelvora {

namespace {

// A text that is not empty, or nothing.
std::optional<QString> nonEmpty(std::optional<QString> text)
{
    // Absent and empty come out alike, so one value_or gives the placeholder for both.
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

namespace mobile_pos {

double heldByCart(const std::vector<BillingItemDto>& cart, const QString& medicineId)
{
    // One medicine can stand on several lines, so they are summed. In an edit, a line now at 10
    // base units that the invoice had at 6 counts 4; cut down to 2 it counts -4, so the sum can
    // fall below zero and raise what is left.
    double held = 0;
    for (const BillingItemDto& line : cart)
        if (line.medicineId == medicineId)
            held += line.baseQuantityEquivalent() - line.originalInvoiceQty;
    return held;
}

MedicineRow inventoryRow(const QVariantMap& stored, const std::vector<BillingItemDto>& cart)
{
    return pos_search::batchRow(stored, heldByCart(cart, stored.value(QStringLiteral("id")).toString()));
}

bool canAddDirectly(const MedicineRow& row, const std::vector<BillingItemDto>& cart, const QDateTime& now)
{
    const double stock = row.storedStock();
    // The cart's share is counted afresh, since the cart may have changed after the row was made.
    const double held = heldByCart(cart, row.id);
    const auto moment = pos_search::expiryMoment(row.expiryDate);
    const bool expired = moment && *moment < now;
    const double left = stock - held;
    // One unit is asked for, or the whole rest when less than one is left: stock 2.5 with 2 held
    // leaves 0.5, and 2.5 <= 2.5001 passes. With all 2.5 held the step is 1 and 3.5 fails. The
    // 0.0001 absorbs rounding of the fractions.
    const double step = (left > 0.0001 && left < 1) ? left : 1;
    return stock > 0 && held + step <= stock + 0.0001 && !expired;
}

QString rowDetails(const MedicineRow& row)
{
    if (row.isMasterData)
        return nonEmpty(row.manufacturer).value_or(QStringLiteral("Unknown")) + QStringLiteral(" • MRP: ₹") +
               row.mrp.text().value_or(QStringLiteral("-"));

    QString expiry;
    if (const auto text = nonEmpty(row.expiryDate)) {
        // A date that cannot be read is shown as stored; without a date the Exp part is left out.
        const auto moment = pos_search::expiryMoment(text);
        expiry = QStringLiteral(" • Exp: ") + (moment ? expiryText(*moment, QStringLiteral("MM/yy")) : *text);
    }
    QStringList rack;
    if (const auto number = nonEmpty(row.rackNumber))
        rack << *number;
    if (const auto r = nonEmpty(row.rackRow))
        rack << QStringLiteral("Row ") + *r;
    if (const auto c = nonEmpty(row.rackColumn))
        rack << QStringLiteral("Col ") + *c;
    return QStringLiteral("Stock: ") + formatReal(row.stockQuantity) + QStringLiteral(" • Batch: ") +
           row.batchNumber.value_or(QString()) + expiry + QLatin1Char('\n') + QStringLiteral("Rack: ") +
           (rack.isEmpty() ? QStringLiteral("-") : rack.join(QStringLiteral(" · "))) + QStringLiteral(" • Pack: ") +
           nonEmpty(row.packSize).value_or(QStringLiteral("-"));
}

json stockUpdateMedicine(const QList<QVariantMap>& rows, const BillingItemDto& line)
{
    for (const QVariantMap& stored : rows) {
        if (stored.value(QStringLiteral("id")).toString() != line.medicineId)
            continue;
        json medicine;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            medicine[ss(it.key())] = jsonOfStored(it.value());
        return medicine;
    }
    // Also reached with no rows at all, as after a failed search; the line's maxStock then stands
    // for the stock.
    return json{{"id", ss(line.medicineId)},
                {"name", ss(line.medicineName)},
                {"stockQuantity", line.maxStock},
                {"batchNumber", ss(line.batchNumber)},
                {"expiryDate", ss(line.expiryDate.toString(Qt::ISODateWithMs))}};
}

} // namespace mobile_pos

MobileMedicineSearch::Sources MobileMedicineSearch::localSources(DatabaseService& database, BillingNotifier& billing,
                                                                 std::function<bool()> showMasterData)
{
    // The database is held by a plain pointer and must outlive these functions. The billing state
    // is guarded: once it is gone the cart reads as empty.
    DatabaseService* db = &database;
    Guarded<BillingNotifier> notifier(&billing);
    auto lane = std::make_shared<localdb::LatestOnly>(); // the searches of this one field
    return Sources{[db, lane](QString q, bool withDrugs) { return db->searchStockAndDrugs(std::move(q), withDrugs, lane); },
                   [notifier] { return notifier ? notifier->state().cart : std::vector<BillingItemDto>{}; },
                   std::move(showMasterData)};
}

MobileMedicineSearch::MobileMedicineSearch(Sources sources) : m_sources(std::move(sources)) {}

void MobileMedicineSearch::clear()
{
    // Emptying the text also disowns a search still running, whose text no longer matches.
    m_text.clear();
    setState(MobileMedicineSearchState{});
}

QCoro::Task<void> MobileMedicineSearch::onSearchChanged(QString text)
{
    m_text = text;
    if (text.trimmed().size() < 2) {
        setState(MobileMedicineSearchState{});
        co_return;
    }
    if (!state().isSearching)
        update([](MobileMedicineSearchState& s) { s.isSearching = true; });
    Guarded<MobileMedicineSearch> self(this);
    const Sources sources = m_sources; // the search may outlive this object
    try {
        // Both lists in one job of the database worker; a job overtaken by a newer keystroke is dropped.
        const bool showMaster = sources.showMasterData && sources.showMasterData();
        std::optional<localdb::CounterHits> hits;
        try {
            hits = co_await sources.search(text, showMaster);
            // isSearching stays on for the newer search to switch off.
            if (!hits)
                co_return; // the newer keystroke shows its own
        } catch (...) {
            // The failure ends here and hits stays empty, so the code below still publishes a list
            // and ends the searching state.
            const QString why = exceptionText(std::current_exception());
            if (showMaster)
                qDebug().noquote() << QStringLiteral("Master DB Search Error: ") + why;
            qDebug().noquote() << QStringLiteral("Inventory Local Search Error: ") + why;
        }
        std::vector<MedicineRow> results;
        if (hits) {
            // Read after the wait, so lines added meanwhile count.
            const std::vector<BillingItemDto> cart = sources.cart ? sources.cart() : std::vector<BillingItemDto>{};
            for (const QVariantMap& stored : hits->inventory)
                results.push_back(mobile_pos::inventoryRow(stored, cart));
        }
        if (showMaster)
            results = pos_search::withMasterItems(std::move(results), hits ? hits->drugs : Rows{});
        if (!self || m_text != text)
            co_return; // a newer text has its own search
        update([&](MobileMedicineSearchState& s) {
            s.results = std::move(results);
            // The old index would point at a different row of the new list.
            s.selectedIndex = -1;
            s.isSearching = false;
        });
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Search error: ") + exceptionText(std::current_exception());
        if (self && m_text == text)
            update([](MobileMedicineSearchState& s) { s.isSearching = false; });
    }
}

MobileMedicineSearch::Key MobileMedicineSearch::handleKey(int key)
{
    const int count = int(state().results.size());
    switch (key) {
    case Qt::Key_Down:
        // The selection stops at both ends: with 3 rows it goes -1, 0, 1, 2 and stays. With no
        // rows count - 1 is -1, so it does not move.
        if (state().selectedIndex < count - 1)
            update([](MobileMedicineSearchState& s) { s.selectedIndex += 1; });
        return Key::Consumed;
    case Qt::Key_Up:
        if (state().selectedIndex > 0)
            update([](MobileMedicineSearchState& s) { s.selectedIndex -= 1; });
        return Key::Consumed;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return selectedRow() ? Key::Act : Key::Passed;
    default:
        return Key::Passed;
    }
}

std::optional<MedicineRow> MobileMedicineSearch::selectedRow() const
{
    const int index = state().selectedIndex;
    if (index < 0 || index >= int(state().results.size()))
        return std::nullopt;
    // Returned as a copy, so it stays valid when the next search replaces the results.
    return state().results[index];
}

bool MobileMedicineSearch::showsList() const
{
    return !state().results.empty() || (state().isSearching && !m_text.isEmpty());
}

} // namespace kelvora
