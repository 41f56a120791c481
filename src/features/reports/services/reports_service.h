#pragma once

// The reports screen's calls: the day and month figures (GET /api/dashboard), the profit and loss and
// the GSTR-3B summary of a period, and the report files.
//
// The three figure calls: a 200 reply with a body is a Success with its record; a body of another shape
// "Invalid response format from server"; any other status the call's own text ("Failed to load P&L")
// with the status; no reply at all the shared client's text, or "Network error".
//
// A report file: the user picks where it goes (starting in Documents/Kelvora/Reports, made first), and
// only a 200 reply is written there, completely or not at all. Failures: "Download cancelled", the
// server's `message`, the client's text, "Download failed", or "Download error: " and what went wrong.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/reports/models/report_records.h"
#include "services/api_client.h"
#include "widgets/save_file_dialog.h"

#include <QCoro/QCoroTask>

#include <QDateTime>

#include <functional>
#include <map>
#include <optional>

namespace kelvora::reports {

class ReportsService {
public:
    static inline const QString invalidReply = QStringLiteral("Invalid response format from server");
    static constexpr std::chrono::seconds downloadTimeout{120};

    ReportsService(ApiClient& api, std::function<SaveFileDialog&()> dialog) : m_api(api), m_dialog(std::move(dialog)) {}

    // "yyyy-MM-dd" of the local date.
    static QString fmt(const QDateTime& moment);
    // Documents/Kelvora/Reports, made with any missing folders.
    static QString defaultReportsDir();

    QCoro::Task<Result<DashboardStats>> getDashboardStats();
    QCoro::Task<Result<ProfitLossData>> getProfitLoss(QDateTime from, QDateTime to);
    QCoro::Task<Result<Gstr3bSummary>> getGstr3bSummary(QDateTime from, QDateTime to);

    // Asks where to save `fileName` and fetches `path` there. The query: `from` and `to` when given,
    // then `extra` (which replaces an entry of the same name). Never throws.
    QCoro::Task<Result<QString>> downloadReport(ApiPath path, QString fileName, std::optional<QDateTime> from = {},
                                                std::optional<QDateTime> to = {},
                                                std::map<QString, QString> extra = {});

    QCoro::Task<Result<QString>> downloadSalesExcel(QDateTime from, QDateTime to);
    QCoro::Task<Result<QString>> downloadInventoryExcel();
    QCoro::Task<Result<QString>> downloadExpiryExcel();
    QCoro::Task<Result<QString>> downloadProfitLossExcel(QDateTime from, QDateTime to);
    QCoro::Task<Result<QString>> downloadGstr1Excel(QDateTime from, QDateTime to);
    QCoro::Task<Result<QString>> downloadGstr3bExcel(QDateTime from, QDateTime to);

private:
    ApiClient& m_api;
    std::function<SaveFileDialog&()> m_dialog;
};

// Made again when the shared client is (a change of server).
inline const Provider<ReportsService> reportsServiceProvider{
    QStringLiteral("reportsService"), [](Ref& ref) {
        return std::make_unique<ReportsService>(ref.watch(httpClientProvider), ref.read(saveFileDialogProvider));
    }};

} // namespace kelvora::reports
