#pragma once

#include "core/container/provider_container.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kelvora {

// Sends a finished byte stream, unchanged, to one named printer as a single raw print job.
class RawPrinter {
public:
    virtual ~RawPrinter() = default;

    // The job itself; blocks until the spooler has taken every byte or failed. Returns nullopt on success,
    // else the text to show. Runs on a worker thread when called through printRaw.
    virtual std::optional<QString> printRawBlocking(const QString& printerName, const QByteArray& bytes,
                                                    const QString& jobName) = 0;

    // Runs the job off the calling thread, so the window stays responsive while the spooler works.
    // The printer must outlive the returned task.
    QCoro::Task<std::optional<QString>> printRaw(QString printerName, QByteArray bytes, QString jobName);
};

// The spooler of this platform: winspool on Windows, CUPS elsewhere.
std::unique_ptr<RawPrinter> makeSystemRawPrinter();

// The spooler the screens print through (tests put a fake in its place).
inline const Provider<RawPrinter> rawPrinterProvider{
    QStringLiteral("rawPrinter"), [](Ref&) -> std::unique_ptr<RawPrinter> { return makeSystemRawPrinter(); }};

} // namespace kelvora
