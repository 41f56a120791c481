#include "models/purchase_summary.h"

#include "core/clock.h"

#include <stdexcept>

namespace kelvora {

namespace {

std::optional<QDateTime> strictDate(const json& object, std::string_view key)
{
    const std::optional<QString> text = strictOptText(object, key);
    if (!text)
        return std::nullopt;
    QDateTime moment = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(*text, Qt::ISODate);
    if (!moment.isValid())
        throw std::runtime_error(std::string(key) + " is not a date");
    return moment;
}

} // namespace

PurchaseSummary PurchaseSummary::fromJson(const json& o)
{
    if (!o.is_object())
        throw std::runtime_error("a purchase row is not an object");
    PurchaseSummary s;
    s.id = strictText(o, "id");
    s.purchaseNumber = strictText(o, "purchaseNumber");
    s.invoiceReference = strictText(o, "invoiceReference");
    s.supplierName = strictText(o, "supplierName", QStringLiteral("Unknown"));
    s.purchaseDate = strictDate(o, "purchaseDate").value_or(Clock::now());
    s.dueDate = strictDate(o, "dueDate");
    s.totalAmount = strictNumber(o, "totalAmount");
    s.amountRemaining = strictNumber(o, "amountRemaining");
    s.status = strictText(o, "status", QStringLiteral("Pending"));
    s.notes = strictOptText(o, "notes");
    s.returnedAmount = strictNumber(o, "returnedAmount");
    s.isFullyReturned = readFlag(o, "isFullyReturned");
    return s;
}

} // namespace kelvora
