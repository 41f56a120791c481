// The medicine form's search over the local stock and master catalogue, and the filling of the form
// from a chosen hit.

#include "features/inventory/providers/medicine_form_provider.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/inventory/providers/local_medicine_search.h"

#include <QDebug>
#include <QSet>

namespace kelvora {

namespace {

// An absent, zero or negative amount gives an empty field, so an unknown price does not show up as
// a price of 0.
QString moneyOrEmpty(std::optional<double> v)
{
    return v && *v > 0 ? priceText(*v) : QString();
}

// Finds a record's id by its name, ignoring case but not spaces: "ACME" finds "Acme", while "
// Acme" does not. The first match wins. No name or no match gives nullopt, which the callers take
// as leaving the present choice alone.
template <class T>
std::optional<QString> idNamed(const std::vector<T>& records, const std::optional<QString>& name)
{
    if (!name || name->isEmpty())
        return std::nullopt;
    for (const T& r : records)
        if (r.name.compare(*name, Qt::CaseInsensitive) == 0)
            return r.id;
    return std::nullopt;
}

} // namespace

// Restarts the wait on each change: with "pa" typed at 0 ms and "par" at 100 ms, one search runs
// at about 250 ms, for "par". Length is counted without outer spaces, so " a " has one character
// and empties the hits.
void MedicineFormNotifier::onMasterSearchChanged(const QString& text)
{
    // Written straight into m_fields, not through setText, so no fieldChanged goes back to the
    // field being typed in.
    m_fields[MedicineField::masterSearch] = text;
    m_searchDelay.stop();
    if (text.trimmed().size() >= 2) {
        // The text is kept untrimmed because runSearch later compares it with the masterSearch
        // field, which holds it just as typed.
        m_pendingSearch = text;
        m_searchDelay.start();
        return;
    }
    update([](MedicineFormState& s) {
        s.masterSuggestions.clear();
        s.isMasterSearching = false;
    });
}

// Started by the timer with nobody awaiting it. The text is taken by value, so it still names this
// search after m_pendingSearch has moved on, and the comparison below can tell whether the answer
// is still wanted.
QCoro::Task<void> MedicineFormNotifier::runSearch(QString text)
{
    const Guarded<MedicineFormNotifier> self(this);
    update([](MedicineFormState& s) { s.isMasterSearching = true; });
    std::vector<MasterDrugSearchResult> hits =
        co_await searchLocalMedicines({m_sources.searchInventory, m_sources.searchDrugs}, text, medicineFormSearchLogTexts());
    if (!self)
        co_return;
    // Hits of a text the user has since changed or cleared would reopen the list over the form.
    if (m_fields[MedicineField::masterSearch] != text)
        co_return;
    update([&](MedicineFormState& s) {
        s.masterSuggestions = std::move(hits);
        s.isMasterSearching = false;
    });
}

// Everything up to the last line runs without a pause, so the form goes over to the hit in one go.
// Fields the hit has no value for are emptied, which keeps values of an earlier hit from mixing
// with this one. A catalogue hit goes to prefillFromMaster and has no server read after it.
QCoro::Task<void> MedicineFormNotifier::selectMasterDrug(MasterDrugSearchResult hit)
{
    using F = MedicineField;
    // A search still waiting would otherwise fire after the choice and bring the list of hits
    // back.
    m_searchDelay.stop();
    setText(F::name, hit.name);
    setText(F::genericName, hit.genericName.value_or(QString()));
    setText(F::manufacturer, hit.manufacturer.value_or(QString()));
    setText(F::mrp, moneyOrEmpty(hit.mrp));
    if (hit.isFromMaster) {
        prefillFromMaster(hit);
        co_return;
    }

    const QString baseUnit = hit.unit.value_or(QStringLiteral("Strip"));
    // Set before the selling price, because setText passes that price on to the row of whichever
    // unit is the base at that moment.
    update([&](MedicineFormState& s) { s.selectedBaseUnit = baseUnit; });
    // Falls back to the MRP when the hit has no usable selling price: a selling price of 0 with an
    // MRP of 42.5 fills in 42.5, and with neither above zero the field is left empty.
    setText(F::sellingPrice, hit.sellingPrice && *hit.sellingPrice > 0 ? priceText(*hit.sellingPrice) : moneyOrEmpty(hit.mrp));
    setText(F::purchasePrice, moneyOrEmpty(hit.purchasePrice));
    // Rounded to whole units, so 12.6 becomes 13; a missing quantity counts as 0.
    setText(F::stock, QString::number(qint64(std::llround(hit.stockQuantity.value_or(0)))));
    setText(F::batchNumber, hit.batchNumber.value_or(QString()));
    setText(F::barcode, hit.barcode.value_or(QString()));
    setText(F::hsnCode, hit.hsnCode.value_or(QString()));
    setText(F::packSize, hit.packSize.value_or(QString()));
    setText(F::rackNumber, hit.rackNumber.value_or(QString()));
    setText(F::rackRow, hit.rackRow.value_or(QString()));
    setText(F::rackColumn, hit.rackColumn.value_or(QString()));
    // A date that is missing or cannot be read as ISO text leaves the form's present date in
    // place.
    if (hit.expiryDate && !hit.expiryDate->isEmpty())
        if (const QDateTime read = QDateTime::fromString(*hit.expiryDate, Qt::ISODateWithMs); read.isValid())
            m_expiryDate = read;

    // The hit's own id comes first, and the name is looked up only without one. When neither gives
    // an id, the earlier choice stays.
    const std::optional<QString> manufacturerId =
        hit.manufacturerId ? hit.manufacturerId : idNamed(state().manufacturers, hit.manufacturer);
    const std::optional<QString> supplierId = hit.supplierId ? hit.supplierId : idNamed(state().suppliers, hit.supplierName);
    QString error;
    const UnitRows units = parseAndApplyUnitOptions(m_fields[F::sellingPrice], baseUnit, state().unitOptions,
                                                    hit.unitOptions ? json(ss(*hit.unitOptions)) : json(), &error);
    if (!error.isEmpty())
        qDebug().noquote() << QStringLiteral("Error parsing unitOptions: ") + error;
    // Emptying the search text also makes a search already under way drop its hits, since
    // runSearch compares its text with this field.
    m_fields[F::masterSearch].clear();
    Q_EMIT fieldChanged(F::masterSearch);
    update([&](MedicineFormState& s) {
        s.masterSuggestions.clear();
        s.isMasterSearching = false;
        s.selectedBaseUnit = baseUnit;
        s.selectedGst = hit.gstPercent.value_or(12);
        s.selectedSchedule = hit.schedule.value_or(QStringLiteral("General"));
        if (hit.categoryId)
            s.selectedCategoryId = hit.categoryId;
        if (manufacturerId)
            s.selectedManufacturerId = manufacturerId;
        if (supplierId)
            s.selectedSupplierId = supplierId;
        s.unitOptions = units;
    });
    queueAutoPrices();
    // Without an id there is no server record to ask for. Nothing of the notifier is used after
    // this await, so no guard is needed here.
    if (!hit.id.isEmpty())
        co_await completeFromServer(hit.id);
}

// Fills gaps left by the local row with the server's record. A failed reply or an exception ends
// it quietly, with the form already usable from the hit.
QCoro::Task<void> MedicineFormNotifier::completeFromServer(QString id)
{
    const Guarded<MedicineFormNotifier> self(this);
    using F = MedicineField;
    try {
        const Result<MedicineListItemDto> reply = co_await m_sources.medicineById(id);
        if (!self || reply.isFailure())
            co_return;
        const MedicineListItemDto& m = reply.data();
        // The user may have typed meanwhile: only fields still empty take the record's values.
        const std::pair<F, const std::optional<QString>*> texts[] = {
            {F::genericName, &m.genericName}, {F::barcode, &m.barcode},     {F::hsnCode, &m.hsnCode},
            {F::rackNumber, &m.rackNumber},   {F::rackRow, &m.rackRow},     {F::rackColumn, &m.rackColumn}};
        // Each value is a pointer to an optional: one star asks whether the record has the text at
        // all, two stars give the text.
        for (const auto& [field, value] : texts)
            if (*value && m_fields[field].isEmpty())
                setText(field, **value);
        setText(F::expiryAlertDays, QString::number(m.expiryAlertDays));
        update([&](MedicineFormState& s) {
            if (m.categoryId)
                s.selectedCategoryId = m.categoryId;
            if (m.manufacturerId)
                s.selectedManufacturerId = m.manufacturerId;
            if (m.supplierId)
                s.selectedSupplierId = m.supplierId;
        });
        const QString stored = m.unitOptions.value_or(QString()).trimmed();
        // An empty text or an empty list says nothing about units, so the rows taken from the hit
        // stay as they are.
        if (!stored.isEmpty() && stored != QLatin1String("[]")) {
            const QString baseUnit = m.unit.value_or(state().selectedBaseUnit);
            const UnitRows units = parseAndApplyUnitOptions(m_fields[F::sellingPrice], baseUnit, state().unitOptions,
                                                            json(ss(stored)));
            update([&](MedicineFormState& s) {
                s.selectedBaseUnit = baseUnit;
                s.unitOptions = units;
            });
            queueAutoPrices();
        }
    } catch (...) {
        // the form keeps what the local row gave
    }
}

// Fills a form from a catalogue hit, which is given no stock, batch or rack values here. The base
// unit is derived from the pack size text, and the MRP serves as the selling price.
void MedicineFormNotifier::prefillFromMaster(const MasterDrugSearchResult& hit)
{
    using F = MedicineField;
    const QString baseUnit = bulk_rows::unitOfPack(hit.packSize);
    update([&](MedicineFormState& s) { s.selectedBaseUnit = baseUnit; });
    setText(F::sellingPrice, moneyOrEmpty(hit.mrp));
    const std::optional<QString> manufacturerId = idNamed(state().manufacturers, hit.manufacturer);
    // Copied only after the selling price is set, since that step may already have repriced the
    // rows in the state; an earlier copy would undo it when written back below.
    UnitRows units = state().unitOptions;
    if (baseUnit != QLatin1String("Strip"))
        if (UnitOptionState* strip = findUnit(units, QStringLiteral("Strip")))
            strip->isAvailable = false;
    if (UnitOptionState* base = findUnit(units, baseUnit)) {
        base->isAvailable = true;
        // Set here as well because setText does nothing when the selling price text is unchanged,
        // and the new base row would then keep its old price.
        base->price = m_fields[F::sellingPrice];
        base->qty = QStringLiteral("1");
    }
    m_fields[F::masterSearch].clear();
    Q_EMIT fieldChanged(F::masterSearch);
    update([&](MedicineFormState& s) {
        s.masterSuggestions.clear();
        s.isMasterSearching = false;
        s.selectedBaseUnit = baseUnit;
        if (manufacturerId)
            s.selectedManufacturerId = manufacturerId;
        s.unitOptions = units;
    });
    queueAutoPrices();
}

} // namespace kelvora
