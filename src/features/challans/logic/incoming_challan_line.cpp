/*
 * Turns a stored challan item or a picked medicine into the editable texts of a form line, and
 * those texts back into numbers, tax figures and the request's line object. Amounts are held only
 * as texts, so an edit leaves no second copy to refresh. The expiry takes its own path: loading
 * keeps both the stored text and the text shown for it, and toJson compares the field with the
 * latter to choose between returning the stored text and parsing the typed one.
 */
#include "features/challans/logic/incoming_challan_line.h"

#include "core/date_text.h"
#include "features/challans/models/challan_models.h"
#include "features/challans/logic/challan_numbers.h"
#include "models/medicine_list_item_dto.h"
#include "features/purchase/logic/purchase_line_rules.h"

#include <atomic>

namespace kelvora {

namespace {

// Only the default constructor draws a key, so a copied line carries the key of its source.
std::atomic<quint64> nextRowKey{1};

double amount(const QString& text)
{
    return challan_form::amountOfText(text);
}

json optionalText(const QString& text)
{
    // Blank text goes out as null, not as "": "  " gives null and " AB12 " gives "AB12".
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? json(nullptr) : json(ss(trimmed));
}

// An ISO date or date-time: with a zone the moment in UTC, without one as written (local).
std::optional<QDateTime> isoMoment(const QString& text)
{
    // Wrapping the text in a one-key object lets a typed expiry follow the same reader and zone
    // rule as the challan's own dates.
    return challan_dates::read(json{{"at", ss(text)}}, "at");
}

} // namespace

const QStringList& IncomingChallanLine::units()
{
    static const QStringList list{QStringLiteral("Tablet"), QStringLiteral("Strip"),  QStringLiteral("Box"),
                                  QStringLiteral("Bottle"), QStringLiteral("Vial"),   QStringLiteral("Tube"),
                                  QStringLiteral("Sachet"), QStringLiteral("ml"),     QStringLiteral("Capsule")};
    return list;
}

IncomingChallanLine::IncomingChallanLine() : m_rowKey(nextRowKey++) {}

QString IncomingChallanLine::numberText(double value)
{
    return challan_form::decimalText(value);
}

QString IncomingChallanLine::expiryDisplay(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return {};
    if (const std::optional<QDateTime> moment = isoMoment(*stored))
        return expiryText(*moment, QStringLiteral("MM/yy"));
    return *stored;
}

IncomingChallanLine IncomingChallanLine::fromChallanItem(const ChallanItem& item)
{
    IncomingChallanLine line;
    line.medicineId = item.medicineId;
    line.name = item.medicineName;
    line.hsn = item.hsnCode.value_or(QString());
    line.batch = item.batchNumber.value_or(QString());
    line.packSize = item.packSize.value_or(QString());
    // The stored text, the shown text and the field are set together, and m_shownExpiry copies the
    // field only after it is filled; otherwise an unedited line would count as typed. Parsing the
    // shown text would lose the day: the last day of March shows as 03/27, which reads back as 1
    // March.
    line.expiry = expiryDisplay(item.expiryDate);
    line.m_loadedExpiry = item.expiryDate;
    line.m_shownExpiry = line.expiry;
    line.qty = numberText(item.quantity);
    line.freeQty = numberText(item.freeQuantity);
    line.rateText = numberText(item.unitPrice);
    line.discount = numberText(item.tradeDiscountPct);
    line.gst = numberText(item.gstPercent);
    line.mrp = item.mrpPrice > 0 ? numberText(item.mrpPrice) : QString();
    // The match is case-sensitive, so "strip" or a unit outside the list becomes "Strip", which
    // the drop-down can show.
    line.unit = units().contains(item.unit) ? item.unit : QStringLiteral("Strip");
    return line;
}

void IncomingChallanLine::populateFromMedicine(const MedicineListItemDto& medicine)
{
    medicineId = medicine.id;
    name = medicine.name;
    hsn = medicine.hsnCode.value_or(QString());
    mrp = medicine.mrpPrice > 0 ? numberText(medicine.mrpPrice) : QString();
    rateText = medicine.purchasePrice > 0 ? numberText(medicine.purchasePrice) : QString();
    gst = numberText(medicine.gstPercent);
    // Batch, pack size and unit are replaced only when the medicine has a usable value; the HSN,
    // MRP, rate and GST above are overwritten even when that blanks them.
    if (medicine.batchNumber && !medicine.batchNumber->isEmpty())
        batch = *medicine.batchNumber;
    if (medicine.packSize && !medicine.packSize->isEmpty())
        packSize = *medicine.packSize;
    if (medicine.unit && units().contains(*medicine.unit))
        unit = *medicine.unit;
}

double IncomingChallanLine::quantity() const { return amount(qty); }
double IncomingChallanLine::freeQuantity() const { return amount(freeQty); }
double IncomingChallanLine::rate() const { return amount(rateText); }
double IncomingChallanLine::discountPct() const { return amount(discount); }
double IncomingChallanLine::gstPct() const { return amount(gst); }

TaxResult IncomingChallanLine::figures() const
{
    return TaxEngine::computeLine(TaxSpec{gstPct()}, quantity(), rate(), discountPct());
}

bool IncomingChallanLine::isEmpty() const
{
    // At most 1 covers the untouched "1" as well as a cleared or zero quantity.
    return name.trimmed().isEmpty() && batch.trimmed().isEmpty() && quantity() <= 1 && rate() == 0;
}

std::optional<QDateTime> IncomingChallanLine::parsedExpiryDate() const
{
    const QString text = expiry.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() == 2) {
        // One way of reading a typed month and year: the purchase lines'. A one-digit month is padded.
        const QString padded = parts[0].size() == 1 ? QLatin1Char('0') + text : text;
        // Only the calendar date is taken, then set to midnight UTC. Converting the moment instead
        // could shift it: local midnight on 1 March, in a zone ahead of UTC, is still February in
        // UTC. An entry that cannot be read falls through to the ISO reading.
        if (const std::optional<QDateTime> month = purchase_lines::expiryFromEntry(padded))
            return QDateTime(month->date(), QTime(0, 0), Qt::UTC);
    }
    return isoMoment(text);
}

json IncomingChallanLine::toJson() const
{
    // Stays null when the field is blank or holds text that no reading accepts.
    json expiryValue = nullptr;
    if (expiryUntouched()) {
        expiryValue = ss(*m_loadedExpiry); // the stored text, never re-read
    } else if (const std::optional<QDateTime> date = parsedExpiryDate()) {
        expiryValue = challan_dates::write(*date);
    }
    return json{{"medicineId", medicineId && !medicineId->isEmpty() ? json(ss(*medicineId)) : json(nullptr)},
                {"medicineName", ss(name.trimmed())},
                {"hsnCode", optionalText(hsn)},
                {"batchNo", optionalText(batch)},
                {"expiryDate", expiryValue},
                {"quantity", quantity()},
                {"freeQty", freeQuantity()},
                {"rate", rate()},
                {"mrp", amount(mrp)},
                {"discountPct", discountPct()},
                {"gstPct", gstPct()},
                {"unit", ss(unit)},
                {"packSize", optionalText(packSize)}};
}

} // namespace kelvora
