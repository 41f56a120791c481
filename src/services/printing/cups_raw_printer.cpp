/*
 * Sends a byte buffer to a CUPS queue as one job: create the job, open its document, write the
 * bytes in chunks, finish the document. The calls go through a CupsSpooler that comes from the
 * printing module, or from a substitute whose steps fail when the module is absent. A step that
 * fails has its error turned into text before any clean-up, and a job that was already created is
 * then cancelled.
 */
#include "services/printing/cups_raw_printer.h"

#ifndef Q_OS_WIN

#include "core/module_loader.h"
#include "modules/cups/cups_module.h"
#include "services/printing/spooler_error.h"

#include <cups/cups.h>

#include <algorithm>

namespace kelvora {

namespace {

// Without the printing module no job can reach a scheduler.
class MissingSpooler : public CupsSpooler {
public:
    // The id 0 means failure, so printRawBlocking stops at its first step and takes its text from
    // lastError below.
    int createJob(const QByteArray&, const QByteArray&) override { return 0; }
    bool startDocument(const QByteArray&, int, const QByteArray&) override { return false; }
    bool writeRequestData(const char*, size_t) override { return false; }
    bool finishDocument(const QByteArray&) override { return false; }
    void cancelJob(const QByteArray&, int) override {}
    Error lastError() override
    {
        return {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, QStringLiteral("Printing support is not installed")};
    }
    void close() override {}
};

// The failure of a step in the words the spooler errors use where CUPS has a matching cause.
QString describe(const CupsSpooler::Error& error, const QString& step)
{
    // An unknown printer and an unavailable scheduler are reported under the OpenPrinter step,
    // whichever step met them; the other causes keep the caller's `step`.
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
        // Without a text from CUPS the general "not responding" wording is used, so the message
        // never ends in a bare colon.
        if (error.message.isEmpty())
            return spoolerErrorMessage(SpoolerError::NotResponding, step);
        return step + QStringLiteral(": ") + error.message;
    }
}

} // namespace

std::unique_ptr<CupsSpooler> makeLibCupsSpooler()
{
    // The module returns a plain pointer, which the unique_ptr takes over and deletes.
    if (const auto create = moduleFunction<cupsmodule::CreateSpooler>(cupsmodule::kModule, cupsmodule::kCreateSpooler))
        return std::unique_ptr<CupsSpooler>(create());
    return std::make_unique<MissingSpooler>();
}

CupsRawPrinter::CupsRawPrinter() : m_spooler(makeLibCupsSpooler()) {}

CupsRawPrinter::CupsRawPrinter(std::unique_ptr<CupsSpooler> spooler) : m_spooler(std::move(spooler)) {}

CupsRawPrinter::~CupsRawPrinter() = default;

std::optional<QString> CupsRawPrinter::printRawBlocking(const QString& printerName, const QByteArray& bytes,
                                                        const QString& jobName)
{
    std::lock_guard lock(m_jobLock);
    CupsSpooler& cups = *m_spooler;
    // Closes the connection on every way out, also when createJob fails. It is declared after the
    // lock and so destroyed before it: the connection is closed while other jobs still wait.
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
        // The error is read first, because cancelJob is a spooler call too and may replace the
        // last error.
        const QString error = describe(cups.lastError(), SpoolerStep::StartPage);
        cups.cancelJob(printer, jobId);
        return error;
    }

    // A buffer of 150000 bytes goes out as 65536, 65536 and 18928. An empty buffer skips the loop
    // and gives an empty document.
    for (qsizetype sent = 0; sent < bytes.size();) {
        const qsizetype chunk = std::min(WriteChunk, bytes.size() - sent);
        if (!cups.writeRequestData(bytes.constData() + sent, static_cast<size_t>(chunk))) {
            // `sent` counts the chunks already accepted: if the second chunk of 150000 bytes
            // fails, the text says 65536 of 150000.
            const QString error = describe(cups.lastError(), SpoolerStep::Write)
                + QStringLiteral(" (%1 of %2 bytes sent)").arg(sent).arg(bytes.size());
            // The document is still open here, so it is ended before the job is cancelled. Its
            // result is ignored, as the failure to report is already in `error`.
            cups.finishDocument(printer);
            cups.cancelJob(printer, jobId);
            return error;
        }
        sent += chunk;
    }

    // Accepted writes do not yet mean an accepted job: finishing can still fail, and then the job
    // is cancelled as well.
    if (!cups.finishDocument(printer)) {
        const QString error = describe(cups.lastError(), SpoolerStep::Write);
        cups.cancelJob(printer, jobId);
        return error;
    }
    return std::nullopt;
}

} // namespace kelvora

#endif
