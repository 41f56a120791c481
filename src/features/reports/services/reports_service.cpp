/*
 * Fetches the figures of the reports page and saves report files, as coroutine tasks that end in a
 * Result. The figure calls pass their request to one shared reader, which awaits it, maps an
 * ApiError or an unusable reply to a Failure and builds the record. The file calls differ in path,
 * suggested name and query, and run through one download routine that asks for a target first and
 * contacts the server afterwards. Periods and file names use the same local-date text, so a saved
 * file's name matches the days that were asked for.
 */
#include "features/reports/services/reports_service.h"

#include "core/clock.h"
#include "core/json_parse.h"

#include <QApplication>
#include <QDir>

#include <exception>

namespace kelvora::reports {

namespace {

// Reads a 200 reply's body into a record; any other outcome is a failure with `failed` or the
// client's text.
template <class T>
QCoro::Task<Result<T>> readFigures(QCoro::Task<ApiResponse> request, QString failed)
{
    // Declared outside the try so that the checks below can still read it once the request has
    // finished.
    ApiResponse reply;
    try {
        reply = co_await std::move(request);
    } catch (const ApiError& e) {
        co_return Failure(e.message().isEmpty() ? QStringLiteral("Network error") : e.message());
    }
    // A 200 reply with null data fails here too, so this Failure can carry status 200 together
    // with the call's own text.
    if (reply.statusCode != 200 || reply.data.is_null())
        co_return Failure(failed, reply.statusCode);
    try {
        // The record's fromJson signals a body it can't read by throwing; the catch turns that
        // into a Failure which keeps the reply's status.
        co_return Success{T::fromJson(reply.data)};
    } catch (const std::exception&) {
        co_return Failure(ReportsService::invalidReply, reply.statusCode);
    }
}

// The server's `message` in an error reply's body, if it has one.
std::optional<QString> bodyMessage(const ApiResponse& reply)
{
    // Data that is already parsed is preferred; the raw body is parsed only when there is none,
    // and text that isn't JSON leaves `body` null.
    json body = reply.data;
    if (body.is_null()) {
        JsonParseResult parsed = parseJson(reply.body);
        if (parsed.ok())
            body = std::move(parsed.value);
    }
    // A `message` that isn't a string counts as absent, which lets callers fall back with
    // value_or.
    if (const json* message = jsonField(body, "message"); message && message->is_string())
        return qs(message->get<std::string>());
    return std::nullopt;
}

// The time of day is dropped: 1 March 00:00 to 31 March 23:59 becomes from=…-03-01 and to=…-03-31.
ApiQuery periodQuery(const QDateTime& from, const QDateTime& to)
{
    return ApiQuery{{QStringLiteral("from"), ReportsService::fmt(from)}, {QStringLiteral("to"), ReportsService::fmt(to)}};
}

} // namespace

// Converts to local time before taking the date, since the day can differ: 20:00 UTC on 31 March
// is 1 April at UTC+5:30.
QString ReportsService::fmt(const QDateTime& moment) { return moment.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")); }

QString ReportsService::defaultReportsDir()
{
    return SaveFileDialog::reportsFolder();
}

// Not a coroutine itself: it hands the request to readFigures and returns that task, with the
// template argument choosing the record to build.
QCoro::Task<Result<DashboardStats>> ReportsService::getDashboardStats()
{
    return readFigures<DashboardStats>(m_api.get(ApiPath("/api/dashboard")), QStringLiteral("Failed to load dashboard"));
}

QCoro::Task<Result<ProfitLossData>> ReportsService::getProfitLoss(QDateTime from, QDateTime to)
{
    const ApiQuery query = periodQuery(from, to);
    return readFigures<ProfitLossData>(m_api.get(ApiPath("/api/reports/profit-loss"), query), QStringLiteral("Failed to load P&L"));
}

QCoro::Task<Result<Gstr3bSummary>> ReportsService::getGstr3bSummary(QDateTime from, QDateTime to)
{
    const ApiQuery query = periodQuery(from, to);
    return readFigures<Gstr3bSummary>(m_api.get(ApiPath("/api/reports/gstr3b"), query), QStringLiteral("Failed to load GST"));
}

// The parameters are taken by value because a coroutine keeps its own copies in its frame;
// references to a caller's temporaries would dangle while the dialog is open.
QCoro::Task<Result<QString>> ReportsService::downloadReport(ApiPath path, QString fileName, std::optional<QDateTime> from,
                                                            std::optional<QDateTime> to, std::map<QString, QString> extra)
{
    try {
        // A std::map iterates by name, so `order` records separately when each name was first put.
        std::map<QString, QString> entries;
        std::vector<QString> order;
        // Putting a name again changes its value but not its place: an extra `from` replaces the
        // date and still comes first.
        const auto put = [&](const QString& name, const QString& value) {
            if (entries.find(name) == entries.end())
                order.push_back(name);
            entries[name] = value;
        };
        if (from)
            put(QStringLiteral("from"), fmt(*from));
        if (to)
            put(QStringLiteral("to"), fmt(*to));
        for (const auto& [name, value] : extra)
            put(name, value);
        ApiQuery query;
        for (const QString& name : order)
            query.add(name, entries[name]);

        const QString folder = defaultReportsDir();
        // The extension is what follows the last dot, "xlsx" for "GSTR1_….xlsx"; a name without a
        // dot is passed whole.
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot >= 0 ? fileName.mid(dot + 1) : fileName;
        const SaveFileDialog::Request ask{QStringLiteral("Save Report"), fileName, extension, folder};
        const QString target = co_await m_dialog().ask(ask, QApplication::activeWindow());
        // An empty path means the user backed out; the server has not been contacted yet.
        if (target.isEmpty())
            co_return Failure(QStringLiteral("Download cancelled"));

        ApiResponse reply;
        // Caught apart from the outer handler so that the server's own message can replace the
        // client's text, without the "Download error: " prefix.
        try {
            reply = co_await m_api.downloadToFile(std::move(path), std::move(query), target,
                                                  std::chrono::duration_cast<std::chrono::milliseconds>(downloadTimeout));
        } catch (const ApiError& e) {
            QString message = e.message().isEmpty() ? QStringLiteral("Download failed") : e.message();
            if (e.response())
                message = bodyMessage(*e.response()).value_or(message);
            co_return Failure(message);
        }
        // Only the report itself is kept: an error reply is never written as if it were one.
        if (reply.statusCode != 200)
            co_return Failure(bodyMessage(reply).value_or(QStringLiteral("Download failed (status %1)").arg(reply.statusCode)),
                              reply.statusCode);
        // The value handed back is the path the user picked, which may differ from the suggested
        // name.
        co_return Success{target};
    } catch (const std::exception& e) {
        co_return Failure(QStringLiteral("Download error: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<Result<QString>> ReportsService::downloadSalesExcel(QDateTime from, QDateTime to)
{
    return downloadReport(ApiPath("/api/reports/sales-export/excel"),
                          QStringLiteral("Sales_Report_%1_%2.xlsx").arg(fmt(from), fmt(to)), from, to);
}

// Sends no period; the date in the file name is the day of the download.
QCoro::Task<Result<QString>> ReportsService::downloadInventoryExcel()
{
    return downloadReport(ApiPath("/api/reports/inventory-valuation/excel"),
                          QStringLiteral("Inventory_Valuation_%1.xlsx").arg(fmt(Clock::now())));
}

// The two nullopts leave out the period so that `extra` can be given; the query is just
// daysAhead=30.
QCoro::Task<Result<QString>> ReportsService::downloadExpiryExcel()
{
    return downloadReport(ApiPath("/api/reports/expiry/excel"),
                          QStringLiteral("Expiry_Report_%1.xlsx").arg(fmt(Clock::now())), std::nullopt, std::nullopt,
                          {{QStringLiteral("daysAhead"), QStringLiteral("30")}});
}

QCoro::Task<Result<QString>> ReportsService::downloadProfitLossExcel(QDateTime from, QDateTime to)
{
    return downloadReport(ApiPath("/api/reports/profit-loss/excel"),
                          QStringLiteral("ProfitLoss_%1_%2.xlsx").arg(fmt(from), fmt(to)), from, to);
}

QCoro::Task<Result<QString>> ReportsService::downloadGstr1Excel(QDateTime from, QDateTime to)
{
    return downloadReport(ApiPath("/api/reports/gstr1/excel"), QStringLiteral("GSTR1_%1_%2.xlsx").arg(fmt(from), fmt(to)),
                          from, to);
}

QCoro::Task<Result<QString>> ReportsService::downloadGstr3bExcel(QDateTime from, QDateTime to)
{
    return downloadReport(ApiPath("/api/reports/gstr3b/excel"), QStringLiteral("GSTR3B_%1_%2.xlsx").arg(fmt(from), fmt(to)),
                          from, to);
}

} // namespace kelvora::reports
