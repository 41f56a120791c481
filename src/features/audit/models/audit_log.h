#pragma once

// One entry of the administrator's audit log (who changed which record when, with its fields before and
// after), the log's filters, and the comparison of an entry's fields that its change dialog shows.

#include "core/json_readers.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

struct AuditLog {
    QDateTime createdAt;
    QString userName = QStringLiteral("Unknown User");
    QString action;     // "Added", "Modified", "Deleted"
    QString entityType; // "Medicine", "Invoice", "OperatingExpense", ...
    QString entityId;
    QString oldValue = QStringLiteral("{}"); // the record's fields as the text of a JSON object
    QString newValue = QStringLiteral("{}");

    // Every member must be text or null, and createdAt a date-time; anything else throws
    // std::runtime_error naming the member. `now` is taken for an absent creation time.
    static AuditLog fromJson(const json& j, const QDateTime& now);
};

struct AuditFilters {
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    std::optional<QString> action;
    std::optional<QString> entityType;

    bool operator==(const AuditFilters&) const = default;
};

// One field of the change dialog's comparison.
struct AuditDiffRow {
    QString field;
    QString previous; // "-" when absent or null
    QString next;
    bool changed = false;
};

struct AuditDiff {
    bool modification = false;      // the entry's action is "MODIFIED" in any letter case
    bool noFields = true;           // neither side has a field: "No data recorded for this event."
    std::vector<AuditDiffRow> rows; // in the order of the fields' character codes; a modification lists only changes
};

// Compares the fields of an entry's old and new values. A side that is not a JSON object reads as none.
AuditDiff auditDiff(const QString& oldValue, const QString& newValue, const QString& action);
// A value as the dialog writes it: texts without quotes, 5.0 as "5.0", 1e3 as "1000.0", objects as
// "{key: value, ...}" and lists as "[a, b]".
QString auditValueText(const json& value);

} // namespace kelvora
