#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "services/printing/raw_printer.h"

namespace kelvora {

// Raw printing through the Windows print spooler (winspool.drv), as one job of data type "RAW".
class Win32RawPrinter : public RawPrinter {
public:
    // Throws std::runtime_error when the spooler library or one of its functions cannot be bound.
    std::optional<QString> printRawBlocking(const QString& printerName, const QByteArray& bytes,
                                            const QString& jobName) override;
};

} // namespace kelvora

#endif
