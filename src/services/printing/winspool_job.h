#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace kelvora {

// The Windows print spooler calls one raw job makes, so that the order of the calls and the clean-up on
// every failure can be checked without Windows. Results follow the spooler: 0 means failure.
class WinspoolCalls {
public:
    using Handle = std::intptr_t;

    virtual ~WinspoolCalls() = default;
    virtual int openPrinter(const char16_t* printerName, Handle* handle) = 0;
    // Starts a job whose document information names the job and the data type ("RAW").
    virtual quint32 startDocPrinter(Handle handle, const char16_t* documentName, const char16_t* dataType) = 0;
    virtual int startPagePrinter(Handle handle) = 0;
    virtual int writePrinter(Handle handle, const void* data, quint32 size, quint32* written) = 0;
    virtual int endPagePrinter(Handle handle) = 0;
    virtual int endDocPrinter(Handle handle) = 0;
    virtual int closePrinter(Handle handle) = 0;
    // The calling thread's last error code, read right after a failed call.
    virtual quint32 lastError() = 0;
};

// One raw job of one page: open, start the document and the page, write every byte, end and close.
// Returns nullopt on success, else "<step>: <reason>". A write that takes fewer bytes than offered is
// repeated with the rest; a write that makes no progress is an error.
std::optional<QString> runWinspoolJob(WinspoolCalls& calls, const QString& printerName, const QByteArray& bytes,
                                      const QString& jobName);

} // namespace kelvora
