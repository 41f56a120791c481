/*
 * Lists the installed printers by name, from a PowerShell command or from the CUPS module, and
 * drops the virtual ones through the same name check on both paths. Both listings are coroutines:
 * one awaits the end of a child process, the other a background job. A source that cannot be asked
 * gives an empty list, which callers cannot tell from a machine without printers.
 */
#include "services/printing/printer_list_service.h"

#include "core/background_jobs.h"

#include <QPointer>
#include <QProcess>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#ifndef Q_OS_WIN
#include "core/module_loader.h"
#include "modules/cups/cups_module.h"
#endif

namespace kelvora {

bool isVirtualPrinter(const QString& name)
{
    static const QStringList markers = {
        QStringLiteral("microsoft print to pdf"), QStringLiteral("microsoft xps document writer"),
        QStringLiteral("send to onenote"),        QStringLiteral("onenote for windows"),
        QStringLiteral("onenote (desktop)"),      QStringLiteral("fax")};
    // The markers are in lower case, so the name is lowered before comparing. A marker may stand
    // anywhere in it: "Office Fax 2" counts as virtual because it contains "fax".
    const QString lower = name.toLower();
    for (const QString& marker : markers)
        if (lower.contains(marker))
            return true;
    return false;
}

QStringList parsePowerShellPrinterList(const QString& output, int exitCode)
{
    if (exitCode != 0)
        return {};
    QStringList names;
    for (const QString& piece : output.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return that Windows line ends leave after the split:
        // "Front desk\r\n\r\nFax\r\n" gives just "Front desk".
        const QString name = piece.trimmed();
        if (!name.isEmpty() && !isVirtualPrinter(name))
            names << name;
    }
    return names;
}

PowerShellPrinterListService::PowerShellPrinterListService(QString program) : m_program(std::move(program)) {}

QCoro::Task<QStringList> PowerShellPrinterListService::getInstalledPrinters()
{
    // The process lives in the coroutine's frame, so it stays alive while the run is awaited.
    QProcess process;
    process.setProgram(m_program);
    QStringList arguments;
    arguments << QStringLiteral("-NoProfile") << QStringLiteral("-Command")
              << QStringLiteral("Get-Printer | Select-Object -ExpandProperty Name");
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    // Starting takes moments (the result of exec comes back at once); the run itself is awaited
    // without holding the event loop.
    if (!process.waitForStarted(10'000))
        co_return QStringList{};
    // A short run may already be over when waitForStarted returns. Its finished signal has then
    // been emitted, and awaiting it would never resume.
    if (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::finished);
    // After a crash the exit code means nothing, so the kind of exit is checked before the code is
    // passed on.
    if (process.exitStatus() != QProcess::NormalExit)
        co_return QStringList{};
    co_return parsePowerShellPrinterList(QString::fromLocal8Bit(process.readAllStandardOutput()), process.exitCode());
}

#ifndef Q_OS_WIN
QCoro::Task<QStringList> CupsPrinterListService::getInstalledPrinters()
{
    // The lambda captures nothing, so the worker thread touches no state of this service or of the
    // suspended coroutine; the filtered names come back as its result.
    auto listPrinters = [] {
        QStringList destinations;
        // The printing module lists the scheduler's destinations; without it there are none.
        if (const auto list = moduleFunction<cupsmodule::Destinations>(cupsmodule::kModule, cupsmodule::kDestinations))
            list(&destinations);
        QStringList names;
        for (const QString& name : destinations) {
            if (!name.isEmpty() && !isVirtualPrinter(name))
                names << name;
        }
        return names;
    };
    QCoro::Task<QStringList> listing = inBackground(std::move(listPrinters));
    QStringList names = co_await std::move(listing);
    co_return names;
}
#endif

std::unique_ptr<PrinterListService> makeSystemPrinterListService()
{
#ifdef Q_OS_WIN
    return std::make_unique<PowerShellPrinterListService>();
#else
    return std::make_unique<CupsPrinterListService>();
#endif
}

} // namespace kelvora
