/*
 * Runs the form for one medicine, from the first read of its lists to the saved record. Services
 * are reached through the functions in Sources, which liveSources binds. The constructor starts
 * init, which fills the pick lists and, for an existing id, runs loadForEdit; until that succeeds,
 * setField and save refuse. Field texts live in m_fields, apart from the state, so a new selling
 * price passes from setText through sellingPriceChanged into the unit rows. A coroutine that
 * touches the notifier after a co_await checks its Guarded first, as the form may be gone by then.
 */
#include "features/inventory/providers/medicine_form_provider.h"

#include "core/exception_text.h"
#include "core/number_text.h"
#include "core/guarded.h"
#include "features/inventory/providers/inventory_provider.h"
#include "services/inventory_service.h"
#include "features/sync/services/sync_service.h"
#include "services/database_service.h"

#include <QDebug>
#include <QTimer>

namespace kelvora {

namespace {

// Started and not awaited by the refreshInventory source, so no caller is left to receive an
// exception. Whatever the sync throws therefore ends here as a log line, and the save that started
// it still counts as done.
QCoro::Task<void> refreshSnapshot(ProviderContainer* container)
{
    try {
        co_await container->read(syncServiceProvider).forceInventorySync();
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Inventory sync after save failed: ") + exceptionText(std::current_exception());
    }
}

} // namespace

// Binds each source to a live service. The lambdas outlive this call, so they hold the inventory
// handle by value and the container by pointer, and nothing of the Ref itself. The container must
// therefore outlive the sources made here.
MedicineFormNotifier::Sources MedicineFormNotifier::liveSources(Ref& ref)
{
    ProviderHandle<InventoryService> inventory = ref.read(inventoryServiceProvider);
    ProviderContainer* container = &ref.container();
    // Looked up at each use rather than once here, so building the sources does not yet ask for
    // the database service.
    const auto database = [container]() -> DatabaseService& { return container->read(databaseServiceProvider); };
    Sources s;
    s.categories = [inventory] { return inventory->getCategories(); };
    s.manufacturers = [inventory] { return inventory->getManufacturers(); };
    s.suppliers = [inventory] { return inventory->getSuppliers(); };
    s.addCategory = [inventory](QString name) { return inventory->addCategory(std::move(name)); };
    s.addManufacturer = [inventory](QString name) { return inventory->addManufacturer(std::move(name)); };
    s.addSupplier = [inventory](QString name) { return inventory->addSupplier(std::move(name)); };
    s.medicineById = [inventory](QString id) { return inventory->getMedicineById(std::move(id)); };
    s.createMedicine = [inventory](json body) { return inventory->createMedicine(std::move(body)); };
    s.updateMedicine = [inventory](QString id, json body) { return inventory->updateMedicine(std::move(id), std::move(body)); };
    s.storeLocally = [database](json medicine) { return database().upsertInventoryItem(std::move(medicine)); };
    s.searchInventory = [database](QString text) { return database().searchInventory(std::move(text), 20); };
    s.searchDrugs = [database](QString text) { return database().searchDrugs(std::move(text)); };
    s.refreshInventory = [container] { refreshSnapshot(container); };
    s.inventoryChanged = [container] { discardMedicineFigures(*container); };
    return s;
}

std::unique_ptr<MedicineFormNotifier> createMedicineFormNotifier(Ref& ref, const QString& medicineId)
{
    return std::make_unique<MedicineFormNotifier>(MedicineFormNotifier::liveSources(ref), medicineId);
}

// The expiry date starts a year ahead and stays so unless a record, a hit or the user brings
// another. For an existing id isRecordReady has to go false before init runs: init starts at once,
// inside this constructor, and the form must not take edits while the stored medicine is still on
// its way.
MedicineFormNotifier::MedicineFormNotifier(Sources sources, QString medicineId)
    : m_sources(std::move(sources)), m_medicineId(std::move(medicineId)), m_expiryDate(Clock::now().addDays(365))
{
    m_searchDelay.setSingleShot(true);
    m_searchDelay.setInterval(std::chrono::milliseconds(150));
    // The timeout reads m_pendingSearch when it fires, not when the wait began, so the last text
    // typed is the one searched.
    connect(&m_searchDelay, &Timer::timeout, this, [this] { runSearch(m_pendingSearch); });
    if (isEditing())
        update([](MedicineFormState& s) { s.isRecordReady = false; });
    init();
}

MedicineFormNotifier::~MedicineFormNotifier()
{
    m_searchDelay.stop();
}

// ---- loading ----------------------------------------------------------------------------------------

namespace {

// Turns a failed reply or an exception into an empty list, so one pick list that cannot be read
// neither stops the other two nor keeps the form from opening. The function is taken by value,
// which keeps it alive in the coroutine while the fetch is pending.
template <class T>
QCoro::Task<std::vector<T>> listOrEmpty(std::function<QCoro::Task<Result<std::vector<T>>>()> fetch)
{
    try {
        Result<std::vector<T>> reply = co_await fetch();
        if (reply.isSuccess())
            co_return std::move(reply.data());
    } catch (...) {
    }
    co_return std::vector<T>{};
}

} // namespace

QCoro::Task<void> MedicineFormNotifier::init()
{
    const Guarded<MedicineFormNotifier> self(this);
    update([](MedicineFormState& s) { s.isLoading = true; });
    // The three lists are in flight together.
    auto categories = listOrEmpty(m_sources.categories);
    auto manufacturers = listOrEmpty(m_sources.manufacturers);
    auto suppliers = listOrEmpty(m_sources.suppliers);
    // The requests are already running, so awaiting them in turn takes about as long as the
    // slowest, not the sum of the three. The results wait in locals until the check below, because
    // the state may only be touched while the notifier still exists.
    std::vector<CategoryItem> c = co_await categories;
    std::vector<ManufacturerItem> m = co_await manufacturers;
    std::vector<Supplier> p = co_await suppliers;
    if (!self)
        co_return;
    update([&](MedicineFormState& s) {
        s.categories = std::move(c);
        s.manufacturers = std::move(m);
        s.suppliers = std::move(p);
    });
    // isLoading stays true across this second read, so an edited medicine shows one unbroken load
    // covering both the lists and the record.
    if (isEditing()) {
        co_await loadForEdit();
        if (!self)
            co_return;
    }
    update([](MedicineFormState& s) { s.isLoading = false; });
}

QCoro::Task<void> MedicineFormNotifier::retryLoad()
{
    const Guarded<MedicineFormNotifier> self(this);
    // Nothing to retry for a new medicine, nor once the record is in: a second load would replace
    // what the user has typed since.
    if (!isEditing() || state().isRecordReady)
        co_return;
    update([](MedicineFormState& s) {
        s.isLoading = true;
        s.loadError.reset();
    });
    co_await loadForEdit();
    if (self)
        update([](MedicineFormState& s) { s.isLoading = false; });
}

// Reads the stored medicine and lays it over the whole form. Called by init and by retryLoad,
// which both look after isLoading. On failure only loadError is set and isRecordReady stays false,
// so setField and save go on refusing; on success the last update opens the form.
QCoro::Task<void> MedicineFormNotifier::loadForEdit()
{
    const Guarded<MedicineFormNotifier> self(this);
    // The reply starts out as a failure, so a request that throws leaves this message in place and
    // takes the same path as one that answers with a failure.
    Result<MedicineListItemDto> reply = Failure(QStringLiteral("Failed to load medicine details"));
    try {
        reply = co_await m_sources.medicineById(m_medicineId);
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    if (reply.isFailure()) {
        update([&](MedicineFormState& s) { s.loadError = reply.failure().message; });
        co_return;
    }
    const MedicineListItemDto& m = reply.data();
    using F = MedicineField;
    const auto text = [](const std::optional<QString>& t) { return t.value_or(QString()); };
    setText(F::name, m.name);
    setText(F::genericName, text(m.genericName));
    setText(F::manufacturer, text(m.manufacturer));
    setText(F::batchNumber, text(m.batchNumber));
    setText(F::barcode, text(m.barcode));
    setText(F::hsnCode, text(m.hsnCode));
    setText(F::packSize, text(m.packSize));
    setText(F::mrp, priceText(m.mrpPrice));
    setText(F::purchasePrice, priceText(m.purchasePrice));
    setText(F::stock, formatReal(m.stockQuantity)); // every digit: the field is saved back as shown
    setText(F::freeQty, QStringLiteral("0"));
    setText(F::minStock, formatReal(m.minStockLevel));
    setText(F::expiryAlertDays, QString::number(m.expiryAlertDays));
    setText(F::rackNumber, text(m.rackNumber));
    setText(F::rackRow, text(m.rackRow));
    setText(F::rackColumn, text(m.rackColumn));
    // A record without an expiry date leaves the form's present date as it is.
    if (m.expiryDate)
        m_expiryDate = *m.expiryDate;
    const QString baseUnit = m.unit.value_or(QStringLiteral("Strip"));
    // The base unit first, so that the selling price prices the right row.
    update([&](MedicineFormState& s) { s.selectedBaseUnit = baseUnit; });
    // Reprices the rows as a side effect when the text differs from the present one: setText calls
    // sellingPriceChanged, which writes the price into the base unit's row. The stored unit
    // options are applied after this, on top of the rows as they then stand.
    setText(F::sellingPrice, priceText(m.sellingPrice));
    QString error;
    // Unreadable unit options do not fail the load: the text in error is only logged, and the rows
    // returned are used either way.
    const UnitRows units = parseAndApplyUnitOptions(m_fields[F::sellingPrice], baseUnit, state().unitOptions,
                                                    m.unitOptions ? json(ss(*m.unitOptions)) : json(), &error);
    if (!error.isEmpty())
        qDebug().noquote() << QStringLiteral("Error parsing unitOptions: ") + error;
    // The rows, the base unit and the ready flag go in together, so no listener sees a form that
    // accepts edits but still has the old units. An id missing from the record leaves that choice
    // untouched.
    update([&](MedicineFormState& s) {
        if (m.categoryId)
            s.selectedCategoryId = m.categoryId;
        if (m.manufacturerId)
            s.selectedManufacturerId = m.manufacturerId;
        if (m.supplierId)
            s.selectedSupplierId = m.supplierId;
        s.selectedBaseUnit = baseUnit;
        // A record without a rate shows the form's usual rate rather than 0 %.
        s.selectedGst = m.hasGstPercent ? m.gstPercent : MedicineFormState{}.selectedGst;
        s.selectedSchedule = m.schedule.value_or(QStringLiteral("General"));
        s.unitOptions = units;
        s.isRecordReady = true;
        s.loadError.reset();
    });
    // Queued, and without force, so that the pass works on the rows just put into the state.
    queueAutoPrices();
}

// ---- fields and units -------------------------------------------------------------------------------

void MedicineFormNotifier::setText(MedicineField f, const QString& text)
{
    // An unchanged text stops here, with no signal and no repricing. That also ends the round trip
    // when a screen field, having followed fieldChanged, hands the same text back through
    // setField.
    if (m_fields[f] == text)
        return;
    m_fields[f] = text;
    Q_EMIT fieldChanged(f);
    if (f == MedicineField::sellingPrice)
        sellingPriceChanged();
}

void MedicineFormNotifier::setField(MedicineField f, const QString& text)
{
    if (!state().isRecordReady)
        return;
    setText(f, text);
}

// Carries the selling price into the base unit's row, then has the other rows worked out from it.
// With no base unit chosen there is no row to carry it to. The order matters, since
// autoCalculateUnitPrices takes the rows from the state and must find the new base price there.
void MedicineFormNotifier::sellingPriceChanged()
{
    if (state().selectedBaseUnit.isEmpty())
        return;
    const QString price = m_fields[MedicineField::sellingPrice];
    update([&](MedicineFormState& s) {
        if (UnitOptionState* base = findUnit(s.unitOptions, s.selectedBaseUnit))
            base->price = price;
    });
    autoCalculateUnitPrices(true);
}

void MedicineFormNotifier::setExpiryDate(const QDateTime& date)
{
    // The date is a member beside the state, so the update that follows has nothing to change in
    // the state itself.
    m_expiryDate = date;
    update([](MedicineFormState&) {});
}

// Replaces the unit rows with what autoPricedRows makes of them, the base unit and the selling
// price. An update is sent only when a row really differs, so a pass that changes nothing stays
// silent.
void MedicineFormNotifier::autoCalculateUnitPrices(bool force)
{
    // An update can lead a listener back into a setter that prices again. While the flag is up
    // such an inner call returns at once, which keeps the passes from nesting without end.
    if (m_pricing)
        return;
    m_pricing = true;
    const UnitRows priced = autoPricedRows(state().unitOptions, state().selectedBaseUnit,
                                           m_fields[MedicineField::sellingPrice], force);
    if (priced != state().unitOptions)
        update([&](MedicineFormState& s) { s.unitOptions = priced; });
    m_pricing = false;
}

void MedicineFormNotifier::queueAutoPrices()
{
    // A zero timer runs on the next turn of the event loop, after the caller has finished its own
    // updates. With this as its context, the call is dropped if the notifier is destroyed first.
    QTimer::singleShot(0, this, [this] { autoCalculateUnitPrices(false); });
}

// Makes a unit the one the selling price belongs to. Going from Strip to Box with a selling price
// of 50 unticks the Strip row, ticks the Box row with price 50 and quantity 1, and then reprices
// the rest. Choosing the present base unit again unticks nothing and only resets its own price and
// quantity. A unit without a row is still recorded as the base.
void MedicineFormNotifier::setBaseUnit(const QString& unit)
{
    const QString selling = m_fields[MedicineField::sellingPrice];
    update([&](MedicineFormState& s) {
        if (unit != s.selectedBaseUnit)
            if (UnitOptionState* old = findUnit(s.unitOptions, s.selectedBaseUnit))
                old->isAvailable = false;
        if (UnitOptionState* now = findUnit(s.unitOptions, unit)) {
            now->isAvailable = true;
            now->price = selling;
            now->qty = QStringLiteral("1");
        }
        s.selectedBaseUnit = unit;
    });
    autoCalculateUnitPrices(true);
}

void MedicineFormNotifier::setUnitQty(const QString& unit, const QString& qty)
{
    // An unknown unit is turned away here, and that is what allows the lambda below to use
    // findUnit's pointer unchecked. The row is looked up again inside the update because it must
    // be the one in the state being edited.
    if (!findUnit(state().unitOptions, unit))
        return;
    update([&](MedicineFormState& s) { findUnit(s.unitOptions, unit)->qty = qty; });
    autoCalculateUnitPrices(true);
}

void MedicineFormNotifier::setUnitPrice(const QString& unit, const QString& price)
{
    if (!findUnit(state().unitOptions, unit))
        return;
    // No pricing pass follows, unlike after a change of quantity or availability, so a price typed
    // by hand stands as entered.
    update([&](MedicineFormState& s) { findUnit(s.unitOptions, unit)->price = price; });
}

void MedicineFormNotifier::setUnitAvailability(const QString& unit, bool available)
{
    if (!findUnit(state().unitOptions, unit))
        return;
    update([&](MedicineFormState& s) { findUnit(s.unitOptions, unit)->isAvailable = available; });
    autoCalculateUnitPrices(false);
}

// ---- choices ----------------------------------------------------------------------------------------

void MedicineFormNotifier::setSelectedGst(double rate)
{
    update([&](MedicineFormState& s) { s.selectedGst = rate; });
}

void MedicineFormNotifier::setSelectedCategory(const QString& id)
{
    update([&](MedicineFormState& s) { s.selectedCategoryId = id; });
}

void MedicineFormNotifier::setSelectedManufacturer(const QString& id)
{
    update([&](MedicineFormState& s) { s.selectedManufacturerId = id; });
}

void MedicineFormNotifier::setSelectedSupplier(const QString& id)
{
    update([&](MedicineFormState& s) { s.selectedSupplierId = id; });
}

// Shared by the three add methods; the member pointers say which list grows and which choice
// follows it. The new record is appended and chosen in one update, so the chosen id is in the list
// whenever listeners look. A failure or an exception ends without touching the state.
template <class T>
QCoro::Task<void> MedicineFormNotifier::addNamed(std::function<QCoro::Task<Result<T>>(QString)> add, QString name,
                                                 std::vector<T> MedicineFormState::*list,
                                                 std::optional<QString> MedicineFormState::*chosen)
{
    const Guarded<MedicineFormNotifier> self(this);
    Result<T> reply = Failure(QString());
    try {
        reply = co_await add(std::move(name));
    } catch (...) {
    }
    if (!self || reply.isFailure())
        co_return;
    update([&](MedicineFormState& s) {
        (s.*list).push_back(reply.data());
        // The id can still be read here because the line above copies the record into the list
        // instead of moving it.
        s.*chosen = reply.data().id;
    });
}

QCoro::Task<void> MedicineFormNotifier::addNewCategory(QString name)
{
    return addNamed<CategoryItem>(m_sources.addCategory, std::move(name), &MedicineFormState::categories,
                                  &MedicineFormState::selectedCategoryId);
}

QCoro::Task<void> MedicineFormNotifier::addNewManufacturer(QString name)
{
    return addNamed<ManufacturerItem>(m_sources.addManufacturer, std::move(name), &MedicineFormState::manufacturers,
                                      &MedicineFormState::selectedManufacturerId);
}

QCoro::Task<void> MedicineFormNotifier::addNewSupplier(QString name)
{
    return addNamed<Supplier>(m_sources.addSupplier, std::move(name), &MedicineFormState::suppliers,
                              &MedicineFormState::selectedSupplierId);
}

// ---- save -------------------------------------------------------------------------------------------

MedicineFormChoices MedicineFormNotifier::choices() const
{
    // The aggregate is filled by position, so this order has to match the order of the members in
    // MedicineFormChoices.
    const MedicineFormState& s = state();
    return MedicineFormChoices{s.selectedBaseUnit,        s.selectedGst,          s.selectedSchedule,
                               s.unitOptions,             m_expiryDate,           s.selectedCategoryId,
                               s.selectedManufacturerId,  s.selectedSupplierId};
}

// Checks, sends, then brings the local side up to date. The result depends only on the server's
// answer: once that is a success, a failure to store the record locally is logged and the method
// still returns true.
QCoro::Task<bool> MedicineFormNotifier::save()
{
    const Guarded<MedicineFormNotifier> self(this);
    if (!state().isRecordReady) {
        // Nothing of the stored medicine is in the form yet: saving would overwrite it with defaults.
        update([](MedicineFormState& s) {
            s.errorMessage = s.loadError.value_or(QStringLiteral("The medicine has not loaded yet"));
        });
        co_return false;
    }
    if (const std::optional<QString> missing = missingRequiredField(m_fields)) {
        update([&](MedicineFormState& s) { s.errorMessage = missing; });
        co_return false;
    }
    update([](MedicineFormState& s) {
        s.isSaving = true;
        s.errorMessage.reset();
    });
    // Built before the request is sent, so text typed while the save is running is not part of it.
    const json body = MedicineFormDto::of(m_fields, choices()).toJson();
    Result<json> reply = Failure(QString());
    try {
        // (one co_await per statement: a co_await inside ?: loses its temporaries with this compiler)
        if (isEditing())
            reply = co_await m_sources.updateMedicine(m_medicineId, body);
        else
            reply = co_await m_sources.createMedicine(body);
    } catch (...) {
        reply = Failure(exceptionText(std::current_exception()));
    }
    // The form was closed during the request. The caller still learns whether the record was
    // saved, but the state and the later local steps are left alone.
    if (!self)
        co_return reply.isSuccess();
    if (reply.isFailure()) {
        update([&](MedicineFormState& s) {
            s.isSaving = false;
            s.errorMessage = reply.failure().message;
        });
        co_return false;
    }
    update([](MedicineFormState& s) { s.isSaving = false; });
    // An answer that is not an object, or is an empty one, holds no record to store, so the local
    // copy is not written from it.
    if (reply.data().is_object() && !reply.data().empty()) {
        try {
            co_await m_sources.storeLocally(reply.data());
        } catch (...) {
            qDebug().noquote() << QStringLiteral("Local upsert error: ") + exceptionText(std::current_exception());
        }
    }
    if (!self)
        co_return true;
    // Both hooks may be left unset, and calling an empty std::function throws. The check on self
    // above comes first because m_sources belongs to the notifier.
    if (m_sources.refreshInventory)
        m_sources.refreshInventory();
    if (m_sources.inventoryChanged)
        m_sources.inventoryChanged();
    co_return true;
}

} // namespace kelvora
