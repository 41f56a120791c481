/*
 * Turns the service's JSON replies into typed values in two manners. The preview and usage readers
 * reject the whole reply as nullopt when a member has the wrong kind, so no half-read figures get
 * out. The settings reader has no failure result and falls back member by member.
 */
#include "features/gst_compliance/models/gst_compliance_models.h"

namespace kelvora {
std::optional<Gstr1PreviewResponse> Gstr1PreviewResponse::fromJson(const json& j)
{
    if (!j.is_object())
        return std::nullopt;
    Gstr1PreviewResponse r;
    try {
        r.period = strictText(j, "period", r.period);
        r.b2bInvoiceCount = strictOptInt(j, "b2bInvoiceCount").value_or(r.b2bInvoiceCount);
        r.b2cInvoiceCount = strictOptInt(j, "b2cInvoiceCount").value_or(r.b2cInvoiceCount);
        r.hsnLineCount = strictOptInt(j, "hsnLineCount").value_or(r.hsnLineCount);
    } catch (const JsonKindError&) {
        return std::nullopt;
    }
    return r;
}

ComplianceSettings ComplianceSettings::fromJson(const json& j)
{
    ComplianceSettings s;
    s.enabled = readFlag(j, "enabled", false);
    s.username = readAnyText(j, "username");
    s.password = readAnyText(j, "password");
    // A password in the reply counts as saved even when passwordSet is absent or false.
    s.passwordSaved = !s.password.isEmpty() || readFlag(j, "passwordSet", false);
    s.sandbox = readFlag(j, "sandbox", true);
    // `sandbox` alone can't tell a stored true from its default of true, so storedSandbox stays
    // empty unless the reply holds a real boolean.
    if (const json* sandbox = jsonField(j, "sandbox"); sandbox && sandbox->is_boolean())
        s.storedSandbox = sandbox->get<bool>();
    s.defaultDistanceKm = readAnyText(j, "defaultDistanceKm");
    if (const json* mode = jsonField(j, "defaultTransportMode"); mode && mode->is_string())
        s.defaultTransportMode = qs(mode->get<std::string>());
    return s;
}

std::optional<ApiUsageResponse> ApiUsageResponse::fromJson(const json& j)
{
    if (!j.is_object())
        return std::nullopt;
    ApiUsageResponse r;
    try {
        r.period = strictText(j, "period", r.period);
        r.totalCalls = strictOptInt(j, "totalCalls").value_or(r.totalCalls);
    } catch (const JsonKindError&) {
        return std::nullopt;
    }
    const json* usage = jsonField(j, "usage");
    // An absent or null usage leaves the list empty and is no failure.
    if (usage && !usage->is_null()) {
        if (!usage->is_object())
            return std::nullopt;
        for (const auto& [name, calls] : usage->items()) {
            // One count such as 12.0 or "12" fails the whole reply, as neither is a JSON integer.
            if (!calls.is_number_integer())
                return std::nullopt;
            r.usage.emplace_back(qs(name), calls.get<qint64>());
        }
    }
    return r;
}

} // namespace kelvora
