#include "features/gst_compliance/models/gst_compliance_models.h"

namespace kelvora {
namespace {

// A member that must be a string when present; false when it has another kind.
bool strictText(const json& j, const char* key, QString& out)
{
    const json* v = jsonField(j, key);
    if (!v || v->is_null())
        return true;
    if (!v->is_string())
        return false;
    out = qs(v->get<std::string>());
    return true;
}

bool strictCount(const json& j, const char* key, qint64& out)
{
    const json* v = jsonField(j, key);
    if (!v || v->is_null())
        return true;
    if (!v->is_number_integer())
        return false;
    out = v->get<qint64>();
    return true;
}

} // namespace

std::optional<Gstr1PreviewResponse> Gstr1PreviewResponse::fromJson(const json& j)
{
    if (!j.is_object())
        return std::nullopt;
    Gstr1PreviewResponse r;
    if (!strictText(j, "period", r.period) || !strictCount(j, "b2bInvoiceCount", r.b2bInvoiceCount)
        || !strictCount(j, "b2cInvoiceCount", r.b2cInvoiceCount) || !strictCount(j, "hsnLineCount", r.hsnLineCount))
        return std::nullopt;
    return r;
}

std::optional<ApiUsageResponse> ApiUsageResponse::fromJson(const json& j)
{
    if (!j.is_object())
        return std::nullopt;
    ApiUsageResponse r;
    if (!strictText(j, "period", r.period) || !strictCount(j, "totalCalls", r.totalCalls))
        return std::nullopt;
    const json* usage = jsonField(j, "usage");
    if (usage && !usage->is_null()) {
        if (!usage->is_object())
            return std::nullopt;
        for (const auto& [name, calls] : usage->items()) {
            if (!calls.is_number_integer())
                return std::nullopt;
            r.usage.emplace_back(qs(name), calls.get<qint64>());
        }
    }
    return r;
}

} // namespace kelvora
