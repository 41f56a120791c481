#pragma once

// For tests that play a day against the stand-in and compare what every screen and route says of it:
// the figures that disagree, written down so that one run names them all, and the demo medicines the
// day sells.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>

namespace kelvora {
class InventoryService;
}

namespace kelvora::testing {

struct Disagreements {
    QStringList found;

    // Amounts in paise, written in rupees.
    void money(const QString& what, qint64 shown, qint64 expected);
    // Counts and quantities; a difference below a millionth is the same figure.
    void count(const QString& what, double shown, double expected);
    void check(const QString& what, bool holds);
    // One line a disagreement.
    QString report() const { return found.join(QLatin1Char('\n')); }
};

// The demo medicine sold by the strip and by the box of ten, with a batch of its own and at least 30 in
// stock; an empty document when there is none. A failed load throws (see succeeded()).
nlohmann::ordered_json boxedMedicine(InventoryService& inventory);

// The batches of the medicine of that name, by batch number, as the inventory lists them.
std::map<QString, nlohmann::ordered_json> batchesOf(InventoryService& inventory, const QString& name);

} // namespace kelvora::testing
