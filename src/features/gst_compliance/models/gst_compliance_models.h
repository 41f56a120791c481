#pragma once

// What the GST compliance service answers: the month's GSTR-1 preview, the month's use of the GST
// interfaces and the outcome of an e-invoice action. Read strictly: counts must be JSON integers and
// texts JSON strings; absent and null members take their defaults, and anything else makes fromJson
// fail (the service then reports its own failure text).

#include "core/json_readers.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kelvora {

struct Gstr1PreviewResponse {
    QString period;
    qint64 b2bInvoiceCount = 0;
    qint64 b2cInvoiceCount = 0;
    qint64 hsnLineCount = 0;

    // nullopt when the body is not an object or a member has the wrong kind.
    static std::optional<Gstr1PreviewResponse> fromJson(const json& j);
};

struct ApiUsageResponse {
    QString period;
    std::vector<std::pair<QString, qint64>> usage;  // operation -> calls, in the reply's order
    qint64 totalCalls = 0;

    static std::optional<ApiUsageResponse> fromJson(const json& j);
};

// The store's e-invoice or e-way bill settings as the server keeps them. Read leniently, as the settings
// screen shows them: a flag only when it is true or false, the texts of any value (a number in its text
// form, 12.0 as "12.0"), the transport mode only when it is a text.
struct ComplianceSettings {
    bool enabled = false;
    QString username;
    QString password;                                          // empty: the server does not send it back
    bool passwordSaved = false;                                // a password is stored (passwordSet, or one sent)
    bool sandbox = true;                                       // e-invoice only
    std::optional<bool> storedSandbox;                         // the flag only when stored as true or false
    QString defaultDistanceKm;                                 // e-way bill only
    QString defaultTransportMode = QStringLiteral("Road");     // e-way bill only

    static ComplianceSettings fromJson(const json& j);
};

// A generated or cancelled IRN; the service only builds it for actions that worked.
struct EInvoiceResult {
    bool success = true;
};

} // namespace kelvora
