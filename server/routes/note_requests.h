#pragma once

// What a sales return (a credit note) and a purchase return (a debit note) read alike in a request and
// make alike of it: each asked-for line checked, the document's line it names, what is left of that line,
// the note's number, and the account the money comes back through.

#include "core/document_store.h"
#include "core/http.h"
#include "core/server_context.h"
#include "routes/accounting_postings.h"

#include <QString>

#include <cmath>
#include <optional>

namespace kelvora::server::note_requests {

// Units of a line not yet returned, paid and free.
inline double leftPaid(const json& line) { return std::max(0.0, num(line, "quantity") - num(line, "returnedQuantity")); }
inline double leftFree(const json& line) { return std::max(0.0, num(line, "freeQuantity") - num(line, "returnedFreeQuantity")); }

// The refusal of an asked-for line that is no object, whose quantityToReturn or freeQuantityToReturn is
// not a number of 0 or more, or that asks for nothing.
inline std::optional<Response> refusedItem(const json& item)
{
    if (!item.is_object())
        return Response::error(400, QStringLiteral("Every item must be an object"));
    for (const char* key : {"quantityToReturn", "freeQuantityToReturn"})
        if (item.contains(key) && (!item[key].is_number() || item[key].get<double>() < 0))
            return Response::error(400, QStringLiteral("%1 must be a number of 0 or more").arg(QLatin1String(key)));
    if (num(item, "quantityToReturn") <= 0 && num(item, "freeQuantityToReturn") <= 0)
        return Response::error(400, QStringLiteral("Every item needs a quantity to return"));
    return std::nullopt;
}

// Whether `qty` paid and `free` free units fit in what is left of a line.
inline bool fitsIn(double qty, double free, double paidLeft, double freeLeft)
{
    return qty <= paidLeft + 1e-9 && free <= freeLeft + 1e-9;
}

// The refusal of more than is left of the line `name`.
inline std::optional<Response> refusedBeyondLeft(double qty, double free, double paidLeft, double freeLeft, const QString& name)
{
    if (qty > paidLeft + 1e-9)
        return Response::error(400, QStringLiteral("Only %1 of %2 can be returned").arg(QString::number(std::max(0.0, paidLeft), 'g', 10), name));
    if (free > freeLeft + 1e-9)
        return Response::error(400, QStringLiteral("Only %1 free of %2 can be returned").arg(QString::number(std::max(0.0, freeLeft), 'g', 10), name));
    return std::nullopt;
}

// The line of `count` an asked-for line means: among the lines `names` accepts (the same medicine may
// stand on several, a batch each), the first that `fits` (still has what is asked), else the last one
// named, whose refusal then says what is left of it; none when no line is named.
template <class Names, class Fits>
std::optional<size_t> namedLine(size_t count, Names names, Fits fits)
{
    std::optional<size_t> found;
    for (size_t i = 0; i < count; ++i) {
        if (!names(i))
            continue;
        found = i;
        if (fits(i))
            break;
    }
    return found;
}

// The next number of a tenant's notes of one kind, `prefix` and four digits ("CN-0001"), counted in the
// store's `sequence` meta value. Inside the transaction that stores the note.
inline QString nextNoteNumber(ServerContext& ctx, const QString& sequence, const QString& tenant, const QString& prefix)
{
    const QString key = QStringLiteral("%1:%2").arg(sequence, tenant);
    const int n = ctx.store.meta(key).toInt() + 1;
    ctx.store.setMeta(key, QString::number(n));
    return QStringLiteral("%1-%2").arg(prefix).arg(n, 4, 10, QLatin1Char('0'));
}

// The account money of a document paid by `paymentMode` comes back through: the cash account for a
// credit document, else the account of that mode.
inline const char* moneyBackAccount(const QString& paymentMode)
{
    return paymentMode.compare(QLatin1String("Credit"), Qt::CaseInsensitive) == 0 ? "1001" : moneyAccount(paymentMode);
}

} // namespace kelvora::server::note_requests
