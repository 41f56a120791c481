#pragma once

// The GST compliance screen's state: the filing period the user chose (month and year), the last GSTR-1
// preview and usage figures received, one loading flag shared by both requests and the last failure.
// A preview is not asked for while either request runs; the usage is asked for at any time. A figure
// once received stays until a newer one replaces it.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "features/gst_compliance/models/gst_compliance_models.h"

#include <QCoro/QCoroTask>

#include <QDate>

#include <optional>

namespace kelvora {

class GstComplianceService;

struct GstComplianceState {
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<Gstr1PreviewResponse> gstr1Preview;
    std::optional<ApiUsageResponse> usageData;
    int selectedMonth = 1;
    int selectedYear = 2000;

    // The first day of the chosen month.
    QDate period() const { return QDate(selectedYear, selectedMonth, 1); }
    // "032026" and "2026-03".
    QString periodString() const;
    QString usagePeriodString() const;
};

class GstComplianceNotifier : public StateNotifier<GstComplianceState> {
    Q_OBJECT
public:
    // Starts at the current month of the clock.
    explicit GstComplianceNotifier(GstComplianceService& service);
    ~GstComplianceNotifier() override;

    // Changes the period only; nothing is fetched.
    void setPeriod(int month, int year);
    QCoro::Task<void> loadGstr1Preview();
    QCoro::Task<void> loadUsage();

private:
    GstComplianceService& m_service;
};

extern const Provider<GstComplianceNotifier> gstComplianceProvider;

} // namespace kelvora
