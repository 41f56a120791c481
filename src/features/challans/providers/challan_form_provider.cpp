/*
 * Holds an outgoing challan while it is written, fills it from an invoice or a stored challan, and
 * sends it to the server. Edits go through change(), which drops the last error text; failures are
 * set through update(). loadForEdit also records editingChallanId, and that id alone decides
 * whether saveChallan updates or creates. A save checks the state, turns it into JSON with
 * requestBody() and reduces the reply to a bool. The coroutines take a Guarded handle before their
 * await and test it afterwards, because the notifier may be gone by then.
 */
#include "features/challans/providers/challan_form_provider.h"

#include "core/calc_engine/paise.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "features/challans/services/challan_service.h"
#include "models/medicine_list_item_dto.h"
#include "services/api_client.h"

namespace kelvora {

namespace {

// A null or invalid variant means "no value", which is how a caller clears a batch number, expiry
// date or HSN code; other values are kept as text.
std::optional<QString> optionalText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    return value.toString();
}

// A line of a sales invoice as a challan line: its discounts are not carried over.
ChallanFormItem lineOfInvoice(const json& line)
{
    ChallanFormItem item;
    item.medicineId = readOptAnyText(line, "medicineId");
    item.medicineName = readString(line, "medicineName");
    item.hsnCode = readOptString(line, "hsnCode");
    item.batchNumber = readOptString(line, "batchNumber");
    item.expiryDate = readOptString(line, "expiryDate");
    item.quantity = readDouble(line, "quantity");
    item.freeQuantity = readDouble(line, "freeQuantity");
    // The invoice calls this field saleUnit. "Strip" stands in when it is absent, the same default
    // that addPrefilledItem uses.
    item.unit = readOptString(line, "saleUnit").value_or(QStringLiteral("Strip"));
    item.unitPrice = readDouble(line, "unitPrice");
    item.gstPercent = readDouble(line, "gstPercent");
    item.mrpPrice = readDouble(line, "mrpPrice");
    return item;
}

// Unlike lineOfInvoice, this carries tradeDiscountPct over, so opening a challan for editing and
// saving it again keeps the discount.
ChallanFormItem lineOfStored(const ChallanItem& stored)
{
    ChallanFormItem item;
    item.medicineId = stored.medicineId;
    item.medicineName = stored.medicineName;
    item.hsnCode = stored.hsnCode;
    item.batchNumber = stored.batchNumber;
    item.expiryDate = stored.expiryDate;
    item.quantity = stored.quantity;
    item.freeQuantity = stored.freeQuantity;
    item.unit = stored.unit;
    item.unitPrice = stored.unitPrice;
    item.gstPercent = stored.gstPercent;
    item.mrpPrice = stored.mrpPrice;
    item.tradeDiscountPct = stored.tradeDiscountPct;
    return item;
}

// The server stored the challan but answered without it: it is saved all the same.
bool savedWithoutReply(const Failure& failure)
{
    // A failure without a status code becomes 0 and so never passes for a save. Status and message
    // must both match: a 200 that failed for another reason remains a failure.
    const int status = failure.statusCode.value_or(0);
    return (status == 200 || status == 201) && (failure.message == ChallanRepository::createdWithoutBody ||
                                                 failure.message == ChallanRepository::updatedWithoutBody);
}

} // namespace

// The lines' figures are whole paise: they are added in paise, as the server adds them.
double ChallanFormState::subTotal() const
{
    // Adding integers keeps binary rounding errors from piling up over many lines: 10.10 and 20.20
    // are added as 1010 + 2020 = 3030 and come back as 30.30.
    long long sum = 0;
    for (const ChallanFormItem& item : items)
        sum += toPaise(item.taxableValue());
    return double(sum) / 100.0;
}

// The tax is summed from each line's own gstAmount() and not derived from the subtotal, so lines
// with different rates can stand side by side.
double ChallanFormState::totalGst() const
{
    long long sum = 0;
    for (const ChallanFormItem& item : items)
        sum += toPaise(item.gstAmount());
    return double(sum) / 100.0;
}

// Both parts are turned back into paise before they are added, so the result agrees with the two
// figures shown: 100.10 and 12.01 give 10010 + 1201 = 11211, that is 112.11.
double ChallanFormState::grandTotal() const
{
    return double(toPaise(subTotal()) + toPaise(totalGst())) / 100.0;
}

