#pragma once

// Each doctor's unique patients, appointments and revenue over a period.

#include "features/hms/screens/reports/report_screen.h"

namespace kelvora {

class DoctorPerformanceReportScreen : public RangeReportScreen {
    Q_OBJECT
public:
    explicit DoctorPerformanceReportScreen(ProviderContainer& scope, QWidget* parent = nullptr);

protected:
    QCoro::Task<Result<json>> fetch(HmsService& service) override;
    QWidget* build(const json& reply) override;
};

} // namespace kelvora
