/*
 * Loads a file in one blocking read, directly or as a job awaited by a coroutine.
 */
#include "core/whole_file.h"

#include "core/background_jobs.h"

#include <QFile>

namespace kelvora {

WholeFile readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot open %1: %2").arg(path, file.errorString())};
    WholeFile read{file.readAll(), {}};
    // A read that fails midway returns its partial bytes beside the error, so check ok() first.
    if (file.error() != QFileDevice::NoError)
        read.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return read;
}

QCoro::Task<WholeFile> readWholeFileInBackground(QString path)
{
    // Captured by value: the job owns its path.
    auto read = [path] { return readWholeFile(path); };
    QCoro::Task<WholeFile> reading = inBackground(std::move(read));
    WholeFile file = co_await std::move(reading);
    co_return file;
}

} // namespace kelvora
