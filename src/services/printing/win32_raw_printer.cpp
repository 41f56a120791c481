/*
 * Sends raw bytes to a Windows printer through spooler functions looked up at run time instead of
 * linked. The first print resolves them into one table shared by the whole process; an adapter
 * then presents that table as the WinspoolCalls interface, and runWinspoolJob drives the job
 * through it. The order of calls and the clean-up therefore live there, while this code only
 * matches signatures, calling convention and structure layout.
 */
#include "services/printing/win32_raw_printer.h"

#ifdef Q_OS_WIN

#include "services/printing/winspool_job.h"

#include <QLibrary>

#include <mutex>
#include <stdexcept>

namespace kelvora {

namespace {

#if defined(_M_IX86) || defined(__i386__)
// On 32-bit x86 these Windows functions remove their own arguments from the stack, so a pointer
// type without __stdcall would leave the stack unbalanced after a call.
#define KELVORA_SPOOLER_CALL __stdcall
#else
#define KELVORA_SPOOLER_CALL
#endif

using Handle = WinspoolCalls::Handle;

// Document information at level 1: three pointers to zero-ended UTF-16 texts (24 bytes on 64-bit).
struct DocInfo1 {
    // The spooler reads this structure by position, so the order and types of the fields must stay
    // as they are.
    const char16_t* documentName;
    const char16_t* outputFile;
    const char16_t* dataType;
};

using OpenPrinterFn = int(KELVORA_SPOOLER_CALL*)(const char16_t*, Handle*, void*);
using StartDocPrinterFn = quint32(KELVORA_SPOOLER_CALL*)(Handle, quint32, DocInfo1*);
using HandleFn = int(KELVORA_SPOOLER_CALL*)(Handle);
using WritePrinterFn = int(KELVORA_SPOOLER_CALL*)(Handle, const void*, quint32, quint32*);
using GetLastErrorFn = quint32(KELVORA_SPOOLER_CALL*)();

// The spooler functions, bound on first use and kept for the rest of the run.
struct Winspool {
    OpenPrinterFn openPrinter = nullptr;
    StartDocPrinterFn startDocPrinter = nullptr;
    HandleFn startPagePrinter = nullptr;
    WritePrinterFn writePrinter = nullptr;
    HandleFn endPagePrinter = nullptr;
    HandleFn endDocPrinter = nullptr;
    HandleFn closePrinter = nullptr;
    GetLastErrorFn getLastError = nullptr;
};

// The cast cannot check that Fn matches the real function; each caller has to name the right
// pointer type for the symbol.
template <typename Fn>
Fn bind(QLibrary& library, const char* name)
{
    auto fn = reinterpret_cast<Fn>(library.resolve(name));
    if (!fn)
        throw std::runtime_error(std::string("Cannot bind ") + name + ": " + library.errorString().toStdString());
    return fn;
}

// Throws when a symbol is missing. call_once then leaves its flag unset, so the next print tries
// the binding again instead of finding a half-filled table.
const Winspool& winspool()
{
    static Winspool bound;
    static std::once_flag once;
    std::call_once(once, [] {
        static QLibrary spooler(QStringLiteral("winspool.drv"));
        static QLibrary kernel(QStringLiteral("kernel32"));
        // Filled locally and copied to the shared table only after the last bind has succeeded.
        Winspool w;
        w.openPrinter = bind<OpenPrinterFn>(spooler, "OpenPrinterW");
        w.startDocPrinter = bind<StartDocPrinterFn>(spooler, "StartDocPrinterW");
        w.startPagePrinter = bind<HandleFn>(spooler, "StartPagePrinter");
        w.writePrinter = bind<WritePrinterFn>(spooler, "WritePrinter");
        w.endPagePrinter = bind<HandleFn>(spooler, "EndPagePrinter");
        w.endDocPrinter = bind<HandleFn>(spooler, "EndDocPrinter");
        w.closePrinter = bind<HandleFn>(spooler, "ClosePrinter");
        w.getLastError = bind<GetLastErrorFn>(kernel, "GetLastError");
        bound = w;
    });
    return bound;
}

class BoundWinspoolCalls : public WinspoolCalls {
public:
    explicit BoundWinspoolCalls(const Winspool& w) : w_(w) {}

    int openPrinter(const char16_t* name, Handle* handle) override { return w_.openPrinter(name, handle, nullptr); }
    quint32 startDocPrinter(Handle handle, const char16_t* documentName, const char16_t* dataType) override
    {
        // A null output file sends the job to the printer rather than to a file. The 1 passed
        // below is the structure level and must agree with DocInfo1.
        DocInfo1 info{documentName, nullptr, dataType};
        return w_.startDocPrinter(handle, 1, &info);
    }
    int startPagePrinter(Handle handle) override { return w_.startPagePrinter(handle); }
    int writePrinter(Handle handle, const void* data, quint32 size, quint32* written) override
    {
        return w_.writePrinter(handle, data, size, written);
    }
    int endPagePrinter(Handle handle) override { return w_.endPagePrinter(handle); }
    int endDocPrinter(Handle handle) override { return w_.endDocPrinter(handle); }
    int closePrinter(Handle handle) override { return w_.closePrinter(handle); }
    quint32 lastError() override { return w_.getLastError(); }

private:
    // Refers to the static table in winspool(), which outlives the adapter.
    const Winspool& w_;
};

} // namespace

std::optional<QString> Win32RawPrinter::printRawBlocking(const QString& printerName, const QByteArray& bytes,
                                                         const QString& jobName)
{
    // Binding happens before the printer is opened, so a binding failure leaves nothing to clean up.
    BoundWinspoolCalls calls(winspool());
    return runWinspoolJob(calls, printerName, bytes, jobName);
}

} // namespace kelvora

#endif
