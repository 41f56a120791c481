/*
 * Reads an audit entry from JSON and compares the two texts of its record field by field.
 * auditDiff() parses each side with fieldsOf(), merges the keys of both into one sorted list and
 * makes a row from the sideText() of each side. Values are compared as the texts auditValueText()
 * writes, not as JSON.
 */
#include "features/audit/models/audit_log.h"

#include "core/json_parse.h"

#include <algorithm>

namespace kelvora {

AuditLog AuditLog::fromJson(const json& j, const QDateTime& now)
{
    if (!j.is_object())
        throw std::runtime_error("an audit entry is not an object");
    AuditLog log;
    log.createdAt = strictOptDateTime(j, "createdAt").value_or(now);
    // The name comes first, then the id; with neither, the default "Unknown User" stays.
    if (auto name = strictOptText(j, "userName"))
        log.userName = *name;
    else if (auto id = strictOptText(j, "userId"))
        log.userName = *id;
    log.action = strictText(j, "action");
    log.entityType = strictText(j, "entityType");
    log.entityId = strictText(j, "entityId");
    log.oldValue = strictText(j, "oldValue", log.oldValue);
    log.newValue = strictText(j, "newValue", log.newValue);
    return log;
}

QString auditValueText(const json& value)
{
    // Calls itself for nested values: {"a": ["x", "y"]} becomes {a: [x, y]}.
    if (value.is_string())
        return qs(value.get<std::string>());
    if (value.is_object()) {
        QStringList parts;
        for (const auto& [key, item] : value.items())
            parts << qs(key) + QStringLiteral(": ") + auditValueText(item);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.is_array()) {
        QStringList parts;
        for (const json& item : value)
            parts << auditValueText(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return jsonText(value);
}

namespace {

json fieldsOf(const QString& text)
{
    if (text.isEmpty())
        return json::object();
    const json parsed = parseJson(text).value;
    return parsed.is_object() ? parsed : json::object();
}

QString sideText(const json& fields, const std::string& key)
{
    const auto it = fields.find(key);
    // Absent and null both read "-", so a field that goes from null to absent does not count as
    // changed.
    return it == fields.end() || it->is_null() ? QStringLiteral("-") : auditValueText(*it);
}

} // namespace

AuditDiff auditDiff(const QString& oldValue, const QString& newValue, const QString& action)
{
    const json before = fieldsOf(oldValue);
    const json after = fieldsOf(newValue);
    std::vector<std::string> keys;
    for (const auto& [key, _] : before.items())
        keys.push_back(key);
    for (const auto& [key, _] : after.items())
        keys.push_back(key);
    // Byte order of UTF-8 is the order of the characters' codes: "Zeta" before "alpha".
    std::sort(keys.begin(), keys.end());
    // unique() drops equal neighbours only, so the sort must come first: a, b and b, c give a, b,
    // b, c and then a, b, c.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    AuditDiff diff;
    diff.modification = action.toUpper() == QLatin1String("MODIFIED");
    // Taken before unchanged rows are skipped: a modification without differences has no rows, yet
    // noFields is false.
    diff.noFields = keys.empty();
    for (const std::string& key : keys) {
        AuditDiffRow row{qs(key), sideText(before, key), sideText(after, key), false};
        row.changed = row.previous != row.next;
        if (diff.modification && !row.changed)
            continue;
        diff.rows.push_back(std::move(row));
    }
    return diff;
}

} // namespace kelvora
