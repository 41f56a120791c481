#pragma once

// The one field for picking a medicine from the local store: the inventory snapshot first, then the
// master drug list (a drug the inventory holds, by lower-case name, only through its batches), hits
// listed under the field inside the page's layout, Down/Up to move, Enter or a click to choose. The
// chosen hit is handed over as a MedicineListItemDto; the bar does nothing else with it. Only the hits
// of the text still in the field are shown, whichever search ends first.

#include "models/medicine_list_item_dto.h"
#include "services/local_db/local_search.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QToolButton;

namespace kelvora {

class BusyMark;
class DatabaseService;
class FloatingResultsList;

class MedicineSearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;
    static constexpr int kListHeight = 250;

    // One search of the store for a typed text: the inventory (at most 20 rows) and the master list;
    // nothing when a newer search overtook it.
    using Search = std::function<QCoro::Task<std::optional<localdb::CounterHits>>(QString)>;
    // The tenant's store of the moment, searched on its worker.
    static Search localSearch(std::function<DatabaseService*()> database);

    MedicineSearchBar(Search search, const QString& hintText, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // The hits shown, inventory rows first (isMasterData false), then master rows (true).
    const std::vector<json>& hits() const { return m_hits; }
    int highlighted() const { return m_highlighted; }
    bool isSearching() const { return m_searching; }

    // A hit as the record handed to the caller: the numbers normalised, the id taken from medicineId
    // when the row has none, the stock flags and alert levels defaulted. Throws when the row cannot
    // be read as a medicine.
    static MedicineListItemDto medicineFromHit(const json& row);
    // The texts of a hit's row in the list.
    static QString hitTitle(const json& row);
    static QString hitDetails(const json& row);

Q_SIGNALS:
    void selected(const kelvora::MedicineListItemDto& medicine);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> onSearchChanged(QString text);
    void showHits();
    void choose(int index);
    void moveHighlight(int to);

    Search m_search;
    QLineEdit* m_field = nullptr;
    QToolButton* m_clear = nullptr;
    BusyMark* m_busy = nullptr;
    FloatingResultsList* m_list = nullptr;
    std::vector<json> m_hits;
    int m_highlighted = -1;
    bool m_searching = false;
};

} // namespace kelvora
