#pragma once

// Revenue of a period: its total, by category and by day.

#include "features/hms/screens/reports/report_screen.h"

namespace kelvora {

class RevenueReportScreen : public RangeReportScreen {
    Q_OBJECT
public:
    explicit RevenueReportScreen(ProviderContainer& scope, QWidget* parent = nullptr);

protected:
    QCoro::Task<Result<json>> fetch(HmsService& service) override;
    QWidget* build(const json& reply) override;
};

} // namespace kelvora
