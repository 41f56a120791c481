#pragma once

// The lists the hospital's administration screens share, each fetched whole when a screen first watches
// it and dropped when none does: the doctor roster, the departments and the service tariff. A screen
// that changes one asks it again (refetchList) and every watching screen shows the new list.

#include "core/container/async_list.h"
#include "features/hms/services/hms_service.h"

namespace kelvora {

inline const Provider<AsyncList<HmsDoctorDto>> staffProvider{
    QStringLiteral("staff"),
    [](Ref& ref) {
        auto service = ref.read(hmsServiceProvider);
        return std::make_unique<AsyncList<HmsDoctorDto>>([service] { return service->getDoctors(); });
    },
    Lifetime::signedIn};

inline const Provider<AsyncList<HmsDepartmentDto>> departmentsProvider{
    QStringLiteral("departments"),
    [](Ref& ref) {
        auto service = ref.read(hmsServiceProvider);
        return std::make_unique<AsyncList<HmsDepartmentDto>>([service] { return service->getDepartments(); });
    },
    Lifetime::signedIn};

inline const Provider<AsyncList<ServiceChargeMasterDto>> serviceChargeProvider{
    QStringLiteral("serviceCharges"),
    [](Ref& ref) {
        auto service = ref.read(hmsServiceProvider);
        return std::make_unique<AsyncList<ServiceChargeMasterDto>>([service] { return service->getServiceCharges(); });
    },
    Lifetime::signedIn};

} // namespace kelvora
