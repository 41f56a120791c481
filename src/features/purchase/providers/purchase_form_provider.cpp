/*
 * Holds the state of the purchase entry form and carries it from pick lists and line edits to
 * saving, or to loading a stored purchase for editing. Data comes through the functions in
 * m_sources, and changes are published through update or setState. The coroutines that touch the
 * form after waiting first check a Guarded handle, since the notifier may be gone by then. Loading
 * a purchase also takes a ticket from m_edits, so that a newer load or a reset makes the older one
 * give up.
 */
#include "features/purchase/providers/purchase_form_provider.h"

#include "core/clock.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "services/inventory_service.h"
#include "features/sync/services/sync_service.h"
#include "services/master_data_service.h"
#include "services/ocr_service.h"
#include "services/purchase_service.h"

#include <QDebug>

#include <algorithm>

namespace kelvora {

std::unique_ptr<PurchaseFormNotifier> createPurchaseFormNotifier(Ref& ref)
{
    return std::make_unique<PurchaseFormNotifier>(PurchaseFormNotifier::liveSources(
        ref.read(purchaseRepositoryProvider), ref.read(ocrRepositoryProvider), ref.read(masterDataRepositoryProvider),
        ref.read(syncServiceProvider), ref.read(inventoryServiceProvider)));
}


// Each source calls its repository function at the time of the request, not here, so building the
// sources does not yet fetch a repository. The lambdas hold their own copies of those functions
// and do not depend on this call's arguments staying alive.
PurchaseFormNotifier::Sources PurchaseFormNotifier::liveSources(
    std::function<PurchaseRepository&()> purchases, std::function<OcrRepository&()> ocr,
    std::function<MasterDataRepository&()> masterData, std::function<SyncService&()> sync,
    std::function<InventoryService&()> inventory)
{
    Sources s;
    s.suppliers = [masterData] { return masterData().getSuppliers(); };
    s.categories = [masterData] { return masterData().getCategories(); };
    s.manufacturers = [masterData] { return masterData().getManufacturers(); };
    s.pendingOcrCount = [ocr] { return ocr().getPendingCount(); };
    s.createSupplier = [masterData](SupplierDetails details) { return masterData().createSupplier(std::move(details)); };
    s.createPurchase = [purchases](PurchaseSubmission purchase) { return purchases().create(std::move(purchase)); };
    s.updatePurchase = [purchases](QString id, PurchaseSubmission purchase) {
        return purchases().updatePurchase(std::move(id), std::move(purchase));
    };
    s.purchaseById = [purchases](QString id) { return purchases().getPurchaseById(std::move(id)); };
    s.scanInvoice = [ocr](QString path) { return ocr().scanInvoice(std::move(path)); };
    s.medicineById = [inventory](QString id) { return inventory().getMedicineRecord(std::move(id)); };
    s.refreshInventory = [sync] { return sync().forceInventorySync(); };
    return s;
}

PurchaseFormNotifier::PurchaseFormNotifier(Sources sources)
    : StateNotifier(PurchaseFormState::initial()), m_sources(std::move(sources))
{
    // Started without being awaited: the form exists at once with isLoadingMasterData set, and the
    // lists arrive in a later update. m_sources must already be initialised, because the requests
    // start inside this call.
    loadMasterData();
}

// ---- pick lists -------------------------------------------------------------------------------------

namespace {

// A list as it came, or empty when its request failed in any way.
template <class T>
QCoro::Task<std::vector<T>> listOrEmpty(QCoro::Task<Result<std::vector<T>>> request)
{
    // Both a failed reply and an exception end as an empty list, so one failing request neither
    // holds back the other lists nor leaves the loading flag set.
    try {
        Result<std::vector<T>> reply = co_await std::move(request);
        if (reply.isSuccess())
            co_return std::move(reply.data());
    } catch (...) {
    }
    co_return std::vector<T>{};
}

// The pending count, or nothing when the reply could not be read (the count then stays as it was).
QCoro::Task<std::optional<int>> countOrNothing(QCoro::Task<Result<int>> request)
{
    try {
        const Result<int> reply = co_await std::move(request);
        if (reply.isSuccess())
            co_return reply.data();
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace

// The replies are gathered in locals and published in one update, so listeners see the lists and
// the cleared loading flag together. A list that failed replaces the one held before with an empty
// one, while a pending count that could not be read leaves the old count.
QCoro::Task<void> PurchaseFormNotifier::loadMasterData()
{
    const Guarded<PurchaseFormNotifier> self(this);
    update([](PurchaseFormState& s) { s.isLoadingMasterData = true; });
    // All four start before any is awaited.
    auto suppliers = listOrEmpty(m_sources.suppliers());
    auto categories = listOrEmpty(m_sources.categories());
    auto manufacturers = listOrEmpty(m_sources.manufacturers());
    auto count = countOrNothing(m_sources.pendingOcrCount());
    std::vector<Supplier> supplierList = co_await std::move(suppliers);
    std::vector<CategoryItem> categoryList = co_await std::move(categories);
    std::vector<ManufacturerItem> manufacturerList = co_await std::move(manufacturers);
    const std::optional<int> pending = co_await std::move(count);
    // The notifier may have been destroyed during any of the waits above, so its state must not be
    // touched before this check.
    if (!self)
        co_return;
    update([&](PurchaseFormState& s) {
        s.suppliers = std::move(supplierList);
        s.categories = std::move(categoryList);
        s.manufacturers = std::move(manufacturerList);
        if (pending)
            s.pendingOcrCount = *pending;
        s.isLoadingMasterData = false;
    });
}

// ---- lines ------------------------------------------------------------------------------------------

void PurchaseFormNotifier::addItem()
{
    if (int(state().items.size()) >= purchase_form::kMaxLines)
        return;
    update([](PurchaseFormState& s) { s.items.push_back(blankPurchaseLine()); });
}

namespace {

// Builds a line from what the medicine list already knows, so it can be shown before the full
// record is fetched. completeFrom later overwrites some of these fields with the record's values.
PurchaseFormItemPtr lineFor(const MedicineListItemDto& medicine)
{
    const QString unit = medicine.unit.value_or(QString());
    const QString baseUnit = unit.isEmpty() ? QStringLiteral("Strip") : unit;

    PurchaseUnitOptions options;
    if (medicine.unitOptions && !medicine.unitOptions->isEmpty()) {
        QString error;
        // The options arrive as text and are passed on wrapped in a JSON string value, not parsed
        // here. A reading error is only logged, and the line is still made.
        options = readUnitOptions(json(medicine.unitOptions->toStdString()), &error);
        if (!error.isEmpty())
            qWarning().noquote() << QStringLiteral("Error parsing unitOptions: ") + error;
    }
    // Gives the line at least one unit to sell in. A medicine with no unit and a selling price of
    // 50 gets a single "Strip" option at 50 with conversion 1.
    if (options.empty())
        options.push_back(PurchaseUnitOption::make(baseUnit, medicine.sellingPrice, 1));

    auto line = std::make_shared<PurchaseFormItem>();
    line->medicineId = medicine.id;
    line->itemName = medicine.name;
    line->unit = baseUnit;
    line->hsnCode = medicine.hsnCode;
    line->packSize = medicine.packSize;
    line->batchNumber = medicine.batchNumber;
    line->expiryDate = medicine.expiryDate;
    line->genericName = medicine.genericName;
    line->barcode = medicine.barcode;
    line->schedule = medicine.schedule;
    // Starting at 1 also marks the line as in use: isUntouchedLoneLine looks for quantity 0, so
    // the next medicine is added after this line and does not replace it.
    line->quantity = 1;
    line->unitCost = medicine.purchasePrice;
    line->mrpPrice = medicine.mrpPrice;
    line->sellingPrice = medicine.sellingPrice;
    line->gstPercent = medicine.gstPercent;
    line->minStockLevel = medicine.minStockLevel;
    line->expiryAlertDays = medicine.expiryAlertDays;
    line->categoryId = medicine.categoryId;
    line->manufacturerId = medicine.manufacturerId;
    line->rackNumber = medicine.rackNumber;
    line->rackRow = medicine.rackRow;
    line->rackColumn = medicine.rackColumn;
    line->unitOptions = std::move(options);
    return line;
}

// A lone line nobody has started: quantity 0, and no name or no medicine.
bool isUntouchedLoneLine(const PurchaseLines& lines)
{
    if (lines.size() != 1)
        return false;
    // A name typed without picking a medicine still counts as untouched while the quantity is 0,
    // so addPrefilledItem puts the picked medicine in its place.
    const PurchaseFormItem& only = *lines.front();
    return only.quantity == 0 && (only.itemName.isEmpty() || !only.medicineId || only.medicineId->isEmpty());
}

// The text fields the full medicine record completes, by the record's key.
void completeFrom(PurchaseFormItem& line, const json& record)
{
    // Pairs each record key with the member it fills, so another optional text field needs just
    // one more entry here.
    const std::pair<const char*, std::optional<QString> PurchaseFormItem::*> texts[] = {
        {"genericName", &PurchaseFormItem::genericName}, {"barcode", &PurchaseFormItem::barcode},
        {"hsnCode", &PurchaseFormItem::hsnCode},         {"packSize", &PurchaseFormItem::packSize},
        {"schedule", &PurchaseFormItem::schedule},       {"categoryId", &PurchaseFormItem::categoryId},
        {"manufacturerId", &PurchaseFormItem::manufacturerId}, {"rackNumber", &PurchaseFormItem::rackNumber},
        {"rackRow", &PurchaseFormItem::rackRow},         {"rackColumn", &PurchaseFormItem::rackColumn},
    };
    for (const auto& [key, field] : texts) {
        // A key that yields no text leaves the value the line already has, so a sparse record does
        // not wipe what the medicine list supplied.
        if (auto text = readOptAnyText(record, key))
            line.*field = *text;
    }
    if (auto text = readOptAnyText(record, "minStockLevel")) {
        if (auto level = realFromText(text->toStdString()))
            line.minStockLevel = *level;
    }
    if (auto text = readOptAnyText(record, "expiryAlertDays")) {
        bool whole = false;
        // The text must be a whole number: " 45 " sets 45 days, while "30.5" or an empty text
        // leaves the present value.
        const int days = text->trimmed().toInt(&whole);
        if (whole)
            line.expiryAlertDays = days;
    }
    if (const json* options = jsonField(record, "unitOptions")) {
        PurchaseUnitOptions read = readUnitOptions(*options);
        // An empty result is ignored, so the line keeps the options lineFor gave it and is not
        // left without a unit.
        if (!read.empty())
            line.unitOptions = std::move(read);
    }
}

} // namespace

// Works in two steps: the line appears at once from the list's data, then completeLine fetches the
// full record and fills in the rest. The task therefore finishes later than the line becomes
// visible.
QCoro::Task<void> PurchaseFormNotifier::addPrefilledItem(MedicineListItemDto medicine)
{
    if (int(state().items.size()) >= purchase_form::kMaxLines)
        co_return;
    PurchaseFormItemPtr line = lineFor(medicine);
    update([&](PurchaseFormState& s) {
        if (isUntouchedLoneLine(s.items))
            s.items = {line};
        else
            s.items.push_back(line);
    });
    co_await completeLine(medicine.id, medicine.name);
}

// The line is looked up again by id and name once the reply is in, because lines may have been
// removed or reordered during the wait and an index or iterator would no longer fit. A line
// renamed meanwhile no longer matches and is left alone. Both arguments are taken by value since
// they are needed after the wait.
QCoro::Task<void> PurchaseFormNotifier::completeLine(QString medicineId, QString name)
{
    const Guarded<PurchaseFormNotifier> self(this);
    try {
        const Result<json> reply = co_await m_sources.medicineById(medicineId);
        if (!self || reply.isFailure())
            co_return;
        const auto& lines = state().items;
        auto target = std::find_if(lines.begin(), lines.end(), [&](const PurchaseFormItemPtr& l) {
            return l->medicineId == medicineId && l->itemName == name;
        });
        if (target == lines.end())
            co_return; // removed meanwhile
        // The line is changed in place through its pointer, outside any update, so listeners learn
        // of it only from the notification that follows.
        completeFrom(**target, reply.data());
        notifyItemChanged();
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Failed to fetch full medicine details: ") + exceptionText(std::current_exception());
    }
}

void PurchaseFormNotifier::removeItem(int index)
{
    if (index < 0 || index >= int(state().items.size()))
        return;
    update([&](PurchaseFormState& s) {
        s.items.erase(s.items.begin() + index);
        // Removing the last line puts a blank one in its place, so the form still has a line to
        // type into.
        if (s.items.empty())
            s.items.push_back(blankPurchaseLine());
    });
}

void PurchaseFormNotifier::notifyItemChanged()
{
    // Lines are edited through shared pointers, which leaves the list of pointers itself
    // unchanged. The empty update is there to announce such an edit.
    update([](PurchaseFormState&) {});
}

// ---- header -----------------------------------------------------------------------------------------

void PurchaseFormNotifier::setSupplier(const std::optional<Supplier>& supplier)
{
    update([&](PurchaseFormState& s) { s.supplier = supplier; });
}

void PurchaseFormNotifier::setDocumentType(const QString& type)
{
    update([&](PurchaseFormState& s) { s.documentType = type; });
}

void PurchaseFormNotifier::setInvoiceReference(const QString& text)
{
    update([&](PurchaseFormState& s) { s.invoiceReference = text; });
}

void PurchaseFormNotifier::setPurchaseDate(const QDateTime& date)
{
    update([&](PurchaseFormState& s) { s.purchaseDate = date; });
}

void PurchaseFormNotifier::setDueDate(const std::optional<QDateTime>& date)
{
    update([&](PurchaseFormState& s) { s.dueDate = date; });
}

void PurchaseFormNotifier::setPaymentMode(const QString& mode)
{
    // Cash has no due date, so choosing it clears the date. Any other mode keeps a date already
    // set, or else fills in kDueDays from now, not from the purchase date. Switching from credit
    // to cash and back therefore replaces a hand-picked date with the default.
    update([&](PurchaseFormState& s) {
        s.paymentMode = mode;
        if (mode == purchase_form::kCash)
            s.dueDate.reset();
        else if (!s.dueDate)
            s.dueDate = Clock::now().addDays(purchase_form::kDueDays);
    });
}

void PurchaseFormNotifier::setAmountPaid(double amount)
{
    update([&](PurchaseFormState& s) { s.amountPaid = amount; });
}

void PurchaseFormNotifier::setNotes(const QString& text)
{
    update([&](PurchaseFormState& s) { s.notes = text; });
}

// ---- suppliers --------------------------------------------------------------------------------------

QCoro::Task<bool> PurchaseFormNotifier::addNewSupplier(SupplierDetails details)
{
    const Guarded<PurchaseFormNotifier> self(this);
    const Result<Supplier> reply = co_await m_sources.createSupplier(std::move(details));
    if (!self)
        co_return false;
    if (reply.isFailure()) {
        update([&](PurchaseFormState& s) { s.errorMessage = QStringLiteral("Failed to create supplier: ") + reply.failure().message; });
        co_return false;
    }
    const Supplier& created = reply.data();
    // Adding, sorting and selecting happen in one update, so listeners do not see a chosen
    // supplier that the list lacks. The list is not fetched again.
    update([&](PurchaseFormState& s) {
        s.suppliers.push_back(created);
        // By character codes, as the server's list is: upper case before lower case, no locale.
        std::stable_sort(s.suppliers.begin(), s.suppliers.end(),
                         [](const Supplier& a, const Supplier& b) { return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0; });
        s.supplier = created;
        s.successMessage = QStringLiteral("Supplier \"%1\" created & selected").arg(created.name);
    });
    co_return true;
}

// ---- saving -----------------------------------------------------------------------------------------

QString PurchaseFormNotifier::saveSuccessText(bool isEdit, const QString& documentType, const PurchaseResponse& reply)
{
    const QString number = reply.purchaseNumber;
    // Any one of three signs makes it a challan: the type that was sent, the status in the reply,
    // or a number starting with "IC/". An edit answered with "IC/7" reads "Purchase converted to
    // Delivery Challan (IC/7) successfully!".
    const bool challan = documentType == kDeliveryChallan || reply.status == QLatin1String("Converted to Challan")
                         || number.startsWith(QLatin1String("IC/"));
    if (challan) {
        // A number that is just the words "DELIVERY CHALLAN" is left out, as it would repeat the
        // message.
        const QString numberPart = !number.isEmpty() && number != QLatin1String("DELIVERY CHALLAN")
                                       ? QStringLiteral(" (%1)").arg(number) : QString();
        return isEdit ? QStringLiteral("Purchase converted to Delivery Challan%1 successfully!").arg(numberPart)
                      : QStringLiteral("Delivery Challan%1 created successfully!").arg(numberPart);
    }
    const QString verb = isEdit ? QStringLiteral("updated") : QStringLiteral("saved");
    // With number "P-12" and total 1250.5 a new purchase reads "Purchase P-12 saved! Total:
    // Rs.1250.50". Passing all three texts in one arg call keeps a "%2" inside the number from
    // being taken for a placeholder.
    if (!number.isEmpty())
        return QStringLiteral("Purchase %1 %2! Total: Rs.%3").arg(number, verb, QString::number(reply.totalAmount, 'f', 2));
    return QStringLiteral("Purchase %1 successfully!").arg(verb);
}

namespace {

// Takes the function by value, so the coroutine has its own copy and can finish after the notifier
// is gone. A failure is only logged, because the purchase itself is already saved.
QCoro::Task<void> refreshInventoryAfterSave(std::function<QCoro::Task<void>()> refresh)
{
    try {
        co_await refresh();
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Failed to sync inventory after purchase: ") + exceptionText(std::current_exception());
    }
}

} // namespace

// Sends the form as a new purchase, or as an update when purchaseId is set, and reports the
// outcome through errorMessage or successMessage. A refusal by canSubmit returns false with no
// message. The form stays filled after a successful save; clearing it takes a call to reset.
QCoro::Task<bool> PurchaseFormNotifier::submit()
{
    if (!state().canSubmit())
        co_return false;
    // Read once before the update, so the amount shown in the form and the amount sent are the
    // same value.
    const double paid = state().amountToSend();
    update([&](PurchaseFormState& s) {
        s.isSubmitting = true;
        s.amountPaid = paid;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    const PurchaseFormState& now = state();
    // The supplier is dereferenced without a test, so canSubmit must go on refusing a form that
    // has none.
    PurchaseSubmission purchase{*now.supplier, now.invoiceReference, now.purchaseDate, now.dueDate, now.paymentMode,
                                paid,          now.notes,            now.documentType, now.items};
    // Copied before the wait, because the form may be reset or show another purchase when the
    // reply comes, and the message must describe the one that was sent.
    const std::optional<QString> editedId = now.purchaseId;
    const QString documentType = now.documentType;

    const Guarded<PurchaseFormNotifier> self(this);
    Result<PurchaseResponse> reply = Failure(QString());
    try {
        if (editedId)
            reply = co_await m_sources.updatePurchase(*editedId, std::move(purchase));
        else
            reply = co_await m_sources.createPurchase(std::move(purchase));
    } catch (...) {
        // An exception becomes a Failure, so both kinds of error go through the branch below that
        // clears isSubmitting.
        reply = Failure(exceptionText(std::current_exception()));
    }
    // False here does not mean the save failed, only that the notifier went away before it could
    // show the result.
    if (!self)
        co_return false;
    if (reply.isFailure()) {
        update([&](PurchaseFormState& s) {
            s.isSubmitting = false;
            s.errorMessage = reply.failure().message;
        });
        co_return false;
    }
    const QString text = saveSuccessText(editedId.has_value(), documentType, reply.data());
    // Deliberately not awaited: the success message appears without waiting for the inventory to
    // refresh.
    refreshInventoryAfterSave(m_sources.refreshInventory);
    update([&](PurchaseFormState& s) {
        s.isSubmitting = false;
        s.successMessage = text;
    });
    co_return true;
}

// ---- editing a stored purchase ----------------------------------------------------------------------

QCoro::Task<void> PurchaseFormNotifier::loadExistingPurchase(QString id)
{
    const Guarded<PurchaseFormNotifier> self(this);
    // Taking a ticket outdates earlier ones. If purchase A is opened and then B before A's reply
    // arrives, A fails the isCurrent test and cannot overwrite B.
    const quint64 ticket = m_edits.next();
    // Nothing of the form shown before stays while the record comes (its Save would write it over this
    // purchase, or this purchase over another).
    PurchaseFormState waiting = blankForm();
    waiting.loadingPurchaseId = id;
    // blankForm carries over just the pick lists, so the count has to be brought along separately.
    waiting.pendingOcrCount = state().pendingOcrCount;
    setState(std::move(waiting));
    // The stored supplier is matched by id against this list further down, so the list has to be
    // there first. If it still comes back empty, loading goes on and no supplier is chosen.
    if (state().suppliers.empty()) {
        co_await loadMasterData();
        if (!self || !m_edits.isCurrent(ticket))
            co_return;
    }
    // Set again because loadMasterData clears the flag when it ends, and the blank form does not
    // carry it over either.
    update([](PurchaseFormState& s) { s.isLoadingMasterData = true; });
    Result<PurchaseDetailResponse> reply = Failure(QString());
    try {
        reply = co_await m_sources.purchaseById(id);
    } catch (...) {
        reply = Failure(exceptionText(std::current_exception()));
    }
    // An outdated load leaves without clearing the loading flags, since they now belong to the
    // newer load or to the reset form.
    if (!self || !m_edits.isCurrent(ticket))
        co_return;
    if (reply.isFailure()) {
        update([&](PurchaseFormState& s) {
            s.errorMessage = QStringLiteral("Failed to load purchase: ") + reply.failure().message;
            s.isLoadingMasterData = false;
            s.loadingPurchaseId.reset();
        });
        co_return;
    }
    const PurchaseDetailResponse& stored = reply.data();
    update([&](PurchaseFormState& s) {
        // Having an id is what makes submit update this purchase instead of creating another.
        s.purchaseId = stored.id;
        // A loaded purchase opens as a final bill; saving it as a delivery challan is what
        // saveSuccessText words as a conversion.
        s.documentType = kFinalBill;
        // The held supplier of the purchase's id; one the pick list lacks leaves none chosen (the form
        // was blanked above), so Save waits until one is picked.
        if (!stored.supplierId.isEmpty()) {
            auto held = std::find_if(s.suppliers.begin(), s.suppliers.end(),
                                     [&](const Supplier& supplier) { return supplier.id == stored.supplierId; });
            if (held != s.suppliers.end())
                s.supplier = *held;
        }
        // A purchase stored without a supplier reference shows its own number in that field.
        s.invoiceReference = stored.invoiceReference.isEmpty() ? stored.purchaseNumber : stored.invoiceReference;
        s.purchaseDate = stored.purchaseDate;
        s.paymentMode = stored.paymentMode;
        s.amountPaid = stored.amountPaid;
        s.notes = stored.notes;
        s.dueDate = stored.dueDate;
        // A purchase stored without lines gets one blank line, the same minimum removeItem keeps.
        s.items = stored.items.empty() ? PurchaseLines{blankPurchaseLine()} : stored.items;
        s.isLoadingMasterData = false;
        s.loadingPurchaseId.reset();
    });
}

// Everything except the three pick lists returns to its initial value, so starting over needs no
// new request for them.
PurchaseFormState PurchaseFormNotifier::blankForm() const
{
    PurchaseFormState fresh = PurchaseFormState::initial();
    fresh.suppliers = state().suppliers;
    fresh.categories = state().categories;
    fresh.manufacturers = state().manufacturers;
    return fresh;
}

void PurchaseFormNotifier::reset()
{
    // Invalidated first, so a purchase still on its way cannot fill the form after it has been
    // cleared.
    m_edits.invalidate();
    setState(blankForm());
}

} // namespace kelvora
