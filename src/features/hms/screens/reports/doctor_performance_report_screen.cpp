/*
 * Shows one table row for each doctor in the chosen period. The service answers with a plain list,
 * while the report screens work with a single JSON value, so asList converts between the two.
 * fetch joins them, and build then walks the resulting array directly, without looking up a key.
 */
#include "features/hms/screens/reports/doctor_performance_report_screen.h"

#include "core/theme/app_colors.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/screens/reports/report_parts.h"
#include "features/hms/services/hms_service.h"

namespace kelvora {

using namespace hms::report;

namespace {

// The task is taken by value so that it lives in the coroutine while this waits. A failure is
// passed on as it is. Starting from json::array() makes an empty list an empty array and not null.
QCoro::Task<Result<json>> asList(QCoro::Task<Result<RawList>> call)
{
    Result<RawList> reply = co_await std::move(call);
    if (reply.isFailure())
        co_return reply.failure();
    json rows = json::array();
    for (json& row : reply.data())
        rows.push_back(std::move(row));
    co_return Success{std::move(rows)};
}

} // namespace

DoctorPerformanceReportScreen::DoctorPerformanceReportScreen(ProviderContainer& scope, QWidget* parent)
    : RangeReportScreen(scope, QStringLiteral("doctorPerformanceReport"), QStringLiteral("Doctor Performance Report"), parent)
{
    load();
}

QCoro::Task<Result<json>> DoctorPerformanceReportScreen::fetch(HmsService& service)
{
    // The period's two ends are read at each fetch, so a new load uses the range set at that
    // moment.
    return asList(service.getDoctorPerformanceReport(fromText(), toText()));
}

QWidget* DoctorPerformanceReportScreen::build(const json& reply)
{
    std::vector<TableRow> rows;
    for (const json& doctor : reply) {
        // Revenue is the only cell both coloured and bold; the bold is added by hand to the
        // coloured cell.
        TableCell revenue = TableCell::coloured(amountText(doctor, "revenue"), AppColors::primary);
        revenue.bold = true;
        rows.push_back({TableCell::strong(text(doctor, "doctorName", QStringLiteral("Unknown"))),
                        TableCell::plain(text(doctor, "specialty", QStringLiteral("General"))),
                        TableCell::plain(countText(doctor, "patientsCount")),
                        TableCell::plain(countText(doctor, "appointmentsCount")), revenue});
    }
    return tableCard({QStringLiteral("Doctor Name"), QStringLiteral("Specialty"), QStringLiteral("Unique Patients"),
                      QStringLiteral("Appointments"), QStringLiteral("Revenue")},
                     std::move(rows), QStringLiteral("doctorPerformanceTable"), nullptr);
}

} // namespace kelvora
