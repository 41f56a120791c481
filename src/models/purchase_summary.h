#pragma once

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvora {

// One row of the purchase list. Read strictly: texts must be texts and amounts numbers (a number written
// as text is refused), unlike the lenient detail record.
struct PurchaseSummary {
    QString id;
    QString purchaseNumber;
    QString invoiceReference;
    QString supplierName = QStringLiteral("Unknown");
    QDateTime purchaseDate; // as written: UTC with a zone designator, local time without
    std::optional<QDateTime> dueDate;
    double totalAmount = 0;
    double amountRemaining = 0;
    QString status = QStringLiteral("Pending");
    std::optional<QString> notes;
    double returnedAmount = 0;
    bool isFullyReturned = false; // only the literal true

    // Absent or null members take the defaults above (a missing purchaseDate the time of reading).
    // Throws JsonKindError for a member of the wrong kind and std::runtime_error for a date that is not
    // ISO 8601.
    static PurchaseSummary fromJson(const json& object);
};

} // namespace kelvora
