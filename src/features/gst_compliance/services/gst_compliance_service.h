#pragma once

// The client's REST layer for GST returns and e-invoicing: the month's GSTR-1 preview and JSON file, the
// month's use of the GST interfaces, the store's e-invoice and e-way bill settings with the connection
// test, and the e-invoice actions of one invoice. Every operation answers with a Result and never lets a
// transport error escape; only status 200 is success. Nothing is logged: the settings carry passwords.

#include "core/json_readers.h"
#include "core/result.h"
#include "features/gst_compliance/models/gst_compliance_models.h"
#include "services/api_path.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

namespace kelvora {

class ApiClient;

class GstComplianceService {
public:
    // Receives the bytes of a downloaded file; false when they could not be kept.
    using FileSink = std::function<bool(const QByteArray&)>;

    explicit GstComplianceService(ApiClient& api) : m_api(api) {}

    // `month` names the month (its day is ignored).
    QCoro::Task<Result<Gstr1PreviewResponse>> previewGstr1(QDate month);
    // Fetches the month's GSTR-1 JSON file and hands it to `sink`; "Downloaded" when that is done. A reply
    // other than 200 never reaches the sink: it fails with the server's message, else "Download failed".
    QCoro::Task<Result<QString>> exportGstr1Json(QDate month, FileSink sink);
    QCoro::Task<Result<ApiUsageResponse>> getUsage(QDate month);

    QCoro::Task<Result<ComplianceSettings>> getEinvoiceSettings();
    // Success(true) when the server took the settings, Success(false) when it refused them.
    QCoro::Task<Result<bool>> updateEinvoiceSettings(json settings);
    QCoro::Task<Result<bool>> testEinvoiceConnection();
    QCoro::Task<Result<ComplianceSettings>> getEwaybillSettings();
    QCoro::Task<Result<bool>> updateEwaybillSettings(json settings);

    QCoro::Task<Result<EInvoiceResult>> generateIrn(QString invoiceId);
    QCoro::Task<Result<EInvoiceResult>> cancelIrn(QString invoiceId, QString reason);
    QCoro::Task<Result<QString>> getEInvoicePdfUrl(QString invoiceId);
    QCoro::Task<Result<json>> generateEwaybillByIrn(QString invoiceId, json data);

    // The period texts of the requests: "112026" for GSTR-1, "2026-11" for the usage.
    static QString gstr1Period(QDate month);
    static QString usagePeriod(QDate month);
    // "GSTR1_112026.json".
    static QString gstr1FileName(QDate month);

private:
    QCoro::Task<Result<ComplianceSettings>> getSettings(ApiPath path);
    QCoro::Task<Result<bool>> putSettings(ApiPath path, json settings);

    ApiClient& m_api;
};

} // namespace kelvora
