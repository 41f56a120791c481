#pragma once

// One line of the incoming challan form while it is edited: the texts as typed (amounts are read from
// them at each use, unreadable text as 0), the inventory medicine it is mapped to, its unit, and the
// line object of the update request. An expiry left as it was loaded is sent back as the server sent it;
// only a typed one is read (MM/YY, M/YY or MM/YYYY, else an ISO date).

#include "core/calc_engine/tax_engine.h"
#include "core/json_readers.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora {

struct ChallanItem;
struct MedicineListItemDto;

class IncomingChallanLine {
public:
    // The units a line can have, in the order the drop-down offers them.
    static const QStringList& units();

    // A blank line: quantity 1, the other amounts 0, unit "Strip".
    IncomingChallanLine();
    static IncomingChallanLine fromChallanItem(const ChallanItem& item);
    // Fills the line from a medicine picked in the search; quantity, free quantity, discount and expiry
    // keep their texts.
    void populateFromMedicine(const MedicineListItemDto& medicine);

    // Unique among the lines of one form: the card of the line keeps it.
    quint64 rowKey() const { return m_rowKey; }

    std::optional<QString> medicineId;
    QString unit = QStringLiteral("Strip");
    QString name, hsn, batch, expiry, packSize;
    QString qty = QStringLiteral("1"), freeQty = QStringLiteral("0"), rateText = QStringLiteral("0"),
            mrp = QStringLiteral("0"), discount = QStringLiteral("0"), gst = QStringLiteral("0");

    double quantity() const;
    double freeQuantity() const;
    double rate() const;
    double discountPct() const;
    double gstPct() const;
    // The line's figures as the counter works a bill's line, and as the server stores them: the value
    // after the discount to the paisa, its GST to the paisa on that value, the total their sum.
    double taxableValue() const { return figures().taxable; }
    double gstAmount() const { return figures().gst; }
    double totalPrice() const { return figures().total; }

    // Name and batch blank, quantity at most 1 and no rate: a line a picked medicine may fill.
    bool isEmpty() const;
    // The expiry as typed: M/YY, MM/YY or MM/YYYY is the first of that month at midnight UTC; anything
    // else is read as an ISO date or date-time; none when that fails too.
    std::optional<QDateTime> parsedExpiryDate() const;
    // Whether the expiry field still holds what the loaded line showed.
    bool expiryUntouched() const { return m_loadedExpiry && expiry == m_shownExpiry; }

    // The thirteen keys of the update request's line.
    json toJson() const;

    // How a stored expiry is shown: an ISO date as MM/yy (on the local clock when it names a zone), other text
    // as it is.
    static QString expiryDisplay(const std::optional<QString>& stored);
    // How a stored number is written into a field: the shortest text that reads back, with a decimal point.
    static QString numberText(double value);

private:
    TaxResult figures() const;

    quint64 m_rowKey;
    std::optional<QString> m_loadedExpiry; // as the server sent it
    QString m_shownExpiry;                  // what the field showed for it
};

} // namespace kelvora
