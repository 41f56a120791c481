/*
 * Takes a finished cart through checkout: it decides whether the sale may go ahead, prepares the
 * request for the server, and builds the records kept for a queued sale. validate gives the first
 * reason to refuse. linesToSend fixes the discounts on a copy of the lines, and those lines can
 * then feed buildRequest, displayMap and stockDeductions. Totals are read from the state as they
 * stand, so the cart must be recalculated beforehand. A prefix on the id tells a sale made on this
 * machine from one the server has numbered.
 */
#include "features/billing/logic/checkout_steps.h"

#include "core/calc_engine/paise.h"
#include "core/clock.h"
#include "core/json_parse.h"

#include <QUuid>

#include <algorithm>

namespace kelvora::checkout {

namespace {

QString money2(double value) { return QString::number(value, 'f', 2); }

// "General" is the schedule makeLine gives when the medicine has none, so it counts as
// unrestricted, as does empty text. The comparison is case-sensitive.
bool isScheduled(const BillingItemDto& line)
{
    return line.schedule != QLatin1String("General") && !line.schedule.isEmpty();
}

} // namespace

bool isLocalId(const std::optional<QString>& id) { return id && id->startsWith(kLocalIdPrefix); }

bool isCreditSale(const BillingState& state) { return state.paymentMode.toLower() == QLatin1String("credit"); }

// The message names all scheduled medicines but takes its heading from the first: lines A under H
// and B under X give "Schedule H Drug: ... bill A, B." The customer is asked for before the
// prescription, so a bill lacking both gets the two messages one after the other.
std::optional<QString> scheduleError(const BillingState& state)
{
    QStringList names;
    QString schedule;
    for (const auto& line : state.cart)
        if (isScheduled(line)) {
            if (names.isEmpty())
                schedule = line.schedule;
            names << line.medicineName;
        }
    if (names.isEmpty())
        return std::nullopt;
    const QString head = QStringLiteral("Schedule ") + schedule + QStringLiteral(" Drug: ");
    if (!state.selectedCustomer)
        return head + QStringLiteral("A customer must be linked to bill ") + names.join(QStringLiteral(", ")) + u'.';
    if (state.prescriptionIds.isEmpty())
        return head + QStringLiteral("A valid prescription must be attached to bill ") + names.join(QStringLiteral(", ")) +
               u'.';
    return std::nullopt;
}

// Applies to credit sales with a known customer who has a limit above zero; a limit of zero or
// less counts as no limit. With a limit of 1000, 800 outstanding and a bill of 300, receiving 100
// leaves 200 unpaid and passes at exactly 1000, while receiving 99.99 is refused.
std::optional<CreditLimitRefusal> creditLimitRefusal(const BillingState& state)
{
    if (!state.selectedCustomer || !isCreditSale(state))
        return std::nullopt;
    const Customer& customer = *state.selectedCustomer;
    if (!customer.creditLimit)
        return std::nullopt;
    const double limit = *customer.creditLimit;
    const double outstanding = customer.outstandingAmount.value_or(0.0);
    double unpaid = state.grandTotal - state.amountReceived;
    // An overpaid bill counts as nothing unpaid, so the surplus does not lower what the customer
    // already owes in the check below.
    if (!(toPaise(unpaid) > 0))
        unpaid = 0;
    // In paise: reaching the limit exactly is allowed, whatever fractions the doubles carry.
    if (!(toPaise(limit) > 0) || !(toPaise(outstanding) + toPaise(unpaid) > toPaise(limit)))
        return std::nullopt;
    return CreditLimitRefusal{customer.name.value_or(QStringLiteral("Customer")), limit, outstanding, unpaid};
}

QString creditLimitMessage(const CreditLimitRefusal& r)
{
    return QStringLiteral("Credit limit exceeded for ") + r.customerName + QStringLiteral(": limit ₹") +
           money2(r.creditLimit) + QStringLiteral(", outstanding ₹") + money2(r.outstanding) +
           QStringLiteral(", this bill ₹") + money2(r.unpaid) + u'.';
}

// The order matters because only the first refusal is returned. A failed load comes first, since
// the state may then not match the invoice being edited. The credit refusal also carries its
// figures, so a caller can show them apart from the text.
std::optional<Refusal> validate(const BillingState& state)
{
    if (state.editLoadFailed)
        return Refusal{QStringLiteral("The invoice could not be loaded for editing. Close this page and open the invoice again."),
                       std::nullopt};
    if (const auto message = scheduleError(state))
        return Refusal{*message, std::nullopt};
    if (const auto refusal = creditLimitRefusal(state))
        return Refusal{creditLimitMessage(*refusal), *refusal};
    return std::nullopt;
}

bool isCreditLimitText(const QString& error)
{
    return error.startsWith(QStringLiteral("CREDIT_LIMIT|"));
}

// The figures stored on the state win. Otherwise they are read from an error such as
// "CREDIT_LIMIT|Customer|1000|800|250": name, limit, outstanding, unpaid. Fewer than five parts
// give no refusal, while an amount that is not a number reads as 0 so the rest can still be shown.
std::optional<CreditLimitRefusal> reportedCreditRefusal(const BillingState& state)
{
    if (state.creditLimitRefusal)
        return state.creditLimitRefusal;
    if (!state.error || !isCreditLimitText(*state.error))
        return std::nullopt;
    const QStringList parts = state.error->split(QLatin1Char('|'));
    if (parts.size() < 5)
        return std::nullopt;
    const auto amount = [](const QString& text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok ? value : 0.0;
    };
    return CreditLimitRefusal{parts[1], amount(parts[2]), amount(parts[3]), amount(parts[4])};
}

// Takes the discount as the gap between the subtotal and the lines' taxable amounts: 200 against
// 95 + 85 gives 20. A gap below zero, as rounding may leave, becomes 0.
double billDiscountAmount(const BillingState& state)
{
    double taxable = 0;
    for (const auto& line : state.cart)
        taxable += line.finalTaxableAmount;
    const double amount = state.subTotal - taxable;
    return amount > 0 ? amount : 0.0;
}

QString localInvoiceNumber(const QString& terminalPrefix, qint64 sequence)
{
    // Six digits is a minimum width, not a limit: T1 and 42 give T1-INV-000042, and a sequence
    // past 999999 simply grows longer.
    return terminalPrefix + QStringLiteral("-INV-") + QStringLiteral("%1").arg(sequence, 6, 10, QLatin1Char('0'));
}

QString newLocalId() { return kLocalIdPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Writes the bill's discount onto the lines that have none, by the same choice recalculateTotals
// makes, so the lines sent carry the percents their amounts were computed with. The cart is copied
// and keeps its zeros, which lets a later change of the bill's discount still reach those lines.
std::vector<BillingItemDto> linesToSend(const BillingState& state)
{
    std::vector<BillingItemDto> lines = state.cart;
    if (!(state.discountPercent > 0))
        return lines;
    for (auto& line : lines) {
        if (state.isWholesale) {
            if (line.schemeDiscountPercent <= 0)
                line.schemeDiscountPercent = state.discountPercent;
        } else if (line.itemDiscountPercent <= 0) {
            line.itemDiscountPercent = state.discountPercent;
        }
    }
    return lines;
}

// Blank text and the pending placeholder both mean that nobody asked for a number, so the
// placeholder is not sent as if it were a real one.
std::optional<QString> requestedNumber(const BillingState& state)
{
    if (!state.customInvoiceNumber || state.customInvoiceNumber->trimmed().isEmpty() ||
        *state.customInvoiceNumber == kPendingNumber)
        return std::nullopt;
    return state.customInvoiceNumber;
}

InvoiceRequestDto buildRequest(const BillingState& state, std::vector<BillingItemDto> lines, double discountAmount,
                               const std::optional<QString>& localId)
{
    InvoiceRequestDto request;
    if (state.selectedCustomer)
        request.customerId = state.selectedCustomer->id;
    request.paymentMode = state.paymentMode;
    request.items = std::move(lines);
    request.discountAmount = discountAmount;
    request.billDiscountPercent = state.discountPercent;
    request.amountReceived = state.amountReceived;
    request.excludeFromGst = state.excludeFromGst;
    request.isZeroGst = state.isZeroGst;
    request.prescriptionIds = state.prescriptionIds;
    request.isWholesale = state.isWholesale;
    request.invoiceDate = state.effectiveInvoiceDate();
    request.invoiceNumber = requestedNumber(state);
    // A given local id comes first. Without one, editing a sale that still has a local id reuses
    // that id, and editing an invoice with a server id leaves offlineId unset.
    if (localId)
        request.offlineId = localId;
    else if (isLocalId(state.editingInvoiceId))
        request.offlineId = state.editingInvoiceId; // the queued sale keeps its identity on the server
    return request;
}

// A typed number wins over the terminal's own, and the pending placeholder is the last resort, so
// a queued sale has some number to show.
QString queuedNumber(const BillingState& state, const std::optional<QString>& localNumber)
{
    if (const auto typed = requestedNumber(state))
        return *typed;
    return localNumber.value_or(kPendingNumber);
}

// Gives the server's id for a queued sale that has since been sent. The row must be marked synced
// and its payload must hold an id; a local id there is rejected, because it would not name an
// invoice on the server.
std::optional<QString> sentServerId(const std::optional<localdb::Row>& queuedRow)
{
    if (!queuedRow || queuedRow->value(QStringLiteral("status")).toString() != QLatin1String("synced"))
        return std::nullopt;
    const json payload = parseJson(queuedRow->value(QStringLiteral("payload")).toString()).value;
    if (!payload.is_object())
        return std::nullopt;
    const QString serverId = readString(payload, "id").trimmed();
    if (serverId.isEmpty() || serverId.startsWith(kLocalIdPrefix))
        return std::nullopt;
    return serverId;
}

// The server's reply replaces the stored copy, but the local prescription ids are carried over
// when the reply has none, or the link to them would be lost. An old payload that is not a JSON
// object adds nothing.
json refreshedCopy(const json& reply, const QString& previousPayload)
{
    json copy = reply;
    const json previous = parseJson(previousPayload).value;
    if (const json* ids = previous.is_object() ? jsonField(previous, "localPrescriptionIds") : nullptr;
        ids && !copy.contains("localPrescriptionIds"))
        copy["localPrescriptionIds"] = *ids;
    return copy;
}

json queuedPayload(const InvoiceRequestDto& request, const QString& number, const std::optional<QString>& serverEditId,
                   const std::optional<QString>& customerName)
{
    json payload = request.toJson();
    // Set after toJson so that it replaces whatever number the request wrote; the queued copy may
    // hold a local or pending number that the request itself leaves out.
    payload["invoiceNumber"] = ss(number);
    // The invoice list shows the queued sale by its customer's name (the request names the customer by
    // id only); the synchroniser sends the request's own keys, so the server never gets this one.
    if (customerName)
        payload["customerName"] = ss(*customerName);
    if (serverEditId)
        payload["id"] = ss(*serverEditId);
    return payload;
}

json displayMap(const BillingState& state, const QString& queueKey, const QString& number,
                const std::vector<BillingItemDto>& lines, double discountAmount, const QString& termsAndConditions)
{
    const bool credit = isCreditSale(state);
    // A sale that is not on credit counts as paid in full, whatever amount was entered. On credit,
    // a total of 500 with 200 received leaves 300 remaining; 600 received is capped at 500, so the
    // remainder does not go negative.
    const double amountPaid = credit ? std::min(state.amountReceived, state.grandTotal) : state.grandTotal;
    const double amountRemaining = state.grandTotal - amountPaid;
    json items = json::array();
    for (const auto& line : lines)
        items.push_back(line.toJson());
    json map;
    map["localId"] = ss(queueKey);
    // The key is also the invoice's id once the server has given one; a local key leaves the id
    // null, so it is not taken for a server id.
    map["id"] = queueKey.startsWith(kLocalIdPrefix) ? json(nullptr) : json(ss(queueKey));
    map["invoiceNumber"] = ss(number);
    map["items"] = std::move(items);
    map["subTotal"] = state.subTotal;
    map["gstTotal"] = state.gstTotal;
    map["discountAmount"] = discountAmount;
    map["amountPaid"] = amountPaid;
    map["amountRemaining"] = amountRemaining;
    map["isPaid"] = credit ? amountRemaining <= 0 : true;
    map["totalAmount"] = state.grandTotal;
    map["createdAt"] = ss(isoDateTime(Clock::now()));
    map["paymentMode"] = ss(state.paymentMode);
    // An empty customer stands in when none is selected, so the lookups below need no null check
    // and come out as null. It must stay a named object, because the reference on the next line
    // may be bound to it.
    const Customer none;
    const Customer& customer = state.selectedCustomer ? *state.selectedCustomer : none;
    // The customer's detail, else the other name it goes by; null when it has neither.
    const auto detail = [](const std::optional<QString>& value, const std::optional<QString>& other = {}) {
        const std::optional<QString>& chosen = value ? value : other;
        return chosen ? json(ss(*chosen)) : json(nullptr);
    };
    map["customerName"] = detail(customer.name);
    map["customerPhone"] = detail(customer.phoneNumber, customer.phone);
    map["customerAddress"] = detail(customer.address);
    map["customerGstNumber"] = detail(customer.gstNumber);
    map["customerState"] = detail(customer.state);
    map["customerStateCode"] = detail(customer.stateCode);
    map["customerDlNumber"] = detail(customer.drugLicenceNumber, customer.dlNumber);
    map["customerPanNumber"] = detail(customer.panNumber);
    map["customerFoodLicenceNumber"] = detail(customer.foodLicenceNumber);
    map["customerAadharNumber"] = detail(customer.aadharNumber);
    map["isWholesale"] = state.isWholesale;
    map["isZeroGst"] = state.isZeroGst;
    map["excludeFromGst"] = state.excludeFromGst;
    map["syncStatus"] = "pending";
    map["termsAndConditions"] = ss(termsAndConditions);
    return map;
}

// Gives the net change in base units, one entry per medicine even when several lines share it. For
// an edited sale the original quantities are taken off again: 10 sold before and 4 now gives -6,
// which puts 6 back. A medicine removed from the bill still gets its negative entry when the
// original quantities were recorded.
std::vector<localdb::StockDeduction> stockDeductions(const BillingState& state, const std::vector<BillingItemDto>& lines)
{
    std::vector<localdb::StockDeduction> entries;
    // The returned reference points into the vector, and a later call may add an entry and move
    // the storage, so it has to be used before the next call.
    auto entryFor = [&](const QString& medicineId) -> double& {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const localdb::StockDeduction& e) { return e.medicineId == medicineId; });
        if (it == entries.end()) {
            entries.push_back({medicineId, 0.0});
            return entries.back().quantityToDeduct;
        }
        return it->quantityToDeduct;
    };
    for (const auto& line : lines)
        entryFor(line.medicineId) += line.baseQuantityEquivalent();
    if (state.isEditing()) {
        if (!state.originalQuantities.empty()) {
            for (const auto& original : state.originalQuantities)
                entryFor(original.medicineId) -= original.baseQuantity;
        } else {
            // Without a recorded list, the original quantity stored on each line is used instead.
            for (const auto& line : lines)
                entryFor(line.medicineId) -= line.originalInvoiceQty;
        }
    }
    // Medicines whose quantity did not change in the edit net to zero and are dropped, so no empty
    // deduction is passed on.
    std::erase_if(entries, [](const localdb::StockDeduction& e) { return e.quantityToDeduct == 0; });
    return entries;
}

} // namespace kelvora::checkout
