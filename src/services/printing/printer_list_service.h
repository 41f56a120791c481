#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvora {

// The printers installed on this machine that print on paper, for the choice of the dot-matrix printer.
class PrinterListService {
public:
    virtual ~PrinterListService() = default;
    // Never fails: every failure gives the empty list. Does not hold the event loop.
    virtual QCoro::Task<QStringList> getInstalledPrinters() = 0;
};

// Virtual printers that cannot print on paper (PDF and XPS writers, OneNote, fax), by name.
bool isVirtualPrinter(const QString& name);

// The names printed by the PowerShell listing, one a line: trimmed, blank lines and virtual printers
// dropped, order and duplicates kept; nothing when the command did not exit with 0.
QStringList parsePowerShellPrinterList(const QString& output, int exitCode);

// Windows: asks PowerShell's Get-Printer. The program can be replaced (tests).
class PowerShellPrinterListService : public PrinterListService {
public:
    explicit PowerShellPrinterListService(QString program = QStringLiteral("powershell"));
    QCoro::Task<QStringList> getInstalledPrinters() override;

private:
    QString m_program;
};

#ifndef Q_OS_WIN
// Elsewhere: the CUPS destinations (one entry per queue; instances are left out).
class CupsPrinterListService : public PrinterListService {
public:
    QCoro::Task<QStringList> getInstalledPrinters() override;
};
#endif

std::unique_ptr<PrinterListService> makeSystemPrinterListService();

} // namespace kelvora
