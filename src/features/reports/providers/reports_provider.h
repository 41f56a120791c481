#pragma once

// The reports screen's state: the period, the last figures of each of the three calls, and the outcome
// of the last report download. A load asks all three at once; a call that fails keeps the figures it
// had, and only when all three fail is there an error to show.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/reports/models/report_records.h"

#include <QCoro/QCoroTask>

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace kelvora::reports {

struct ReportsState {
    bool isLoading = false;
    bool isDownloading = false;
    std::optional<QString> errorMessage;     // only when all three calls of the last load failed
    std::optional<QString> downloadMessage;  // the outcome of the last download
    // Shared, so that a view tells new figures from those it shows by their address.
    std::shared_ptr<const DashboardStats> stats;
    std::shared_ptr<const ProfitLossData> profitLoss;
    std::shared_ptr<const Gstr3bSummary> gstSummary;
    QDateTime fromDate;
    QDateTime toDate;
};

class ReportsNotifier : public StateNotifier<ReportsState> {
public:
    static inline const QString loadFailed = QStringLiteral("Failed to load reports. Check your connection.");

    struct Sources {
        std::function<QCoro::Task<Result<DashboardStats>>()> stats;
        std::function<QCoro::Task<Result<ProfitLossData>>(QDateTime, QDateTime)> profitLoss;
        std::function<QCoro::Task<Result<Gstr3bSummary>>(QDateTime, QDateTime)> gstSummary;
    };
    using Downloader = std::function<QCoro::Task<Result<QString>>()>;

    // The period runs from 30 days before now to now; the first load starts at once.
    explicit ReportsNotifier(Sources sources);
    ~ReportsNotifier() override;

    // Loads the three for the state's period; asked while a load runs, it does nothing.
    QCoro::Task<void> loadAll();
    // A new period, loaded at once. Chosen while a load runs, the running load's figures of the period
    // are dropped when it ends (they belong to the earlier period) and the new period is loaded then.
    void setDateRange(QDateTime from, QDateTime to);
    // Runs one download and records "<label> saved to: <path>" or "Failed to download <label>: <why>".
    QCoro::Task<void> downloadReport(Downloader downloader, QString label);

private:
    Sources m_sources;
    bool m_periodChanged = false;
};

std::unique_ptr<ReportsNotifier> createReportsNotifier(Ref& ref);

inline const Provider<ReportsNotifier> reportsProvider{QStringLiteral("reports"), createReportsNotifier,
                                                       Lifetime::signedIn};

} // namespace kelvora::reports
