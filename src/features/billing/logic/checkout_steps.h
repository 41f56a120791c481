#pragma once

// The steps of checkout that need no server and no database: the schedule-drug and credit rules, the
// lines and request to send, the queued payload and display map of a sale kept on this computer, and
// the stock each medicine loses.

#include "models/invoice_request_dto.h"
#include "models/billing_state.h"
#include "services/local_db/inventory_store.h"

namespace kelvora::checkout {

inline const QString kLocalIdPrefix = QStringLiteral("local_inv_");
// What a queued sale without a number carries in its invoiceNumber; never a number to send.
inline const QString kPendingNumber = QStringLiteral("Pending");

bool isLocalId(const std::optional<QString>& id);
bool isCreditSale(const BillingState& state);

// "Schedule H Drug: A customer must be linked to bill ..." or the prescription form; none when allowed.
std::optional<QString> scheduleError(const BillingState& state);
// The refusal of a credit sale over the customer's limit; none when allowed (reaching it exactly is).
std::optional<CreditLimitRefusal> creditLimitRefusal(const BillingState& state);
QString creditLimitMessage(const CreditLimitRefusal& refusal);

// Why the bill cannot be checked out as it stands (an edit whose invoice did not load, the schedule-drug
// rule, the customer's credit limit); none when it can.
struct Refusal {
    QString message;
    std::optional<CreditLimitRefusal> credit; // a credit sale over the limit
};
std::optional<Refusal> validate(const BillingState& state);
// How the screens read a reported error: the refusal record of a refused credit sale, or one written as
// "CREDIT_LIMIT|name|limit|outstanding|unpaid" (amounts unreadable as numbers count as 0). Such a text
// with fewer parts gives none and is not shown either (isCreditLimitText).
std::optional<CreditLimitRefusal> reportedCreditRefusal(const BillingState& state);
bool isCreditLimitText(const QString& error);

// subTotal less the lines' taxable amounts, 0 when not above 0.
double billDiscountAmount(const BillingState& state);
// prefix-INV-000042
QString localInvoiceNumber(const QString& terminalPrefix, qint64 sequence);
QString newLocalId();

// The lines as sent: the bill discount stands in for a line's missing item (retail) or scheme
// (wholesale) percent.
std::vector<BillingItemDto> linesToSend(const BillingState& state);

// The number the user asked for: the typed one, or the edited invoice's; never "Pending".
std::optional<QString> requestedNumber(const BillingState& state);

// offlineId: the new sale's local id, or for the edit of a queued sale its original local id.
InvoiceRequestDto buildRequest(const BillingState& state, std::vector<BillingItemDto> lines, double discountAmount,
                               const std::optional<QString>& localId);

// The number a sale kept on this computer shows: typed, else the local number, else "Pending".
QString queuedNumber(const BillingState& state, const std::optional<QString>& localNumber);

// The server's id of a queued sale that the synchroniser has sent: the row is "synced" and its payload
// is the server's invoice. Nothing while the sale still waits (or when the row is gone or unreadable).
std::optional<QString> sentServerId(const std::optional<localdb::Row>& queuedRow);

// The queued copy of a sent sale after its edit was saved: the server's reply, keeping the local
// prescription ids the synchroniser noted on the copy (they link late prescription uploads to it).
json refreshedCopy(const json& reply, const QString& previousPayload);

// The request as queued when the server did not take it.
json queuedPayload(const InvoiceRequestDto& request, const QString& number, const std::optional<QString>& serverEditId,
                   const std::optional<QString>& customerName = std::nullopt);

json displayMap(const BillingState& state, const QString& queueKey, const QString& number,
                const std::vector<BillingItemDto>& lines, double discountAmount, const QString& termsAndConditions);

// Base units each medicine loses by this sale, per medicine in order of first appearance; for an edit
// over the union of what the invoice held when loaded and what it holds now (a removed line gives its
// stock back). Zero deltas give no entry.
std::vector<localdb::StockDeduction> stockDeductions(const BillingState& state, const std::vector<BillingItemDto>& lines);

} // namespace kelvora::checkout
