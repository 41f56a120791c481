// The rules an edit of a purchase (PUT /api/purchase/{id}, purchase.cpp) is held to, so that the debit
// notes raised against it and the payments recorded on it stand: what only the notes set dropped from
// the request, what went back of each line carried over, and the refusals.

#include "core/document_store.h"
#include "core/server_context.h"
#include "routes/document_helpers.h"
#include "routes/purchase_shared.h"
#include "routes/returns_shared.h"

#include <optional>
#include <vector>

namespace kelvora::server::purchases {

// A request's purchase without what only its debit notes set on its lines: how much of each went back.
void dropReturnedCounts(json& body)
{
    if (body.contains("items") && body["items"].is_array())
        for (json& line : body["items"])
            if (line.is_object()) {
                line.erase("returnedQuantity");
                line.erase("returnedFreeQuantity");
            }
}

namespace {

// The batch a stored purchase line's goods went into, which its debit notes took them from.
QString batchOfStoredLine(const json& line)
{
    const QString id = textField(line.value("stockEntry", json::object()), "medicineId");
    return id.isEmpty() ? textField(line, "medicineId") : id;
}

}  // namespace

// An edit of a purchase with debit notes against it keeps what went back: the edited lines of the same
// batch take over what went back of the stored lines (written onto `edit`'s lines). Refused when it
// leaves less of a batch than went back, brings the bill below what the notes took off it, or turns a
// final bill into a challan or back (the notes' vouchers stand on the bill's books, and a challan is
// not in the books).
std::optional<Response> refusedAgainstDebitNotes(ServerContext& ctx, const QString& tenant, const json& existing, json& edit,
                                                 const std::vector<json>& notes)
{
    if (notes.empty())
        return std::nullopt;
    const QString named = notesNamed(notes, QStringLiteral("debit note"), "debitNoteNumber");
    const QString documentType = textField(edit, "documentType");
    if (documentType != textField(existing, "documentType"))
        return Response::error(400, QStringLiteral("This purchase has %1 against it: it cannot be turned into a %2")
                                        .arg(named, documentType == kChallan ? QStringLiteral("delivery challan")
                                                                             : QStringLiteral("final bill")));
    const json stored = existing.value("items", json::array());
    std::vector<QString> storedKeys, editedKeys;
    for (const json& line : stored)
        storedKeys.push_back(line.is_object() ? batchOfStoredLine(line) : QString());
    for (const json& line : edit["items"]) {
        const LineBatch batch = batchOfLine(ctx, tenant, line);
        editedKeys.push_back(batch.medicine ? textField(*batch.medicine, "id") : QString());
    }
    if (const auto left = carryReturned(stored, storedKeys, edit["items"], editedKeys, "itemName")) {
        const QString what = QStringLiteral("%1%2 of %3 went back to the supplier by a debit note")
                                 .arg(QString::number(left->returned, 'g', 10), left->free ? QStringLiteral(" free") : QString(),
                                      left->name);
        if (left->removed)
            return Response::error(400, QStringLiteral("%1: its line cannot be removed from the purchase").arg(what));
        return Response::error(400, QStringLiteral("%1: its %2 cannot be less than %3")
                                        .arg(what, left->free ? QStringLiteral("free quantity") : QStringLiteral("quantity"),
                                             QString::number(left->returned, 'g', 10)));
    }
    double total = 0;
    for (const json& line : edit["items"])
        total += lineMoney(line).total;
    if (money(total) + 0.005 < num(existing, "debitNoteAmount"))
        return Response::error(400, QStringLiteral("%1 took %2 off this purchase: its total cannot be less than that")
                                        .arg(notesNamed(notes, QStringLiteral("Debit note"), "debitNoteNumber"),
                                             QString::number(num(existing, "debitNoteAmount"), 'f', 2)));
    return std::nullopt;
}

// What was paid on a purchase after it was entered (`POST /api/purchase/{id}/payment`), each payment with
// a voucher of its own.
double paidSince(const json& purchase)
{
    double paid = 0;
    for (const json& payment : purchase.value("payments", json::array()))
        paid += num(payment, "amount");
    return money(paid);
}

// An edit of a purchase with payments recorded on it keeps them paid: refused when it would pay less
// than they did, bring the bill below them and what the debit notes took off, or make it a delivery
// challan (which is owed nothing, while the payments' vouchers stand in the books).
std::optional<Response> refusedAgainstPayments(const json& existing, const json& edit)
{
    const double since = paidSince(existing);
    if (since <= 0)
        return std::nullopt;
    const QString paid = QString::number(since, 'f', 2);
    if (textField(edit, "documentType") == kChallan)
        return Response::error(400, QStringLiteral("Payments of %1 are recorded on this purchase: it cannot be turned "
                                                   "into a delivery challan").arg(paid));
    if (num(edit, "amountPaid") + 0.005 < since && textField(edit, "paymentMode").compare(QLatin1String("Credit"), Qt::CaseInsensitive) == 0)
        return Response::error(400, QStringLiteral("Payments of %1 are recorded on this purchase: the amount paid "
                                                   "cannot be less than that").arg(paid));
    double total = 0;
    for (const json& line : edit.value("items", json::array()))
        total += lineMoney(line).total;
    const double settled = num(existing, "debitNoteAmount") - num(existing, "debitNoteRefund");
    if (money(total) + 0.005 < since + settled)
        return Response::error(400, QStringLiteral("Payments of %1 are recorded on this purchase: its total cannot be "
                                                   "less than %2").arg(paid, QString::number(money(since + settled), 'f', 2)));
    return std::nullopt;
}

}  // namespace kelvora::server::purchases