std::unique_ptr<ChallanFormNotifier> createChallanFormNotifier(Ref& ref)
{
    // The closures below hold these handles by value, so the handles last as long as the notifier,
    // and they are dereferenced only when a call is made.
    ProviderHandle<ChallanRepository> repository = ref.read(challanRepositoryProvider);
    ProviderHandle<ApiClient> api = ref.read(httpClientProvider);
    return std::make_unique<ChallanFormNotifier>([repository]() -> ChallanRepository& { return *repository; },
                                                 [api]() -> ApiClient& { return *api; });
}

ChallanFormNotifier::ChallanFormNotifier(std::function<ChallanRepository&()> repository, std::function<ApiClient&()> api)
    : m_repository(std::move(repository)), m_api(std::move(api))
{
}

// The error is cleared before the edit runs, so an old message goes with the next edit, while an
// edit that sets a message itself would keep it.
void ChallanFormNotifier::change(const std::function<void(ChallanFormState&)>& edit)
{
    update([&](ChallanFormState& s) {
        s.errorMessage.reset();
        edit(s);
    });
}

void ChallanFormNotifier::addItem()
{
    change([](ChallanFormState& s) { s.items.push_back(ChallanFormItem{}); });
}

void ChallanFormNotifier::addPrefilledItem(const MedicineListItemDto& medicine)
{
    ChallanFormItem line;
    line.medicineId = medicine.id;
    line.medicineName = medicine.name;
    line.hsnCode = medicine.hsnCode;
    line.batchNumber = medicine.batchNumber;
    // A medicine without an expiry date gives an empty text here, not an absent value.
    line.expiryDate = medicine.expiryDate ? expiryText(*medicine.expiryDate, QStringLiteral("dd/MM/yyyy")) : QString();
    line.quantity = 1;
    line.unit = medicine.unit.value_or(QStringLiteral("Strip"));
    line.unitPrice = medicine.purchasePrice;
    line.gstPercent = medicine.gstPercent;
    line.mrpPrice = medicine.mrpPrice;
    change([&](ChallanFormState& s) {
        // A name typed by hand does not protect the line as long as no medicine is picked and the
        // quantity is 0. With a quantity of 2 the same line stays, and the new one is appended
        // after it.
        const bool starter = s.items.size() == 1 &&
                             (s.items[0].medicineName.isEmpty() || !s.items[0].medicineId) && s.items[0].quantity == 0;
        if (starter)
            s.items[0] = line;
        else
            s.items.push_back(line);
    });
}

void ChallanFormNotifier::updateItemField(int index, const QString& key, const QVariant& value)
{
    // Returns before change(), so a bad index leaves the error message in place as well.
    if (index < 0 || size_t(index) >= state().items.size())
        return;
    change([&](ChallanFormState& s) {
        ChallanFormItem& line = s.items[size_t(index)];
        if (key == QLatin1String("medicineName"))
            line.medicineName = value.toString();
        else if (key == QLatin1String("unit"))
            line.unit = value.toString();
        else if (key == QLatin1String("quantity"))
            line.quantity = value.toDouble();
        else if (key == QLatin1String("freeQuantity"))
            line.freeQuantity = value.toDouble();
        else if (key == QLatin1String("unitPrice"))
            line.unitPrice = value.toDouble();
        else if (key == QLatin1String("gstPercent"))
            line.gstPercent = value.toDouble();
        else if (key == QLatin1String("mrpPrice"))
            line.mrpPrice = value.toDouble();
        else if (key == QLatin1String("tradeDiscountPct"))
            line.tradeDiscountPct = value.toDouble();
        else if (key == QLatin1String("batchNumber"))
            line.batchNumber = optionalText(value);
        else if (key == QLatin1String("expiryDate"))
            line.expiryDate = optionalText(value);
        else if (key == QLatin1String("hsnCode"))
            line.hsnCode = optionalText(value);
    });
}

void ChallanFormNotifier::removeItem(int index)
{
    if (index < 0 || size_t(index) >= state().items.size())
        return;
    // The lines after the removed one move down by one, so indexes a caller took earlier no longer
    // fit. Removing the last remaining line leaves the list empty; no starter line is put back.
    change([&](ChallanFormState& s) { s.items.erase(s.items.begin() + index); });
}

// An absent field keeps its present value, while an empty text that was given overwrites it; that
// is the way to clear a field. updateTransport merges by the same rule.
void ChallanFormNotifier::updateRecipient(const Recipient& given)
{
    change([&](ChallanFormState& s) {
        s.recipientName = given.name.value_or(s.recipientName);
        s.recipientGstin = given.gstin.value_or(s.recipientGstin);
        s.recipientAddress = given.address.value_or(s.recipientAddress);
        s.recipientState = given.recipientState.value_or(s.recipientState);
        s.recipientStateCode = given.stateCode.value_or(s.recipientStateCode);
        s.recipientPhone = given.phone.value_or(s.recipientPhone);
    });
}

