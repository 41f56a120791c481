#include "services/printing/cups_raw_printer.h"

#ifndef Q_OS_WIN

#include "services/printing/spooler_error.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace kelvora {

namespace {

bool succeeded(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

class LibCupsSpooler : public CupsSpooler {
public:
    ~LibCupsSpooler() override { close(); }

    int createJob(const QByteArray& printer, const QByteArray& title) override
    {
        close();
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!http_) {
            // libcups reports an unreachable scheduler as an internal error; say what it is.
            ownError_ = Error{IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, QString::fromLocal8Bit(strerror(errno))};
            return 0;
        }
        ownError_.reset();
        return cupsCreateJob(http_, printer.constData(), title.constData(), 0, nullptr);
    }
    bool startDocument(const QByteArray& printer, int jobId, const QByteArray& documentName) override
    {
        return cupsStartDocument(http_, printer.constData(), jobId, documentName.constData(), CUPS_FORMAT_RAW, 1)
            == HTTP_STATUS_CONTINUE;
    }
    bool writeRequestData(const char* data, size_t size) override
    {
        return cupsWriteRequestData(http_, data, size) == HTTP_STATUS_CONTINUE;
    }
    bool finishDocument(const QByteArray& printer) override
    {
        return succeeded(cupsFinishDocument(http_, printer.constData()));
    }
    void cancelJob(const QByteArray& printer, int jobId) override { cupsCancelJob2(http_, printer.constData(), jobId, 0); }
    Error lastError() override
    {
        if (ownError_)
            return *ownError_;
        return {static_cast<int>(cupsLastError()), QString::fromUtf8(cupsLastErrorString())};
    }
    void close() override
    {
        if (http_)
            httpClose(http_);
        http_ = nullptr;
    }

private:
    http_t* http_ = nullptr;
    std::optional<Error> ownError_;
};

// The failure of a step in the words the spooler errors use where CUPS has a matching cause.
QString describe(const CupsSpooler::Error& error, const QString& step)
{
    switch (error.ippStatus) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return spoolerErrorMessage(SpoolerError::InvalidPrinterName, SpoolerStep::OpenPrinter);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return spoolerErrorMessage(SpoolerError::SpoolerOffline, SpoolerStep::OpenPrinter);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return spoolerErrorMessage(SpoolerError::AccessDenied, step);
    default:
        if (error.message.isEmpty())
            return spoolerErrorMessage(SpoolerError::NotResponding, step);
        return step + QStringLiteral(": ") + error.message;
    }
}

} // namespace

std::unique_ptr<CupsSpooler> makeLibCupsSpooler() { return std::make_unique<LibCupsSpooler>(); }

CupsRawPrinter::CupsRawPrinter() : spooler_(makeLibCupsSpooler()) {}

CupsRawPrinter::CupsRawPrinter(std::unique_ptr<CupsSpooler> spooler) : spooler_(std::move(spooler)) {}

CupsRawPrinter::~CupsRawPrinter() = default;

std::optional<QString> CupsRawPrinter::printRawBlocking(const QString& printerName, const QByteArray& bytes,
                                                        const QString& jobName)
{
    std::lock_guard lock(jobLock_);
    CupsSpooler& cups = *spooler_;
    struct Closer {
        CupsSpooler& cups;
        ~Closer() { cups.close(); }
    } closer{cups};
    const QByteArray printer = printerName.toUtf8();
    const QByteArray title = jobName.toUtf8();

    const int jobId = cups.createJob(printer, title);
    if (jobId == 0)
        return describe(cups.lastError(), SpoolerStep::StartJob);

    if (!cups.startDocument(printer, jobId, title)) {
        const QString error = describe(cups.lastError(), SpoolerStep::StartPage);
        cups.cancelJob(printer, jobId);
        return error;
    }

    for (qsizetype sent = 0; sent < bytes.size();) {
        const qsizetype chunk = std::min(WriteChunk, bytes.size() - sent);
        if (!cups.writeRequestData(bytes.constData() + sent, static_cast<size_t>(chunk))) {
            const QString error = describe(cups.lastError(), SpoolerStep::Write)
                + QStringLiteral(" (%1 of %2 bytes sent)").arg(sent).arg(bytes.size());
            cups.finishDocument(printer);
            cups.cancelJob(printer, jobId);
            return error;
        }
        sent += chunk;
    }

    if (!cups.finishDocument(printer)) {
        const QString error = describe(cups.lastError(), SpoolerStep::Write);
        cups.cancelJob(printer, jobId);
        return error;
    }
    return std::nullopt;
}

} // namespace kelvora

#endif
