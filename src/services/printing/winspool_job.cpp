/*
 * Runs one raw print job as a strict sequence of spooler calls and turns the first failure into a
 * readable text. Each early return undoes what has been opened so far: a failed start of the
 * document closes the printer, and a later failure ends the document first.
 */
#include "services/printing/winspool_job.h"

#include "services/printing/spooler_error.h"

#include <algorithm>
#include <limits>

namespace kelvora {

namespace {

// The pointer belongs to the string, so the string must stay alive and unchanged while the pointer
// is in use.
const char16_t* wide(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

} // namespace

std::optional<QString> runWinspoolJob(WinspoolCalls& calls, const QString& printerName, const QByteArray& bytes,
                                      const QString& jobName)
{
    WinspoolCalls::Handle handle = 0;
    if (calls.openPrinter(wide(printerName), &handle) == 0)
        return spoolerErrorMessage(calls.lastError(), SpoolerStep::OpenPrinter);

    const QString raw = QStringLiteral("RAW");
    if (calls.startDocPrinter(handle, wide(jobName), wide(raw)) == 0) {
        // The error code is read before closePrinter, because a further call may overwrite the
        // thread's last error.
        const QString error = spoolerErrorMessage(calls.lastError(), SpoolerStep::StartJob);
        calls.closePrinter(handle);
        return error;
    }
    if (calls.startPagePrinter(handle) == 0) {
        const QString error = spoolerErrorMessage(calls.lastError(), SpoolerStep::StartPage);
        calls.endDocPrinter(handle);
        calls.closePrinter(handle);
        return error;
    }

    // Every byte must reach the spooler: a short write is repeated with what is left.
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // The size parameter has 32 bits, so a chunk stops at 2147483647 bytes: 3000000000 bytes
        // go out as 2147483647 and then 852516353 if the first write is taken whole. Empty input
        // skips the loop.
        const auto chunk = static_cast<quint32>(
            std::min<qsizetype>(bytes.size() - sent, std::numeric_limits<qint32>::max()));
        quint32 written = 0;
        const int ok = calls.writePrinter(handle, bytes.constData() + sent, chunk, &written);
        QString error;
        if (ok == 0)
            error = spoolerErrorMessage(calls.lastError(), SpoolerStep::Write);
        else if (written == 0 || written > chunk)
            error = SpoolerStep::Write + QStringLiteral(": only %1 of %2 bytes were written").arg(sent).arg(bytes.size());
        if (!error.isEmpty()) {
            calls.endDocPrinter(handle);
            calls.closePrinter(handle);
            return error;
        }
        sent += written;
    }

    calls.endPagePrinter(handle);
    calls.endDocPrinter(handle);
    calls.closePrinter(handle);
    return std::nullopt;
}

} // namespace kelvora
