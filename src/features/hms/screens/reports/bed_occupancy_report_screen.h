#pragma once

// Occupancy of each ward, the average length of stay and the patients staying long.

#include "features/hms/screens/reports/report_screen.h"

namespace kelvora {

class BedOccupancyReportScreen : public ReportScreen {
    Q_OBJECT
public:
    explicit BedOccupancyReportScreen(ProviderContainer& scope, QWidget* parent = nullptr);

protected:
    QCoro::Task<Result<json>> fetch(HmsService& service) override;
    QWidget* build(const json& reply) override;
};

} // namespace kelvora
