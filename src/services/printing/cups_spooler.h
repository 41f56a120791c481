#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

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

} // namespace kelvora