void ChallanFormNotifier::updateTransport(const Transport& given)
{
    change([&](ChallanFormState& s) {
        s.transportMode = given.mode.value_or(s.transportMode);
        s.vehicleNumber = given.vehicleNumber.value_or(s.vehicleNumber);
        s.transporterName = given.transporterName.value_or(s.transporterName);
    });
}

// otherReason is left alone when the reason changes. requestBody() sends it only while the reason
// is exactly "Others" and null otherwise, so the text is still there if the user switches back.
void ChallanFormNotifier::setReason(const QString& reason)
{
    change([&](ChallanFormState& s) { s.reasonForTransport = reason; });
}

void ChallanFormNotifier::setOtherReason(const QString& reason)
{
    change([&](ChallanFormState& s) { s.otherReason = reason; });
}

void ChallanFormNotifier::setNotes(const QString& notes)
{
    change([&](ChallanFormState& s) { s.notes = notes; });
}

// Replacing the whole state also drops editingChallanId, so the next save creates a challan, and
// it brings back the defaults "Road" and "Supply".
void ChallanFormNotifier::reset()
{
    update([](ChallanFormState& s) { s = ChallanFormState{}; });
}

QCoro::Task<void> ChallanFormNotifier::loadFromInvoice(QString invoiceId)
{
    const Guarded<ChallanFormNotifier> self(this);
    change([](ChallanFormState& s) { s.isLoading = true; });
    // Empty means the load failed; present but without elements means an invoice that has no
    // lines. The test after the await relies on this difference.
    std::optional<std::vector<ChallanFormItem>> lines;
    json invoice;
    try {
        const ApiResponse reply = co_await m_api().get(ApiPath("/api/invoice") / invoiceId);
        if (reply.statusCode == 200 && reply.data.is_object()) {
            invoice = reply.data;
            // Set before the items are read, so an invoice without an items field still counts as
            // loaded.
            lines.emplace();
            if (!jsonIsMissing(invoice, "items"))
                for (const json& line : requiredList(invoice, "items")) {
                    // One bad entry abandons the whole invoice: the handler below discards the
                    // lines already read, so the form is never filled with only part of them.
                    if (!line.is_object())
                        throw JsonKindError("items", "a list of objects");
                    lines->push_back(lineOfInvoice(line));
                }
        }
    } catch (...) {
        lines.reset();
    }
    // Comes after the try block because success and failure both arrive here after the await, and
    // both go on to write to the state.
    if (!self)
        co_return;
    if (!lines) {
        update([](ChallanFormState& s) {
            s.isLoading = false;
            s.errorMessage = QStringLiteral("Failed to load invoice");
        });
        co_return;
    }
    // Only the recipient and the lines are replaced; transport, reason and notes stay as they are
    // in the form.
    change([&](ChallanFormState& s) {
        s.recipientName = readString(invoice, "customerName");
        s.recipientGstin = readString(invoice, "customerGstNumber");
        s.recipientAddress = readString(invoice, "customerAddress");
        s.recipientState = readString(invoice, "customerState");
        s.recipientStateCode = readString(invoice, "customerStateCode");
        s.recipientPhone = readString(invoice, "customerPhone");
        s.items = std::move(*lines);
        s.isLoading = false;
    });
}

QCoro::Task<void> ChallanFormNotifier::loadForEdit(QString challanId)
{
    const Guarded<ChallanFormNotifier> self(this);
    change([&](ChallanFormState& s) {
        s.isLoading = true;
        // From here on saveChallan updates this challan instead of creating one, until reset()
        // clears the id.
        s.editingChallanId = challanId;
    });
    // Declared outside the try block so that the outcome can be read after it; the reply or the
    // exception's text replaces this failure.
    Result<ChallanDetail> reply = Failure(QString());
    try {
        reply = co_await m_repository().getChallanById(challanId);
    } catch (...) {
        reply = Failure(exceptionText(std::current_exception()));
    }
    if (!self)
        co_return;
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        // The recipient, transport and lines already in the form are left untouched when the load
        // fails.
        update([&](ChallanFormState& s) {
            s.isLoading = false;
            s.errorMessage = message;
        });
        co_return;
    }
    // Refers into reply, which lives in the coroutine's frame until the end of the method.
    const ChallanDetail& c = reply.data();
    change([&](ChallanFormState& s) {
        s.recipientName = c.recipientName;
        s.recipientGstin = c.recipientGstin.value_or(QString());
        s.recipientAddress = c.recipientAddress.value_or(QString());
        s.recipientState = c.recipientState.value_or(QString());
        s.recipientStateCode = c.recipientStateCode.value_or(QString());
        s.recipientPhone = c.recipientPhone.value_or(QString());
        // The form always needs a mode, so a challan stored without one gets the form's default;
        // other absent texts become empty.
        s.transportMode = c.transportMode.value_or(QStringLiteral("Road"));
        s.vehicleNumber = c.vehicleNumber.value_or(QString());
        s.transporterId = c.transporterId.value_or(QString());
        s.transporterName = c.transporterName.value_or(QString());
        s.reasonForTransport = c.reasonForTransport;
        s.otherReason = c.otherReason.value_or(QString());
        s.notes = c.notes.value_or(QString());
        // Emptied first, or the stored lines would be appended to those already in the form.
        s.items.clear();
        for (const ChallanItem& stored : c.items)
            s.items.push_back(lineOfStored(stored));
        s.isLoading = false;
    });
}

