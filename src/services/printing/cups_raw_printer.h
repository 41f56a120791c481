#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN

#include "services/printing/raw_printer.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace kelvora {

// The CUPS calls one raw job makes, so that the job's steps and clean-up can be checked without a
// running scheduler. All calls of one job are made on one thread.
class CupsSpooler {
public:
    struct Error {
        int ippStatus = 0;
        QString message;
    };

    virtual ~CupsSpooler() = default;
    // Connects to the scheduler and creates a job: its id, or 0 on failure.
    virtual int createJob(const QByteArray& printer, const QByteArray& title) = 0;
    // Starts the job's one and only document, of format raw.
    virtual bool startDocument(const QByteArray& printer, int jobId, const QByteArray& documentName) = 0;
    // Sends the whole buffer or fails.
    virtual bool writeRequestData(const char* data, size_t size) = 0;
    virtual bool finishDocument(const QByteArray& printer) = 0;
    virtual void cancelJob(const QByteArray& printer, int jobId) = 0;
    virtual Error lastError() = 0;
    // Ends the job's connection; called once at the end of every job, also after a failure.
    virtual void close() = 0;
};

// The calls of libcups against the default scheduler (CUPS_SERVER, client.conf or the local one).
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
    std::unique_ptr<CupsSpooler> spooler_;
    std::mutex jobLock_; // one job at a time through the spooler's connection
};

} // namespace kelvora

#endif
