#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN

#include "services/printing/cups_spooler.h"
#include "services/printing/raw_printer.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace kelvora {

// The calls of libcups against the default scheduler (CUPS_SERVER, client.conf or the local one), made
// by the printing module, loaded on first use. Without the module every job fails as with the
// scheduler offline.
std::unique_ptr<CupsSpooler> makeLibCupsSpooler();

// Raw printing through CUPS: one job, one document of format raw, every byte written.
class CupsRawPrinter : public RawPrinter {
public:
    CupsRawPrinter();
    explicit CupsRawPrinter(std::unique_ptr<CupsSpooler> spooler);
    ~CupsRawPrinter() override;

    std::optional<QString> printRawBlocking(const QString& printerName, const QByteArray& bytes,
                                            const QString& jobName) override;

    // Bytes handed to the spooler in one call.
    static constexpr qsizetype WriteChunk = 64 * 1024;

private:
    std::unique_ptr<CupsSpooler> m_spooler;
    std::mutex m_jobLock; // one job at a time through the spooler's connection
};

} // namespace kelvora

#endif
