/*
 * Sends raw print jobs to the default CUPS scheduler and lists its destinations. A job runs
 * through one connection that the spooler holds: create the job, start its document, write the
 * data in as many pieces as needed, then finish the document. The connection is opened by the
 * first of these steps, so the others depend on it.
 */
#include "modules/cups/cups_module.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <type_traits>

namespace kelvora {

namespace {

// IPP numbers its success codes below the redirection and error codes, so codes such as "ok,
// attributes ignored" pass too.
bool succeeded(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

class LibCupsSpooler : public CupsSpooler {
public:
    ~LibCupsSpooler() override { close(); }

    int createJob(const QByteArray& printer, const QByteArray& title) override
    {
        // Ends the connection of an earlier job, which would otherwise leak when `http_` is
        // overwritten.
        close();
        // Blocking, over IPv4 or IPv6, and gives up connecting after 30000 ms.
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!http_) {
            // libcups reports an unreachable scheduler as an internal error; say what it is.
            ownError_ = Error{IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, QString::fromLocal8Bit(strerror(errno))};
            return 0;
        }
        // From here on `lastError` reports what libcups says, not an earlier failure to connect.
        ownError_.reset();
        return cupsCreateJob(http_, printer.constData(), title.constData(), 0, nullptr);
    }
    // The raw format sends the bytes to the printer unfiltered. The final 1 marks this as the
    // job's last document, so a job holds exactly one. "Continue" is the scheduler's sign that it
    // is ready for data.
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
        // Makes a second close do nothing, as when the destructor follows an explicit one.
        http_ = nullptr;
    }

private:
    http_t* http_ = nullptr;
    std::optional<Error> ownError_;
};

} // namespace

} // namespace kelvora

extern "C" Q_DECL_EXPORT kelvora::CupsSpooler* kelvoraCreateCupsSpooler()
{
    return new kelvora::LibCupsSpooler();
}

extern "C" Q_DECL_EXPORT void kelvoraCupsDestinations(QStringList* names)
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        // An instance is a saved set of options for a queue and would repeat that queue's name.
        if (!dests[i].instance)
            *names << QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(count, dests);
}

// A C symbol carries no signature, so a lookup by name could not notice a mismatch; these lines
// stop the build instead.
static_assert(std::is_same_v<decltype(&kelvoraCreateCupsSpooler), kelvora::cupsmodule::CreateSpooler>);
static_assert(std::is_same_v<decltype(&kelvoraCupsDestinations), kelvora::cupsmodule::Destinations>);
