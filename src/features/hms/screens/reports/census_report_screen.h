#pragma once

// Today's inpatient census: three summary figures and a row for each ward.

#include "features/hms/screens/reports/report_screen.h"

namespace kelvora {

class CensusReportScreen : public ReportScreen {
    Q_OBJECT
public:
    explicit CensusReportScreen(ProviderContainer& scope, QWidget* parent = nullptr);

protected:
    QCoro::Task<Result<json>> fetch(HmsService& service) override;
    QWidget* build(const json& reply) override;
};

} // namespace kelvora