json ChallanFormNotifier::requestBody() const
{
    const ChallanFormState& s = state();
    json lines = json::array();
    // Lines that are not valid are left out without a message. The state's totals still count
    // them, so they can differ from the sum of what is sent.
    for (const ChallanFormItem& item : s.items)
        if (item.isValid())
            lines.push_back(item.toJson());
    // The time of saving, for an edit too.
    const QDateTime date = Clock::now();
    // Free text is trimmed here and not in the state, so the form keeps what was typed.
    // transportMode and reasonForTransport go out exactly as set.
    return json{{"recipientName", ss(s.recipientName.trimmed())},
                {"recipientGstin", ss(s.recipientGstin.trimmed())},
                {"recipientAddress", ss(s.recipientAddress.trimmed())},
                {"recipientState", ss(s.recipientState.trimmed())},
                {"recipientStateCode", ss(s.recipientStateCode.trimmed())},
                {"recipientPhone", ss(s.recipientPhone.trimmed())},
                {"transportMode", ss(s.transportMode)},
                {"vehicleNumber", ss(s.vehicleNumber.trimmed())},
                {"transporterId", ss(s.transporterId.trimmed())},
                {"transporterName", ss(s.transporterName.trimmed())},
                {"reasonForTransport", ss(s.reasonForTransport)},
                {"otherReason", s.reasonForTransport == QLatin1String("Others") ? json(ss(s.otherReason.trimmed())) : json(nullptr)},
                {"notes", ss(s.notes.trimmed())},
                {"challanDate", ss(isoUtcText(date))},
                {"items", std::move(lines)}};
}

QCoro::Task<bool> ChallanFormNotifier::saveChallan()
{
    // One valid line is enough: with one valid and two blank lines the save goes ahead and
    // requestBody() sends the one. This check and the next come before isSaving is set, so a
    // refused save has no flag to take back.
    bool anyValid = false;
    for (const ChallanFormItem& item : state().items)
        anyValid = anyValid || item.isValid();
    if (!anyValid) {
        update([](ChallanFormState& s) { s.errorMessage = QStringLiteral("Add at least one valid item"); });
        co_return false;
    }
    if (state().recipientName.trimmed().isEmpty()) {
        update([](ChallanFormState& s) { s.errorMessage = QStringLiteral("Recipient name is required"); });
        co_return false;
    }
    const Guarded<ChallanFormNotifier> self(this);
    change([](ChallanFormState& s) { s.isSaving = true; });
    // The body and the id are taken before the await, so edits made while the request is under way
    // are not part of this save.
    json body = requestBody();
    const std::optional<QString> editing = state().editingChallanId;
    Result<ChallanDetail> reply = Failure(QString());
    try {
        if (editing)
            reply = co_await m_repository().updateChallan(*editing, std::move(body));
        else
            reply = co_await m_repository().createChallan(std::move(body));
    } catch (...) {
        reply = Failure(exceptionText(std::current_exception()));
    }
    // With the notifier gone there is no state left to write, so only the outcome goes back to the
    // caller.
    if (!self)
        co_return reply.isSuccess();
    if (reply.isSuccess() || savedWithoutReply(reply.failure())) {
        // The form's contents stay in the state after a save; emptying it is left to reset().
        update([](ChallanFormState& s) { s.isSaving = false; });
        co_return true;
    }
    const QString message = reply.failure().message;
    update([&](ChallanFormState& s) {
        s.isSaving = false;
        s.errorMessage = message;
    });
    co_return false;
}

} // namespace kelvora
