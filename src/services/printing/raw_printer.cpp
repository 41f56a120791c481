/*
 * Turns a platform's blocking print call into an awaitable background job, and chooses the printer
 * class for the platform at compile time.
 */
#include "services/printing/raw_printer.h"

#include "core/background_jobs.h"

#ifdef Q_OS_WIN
#include "services/printing/win32_raw_printer.h"
#else
#include "services/printing/cups_raw_printer.h"
#endif

namespace kelvora {

QCoro::Task<std::optional<QString>> RawPrinter::printRaw(QString printerName, QByteArray bytes, QString jobName)
{
    // The texts and bytes are captured by value, so the worker does not depend on the caller's
    // objects; `this` is a plain pointer.
    auto print = [this, printerName, bytes, jobName] { return printRawBlocking(printerName, bytes, jobName); };
    QCoro::Task<std::optional<QString>> job = inBackground(std::move(print));
    std::optional<QString> result = co_await std::move(job);
    co_return result;
}

std::unique_ptr<RawPrinter> makeSystemRawPrinter()
{
#ifdef Q_OS_WIN
    return std::make_unique<Win32RawPrinter>();
#else
    return std::make_unique<CupsRawPrinter>();
#endif
}

} // namespace kelvora
