#pragma once

#include "core/container/provider_container.h"
#include "features/gst_compliance/services/gst_compliance_service.h"

#include <stdexcept>

namespace kelvora {

// Made once over the shared HTTP client, and anew whenever that client is rebuilt (a service must not
// outlive the client it calls).
inline const Provider<GstComplianceService> gstComplianceServiceProvider{
    QStringLiteral("gstComplianceService"), [](Ref&) -> std::unique_ptr<GstComplianceService> {
        throw std::logic_error("gstComplianceServiceProvider: the shared HTTP client is not wired yet");
    }};

} // namespace kelvora
